// The run log: numbered by the frame being run, one line per call, and the frame driver's scene
// lines naming the game's layers on the scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Scene.h"

namespace logtest {
// The expected lines spell the qualified name, as in "logtest::TitleLayer", so renaming this class
// or its namespace changes what the tests must look for.
class TitleLayer : public eng::Layer {};
class MenuLayer : public eng::Layer {};
}  // namespace logtest

namespace {

using logtest::MenuLayer;
using logtest::TitleLayer;

class GameLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests expect their first lines to carry frame 0, so the count must start afresh
        // whatever ran before.
        eng::Director::getInstance()->reset();
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is.
        eng::gamelog::setSink([this](const std::string& l) { lines_.push_back(l); });
    }
    void TearDown() override {
        // Closed before the reset, so that nothing the reset does can still reach lines_.
        eng::gamelog::close();
        eng::Director::getInstance()->reset();
    }
    std::vector<std::string> lines_;
};

TEST_F(GameLogTest, SceneLinesCarryTheFrameOfTheChangeAndNameTheGamesLayers) {
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* first = eng::Scene::create();
    first->addChild(eng::LayerColor::create({1, 2, 3, 255}, 10, 10));  // an engine node: not named
    first->addChild(eng::makeRef<TitleLayer>());
    d->runWithScene(first);
    d->stepFrames(2);
    eng::Scene* second = eng::Scene::create();
    second->addChild(eng::makeRef<MenuLayer>());
    second->addChild(eng::makeRef<TitleLayer>());
    // The change is not logged here: the note written next comes out first, with 2, and the scene
    // line follows with 3, the number of the frame that makes the change.
    d->replaceScene(second);
    eng::gamelog::write("note", "asked in frame 2, after it ran");
    d->stepFrames(1);
    // A scene with no layer of the game's own is still logged, with "-" in place of the names.
    d->replaceScene(eng::Scene::create());
    d->stepFrames(1);
    EXPECT_EQ(lines_, (std::vector<std::string>{"0 scene logtest::TitleLayer", "2 note asked in frame 2, after it ran",
                                                "3 scene logtest::MenuLayer,logtest::TitleLayer", "4 scene -"}));
}

TEST_F(GameLogTest, OneCallIsOneLineAndNothingIsWrittenWhileOff) {
    // The line feed and the carriage return each become one space, which keeps the call on one
    // line.
    eng::gamelog::write("screen", "a\nb\rc");
    // With no text the line ends at its tag, without a trailing space.
    eng::gamelog::write("bare", "");
    eng::gamelog::close();
    EXPECT_FALSE(eng::gamelog::enabled());
    eng::gamelog::write("lost", "x");
    EXPECT_EQ(lines_, (std::vector<std::string>{"0 screen a b c", "0 bare"}));
}

TEST_F(GameLogTest, AFileGetsWholeLinesFromSeveralThreads) {
    std::string path = ::testing::TempDir() + "gamelog_test.log";
    ASSERT_TRUE(eng::gamelog::openFile(path));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) eng::gamelog::write("t" + std::to_string(t), std::string(40, char('a' + t)));
        });
    for (auto& th : threads) th.join();
    eng::gamelog::close();
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        // Frame "0", a space, a two-character tag, a space and 40 letters make 45. It is an ASSERT
        // because the checks below index into the line.
        ASSERT_EQ(line.size(), 45u) << line;
        EXPECT_EQ(line.substr(0, 3), "0 t");
        // The digit of the tag tells which letter must fill the rest: "0 t2 " must be followed by
        // 40 times 'c', so a line mixed from two threads fails.
        EXPECT_EQ(line.substr(5), std::string(40, char('a' + (line[3] - '0'))));
    }
    EXPECT_EQ(count, 800);
    std::remove(path.c_str());
    // The log was closed above, and an open that fails must leave it off.
    EXPECT_FALSE(eng::gamelog::openFile("/no/such/dir/x.log"));
    EXPECT_FALSE(eng::gamelog::enabled());
}

}  // namespace

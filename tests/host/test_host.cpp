/*
 * The built game program is run here as a child process and judged from outside, by its exit
 * status, its printed text, its log and its screenshots. Each test builds a command line, mostly
 * from the fixture's common options, and hands it to a shell through one helper. Scripts, logs and
 * pictures live in the test's own scratch folder. Pictures are loaded back through the engine's
 * texture cache in the test process, so the tests that do this clear the cache at their end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_command.h"
#include "support/scratch_dir.h"
#include "engine/Sprite.h"

namespace fs = std::filesystem;

namespace {

// The arguments are pasted into a command line as they are, so callers must put their own quotes
// around paths and empty values.
testsupport::Outcome tankbattle(const std::string& args) {
    return testsupport::runCommand(std::string(TB_BINARY_DIR) + "/host/tankbattle " + args);
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a build without the program
        // reports skipped tests, not failures.
        if (!fs::exists(std::string(TB_BINARY_DIR) + "/host/tankbattle")) GTEST_SKIP() << "tankbattle is not built";
    }
    // The trailing space is needed because callers append their options directly.
    std::string common() const { return "--headless --writable '" + (dir_ / "w").string() + "' "; }
    // Must stay above dir_: members are initialised in the order of declaration, and dir_ refers
    // to the path held by this object.
    testsupport::ScratchDir scratch_{"tb_host"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(HostTest, BadOptionsGiveUsageAndStatusTwo) {
    const char* cases[] = {
        "--bogus", "--width", "--width 0", "--width abc", "--height -5", "--frames x", "--frames -1",
        "--width 12x", "--data /no/such/dir", "--font /no/such/font.ttf", "--screenshot ''",
        "--battle 2:1:2001", "--battle 0:11", "--battle 0:11:2001:5", "--battle 0:-1:2001", "--battle x:1:1",
        "--battle 1:0:", "--frame-ms -1", "--frame-ms 1001", "--frame-ms", "--bomb-mode",
    };
    // The common options come first, so a case such as "--width" or "--frame-ms" ends the command
    // line and really has no value after it.
    for (const char* c : cases) {
        testsupport::Outcome r = tankbattle(common() + c);
        EXPECT_EQ(r.status, 2) << c << ": " << r.output;
        EXPECT_NE(r.output.find("usage: tankbattle"), std::string::npos) << c;
    }
    // Asking for help is no error: the same kind of usage text comes with status 0, while a bad
    // option gives 2.
    testsupport::Outcome help = tankbattle("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--screenshot FILE", "--screenshot-at N:FILE", "--input FILE", "--log FILE",
                               "--battle MODE:RECORD:MAP", "--frame-ms N", "--bomb-mode"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST_F(HostTest, DrivenRunOptionsAreCheckedBeforeTheRun) {
    std::ofstream(dir_ / "bad.txt") << "# two taps\n3 touch down 0 10 10\n4 touch down 0 10 10\n";
    std::ofstream(dir_ / "late.txt") << "9 key down back\n";
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--frames 5 --input '" + (dir_ / "bad.txt").string() + "'", "bad.txt: line 3: touch 0 is already down"},
        {"--frames 5 --input '" + (dir_ / "late.txt").string() + "'", "line 1: frame 9 is after the run's last frame 5"},
        {"--frames 5 --input '" + (dir_ / "none.txt").string() + "'", "cannot read the input script"},
        {"--frames 5 --screenshot-at 6:x.png", "--screenshot-at 6 is after the last frame 5"},
        {"--screenshot-at 0:x.png", "bad --screenshot-at"},
        {"--screenshot-at 3", "bad --screenshot-at"},
        {"--screenshot-at 3:", "bad --screenshot-at"},
        {"--log /no/such/dir/run.log", "cannot write the log"},
    };
    for (const Case& c : cases) {
        testsupport::Outcome r = tankbattle(common() + c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
    // Built without common(), because that would add --headless, the very option whose absence is
    // tested.
    testsupport::Outcome windowed = tankbattle("--writable '" + (dir_ / "w").string() + "' --screenshot-at 1:x.png");
    EXPECT_EQ(windowed.status, 2) << windowed.output;
    EXPECT_NE(windowed.output.find("apply to --headless only"), std::string::npos);
}

// Scripted keys land in the frames the script names, the log numbers them so, and a picture is
// taken after the frame asked for as well as after the last one.
TEST_F(HostTest, ScriptedRunIsLoggedAndPicturedFrameByFrame) {
    // Frame 4 has two inputs, which must appear in the log in the order of the script.
    std::ofstream(dir_ / "keys.txt") << "3 key down back\n4 key up back\n4 pad 0 down a\n";
    const std::string early = (dir_ / "early.png").string(), last = (dir_ / "last.png").string();
    const std::string log = (dir_ / "run.log").string();
    // The frame number and colon stay outside the quotes; the shell joins them with the quoted
    // path into one argument.
    testsupport::Outcome r = tankbattle(common() + "--frames 6 --input '" + (dir_ / "keys.txt").string() + "' --log '" +
                                        log + "' --screenshot-at 2:'" + early + "' --screenshot '" + last + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("screenshot of frame 2 written to " + early), std::string::npos) << r.output;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The whole list is compared, so an additional line fails as well. The screen and its scene
    // are logged for frame 0, before any scripted input.
    EXPECT_EQ(lines, (std::vector<std::string>{"0 screen NetowrkSelectLayer entries=1", "0 scene NetowrkSelectLayer",
                                               "3 input key down back", "4 input key up back",
                                               "4 input pad 0 down a"}));
    // Both pictures show the screen's logo at the window's centre.
    for (const std::string& file : {early, last}) {
        eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(file);
        ASSERT_NE(t, nullptr) << file;
        EXPECT_EQ(t->getContentSize(), eng::Size(1136, 640));
        // The default window is 1136 by 640, so its centre is (568, 320). Checking both files
        // shows that the early picture is already a finished frame and not an empty one.
        EXPECT_EQ(t->getPixel(568, 320), 0x5a9d99ffu) << file;
    }
    // Drops the loaded pictures from the shared cache and then drains the pool, so that they don't
    // stay alive into the next test.
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
}

TEST_F(HostTest, HeadlessRunShowsTheFirstScene) {
    std::string shot = (dir_ / "shot.png").string();
    // Run from the scratch folder with the packaged root given relative to it.
    std::string data = fs::relative(TB_PACKAGED_DIR, dir_).string();
    // The change of folder must come before the program in the same shell command, since the
    // relative data path is only right from there. The program itself is named by its build
    // folder.
    testsupport::Outcome r = testsupport::runCommand("cd '" + dir_.string() + "' && " + std::string(TB_BINARY_DIR) +
                                                     "/host/tankbattle " + common() + "--data '" + data +
                                                     "' --frames 3 --width 640 --height 360 --screenshot '" + shot + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // Nothing in the test creates this folder, so its presence shows that the program makes its
    // writable folder itself.
    EXPECT_TRUE(fs::is_directory(dir_ / "w"));
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(shot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), eng::Size(640, 360));
    // The network selection screen of the one packaged entry: nothing at a corner, its logo in the middle.
    EXPECT_EQ(t->getPixel(2, 2), 0x000000ffu);
    // The logo follows the window size: at 640 by 360 the centre moves to (320, 180), with the
    // same colour as in the default size.
    EXPECT_EQ(t->getPixel(320, 180), 0x5a9d99ffu);
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
}

TEST_F(HostTest, MissingPackagedDataIsReportedAndTheGameStillStarts) {
    // The folder has to exist, because a --data path that doesn't is refused with status 2 before
    // the game starts. An empty one gets past that check and reaches the loading of the tables.
    fs::create_directories(dir_ / "empty");
    testsupport::Outcome r = tankbattle(common() + "--frames 1 --data '" + (dir_ / "empty").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    // The failed table is named in the output although the status is 0, so the status alone
    // doesn't tell whether the data was found.
    EXPECT_NE(r.output.find("download.csv failed"), std::string::npos) << r.output;
}

}  // namespace

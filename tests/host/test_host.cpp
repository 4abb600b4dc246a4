#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_command.h"
#include "support/scratch_dir.h"
#include "engine/Sprite.h"

namespace fs = std::filesystem;

namespace {

testsupport::Outcome tankbattle(const std::string& args) {
    return testsupport::runCommand(std::string(TB_BINARY_DIR) + "/host/tankbattle " + args);
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(TB_BINARY_DIR) + "/host/tankbattle")) GTEST_SKIP() << "tankbattle is not built";
    }
    std::string common() const { return "--headless --writable '" + (dir_ / "w").string() + "' "; }
    testsupport::ScratchDir scratch_{"tb_host"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(HostTest, BadOptionsGiveUsageAndStatusTwo) {
    const char* cases[] = {
        "--bogus", "--width", "--width 0", "--width abc", "--height -5", "--frames x", "--frames -1",
        "--width 12x", "--data /no/such/dir", "--font /no/such/font.ttf", "--screenshot ''",
    };
    for (const char* c : cases) {
        testsupport::Outcome r = tankbattle(common() + c);
        EXPECT_EQ(r.status, 2) << c << ": " << r.output;
        EXPECT_NE(r.output.find("usage: tankbattle"), std::string::npos) << c;
    }
    testsupport::Outcome help = tankbattle("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos);
}

TEST_F(HostTest, HeadlessRunShowsTheFirstScene) {
    std::string shot = (dir_ / "shot.png").string();
    // Run from the scratch folder with the packaged root given relative to it.
    std::string data = fs::relative(TB_PACKAGED_DIR, dir_).string();
    testsupport::Outcome r = testsupport::runCommand("cd '" + dir_.string() + "' && " + std::string(TB_BINARY_DIR) +
                                                     "/host/tankbattle " + common() + "--data '" + data +
                                                     "' --frames 3 --width 640 --height 360 --screenshot '" + shot + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_directory(dir_ / "w"));
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(shot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), eng::Size(640, 360));
    // The network selection screen of the one packaged entry: nothing at a corner, its logo in the middle.
    EXPECT_EQ(t->getPixel(2, 2), 0x000000ffu);
    EXPECT_EQ(t->getPixel(320, 180), 0x5a9d99ffu);
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
}

TEST_F(HostTest, MissingPackagedDataIsReportedAndTheGameStillStarts) {
    fs::create_directories(dir_ / "empty");
    testsupport::Outcome r = tankbattle(common() + "--frames 1 --data '" + (dir_ / "empty").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("download.csv failed"), std::string::npos) << r.output;
}

}  // namespace

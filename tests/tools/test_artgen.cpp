#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"
#include "support/scratch_dir.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"

namespace fs = std::filesystem;

namespace {

testsupport::Outcome runArtgen(const fs::path& manifest, const fs::path& root) {
    return testsupport::runCommand(std::string(TB_BINARY_DIR) + "/tools/artgen '" + manifest.string() + "' '" +
                                   root.string() + "'");
}

class ArtgenTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDataRoot((dir_ / "root").string());
    }
    void TearDown() override {
        eng::SpriteFrameCache::getInstance()->removeAll();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::instance().drain();
        eng::FileUtils::getInstance()->reset();
    }
    testsupport::Outcome generate(const std::string& manifest) {
        std::ofstream(dir_ / "manifest.txt") << manifest;
        return runArtgen(dir_ / "manifest.txt", dir_ / "root");
    }
    testsupport::ScratchDir scratch_{"tb_artgen"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(ArtgenTest, WritesPicturesAtlasesAndSounds) {
    testsupport::Outcome r = generate("# comment\n\n"
                     "ui/a.png 30x20 #ff0000 \"标签 text\"\n"
                     "ui/sheet.plist 64x32 #00ff00 one.png:0,0,32,32 two.png:32,0,16,32,r\n"
                     "snd/boom.mp3 sound 0.2\n");
    ASSERT_EQ(r.status, 0) << r.output;
    eng::Texture2D* pic = eng::TextureCache::getInstance()->addImage("ui/a.png");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getContentSize(), eng::Size(30, 20));
    EXPECT_EQ(pic->getPixel(0, 0) >> 8, 0x7f0000u);  // the darker border
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    eng::SpriteFrame* two = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("two.png");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->isRotated());
    EXPECT_EQ(two->getRect(), eng::Rect(32, 0, 16, 32));
    EXPECT_EQ(two->getTexture()->getPixelsWide(), 64);

    std::ifstream wav(dir_ / "root/snd/boom.mp3", std::ios::binary);
    char head[12] = {};
    wav.read(head, 12);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "WAVE");
    EXPECT_EQ(fs::file_size(dir_ / "root/snd/boom.mp3"), 44u + 2u * 4410u);
}

TEST_F(ArtgenTest, UnchangedEntriesAreSkippedAndRemovedOnesDeleted) {
    ASSERT_EQ(generate("a.png 4x4 #112233\nb.png 4x4 #112233\n").status, 0);
    testsupport::Outcome again = generate("a.png 4x4 #112233\nb.png 4x4 #112233\n");
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("0 written, 2 unchanged"), std::string::npos) << again.output;

    testsupport::Outcome changed = generate("a.png 8x4 #112233\n");
    ASSERT_EQ(changed.status, 0);
    EXPECT_NE(changed.output.find("1 written, 0 unchanged"), std::string::npos) << changed.output;
    EXPECT_FALSE(fs::exists(dir_ / "root/b.png"));
    eng::Texture2D* a = eng::TextureCache::getInstance()->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 8);

    // A deleted output is written again even though its line is unchanged.
    fs::remove(dir_ / "root/a.png");
    EXPECT_NE(generate("a.png 8x4 #112233\n").output.find("1 written"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "root/a.png"));
}

TEST_F(ArtgenTest, BadLinesNameTheLineAndWriteNothing) {
    struct Case { const char* line; const char* says; };
    const Case cases[] = {
        {"a.png 10 #ffffff", "bad size"},
        {"a.png 10x0 #ffffff", "bad size"},
        {"a.png 10x10 red", "bad colour"},
        {"a.gif 10x10 #ffffff", "ends in .png"},
        {"../out.png 10x10 #ffffff", "relative"},
        {"/abs.png 10x10 #ffffff", "relative"},
        {"s.plist 10x10 #ffffff f:0,0,20,5", "outside the atlas"},
        {"s.plist 10x10 #ffffff f:0,0,4,8,r f2:6,0,5,5", "outside the atlas"},
        {"s.plist 10x10 #ffffff", "at least one frame"},
        {"a.png 10x10 #ffffff f:0,0,2,2", "unexpected field"},
        {"a.png 10x10 #ffffff \"open", "unclosed quote"},
        {"x.wav sound 0", "length"},
        {"x.wav sound 11", "length"},
    };
    for (const Case& c : cases) {
        testsupport::Outcome r = generate(std::string("ok.png 2x2 #000000\n") + c.line + "\n");
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_NE(r.output.find(":2: "), std::string::npos) << c.line << " -> " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.line << " -> " << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "root/ok.png")) << c.line;
    }
    testsupport::Outcome twice = generate("a.png 2x2 #000000\na.png 4x4 #000000\n");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.output.find("listed twice"), std::string::npos);
    EXPECT_EQ(runArtgen(dir_ / "absent.txt", dir_ / "root").status, 1);
}

TEST(PackagedRoot, EngineSmokeAtlasIsThere) {
    eng::FileUtils::getInstance()->reset();
    eng::FileUtils::getInstance()->setDataRoot(TB_PACKAGED_DIR);
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("engine/smoke/atlas.plist"));
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("tank.png"), nullptr);
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("turret.png"), nullptr);
    eng::SpriteFrameCache::getInstance()->removeAll();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
    eng::FileUtils::getInstance()->reset();
}

}  // namespace

/*
 * Runs the artgen tool as a separate process on manifests and judges it by its exit status, its
 * printed output and the files it leaves. Pictures and atlases are read back through the engine's
 * caches and measured pixel by pixel, while sounds are read as raw bytes. Tests on ArtgenTest
 * write their own manifest into a scratch directory; those on PackagedArt run no tool and measure
 * the art already built, picking pictures by their line in the source manifest. The engine's file
 * root and caches are shared by the whole process, so each test sets the root first, and loops
 * that rewrite a path empty the texture cache between rounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/scratch_dir.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"

namespace fs = std::filesystem;

namespace {

// Runs the tool to its end and hands back its exit status and printed text. The paths go in single
// quotes, so neither may contain a single quote itself.
testsupport::Outcome runArtgen(const fs::path& manifest, const fs::path& root) {
    return testsupport::runCommand(std::string(TB_BINARY_DIR) + "/tools/artgen '" + manifest.string() + "' '" +
                                   root.string() + "'");
}

// Gives each test a scratch directory whose root folder is both the tool's output folder and the
// engine's data root. A path written in a manifest line is therefore the same path the engine
// loads the result by.
class ArtgenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file root belongs to a singleton, so whatever an earlier test set is dropped before
        // this one goes in.
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDataRoot((dir_ / "root").string());
    }
    void TearDown() override {
        // The caches outlive the fixture, and several tests reuse names such as a.png, so they are
        // emptied here to keep one test's pictures out of the next. Frames go before the textures
        // they refer to, and the pool is drained after both.
        eng::SpriteFrameCache::getInstance()->removeAll();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::instance().drain();
        eng::FileUtils::getInstance()->reset();
    }
    testsupport::Outcome generate(const std::string& manifest) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool opens it. Opening truncates, so a second call in one test
        // replaces the manifest but keeps the outputs of the first.
        std::ofstream(dir_ / "manifest.txt") << manifest;
        return runArtgen(dir_ / "manifest.txt", dir_ / "root");
    }
    testsupport::ScratchDir scratch_{"tb_artgen"};
    // Refers to scratch_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    const fs::path& dir_ = scratch_.path();
};

TEST_F(ArtgenTest, WritesPicturesAtlasesAndSounds) {
    // One manifest covers a comment, a blank line, a quoted label with a space and non-ASCII text,
    // an atlas with a plain and a rotated frame, and a sound.
    testsupport::Outcome r = generate("# comment\n\n"
                     "ui/a.png 30x20 #ff0000 \"标签 text\"\n"
                     "ui/sheet.plist 64x32 #00ff00 one.png:0,0,32,32 two.png:32,0,16,32,r\n"
                     "snd/boom.mp3 sound 0.2\n");
    ASSERT_EQ(r.status, 0) << r.output;
    eng::Texture2D* pic = eng::TextureCache::getInstance()->addImage("ui/a.png");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getContentSize(), eng::Size(30, 20));
    // A pixel is packed with red in the top byte and alpha in the lowest, so the shift leaves
    // plain RGB. The border is the fill at half strength: 0xff is 255, halved and rounded down to
    // 127, which is 0x7f.
    EXPECT_EQ(pic->getPixel(0, 0) >> 8, 0x7f0000u);  // the darker border
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    eng::SpriteFrame* two = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("two.png");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->isRotated());
    // A rotated frame still reports the width and height written in the manifest, 16 by 32, not
    // swapped.
    EXPECT_EQ(two->getRect(), eng::Rect(32, 0, 16, 32));
    EXPECT_EQ(two->getTexture()->getPixelsWide(), 64);

    std::ifstream wav(dir_ / "root/snd/boom.mp3", std::ios::binary);
    // Zero filled, so a missing or short file gives a failed comparison below instead of a read of
    // unset memory. The content is WAV although the name ends in .mp3.
    char head[12] = {};
    wav.read(head, 12);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "WAVE");
    // 44 bytes of header, then two bytes a sample: 0.2 s at 22050 samples a second is 4410 samples
    // on one channel.
    EXPECT_EQ(fs::file_size(dir_ / "root/snd/boom.mp3"), 44u + 2u * 4410u);
}

TEST_F(ArtgenTest, UnchangedEntriesAreSkippedAndRemovedOnesDeleted) {
    // All runs in this test share one output folder, which lets the second run find the first
    // one's files and report both lines as unchanged.
    ASSERT_EQ(generate("a.png 4x4 #112233\nb.png 4x4 #112233\n").status, 0);
    testsupport::Outcome again = generate("a.png 4x4 #112233\nb.png 4x4 #112233\n");
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("0 written, 2 unchanged"), std::string::npos) << again.output;

    // The line for a.png has a new size and the one for b.png is gone, so one file is written,
    // none is unchanged and the leftover b.png must be deleted.
    testsupport::Outcome changed = generate("a.png 8x4 #112233\n");
    ASSERT_EQ(changed.status, 0);
    EXPECT_NE(changed.output.find("1 written, 0 unchanged"), std::string::npos) << changed.output;
    EXPECT_FALSE(fs::exists(dir_ / "root/b.png"));
    // This is the test's first load of a.png, so the cache cannot answer with the 4 pixel wide
    // picture of the earlier runs.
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
    // Each line breaks one rule, and says is a part of the message expected for it. In the
    // two-frame atlas the first frame is fine and the second is at fault: it starts at x 6 and is
    // 5 wide, reaching 11 in an atlas 10 wide.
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
        {"a.png 10x10 #ffffff kind=nosuch", "unknown kind"},
        {"a.png 10x10 #ffffff kind=", "bad kind"},
        {"a.png 10x10 #ffffff kind=hull,,left", "bad kind"},
        {"a.png 10x10 #ffffff kind=hull kind=hull", "more than one kind"},
        {"s.plist 10x10 #ffffff f:0,0,4,4=nosuch", "unknown kind"},
        {"x.wav sound 0.2 kind=hull", "unknown kind"},
    };
    for (const Case& c : cases) {
        // The bad line comes second, after a good one. That fixes the line number in the message
        // at 2, and the absence of ok.png shows that nothing is written until the whole manifest
        // has been accepted.
        testsupport::Outcome r = generate(std::string("ok.png 2x2 #000000\n") + c.line + "\n");
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_NE(r.output.find(":2: "), std::string::npos) << c.line << " -> " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.line << " -> " << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "root/ok.png")) << c.line;
    }
    // A repeated path is an error even when the two lines ask for different sizes.
    testsupport::Outcome twice = generate("a.png 2x2 #000000\na.png 4x4 #000000\n");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.output.find("listed twice"), std::string::npos);
    // A manifest that does not exist ends with the same status as a bad one.
    EXPECT_EQ(runArtgen(dir_ / "absent.txt", dir_ / "root").status, 1);
}

// ---- pictures by kind: what a player must be able to read, checked by pixels

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> rgba;  // top row first
    // Rows lie one after another, so in a picture 30 wide the pixel (5, 2) is at 2 * 30 + 5 = 65.
    // There is no range check; x and y must be inside the picture.
    uint32_t at(int x, int y) const { return rgba[size_t(y) * size_t(w) + size_t(x)]; }
    static int alpha(uint32_t p) { return int(p & 0xff); }
    // Brightness from 0 to 255, with green weighing most; pure red gives about 76. Alpha is
    // ignored, so callers that care about see-through pixels must test alpha themselves.
    static double luma(uint32_t p) { return 0.299 * (p >> 24) + 0.587 * ((p >> 16) & 0xff) + 0.114 * ((p >> 8) & 0xff); }
};

// Copies a picture out of the texture cache, so the result stays valid after the cache is emptied.
// A picture that fails to load is recorded as a failure and comes back with w and h 0; ASSERT
// cannot be used here because the function returns a value.
Pixels load(const std::string& path) {
    Pixels px;
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(path);
    EXPECT_NE(t, nullptr) << path;
    if (!t) return px;
    px.w = t->getPixelsWide();
    px.h = t->getPixelsHigh();
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) px.rgba.push_back(t->getPixel(x, y));
    return px;
}

struct Spread {
    double cx = 0, cy = 0;  // centroid of the visible pixels
    // The starting values lie beyond any picture, so the first visible pixel sets all four edges.
    // With no visible pixel, width() is -1 - 1048576 + 1, a negative number that fails a minimum
    // size check.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
    // Both edges are inside the box, hence the 1: from column 4 to column 11 is 8 pixels.
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Finds the box, the count and the centroid of the pixels with at least minAlpha; the default
// counts those that are half opaque or more.
Spread visible(const Pixels& p, int minAlpha = 128) {
    Spread s;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (Pixels::alpha(p.at(x, y)) < minAlpha) continue;
            s.cx += x, s.cy += y, ++s.count;
            s.left = std::min(s.left, x), s.right = std::max(s.right, x);
            s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
        }
    // The sums become means here; an empty picture keeps its centroid at 0, 0 and avoids a
    // division by zero.
    if (s.count) s.cx /= s.count, s.cy /= s.count;
    return s;
}

TEST_F(ArtgenTest, BarrelsPointTheFacingWay) {
    // the small units' barrel and a boss's, at their packaged sizes
    for (const char* size : {"60x30", "50x30", "100x60"}) {
        // The largest size gets the extra word, giving lines such as: left.png 100x60 #808080
        // kind=barrel,left,boss.
        std::string boss = std::string(size) == "100x60" ? ",boss" : "";
        std::string m;
        for (const char* f : {"left", "right", "up", "down"})
            m += std::string(f) + ".png " + size + " #808080 kind=barrel," + f + boss + "\n";
        ASSERT_EQ(generate(m).status, 0);
        std::map<std::string, Spread> at;
        for (const char* f : {"left", "right", "up", "down"}) {
            at[f] = visible(load(std::string(f) + ".png"));
            ASSERT_GT(at[f].count, 10) << f << " " << size;
        }
        // Limits scale with the picture: at 60 wide the left barrel's centroid must be below 24
        // and the right one's above 36. Rows count downwards, so up has the smaller cy, by at
        // least 4.5 at a height of 30.
        const double w = load("left.png").w, h = load("left.png").h;
        EXPECT_LT(at["left"].cx, w * 0.4) << size;
        EXPECT_GT(at["right"].cx, w * 0.6) << size;
        EXPECT_LT(at["up"].cy, at["down"].cy - h * 0.15) << size << ": up points up the picture";
        EXPECT_NEAR(at["up"].cx, w / 2, w * 0.1) << size;
        EXPECT_NEAR(at["down"].cx, w / 2, w * 0.1) << size;
        // The next size writes the same four names, and the cache would otherwise still hold this
        // round's pictures.
        eng::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(ArtgenTest, AnimationFramesDiffer) {
    for (const char* kind : {"ring", "burst", "sparks", "tracks,left", "flag", "water", "sheep,left"}) {
        std::string k = kind;
        // The number after the last comma is the frame; size and colour are equal, so any
        // difference in pixels comes from it.
        std::string m = "a0.png 64x48 #ff8020 kind=" + k + ",0\na1.png 64x48 #ff8020 kind=" + k + ",1\n";
        ASSERT_EQ(generate(m).status, 0) << kind;
        Pixels a = load("a0.png"), b = load("a1.png");
        int differ = 0;
        // One index serves both pictures, which works because both lines ask for 64x48. More than
        // 20 of the 3072 pixels have to change.
        for (size_t i = 0; i < a.rgba.size(); ++i) differ += a.rgba[i] != b.rgba[i];
        EXPECT_GT(differ, 20) << kind;
        eng::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(ArtgenTest, ButtonGlyphsAndLabelsContrastWithTheirFace) {
    struct Case { const char* line; };
    // The faces run from dark to light so that one fixed glyph colour cannot pass. White on
    // #f0e0a0, luma about 221, differs by only some 34, and black on #202020 by 32, both far below
    // the 110 asked for.
    const Case cases[] = {
        {"b.png 120x64 #3060c0 kind=button,close"}, {"b.png 120x64 #f0e0a0 kind=button,close"},
        {"b.png 120x64 #808080 kind=button,ok"},    {"b.png 140x140 #e05030 kind=roundbutton,fire"},
        {"b.png 96x96 #f0d040 kind=roundbutton,item \"手\""}, {"b.png 80x80 #40a040 kind=icon \"烟\""},
        {"b.png 120x64 #202020 kind=button \"确定\""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(generate(std::string(c.line) + "\n").status, 0) << c.line;
        Pixels p = load("b.png");
        // the face just inside the border, left of centre; the glyph somewhere in the middle
        const double face = Pixels::luma(p.at(p.w / 2, int(p.h * 0.14) + 3));
        // Looks for the pixel in the middle third that differs most from the face. At 120x64 the
        // face is sampled at (60, 11) and the search covers x 40 to 79 and y 21 to 41.
        double most = 0;
        for (int y = p.h / 3; y < p.h * 2 / 3; ++y)
            for (int x = p.w / 3; x < p.w * 2 / 3; ++x) most = std::max(most, std::fabs(Pixels::luma(p.at(x, y)) - face));
        EXPECT_GT(most, 110) << c.line;
        eng::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(ArtgenTest, NoPictureCarriesItsFileName) {
    // the same line under two names draws the same pixels; atlas frames likewise
    const char* const lines[] = {
        "PNG 120x64 #3060c0 kind=button", "PNG 96x96 #f0d040 kind=roundbutton,item", "PNG 80x80 #40a040 kind=icon",
        "PNG 400x300 #806040 kind=panel", "PNG 76x76 #b0502c kind=brick", "PNG 40x24 #ffd040 kind=bullet",
        "PNG 100x100 #4f5240", "PNG 60x44 #6d8b3a kind=turret,down",
    };
    for (const char* l : lines) {
        std::string a = l, b = l;
        // Both names replace the three letters PNG, so the two lines differ in nothing but the
        // path. The files are then compared byte for byte, not just pixel for pixel.
        a.replace(0, 3, "x.png");
        b.replace(0, 3, "sandbox_button_daily_prize_long_name.png");
        ASSERT_EQ(generate(a + "\n" + b + "\n").status, 0) << l;
        std::ifstream fa(dir_ / "root/x.png", std::ios::binary), fb(dir_ / "root/sandbox_button_daily_prize_long_name.png", std::ios::binary);
        std::stringstream sa, sb;
        sa << fa.rdbuf();
        sb << fb.rdbuf();
        EXPECT_EQ(sa.str(), sb.str()) << l;
    }
    // The two atlases have the same layout and differ in their own name and their frame names.
    // Just the pictures are compared, since the plist files have to carry the frame names.
    ASSERT_EQ(generate("a.plist 128x64 #305080 kind=icon x.png:0,0,64,64 y.png:64,0,64,64\n"
                       "b.plist 128x64 #305080 kind=icon button_close_named.png:0,0,64,64 z.png:64,0,64,64\n")
                  .status,
              0);
    std::ifstream fa(dir_ / "root/a.png", std::ios::binary), fb(dir_ / "root/b.png", std::ios::binary);
    std::stringstream sa, sb;
    sa << fa.rdbuf();
    sb << fb.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());
}

// ---- sounds by kind

std::vector<int16_t> samples(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out;
    // Skips the 44 byte header and joins two bytes, low one first: 0x34 0x12 becomes 0x1234, and
    // 0xff 0xff becomes -1. The unsigned casts stop a low byte of 0x80 or more from spreading its
    // sign over the high one. An unreadable file gives no samples, and an odd last byte is
    // dropped.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) out.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return out;
}

TEST_F(ArtgenTest, SoundsAreHeardAndDifferByKindAndId) {
    const char* const kinds[] = {"shot", "hit", "explosion", "pickup", "click", "beep", "win", "lose", "music"};
    std::string m;
    // Every kind gets the same length and the same id, so a difference between two of these files
    // can come from the kind alone.
    for (const char* k : kinds) m += std::string(k) + ".wav sound 0.5 kind=" + k + ",9100\n";
    m += "shot2.wav sound 0.5 kind=shot,9101\nmusic2.ogg sound 0.5 kind=music,9002\n";
    ASSERT_EQ(generate(m).status, 0);
    std::map<std::string, std::vector<int16_t>> got;
    for (const char* k : kinds) {
        got[k] = samples(dir_ / "root" / (std::string(k) + ".wav"));
        // Half a second at 22050 samples a second.
        ASSERT_EQ(got[k].size(), 11025u) << k;
        int peak = 0;
        // Widened to int so that the size of -32768 fits.
        for (int16_t s : got[k]) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 3000) << k << " is heard";
    }
    // The name comparison takes each pair once and leaves out a kind against itself: 36 pairs for
    // nine kinds.
    for (const char* a : kinds)
        for (const char* b : kinds)
            if (std::string(a) < b) EXPECT_NE(got[a], got[b]) << a << " vs " << b;
    EXPECT_NE(samples(dir_ / "root/shot2.wav"), got["shot"]) << "two ids of one kind differ";
    EXPECT_NE(samples(dir_ / "root/music2.ogg"), got["music"]);
}

// ---- the packaged set

class PackagedArt : public ArtgenTest {
protected:
    // Replaces the base SetUp so that the engine reads the packaged tree and not the scratch root;
    // the base TearDown still clears up.
    void SetUp() override {
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDataRoot(TB_PACKAGED_DIR);
    }
    // Manifest lines of the pictures of one kind name: path -> the whole line.
    static std::map<std::string, std::string> ofKind(const std::string& name) {
        std::map<std::string, std::string> out;
        // A manifest that cannot be opened gives an empty map, which is why tests looping over the
        // result also check how many entries they saw.
        std::ifstream in(fs::path(TB_SOURCE_DIR) / "data/manifest.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // The name must follow a space and kind=, and be followed by a space, a comma or the
            // end of the line. Asking for button therefore finds kind=button,ok but not
            // kind=roundbutton.
            if (line.find(" kind=" + name + " ") != std::string::npos || line.find(" kind=" + name + ",") != std::string::npos ||
                line.ends_with(" kind=" + name))
                out[line.substr(0, line.find(' '))] = line;
        }
        return out;
    }
};

TEST_F(PackagedArt, BulletsAreAtLeastEightPixelsAndStandOutFromEveryFloor) {
    std::vector<double> floors;
    // One pixel near the middle of each tile stands for the brightness of that floor.
    for (int i = 1; i <= 7; ++i) {
        Pixels f = load("data/res/scene/scene_tile_" + std::to_string(i) + ".png");
        floors.push_back(Pixels::luma(f.at(f.w / 2 + 5, f.h / 2 + 5)));
    }
    std::map<std::string, std::string> bullets = ofKind("bullet");
    ASSERT_GT(bullets.size(), 100u);
    for (const auto& [path, line] : bullets) {
        Pixels p = load(path);
        Spread s = visible(p);
        EXPECT_GE(s.width(), 8) << line;
        EXPECT_GE(s.height(), 8) << line;
        double lo = 255, hi = 0;
        // Takes the darkest and brightest of the nearly opaque pixels, so faint edges do not
        // count.
        for (uint32_t px : p.rgba)
            if (Pixels::alpha(px) > 200) lo = std::min(lo, Pixels::luma(px)), hi = std::max(hi, Pixels::luma(px));
        // One of the two extremes being far from the floor is enough. With a floor at 100, a
        // bullet running from 80 to 200 passes: its bright part is 100 away although its dark part
        // is only 20 away.
        for (double floor : floors) EXPECT_GT(std::max(std::fabs(hi - floor), std::fabs(floor - lo)), 90) << line;
        eng::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(PackagedArt, DigitPicturesDifferAndShowTheirSetsColour) {
    for (const char* set : {"comm/battle/", "comm/number/", "comm/lilian_number/"}) {
        std::vector<std::string> names;
        for (int d = 0; d <= 9; ++d) names.push_back(std::string(set) + std::to_string(d) + ".png");
        if (std::string(set) == "comm/battle/") names.push_back("comm/battle/split.png");
        std::vector<Pixels> pics;
        for (const std::string& n : names) pics.push_back(load(n));
        for (size_t i = 0; i < pics.size(); ++i) {
            EXPECT_GT(visible(pics[i]).count, 20) << names[i] << " shows something";
            // Starting at i + 1 compares each pair once. The inner loop uses the index of picture
            // i on picture j too, so the pictures of a set must share one size.
            for (size_t j = i + 1; j < pics.size(); ++j) {
                int differ = 0;
                for (size_t k = 0; k < pics[i].rgba.size(); ++k) differ += pics[i].rgba[k] != pics[j].rgba[k];
                EXPECT_GT(differ, 15) << names[i] << " vs " << names[j];
            }
        }
        // the set's colour (its manifest colour) is what the digits are drawn in
        std::string line = ofKind("digit")[names[8]];
        // Reads the six hex digits after the first # of the line for digit 8. If that picture has
        // no digit line, the text is empty and stoul throws, which fails the test.
        unsigned long rgb = std::stoul(line.substr(line.find('#') + 1, 6), nullptr, 16);
        int near = 0;
        for (uint32_t px : pics[8].rgba) {
            // The two values are packed differently: px has alpha in its low byte and rgb has
            // none, so red is 24 bits up in one and 16 in the other.
            int dr = int(px >> 24) - int(rgb >> 16), dg = int((px >> 16) & 0xff) - int((rgb >> 8) & 0xff),
                db = int((px >> 8) & 0xff) - int(rgb & 0xff);
            // A pixel counts when its three channel differences add up to less than 40: (250, 200,
            // 60) against (255, 208, 64) gives 17.
            near += Pixels::alpha(px) > 200 && std::abs(dr) + std::abs(dg) + std::abs(db) < 40;
        }
        EXPECT_GT(near, 15) << set;
    }
}

// A tower taller than its square shows its top face above it: the face sits on the tower, with
// no clear gap between them down the side of the picture.
TEST_F(PackagedArt, TallTowersCarryTheirTopFace) {
    int tall = 0;
    for (const auto& [path, line] : ofKind("tower")) {
        Pixels p = load(path);
        if (p.h <= p.w) continue;
        ++tall;
        const int x = 10;
        // Walks down one column near the left edge, leaving out the top three rows and the lowest
        // tenth; at a height of 120 that is y 3 to 107.
        for (int y = 3; y < p.h * 9 / 10; ++y)
            if (Pixels::alpha(p.at(x, y)) < 128) {
                // Stops at the first clear pixel, so a faulty tower gives one message and not one
                // for each row.
                ADD_FAILURE() << line << ": clear at (" << x << ", " << y << ")";
                break;
            }
        eng::TextureCache::getInstance()->removeAllTextures();
    }
    EXPECT_GT(tall, 10);
}

// The loading screens put their picture 68 px above the middle and the bar 150 px below it, the
// bar under the picture in draw order: the picture must end above the bar or the bar is never seen.
TEST_F(PackagedArt, LoadingPicturesLeaveTheBarInSight) {
    const double middle = 640 / 2.0;
    Pixels bar = load("data/res/gameEffect/login_excessive1.png");
    ASSERT_GT(visible(bar).count, 0);
    // Heights here are measured from the window's bottom. The bar's centre is at 320 - 150 = 170,
    // so a bar 40 high would reach up to 190.
    const double barTop = middle - 150 + bar.h / 2.0;
    // the bar's own picture is its empty slot, the fill drawn over it grows with the value
    Pixels fill = load("data/res/gameEffect/login_excessive2.png");
    EXPECT_GT(Pixels::luma(fill.at(fill.w / 2, fill.h / 2)), Pixels::luma(bar.at(bar.w / 2, bar.h / 2)) + 80)
        << "an empty loading bar reads as empty";
    for (int n = 0; n <= 5; ++n) {
        const std::string path = "data/res/background/resource_loading_" + std::to_string(n) + ".png";
        Pixels p = load(path);
        Spread s = visible(p);
        ASSERT_GT(s.count, p.w * p.h / 2) << path << " shows a picture";
        // Picture rows count down from the top edge, which is at middle + 68 + half the height;
        // the 1 takes in the last visible row itself. For a picture 400 high whose last visible
        // row is 379 this is 588 - 380 = 208.
        const double lowest = middle + 68 + p.h / 2.0 - (s.bottom + 1);  // from the window's bottom
        EXPECT_GE(lowest, barTop) << path << " covers the loading bar";
        EXPECT_GE(s.width(), 960) << path << " spans the window";
        eng::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(PackagedArt, SoundsOfTheSoundTableAreHeard) {
    std::ifstream in(fs::path(TB_SOURCE_DIR) / "data/csv/sounds.csv");
    std::string line;
    // Drops the heading row, so it is not taken for a sound.
    std::getline(in, line);
    int checked = 0;
    while (std::getline(in, line)) {
        // Cuts out the second column, the text between the first and second comma; a file name
        // containing a comma would be cut short. A name with no file behind it yields no samples,
        // so its peak stays 0 and fails.
        std::string file = line.substr(line.find(',') + 1);
        file = file.substr(0, file.find(','));
        std::vector<int16_t> s = samples(fs::path(TB_PACKAGED_DIR) / "data/res/sounds" / file);
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 3000) << file;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// Uses no fixture, so it sets the root and empties the caches itself.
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

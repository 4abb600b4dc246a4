// The effect player: slots, total time, facing rules, per-facing files, repeats, sounds, lifetime.
#include <cmath>
#include <cstdlib>

#include "ui/EffectSprite.h"
#include "engine/widgets/ParticleSystem.h"
#include "ui_fixture.h"

namespace {

using namespace eng;

// One effect.csv row; fields in file order after the id.
struct EffectRow {
    int id;
    int kind;
    std::string pic;
    // Times are in hundredths of a second, so a frameTime of 10 is 0.1 s, or 6 frames at 60 a
    // second. The tests use a repeat of -1 where the effect has to last as long as its slot.
    int frames = 0, sound = 0, soundLoop = 0, dirMode = 0, repeat = 1, frameTime = 10, move = 5, free = 0;
    int extKind = 0, extTime = 0, extRepeat = 0, extId = 0, extPlace = 0;
    // Columns are positional, so the fixed "e" and the two fixed zeros must stay where they are.
    // Id 1, kind 11, picture a and repeat -1 give "1,e,11,a,0,0,0,0,0,-1,10,5,0,0,0,0,0,0,0,".
    std::string line() const {
        auto f = [](int v) { return std::to_string(v) + ","; };
        return f(id) + "e," + f(kind) + pic + "," + f(frames) + f(sound) + f(soundLoop) + f(dirMode) + "0," +
               f(repeat) + f(frameTime) + f(move) + f(free) + f(extKind) + f(extTime) + f(extRepeat) + f(extId) +
               f(extPlace) + "0,";
    }
};

struct Slot {
    // Delay and play time are in hundredths of a second. The default play time of 10 s is longer
    // than the total of any overlay used here, so such a slot stays until the player ends. Effect
    // 0 marks an empty slot.
    int effect, delay = 0, place = 0, z = 1, play = 1000;
};

// Slots follow the total in groups of five columns: total 50 with slots {1, 0, 0, 1, 500} and {2,
// 80} becomes "9,0,o,50,1,0,0,1,500,2,80,0,1,1000," for id 9.
std::string overlayLine(int id, int total, const std::vector<Slot>& slots) {
    std::string s = std::to_string(id) + ",0,o," + std::to_string(total) + ",";
    for (const Slot& sl : slots) {
        for (int v : {sl.effect, sl.delay, sl.place, sl.z, sl.play}) s += std::to_string(v) + ",";
    }
    return s;
}

const char* kParticlePlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>10</real><key>particleLifespan</key><real>1</real>
<key>duration</key><real>-1</real><key>emitterType</key><real>0</real>
</dict></plist>)";

class EffectTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The base picture's size fixes where slots are placed: at 40 by 20 its centre is (20,
        // 10). PlacesFollowTheBasePicture depends on these numbers.
        png("effectbk.png", 40, 20);
        csv("sounds.csv", {"7001,boom.wav,0,0,", "7002,hum.wav,0,0,"});
        ASSERT_EQ(tables()->LoadSoundsDataTables(), 0);
    }
    // Pictures and particle files live in different folders. This helper wants the extension in
    // the name, while particle() adds its own.
    void effect(const std::string& stem, int w = 10, int h = 10) { png("data/res/gameEffect/" + stem, w, h); }
    void particle(const std::string& stem) { writeText("data/res/effect/" + stem + ".plist", kParticlePlist); }
    // Writes and reads both tables. Calling it again in the same test replaces the rows, which is
    // how a row read anew is tested.
    void load(const std::vector<EffectRow>& rows, const std::vector<std::string>& overlays) {
        std::vector<std::string> lines;
        for (const auto& r : rows) lines.push_back(r.line());
        csv("effect.csv", lines);
        csv("effect_time.csv", overlays);
        ASSERT_EQ(tables()->LoadEffectDataTables(), 0);
        ASSERT_EQ(tables()->LoadOverlayEffectDataTables(), 0);
    }
    // Returns null when the base picture is missing. The scene keeps the player alive, so once a
    // player ends by itself the pointer is valid only if the test holds a reference of its own.
    EffectSprite* play(int overlay, int facing = 0, bool scaled = false) {
        EffectSprite* e = EffectSprite::initEffectType(1, overlay, facing, scaled);
        if (e) {
            e->setPosition(300, 300);
            scene->addChild(e);
        }
        return e;
    }
    // The shown pictures of a player, by file name.
    static std::vector<std::string> pictures(const Node* e) {
        std::vector<std::string> out;
        // Children that are not sprites, such as particles, are left out.
        for (Node* c : e->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c)) out.push_back(shown(s));
        return out;
    }
};

TEST_F(EffectTest, MissingBasePictureGivesNoPlayer) {
    // SetUp made this picture, so it has to be taken away again before a player is created.
    std::filesystem::remove(root() / "effectbk.png");
    load({}, {});
    EXPECT_EQ(EffectSprite::initEffectType(1, 1, 0, false), nullptr);
}

TEST_F(EffectTest, FilledSlotsStartAtTheirOwnDelaysAndAnEmptySlotNeverRuns) {
    effect("a.png");
    effect("b.png");
    effect("c.png");
    load({{.id = 1, .kind = 11, .pic = "a", .repeat = -1}, {.id = 2, .kind = 11, .pic = "b", .repeat = -1}, {.id = 3, .kind = 11, .pic = "c", .repeat = -1}},
         {overlayLine(9, 300, {{1, 0}, {0, 10}, {3, 50}})});
    EffectSprite* e = play(9);
    ASSERT_NE(e, nullptr);
    frames(2);
    EXPECT_EQ(pictures(e), std::vector<std::string>{"a.png"});
    // 27 frames in all. The empty slot's delay of 10 (0.1 s) is long past, and the third slot's 50
    // (0.5 s) is not yet reached.
    frames(25);  // 0.45 s
    EXPECT_EQ(pictures(e), std::vector<std::string>{"a.png"});
    frames(10);  // 0.62 s
    EXPECT_EQ(pictures(e), (std::vector<std::string>{"a.png", "c.png"}));
}

TEST_F(EffectTest, TotalTimeEndsThePlayerAndCutsLaterSlotsAndLongPlayTimesShort) {
    effect("a.png");
    effect("b.png");
    // The total of 50 ends the player at 0.5 s. Slot 1 asks for 5 s of play and slot 2 would start
    // at 0.8 s, so both reach beyond the end.
    load({{.id = 1, .kind = 11, .pic = "a", .repeat = -1}, {.id = 2, .kind = 11, .pic = "b", .repeat = -1}},
         {overlayLine(9, 50, {{1, 0, 0, 1, 500}, {2, 80}})});
    // The player takes itself off the scene when it ends. Without this reference the checks after
    // that would read a destroyed object.
    RefPtr<EffectSprite> holder(play(9));
    frames(2);
    EXPECT_EQ(pictures(holder.get()).size(), 1u);
    frames(25);  // 0.45 s: still running
    EXPECT_EQ(holder->getParent(), scene);
    frames(10);  // 0.62 s: ended at 0.5 s; the holder's pointer stays usable
    EXPECT_EQ(holder->getParent(), nullptr);
    EXPECT_TRUE(holder->getChildren().empty());
    frames(40);  // past slot 2's delay: it never appears
    EXPECT_TRUE(holder->getChildren().empty());
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
}

TEST_F(EffectTest, PlayTimeRemovesTheShownNode) {
    effect("a.png");
    // The play time of 20 removes the picture at 0.2 s while the total of 200 keeps the player
    // itself until 2 s. The 22 frames run here come to about 0.37 s, between the two.
    load({{.id = 1, .kind = 11, .pic = "a", .repeat = -1}}, {overlayLine(9, 200, {{1, 0, 0, 1, 20}})});
    EffectSprite* e = play(9);
    frames(2);
    EXPECT_EQ(e->getChildrenCount(), 1u);
    frames(20);
    EXPECT_EQ(e->getChildrenCount(), 0u);
    EXPECT_EQ(e->getParent(), scene);
}

TEST_F(EffectTest, AnUnknownOverlayOrAnotherTypeGivesAnEmptyPlayerThatStays) {
    // The overlay's total is 0.1 s, so a type 3 player that used this row would be gone well
    // within the 60 frames below. With no overlay taken up, no end is timed and the player stays
    // until someone removes it.
    load({}, {overlayLine(9, 10, {})});
    for (auto [type, id] : {std::pair{1, 12345}, std::pair{3, 9}}) {
        EffectSprite* e = EffectSprite::initEffectType(type, id, 0, false);
        ASSERT_NE(e, nullptr);
        scene->addChild(e);
        frames(60);
        EXPECT_EQ(e->getParent(), scene) << type << " " << id;
        EXPECT_EQ(e->pOverlayInfo, nullptr);
    }
}

TEST_F(EffectTest, PlacesFollowTheBasePicture) {
    effect("a.png");
    std::vector<Slot> slots;
    // Each slot's z equals its place, so a child's z order picks its expected position whatever
    // order the children are in.
    for (int place = 0; place <= 5; ++place) slots.push_back({1, 0, place, place});
    load({{.id = 1, .kind = 11, .pic = "a", .repeat = -1}}, {overlayLine(9, 200, slots)});
    EffectSprite* e = play(9);
    frames(1);
    ASSERT_EQ(e->getChildrenCount(), 6u);
    // On the 40 by 20 base picture: centre, middle of the right edge, middle of the left edge,
    // middle of the top, middle of the bottom, lower-left corner.
    const Vec2 expect[6] = {{20, 10}, {40, 10}, {0, 10}, {20, 20}, {20, 0}, {0, 0}};
    for (Node* c : e->getChildren()) EXPECT_EQ(c->getPosition(), expect[c->getLocalZOrder()]) << c->getLocalZOrder();
}

// Facing rules with direction mode 1: kinds 1, 2 and 11 turn; the other picture kinds flip right.
struct FacingCase {
    int kind, facing;
    float rotation;
    bool flipped;
};

class FacingTest : public EffectTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(FacingTest, TurnsOrFlipsTheShownNode) {
    const FacingCase c = GetParam();
    // All three files are written for each case, so a single setup serves the particle kind, the
    // frame animation and the still kinds alike.
    effect("f.png");
    effect("f_0.png");
    particle("f");
    // A frame time of 1000 is 10 s, so a frame animation does not move on during the check.
    load({{.id = 1, .kind = c.kind, .pic = "f", .frames = 1, .dirMode = 1, .repeat = -1, .frameTime = 1000}},
         {overlayLine(9, 500, {{1, 0}})});
    // Uses type 2 where play() uses type 1, so this test also shows that type 2 plays overlays.
    EffectSprite* e = EffectSprite::initEffectType(2, 9, c.facing, false);
    scene->addChild(e);
    frames(1);
    ASSERT_EQ(e->getChildrenCount(), 1u);
    Node* n = e->getChildren()[0];
    EXPECT_FLOAT_EQ(n->getRotation(), c.rotation);
    auto* s = dynamic_cast<Sprite*>(n);
    // A particle node has no flip to read and counts as not flipped.
    EXPECT_EQ(s ? s->isFlippedX() : false, c.flipped);
    EXPECT_EQ(dynamic_cast<ParticleSystem*>(n) != nullptr, c.kind == 1);
}

// Facing 2 is the unturned direction, 3 is right, 4 up and 5 down. Kind 9 mirrors for facing 3
// where kinds 1, 2 and 11 turn by 180, while kinds 12 and 13 do turn for up and down. Facings 0, 1
// and 2 leave the node as it is.
INSTANTIATE_TEST_SUITE_P(Rules, FacingTest,
                         ::testing::Values(FacingCase{1, 3, 180, false}, FacingCase{1, 4, 90, false},
                                           FacingCase{2, 3, 180, false}, FacingCase{2, 5, -90, false},
                                           FacingCase{11, 3, 180, false}, FacingCase{11, 2, 0, false},
                                           FacingCase{9, 3, 0, true}, FacingCase{12, 4, 90, false},
                                           FacingCase{13, 5, -90, false}, FacingCase{10, 2, 0, false},
                                           FacingCase{12, 0, 0, false}, FacingCase{16, 1, 0, false}));

TEST_F(EffectTest, IgnoredFacingLeavesTheNodeAlone) {
    effect("f.png");
    // Kind 9 with facing 3 is flipped in direction mode 1, as the cases above show, so the
    // unflipped result here comes from mode 0 alone.
    load({{.id = 1, .kind = 9, .pic = "f", .dirMode = 0, .repeat = -1}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9, 3);
    frames(1);
    auto* s = static_cast<Sprite*>(e->getChildren()[0]);
    EXPECT_FALSE(s->isFlippedX());
    EXPECT_EQ(s->getRotation(), 0);
}

// Per-facing frames of a frame animation: which files are shown for each facing.
struct FramesCase {
    int facing;
    std::string firstFrame;
    bool flipped;
};

class PerFacingFramesTest : public EffectTest, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(PerFacingFramesTest, ShowsTheFacingsFrames) {
    const FramesCase c = GetParam();
    for (const char* f : {"r.png", "r_left_0.png", "r_left_1.png", "r_up_0.png", "r_up_1.png", "r_down_0.png",
                          "r_down_1.png"})
        effect(f);
    // Direction mode 2 picks files by facing instead of turning the node. There is no r_0.png, so
    // facings 0 and 1 have no frames of their own to show and stay on r.png.
    load({{.id = 1, .kind = 2, .pic = "r", .frames = 2, .dirMode = 2, .repeat = -1, .frameTime = 10}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9, c.facing);
    // Three frames are enough to pass from the still picture to the first frame, and fewer than
    // the six that first frame lasts.
    frames(3);
    ASSERT_EQ(e->getChildrenCount(), 1u);
    auto* s = static_cast<Sprite*>(e->getChildren()[0]);
    EXPECT_EQ(shown(s), c.firstFrame);
    EXPECT_EQ(s->isFlippedX(), c.flipped);
    EXPECT_EQ(s->getRotation(), 0);
}

// Facing 3 borrows the left frames and mirrors them; up and down have their own files and need no
// flip.
INSTANTIATE_TEST_SUITE_P(Facings, PerFacingFramesTest,
                         ::testing::Values(FramesCase{2, "r_left_0.png", false}, FramesCase{3, "r_left_0.png", true},
                                           FramesCase{4, "r_up_0.png", false}, FramesCase{5, "r_down_0.png", false},
                                           FramesCase{0, "r.png", false}, FramesCase{1, "r.png", false}));

TEST_F(EffectTest, StillPictureThenFramesInOrderWithAMissingFrameLeftOut) {
    for (const char* f : {"k.png", "k_0.png", "k_2.png"}) effect(f);
    load({{.id = 1, .kind = 2, .pic = "k", .frames = 3, .repeat = 1, .frameTime = 10}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9);
    std::vector<std::string> seen;
    // 20 frames are about 0.33 s, longer than the two remaining frames of 0.1 s each. Since only
    // changes are noted, the list also shows that the last frame stays and the still picture does
    // not come back.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        const std::string now = shown(static_cast<Sprite*>(e->getChildren()[0]));
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"k.png", "k_0.png", "k_2.png"}));
}

// While a battle holds file lookups, players of one frame row play the same frames; a downloaded
// copy noticed from then on (a new lookup epoch) plays in the players started after it, and once
// every player has ended a purge lets all the pictures go.
TEST_F(EffectTest, HeldLookupsKeepFramesUntilTheFilesChangeAndAPurgeLetsThemGo) {
    for (const char* f : {"k.png", "k_0.png", "k_1.png"}) effect(f);
    // A total of 30 gives each player 0.3 s, or 18 frames. The width of its first frame has to be
    // read within that time, because nothing but the scene holds the players.
    load({{.id = 1, .kind = 2, .pic = "k", .frames = 2, .repeat = 1, .frameTime = 10}}, {overlayLine(9, 30, {{1, 0, 0, 1, 30}})});
    FileUtils* fu = FileUtils::getInstance();
    fu->holdProbes();
    // The width of the first animation frame the player shows.
    auto firstFrameWidth = [](EffectSprite* e) {
        for (int i = 0; i < 12; ++i) {
            frames(1);
            auto* s = e->getChildrenCount() ? static_cast<Sprite*>(e->getChildren()[0]) : nullptr;
            if (s && shown(s) == "k_0.png") return s->getTexture()->getPixelsWide();
        }
        // Never seeing k_0.png gives -1, which matches no expected width.
        return -1;
    };
    EffectSprite* first = play(9);
    EffectSprite* second = play(9);
    EXPECT_EQ(firstFrameWidth(first), 10);
    EXPECT_EQ(firstFrameWidth(second), 10);
    // Twice the packaged size, so the width alone tells which of the two files a player shows.
    png("w/data/res/gameEffect/k_0.png", 20, 20);  // a downloaded copy
    // Starts the new lookup epoch; until this call the held lookups would go on giving the
    // packaged file.
    fu->filesChanged();
    EXPECT_EQ(firstFrameWidth(play(9)), 20);
    EXPECT_EQ(firstFrameWidth(play(9)), 20);
    frames(40);  // every player has ended
    fu->releaseProbes();
    TextureCache* textures = TextureCache::getInstance();
    const std::string packaged = fu->fullPathForFilename("data/res/gameEffect/k_0.png");
    const std::string downloaded = (root() / "w/data/res/gameEffect/k_0.png").string();
    // Proves that the key is right and the picture is still cached before the purge. Otherwise the
    // null check on this key afterwards could pass for a mistyped path.
    ASSERT_NE(textures->getTextureForKey(packaged), nullptr);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(textures->getTextureForKey(packaged), nullptr);
    EXPECT_EQ(textures->getTextureForKey(downloaded), nullptr);
}

// Under a hold a row's still picture and frames come from what its first player worked out, until
// the files change (a downloaded copy then shows) or the row is read anew with other pictures,
// other frames or another frame time.
TEST_F(EffectTest, HeldLookupsKeepARowsPicturesUntilTheFilesChangeOrTheRowIsReadAnew) {
    for (const char* f : {"k.png", "k_0.png", "k_1.png", "m.png", "m_0.png", "m_1.png", "m_2.png"}) effect(f);
    // The id stays 1, so loading another of these rows changes the same row instead of adding one.
    auto row = [](const char* pic, int frames, int frameTime) {
        return EffectRow{.id = 1, .kind = 2, .pic = pic, .frames = frames, .repeat = 1, .frameTime = frameTime};
    };
    const std::string overlay = overlayLine(9, 500, {{1, 0}});
    load({row("k", 2, 10)}, {overlay});
    FileUtils* fu = FileUtils::getInstance();
    fu->holdProbes();
    // What one player shows: its still picture's width, then each picture it turns to, with the
    // frames it took.
    auto watch = [&] {
        EffectSprite* e = play(9);
        frames(1);
        auto* s = static_cast<Sprite*>(e->getChildren()[0]);
        std::string seen = std::to_string(s->getTexture()->getPixelsWide()) + " " + shown(s);
        std::string last = shown(s);
        // The number after @ counts frames from the first look. With a frame time of 10,
        // "k_0.png@1 k_1.png@6" means the animation is showing one frame later and turns to its
        // second picture when 0.1 s has passed.
        for (int i = 1; i <= 40; ++i) {
            frames(1);
            if (shown(s) != last) seen += " " + (last = shown(s)) + "@" + std::to_string(i);
        }
        // The overlay lasts 5 s, far longer than the 41 frames watched, so the player is removed
        // by hand and the next watch starts with a fresh one.
        e->removeFromParent();
        return seen;
    };
    const std::string k = watch();
    EXPECT_EQ(k, "10 k.png k_0.png@1 k_1.png@6");
    EXPECT_EQ(watch(), k);
    png("w/data/res/gameEffect/k.png", 20, 20);  // a downloaded copy, unseen until the files change
    EXPECT_EQ(watch(), k);
    fu->filesChanged();
    // The still picture is now the 20 wide copy. The order and timing of the frames must not
    // change with it.
    EXPECT_EQ(watch(), "20 k.png k_0.png@1 k_1.png@6");
    // Only k.png has a downloaded copy, so the width drops back to 10. The third frame follows at
    // 12, two frame times of six frames each.
    load({row("m", 3, 10)}, {overlay});
    EXPECT_EQ(watch(), "10 m.png m_0.png@1 m_1.png@6 m_2.png@12");
    // Changes the frame count and the frame time together: m_2.png disappears, and m_1.png moves
    // from 6 to 12 because 0.2 s is twelve frames.
    load({row("m", 2, 20)}, {overlay});
    EXPECT_EQ(watch(), "10 m.png m_0.png@1 m_1.png@12");
    fu->releaseProbes();
    // With the hold released the lookups are made afresh and must lead to the same result.
    EXPECT_EQ(watch(), "10 m.png m_0.png@1 m_1.png@12");
}

TEST_F(EffectTest, UnknownFrameModeKeepsTheStillPictureUntilTheEnd) {
    effect("k.png");
    // The frame file exists, so the still picture stays because of direction mode 7 and not for
    // want of a file.
    effect("k_0.png");
    load({{.id = 1, .kind = 2, .pic = "k", .frames = 1, .dirMode = 7, .repeat = -1}}, {overlayLine(9, 100, {{1, 0, 0, 1, 10}})});
    EffectSprite* e = play(9);
    // 30 frames are 0.5 s: past the slot's play time of 0.1 s but before the overlay's end at 1 s.
    frames(30);  // past the play time: no removal timer runs
    ASSERT_EQ(e->getChildrenCount(), 1u);
    EXPECT_EQ(shown(static_cast<Sprite*>(e->getChildren()[0])), "k.png");
}

// Per-facing pictures of a still picture: the file and the turn for each facing.
struct PictureCase {
    int facing;
    bool leftFileThere;
    std::string file;
    float rotation;
};

class PerFacingPictureTest : public EffectTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PerFacingPictureTest, SwapsToTheFacingsPicture) {
    const PictureCase c = GetParam();
    effect("p.png");
    effect("p_up.png");
    effect("p_down.png");
    // Facing 3 falls back to p.png when the left picture is missing, and it is turned by 180 in
    // both cases. Unlike the frame animations, a still picture is turned here and not mirrored.
    if (c.leftFileThere) effect("p_left.png");
    load({{.id = 1, .kind = 11, .pic = "p", .dirMode = 2, .repeat = -1}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9, c.facing);
    frames(1);
    auto* s = static_cast<Sprite*>(e->getChildren()[0]);
    EXPECT_EQ(shown(s), c.file);
    EXPECT_FLOAT_EQ(s->getRotation(), c.rotation);
}

INSTANTIATE_TEST_SUITE_P(Facings, PerFacingPictureTest,
                         ::testing::Values(PictureCase{3, false, "p.png", 180}, PictureCase{3, true, "p_left.png", 180},
                                           PictureCase{2, true, "p_left.png", 0}, PictureCase{4, false, "p_up.png", 0},
                                           PictureCase{5, false, "p_down.png", 0}, PictureCase{0, true, "p.png", 0}));

// How many times a magnify loop grows to full size before it stops, by repeat count.
class RepeatCountTest : public EffectTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RepeatCountTest, MagnifyLoopRunsThatOften) {
    // The pair is the row's repeat count and the number of growths expected from it.
    const auto [repeat, growths] = GetParam();
    effect("m.png");
    load({{.id = 1, .kind = 3, .pic = "m", .repeat = repeat, .frameTime = 10}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9);
    frames(1);
    Node* n = e->getChildren()[0];
    // The drop back to 0.01 comes in the frame the growth ends, so count the falls.
    int drops = 0;
    float last = n->getScale();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // Only a fall from above 0.6 to below 0.05 within one frame counts, so the gradual growth
        // cannot be taken for a drop.
        if (last > 0.6f && n->getScale() < 0.05f) ++drops;
        last = n->getScale();
    }
    EXPECT_EQ(drops, growths);
    // After its last growth the node rests at the small starting scale, not at full size.
    EXPECT_NEAR(n->getScale(), 0.01f, 1e-4);
}

// A repeat count of 0 still runs the loop once, the same as 1.
INSTANTIATE_TEST_SUITE_P(Counts, RepeatCountTest,
                         ::testing::Values(std::pair{2, 2}, std::pair{1, 1}, std::pair{0, 1}, std::pair{3, 3}));

TEST_F(EffectTest, DriftingGlowEndsOneTileAwayWhilePulsing) {
    nScaleUIPercent = 1.5f;
    effect("g.png");
    load({{.id = 1, .kind = 18, .pic = "g", .repeat = -1, .frameTime = 20}}, {overlayLine(9, 500, {{1, 0}})});
    // The glow drifts in a random direction. The fixed seed makes a run repeatable, while the
    // checks below accept any of the four directions.
    srand48(7);
    EffectSprite* e = play(9);
    frames(1);
    Node* n = e->getChildren()[0];
    const Vec2 start = n->getPosition();
    uint8_t lo = 255, hi = 0;
    // 40 frames are about 0.67 s, over three times the frame time of 0.2 s, so the drift has ended
    // and the opacity has been seen near both ends of its pulse.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        lo = std::min(lo, n->getOpacity());
        hi = std::max(hi, n->getOpacity());
    }
    const Vec2 d = n->getPosition() - start;
    // One tile is 76, scaled by 1.5 to 114. Adding both distances works for any direction, and the
    // next check makes sure the drift runs along a single axis.
    EXPECT_NEAR(std::fabs(d.x) + std::fabs(d.y), 76 * 1.5f, 0.01f);
    EXPECT_TRUE(d.x == 0 || d.y == 0);
    EXPECT_LE(lo, 90);
    EXPECT_GE(hi, 245);
}

TEST_F(EffectTest, ExtraBlinkRunsItsCountWithinItsTimeOnce) {
    effect("x.png");
    // Four blinks in 0.4 s take 24 frames. The remaining 36 frames would show further blinks if
    // the extra effect repeated along with the row's -1.
    load({{.id = 1, .kind = 11, .pic = "x", .repeat = -1, .extKind = 6, .extTime = 40, .extRepeat = 4}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9);
    frames(1);
    Node* n = e->getChildren()[0];
    int hides = 0;
    bool wasVisible = n->isVisible();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // Counts changes from visible to hidden, so a blink that lasts several frames counts once.
        if (wasVisible && !n->isVisible()) ++hides;
        wasVisible = n->isVisible();
    }
    EXPECT_EQ(hides, 4);
    EXPECT_TRUE(n->isVisible());
}

TEST_F(EffectTest, ExtraParticleSitsBehindTheShownNode) {
    effect("x.png", 30, 16);
    particle("spark");
    // extId names another row of the same table, here the particle row 2. extPlace follows the
    // same numbering as slot places but is measured on the shown picture.
    load({{.id = 1, .kind = 11, .pic = "x", .repeat = -1, .extId = 2, .extPlace = 1}, {.id = 2, .kind = 1, .pic = "spark"}}, {overlayLine(9, 500, {{1, 0}})});
    EffectSprite* e = play(9);
    frames(1);
    Node* n = e->getChildren()[0];
    ASSERT_EQ(n->getChildrenCount(), 1u);
    auto* p = dynamic_cast<ParticleSystem*>(n->getChildren()[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLocalZOrder(), -2);
    // Place 1 is the middle of the right edge: (30, 16 / 2) on the 30 by 16 picture.
    EXPECT_EQ(p->getPosition(), Vec2(30, 8));
    // Grouped particles move along with the node they hang from instead of staying behind.
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
}

TEST_F(EffectTest, SoundsPlayPerSlotAndALoopingSoundStopsWithThePlayer) {
    effect("a.png");
    load({{.id = 1, .kind = 11, .pic = "a", .sound = 7001, .repeat = -1}, {.id = 2, .kind = 11, .pic = "a", .sound = 7002, .soundLoop = 1, .repeat = -1},
          {.id = 3, .kind = 40, .pic = "a", .sound = 7001}},
         {overlayLine(9, 30, {{1, 0}, {2, 0}, {3, 0}, {77, 0}})});
    play(9);
    frames(2);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"boom.wav", "hum.wav", "boom.wav"}));
    unsigned loopId = 0;
    for (const auto& c : audio()->calls())
        if (c.op == "playEffect" && c.loop) loopId = c.id;
    ASSERT_NE(loopId, 0u);
    // 32 frames in all, about 0.53 s, which is past the player's end at 0.3 s.
    frames(30);
    int stops = 0;
    // Counts stops of the looping sound's own id, so it must be stopped exactly once, not again
    // when the player is cleaned up.
    for (const auto& c : audio()->calls()) stops += c.op == "stopEffect" && c.id == loopId;
    EXPECT_EQ(stops, 1);
}

TEST_F(EffectTest, LoopingSoundStopsWhenThePlayerIsRemovedEarly) {
    effect("a.png");
    // The overlay lasts 5 s, so the stop counted below comes from the removal and not from the end
    // of the total time.
    load({{.id = 2, .kind = 11, .pic = "a", .sound = 7002, .soundLoop = 1, .repeat = -1}}, {overlayLine(9, 500, {{2, 0}})});
    EffectSprite* e = play(9);
    frames(2);
    e->removeFromParent();
    int stops = 0;
    for (const auto& c : audio()->calls()) stops += c.op == "stopEffect";
    EXPECT_EQ(stops, 1);
}

TEST_F(EffectTest, ScaleFollowsTheFlag) {
    nScaleUIPercent = 2.0f;
    nScaleBombModeUIPercent = 0.5f;
    load({}, {});
    EXPECT_FLOAT_EQ(EffectSprite::initEffectType(1, 1, 0, false)->getScale(), 1.0f);
    // 2.0 times 0.5 gives 1.0 again, the same as without the flag. The second pair, 2.0 times 1.5,
    // gives 3.0 and so shows that both factors are applied.
    EXPECT_FLOAT_EQ(EffectSprite::initEffectType(1, 1, 0, true)->getScale(), 1.0f * 2.0f * 0.5f);
    nScaleBombModeUIPercent = 1.5f;
    EXPECT_FLOAT_EQ(EffectSprite::initEffectType(1, 1, 0, true)->getScale(), 3.0f);
}

TEST_F(EffectTest, FlippingTheWholePlayerFlipsItsPicturesOnly) {
    effect("a.png");
    particle("spark");
    load({{.id = 1, .kind = 11, .pic = "a", .repeat = -1}, {.id = 2, .kind = 1, .pic = "spark"}}, {overlayLine(9, 500, {{1, 0}, {2, 0}})});
    EffectSprite* e = play(9);
    frames(1);
    ASSERT_EQ(e->getChildrenCount(), 2u);
    // Called after the nodes are shown, since it is the existing children that are checked. The
    // player has two of them, and only the sprite can be flipped; the particle is passed over.
    e->setEffectFlippedX(true);
    int flipped = 0;
    for (Node* c : e->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(c)) flipped += s->isFlippedX();
    EXPECT_EQ(flipped, 1);
}

}  // namespace

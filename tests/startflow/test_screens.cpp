// Network selection, the loading screen, the story, the logo and the king's bubble, driven
// through the headless engine.
#include <cstdlib>

#include "battle/BattleGlobals.h"
#include "engine/Menu.h"
#include "engine/Transition.h"
#include "engine/widgets/ParticleSystem.h"
#include "startflow/CompanyLogoLayer.h"
#include "startflow/KingChatDialogLayer.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/StoryLayer.h"
#include "startflow_fixture.h"
#include "ui/ActionProcessSprite.h"
#include "ui/CellListCtronller.h"

namespace {

// Runs the screens before the main menu without a display and checks when each gives way and to
// what. Tables, random draws and globals are put in place before a scene is created, then the
// director runs it and frames() steps time at 60 frames per second. A change of screen mostly
// shows as loading() with its target, which the tests read instead of following the whole flow.
// Timed steps are checked just before and just after their frame. Cases in a loop end with a
// director reset, so the next one starts without the old scene.
constexpr const char* kDownloadHeader = "id,button,login host,login port,title,download address,\n";

class ScreensTest : public sftest::StartFlowTest {
protected:
    // Writes download.csv with n rows and reads the tables again. Row i gets id 11 + i and button
    // i + 1, so i = 1 gives id 12, button 2 and the title "entry 1"; with n = 0 only the header is
    // left.
    void entries(int n) {
        std::string text = kDownloadHeader;
        for (int i = 0; i < n; ++i)
            text += std::to_string(11 + i) + "," + std::to_string(i + 1) + ",127.0.0.1,8001,entry " +
                    std::to_string(i) + ",http://127.0.0.1/,\n";
        table("download.csv", text);
        tables()->init();
    }
    // The menu item of the list row for download.csv entry i.
    static eng::MenuItem* rowButton(NetowrkSelectLayer* layer, int i) {
        // A row that does not exist or has no node yet gives null, as does one without a menu
        // item.
        _CellInfo* cell = layer->GetList()->GetCellInfo(i);
        if (!cell || !cell->pNode) return nullptr;
        for (eng::Node* c : cell->pNode->getChildren())
            if (auto* menu = dynamic_cast<eng::Menu*>(c))
                for (eng::Node* item : menu->getChildren())
                    if (auto* m = dynamic_cast<eng::MenuItem*>(item)) return m;
        return nullptr;
    }
    // A particle description the loading screen finds for its bar tip.
    void particle() const {
        // A duration of -1 makes the emitter endless, so when it disappears the screen has removed
        // it and it has not run out by itself.
        write(overlay() / "effect/effect_jindu.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key><integer>10</integer>"
              "<key>duration</key><real>-1</real><key>particleLifespan</key><real>1</real></dict></plist>");
    }
};

TEST_F(ScreensTest, SelectionByNumberOfEntries) {
    // A single entry builds no list row and leaves by itself; with none, or with two or more, the
    // screen stays until something is tapped.
    struct Case {
        int entries;
        int rows;
        bool leavesAlone;  // after 2 s without a tap
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 2, false}, {3, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // No row written here has the key 99, so a pick made by the screen would show.
        nSelectLoginServerID = 99;
        entries(c.entries);
        director()->runWithScene(NetowrkSelectLayer::scene());
        auto* layer = screen<NetowrkSelectLayer>();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetList()->GetCount(), c.rows);
        // One frame short of 2 s; the two frames after it step past the limit at 120.
        frames(119);
        EXPECT_EQ(loading(), nullptr);
        frames(2);
        if (c.leavesAlone) {
            ASSERT_NE(loading(), nullptr);
            EXPECT_EQ(loading()->GetTargetScreen(), kScreenUpdate);
            EXPECT_EQ(nSelectLoginServerID, 99);  // the only entry is used without being picked
        } else {
            EXPECT_EQ(screen<NetowrkSelectLayer>(), layer);
        }
        director()->reset();
    }
}

TEST_F(ScreensTest, TappingTheSecondRowPicksItsKeyAndSwallowsOtherTaps) {
    entries(2);
    director()->runWithScene(NetowrkSelectLayer::scene());
    frames(1);
    auto* layer = screen<NetowrkSelectLayer>();
    ASSERT_NE(layer, nullptr);
    // A tap away from the buttons changes nothing.
    tap({20, 20});
    // Neither this tap nor the one before it hits a button, so the screen must stay and the server
    // id must remain 0.
    tap({568, 600});
    frames(3);
    EXPECT_EQ(screen<NetowrkSelectLayer>(), layer);
    EXPECT_EQ(nSelectLoginServerID, 0);
    eng::MenuItem* second = rowButton(layer, 1);
    ASSERT_NE(second, nullptr);
    // The tag is the row's id from the table, 11 + 1, and not its position in the list; the same
    // number ends up in nSelectLoginServerID.
    EXPECT_EQ(second->getTag(), 12);
    tap(centre(second));
    frames(1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->GetTargetScreen(), kScreenUpdate);
    EXPECT_EQ(nSelectLoginServerID, 12);
}

TEST_F(ScreensTest, TimeZoneIsHoursWestOfUtc) {
    const char* old = std::getenv("TZ");
    // Copied because setenv() may invalidate the text getenv() pointed to. Afterwards the pointer
    // only tells whether the variable existed.
    const std::string saved = old ? old : "";
    // POSIX zone strings count hours west of UTC as positive, so "CST-8" lies eight hours east and
    // gives -8. The half hour of "IST-5:30" is cut off towards zero, giving -5.
    struct Case {
        const char* tz;
        int hours;
    } cases[] = {{"CST-8", -8}, {"UTC0", 0}, {"EST5", 5}, {"IST-5:30", -5}};
    entries(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        // Makes the C library take up the changed variable before the screen asks for the zone.
        tzset();
        // No zone has this value, so a screen that failed to set it would be noticed.
        nTimeZone = 77;
        director()->runWithScene(NetowrkSelectLayer::scene());
        EXPECT_EQ(nTimeZone, c.hours);
        director()->reset();
    }
    // The zone belongs to the whole process, so later tests would see a change left behind. A
    // variable that was absent is removed again, because an empty TZ is not the same as none.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

TEST_F(ScreensTest, FarlumeLogoSwapsItsPictureAfterOneSecond) {
    entries(0);
    director()->runWithScene(NetowrkSelectLayer::scene());
    auto* layer = screen<NetowrkSelectLayer>();
    const size_t before = layer->getChildrenCount();
    layer->FarlumeLogo();
    ASSERT_EQ(layer->getChildrenCount(), before + 1);
    auto* logo = dynamic_cast<eng::Sprite*>(layer->getChildren().back());
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getScale(), 0.6f);
    // One frame before the full second the first picture must still be there; two frames later
    // both picture and scale have changed.
    frames(59);
    EXPECT_NE(logo->getTexture()->getPath().find("OrvikLogo"), std::string::npos);
    frames(2);
    EXPECT_NE(logo->getTexture()->getPath().find("FarlumeLogo"), std::string::npos);
    EXPECT_FLOAT_EQ(logo->getScale(), 1.0f);
}

TEST_F(ScreensTest, LoadingSwitchesOnItsFrameForListedTargetsOnly) {
    eng::Scene* built = nullptr;
    // The builder records the scene it makes, so that target 19 can be checked for leading to
    // exactly that scene.
    TransitionLoadingLayer::RegisterScene(19, [&built] { return built = eng::Scene::create(); });
    struct Case {
        int target;
        int switchFrame;  // 0: stays
    } cases[] = {{19, 60}, {7, 60}, {8, 60}, {45, 60}, {0, 0}, {2, 0}, {46, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        built = nullptr;
        eng::Scene* s = TransitionLoadingLayer::scene(c.target);
        director()->runWithScene(s);
        // Targets that switch are stopped at frame 59, one short of the change. The others run 90
        // frames, well past the point where a switch would have come.
        frames(c.switchFrame ? c.switchFrame - 1 : 90);
        EXPECT_EQ(running(), s);
        if (c.switchFrame) {
            frames(1);
            EXPECT_NE(running(), s);
            // Only 19 has a builder registered here; for the other targets it is enough that the
            // scene changed.
            if (c.target == 19) {
                EXPECT_EQ(running(), built);
            }
        }
        director()->reset();
    }
}

TEST_F(ScreensTest, LoadingBarCaptionAndParticle) {
    particle();
    table("language.csv", "id,key,text,\n1,LoadingYourLife,Loading,\n");
    tables()->LoadLanguageTables();
    // Target 46 does not switch, so the scene is still there to look at after the bar has filled.
    eng::Scene* s = TransitionLoadingLayer::scene(46);  // stays up: every frame can be watched
    director()->runWithScene(s);
    TransitionLoadingLayer* l = loading();
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->GetParticle(), nullptr);
    eng::ParticleSystem* p = l->GetParticle();
    // Keeps the particle alive after the screen drops it, so that its parent and reference count
    // can still be read; released at the end.
    p->retain();
    ActionProcessSprite* bar = l->GetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(l->GetCaption()->getString(), "Loading");
    std::vector<int> values;
    std::vector<std::string> captions;
    for (int f = 1; f <= 60; ++f) {
        if (f < 60) {
            frames(1);
            values.push_back(bar->GetProcessValue());
        } else {
            // The screen lets go of the bar during frame 60. Holding it across that frame allows
            // the last value to be read.
            bar->retain();
            frames(1);
            values.push_back(bar->GetProcessValue());
            bar->release();
        }
        // Sampled every 10 frames, the caption shows one, two and three dots and then starts
        // again, which gives two rounds in 60 frames.
        if (f % 10 == 0) captions.push_back(l->GetCaption()->getString());
    }
    // Integer division: frame 1 gives 1, frame 31 gives 51 and frame 60 gives 100.
    for (int f = 1; f <= 60; ++f) EXPECT_EQ(values[f - 1], f * 100 / 60) << f;
    EXPECT_EQ(captions, (std::vector<std::string>{"Loading.", "Loading..", "Loading...", "Loading.", "Loading..",
                                                  "Loading..."}));
    EXPECT_EQ(l->GetBar(), nullptr);
    EXPECT_EQ(l->GetParticle(), nullptr);
    EXPECT_EQ(p->getParent(), nullptr);  // removed once, with its bar done
    // If later frames removed the particle a second time, the count would fall below this value.
    const unsigned refs = p->getReferenceCount();
    frames(30);
    EXPECT_EQ(p->getReferenceCount(), refs);
    EXPECT_EQ(running(), s);
    p->release();
}

TEST_F(ScreensTest, LoadingTipKeysAndBackgrounds) {
    // With three rows the draws 0, 1 and 2 give tips 1, 2 and 1, as draw % 2 + 1 does, so the
    // third tip is not reached. One row or none shows no tip, whatever the draw.
    struct Case {
        int rows;
        long draw;
        const char* tip;  // null: none
    } cases[] = {{0, 3, nullptr}, {1, 3, nullptr}, {3, 0, "tip 1"}, {3, 1, "tip 2"}, {3, 2, "tip 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, draw " + std::to_string(c.draw));
        std::string text = "nID,strDesc,\n";
        for (int i = 1; i <= c.rows; ++i) text += std::to_string(i) + ",tip " + std::to_string(i) + ",\n";
        table("jiazai.csv", text);
        tables()->LoadGameLoadingDescTables();
        eng::platform::setRandom([&c] { return c.draw; });
        director()->runWithScene(TransitionLoadingLayer::scene(8));
        eng::Label* tip = loading()->GetTip();
        if (c.tip) {
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->getString(), c.tip);
        } else {
            EXPECT_EQ(tip, nullptr);
        }
        director()->reset();
    }
    // Six pictures for a screen, five for the battle; a missing one falls back to picture 0.
    eng::platform::setRandom([] { return 11L; });
    // The draw is 11, and 11 % 6 = 5 picks the last of the six pictures.
    director()->runWithScene(TransitionLoadingLayer::scene(8));
    EXPECT_EQ(loading()->GetBackgroundNumber(), 5);
    director()->reset();
    write(overlay() / "data/res/background/resource_loading_5.png", "not a picture");
    // The good picture is still cached from the run before; without clearing it, the broken file
    // would not be read and the fallback not reached.
    eng::TextureCache::getInstance()->removeAllTextures();
    director()->runWithScene(TransitionLoadingLayer::scene(8));
    EXPECT_EQ(loading()->GetBackgroundNumber(), 0);
    ASSERT_NE(loading()->GetBackground(), nullptr);
    director()->reset();
    eng::platform::setRandom([] { return 13L; });
    ASSERT_NE(TransitionLoadingLayer::scene(1), nullptr);
    // For the battle the draw 13 gives 13 % 5 = 3, where six pictures would have given 1. The
    // scene is only created, not run, so the index is read from the global.
    EXPECT_EQ(nLoadingBackgroundIndex, 3);
}

TEST_F(ScreensTest, BattleTargetLoadsTheTrialMapsAtlasesOnTheFirstFrame) {
    table("pve_lilian.csv", "id,map,\n1,101,\n2,102,\n3,103,\n");
    table("map.csv", "id,scene,\n103,7,\n");
    // Each row tests one condition: the first has the right scene and is marked for loading, the
    // second has the scene but load 0, the third is marked but belongs to scene 5.
    table("game_resource.csv", "id,scene,name,load,\n1,7,scene_atlas_7,1,\n2,7,scene_atlas_6,0,\n3,5,scene_atlas_5,1,\n");
    tables()->LoadPVELiLianDataTables();
    tables()->LoadMapDataTables();
    tables()->LoadGameResourceTable();
    GamePlayMode = 1;
    // 5 / 3 is round 1 and 5 % 3 = 2 is the position counted from 0. That is the third trial, with
    // map 103, whose scene is 7.
    nPVELiLianID = 5;  // round 1 of three trials, position 2
    director()->runWithScene(TransitionLoadingLayer::scene(1));
    EXPECT_EQ(loading()->GetTip(), nullptr);
    frames(1);
    // This name hides the fixture's frames() from here on, so time has to be stepped before this
    // line.
    auto* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames->isPlistLoaded("data/res/resources/scene_atlas_7.plist"));
    EXPECT_FALSE(frames->isPlistLoaded("data/res/resources/scene_atlas_6.plist"));
    EXPECT_FALSE(frames->isPlistLoaded("data/res/resources/scene_atlas_5.plist"));
    EXPECT_TRUE(frames->isPlistLoaded("data/res/resources/IronquilResourcesData.plist"));
}

TEST_F(ScreensTest, FiveNextTapsReachRoleCreationWithFourPageSounds) {
    tables()->LoadSoundsDataTables();
    director()->runWithScene(TransitionLoadingLayer::scene(kScreenStory));
    // The loading screen switches on frame 60; one more frame runs on the story itself.
    frames(61);
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        auto* story = screen<StoryLayer>();
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->GetStoryPage(), page);
        EXPECT_EQ(story->GetPrevButton() != nullptr, page > 1);
        ASSERT_NE(story->GetNextButton(), nullptr);
        tap(centre(story->GetNextButton()));
        // The first four taps turn a page, while the fifth leaves for role creation, which is why
        // four page sounds are expected and not five.
        if (page < 5) {
            ASSERT_NE(dynamic_cast<eng::TransitionPageTurn*>(running()), nullptr);
            tap({568, 320});  // swallowed while the page turns
            frames(29);
        }
    }
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->GetTargetScreen(), kScreenRoleCreate);
    EXPECT_EQ(effectsPlayed("door_open.wav"), 4);
}

TEST_F(ScreensTest, PreviousPageTurnsBackInHalfASecond) {
    director()->runWithScene(StoryLayer::scene(2));
    frames(1);
    auto* story = screen<StoryLayer>();
    ASSERT_NE(story->GetPrevButton(), nullptr);
    tap(centre(story->GetPrevButton()));
    // Still turning after 28 frames; the two below complete the 30 frames of half a second.
    frames(28);
    ASSERT_NE(dynamic_cast<eng::TransitionPageTurn*>(running()), nullptr);
    frames(2);
    ASSERT_NE(screen<StoryLayer>(), nullptr);
    EXPECT_EQ(screen<StoryLayer>()->GetStoryPage(), 1);
    EXPECT_EQ(screen<StoryLayer>()->GetPrevButton(), nullptr);
}

TEST_F(ScreensTest, LogoGoesToNetworkSelectionAfterOneSecond) {
    // A leftover choice, which must be back at 0 as soon as the logo runs.
    nSelectServerID = 4;
    director()->runWithScene(CompanyLogoLayer::scene());
    EXPECT_EQ(nSelectServerID, 0);
    // The tap must not shorten the logo's second: 58 frames later the screen is still up.
    tap({568, 320});
    frames(58);
    EXPECT_EQ(loading(), nullptr);
    frames(2);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->GetTargetScreen(), kScreenNetworkSelect);
}

TEST_F(ScreensTest, KingBubbleClaimsTouchesOnlyWhenModal) {
    director()->runWithScene(eng::Scene::create());
    int below = 0;
    auto* under = eng::Layer::create();
    auto* l = eng::TouchListener::create();
    // The increment makes the result true, so this listener claims every touch that gets down to
    // it and counts it as well.
    l->onTouchBegan = [&below](eng::Touch*) { return ++below > 0; };
    under->addEventListener(l);
    running()->addChild(under, 0);
    KingChatDialogLayer* king = KingChatDialogLayer::create();
    running()->addChild(king, 1);
    king->ShowChatMessage();
    ASSERT_NE(king->GetBubble(), nullptr);
    // The bubble starts one full height below the bottom edge, so a height of 150 would put it at
    // -150.
    EXPECT_FLOAT_EQ(king->GetBubble()->getPositionY(), -king->GetBubble()->getContentSize().height);
    tap({100, 100});
    EXPECT_EQ(below, 1);
    king->SetModal(true);
    tap({100, 100});
    // The count stays at 1 because the modal bubble, which lies above the layer, took the second
    // tap.
    EXPECT_EQ(below, 1);
}

}  // namespace

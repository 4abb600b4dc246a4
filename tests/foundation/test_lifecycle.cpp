/*
 * Checks start-up and the way to and from the background. The scale rule is a plain table of
 * screen sizes. The background tests replace the start-up hooks with lambdas that record the room
 * exit and the loading scene, then call LeaveRoomForBackground directly. The launch tests run
 * AppDelegate itself on scratch tables with recorded audio. Globals, hooks and Director are shared
 * by the whole process, so the fixtures reset them before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"

TEST(Lifecycle, ScreenScaleRule) {
    struct Case { const char* name; float w, h; bool ipadDev; float scale, width; bool ipad; } cases[] = {
        {"1280x720", 1280, 720, false, 1.125f, 1137.7778f, false},
        {"1024x768 on Android", 1024, 768, false, 1.2f, 853.3333f, true},
        {"960x640", 960, 640, false, 1.0f, 960.0f, false},
        {"iPad 1024x768", 1024, 768, true, 1.0f, 1024.0f, true},
        {"iPad 2048x1536", 2048, 1536, true, 1.0f, 2048.0f, true},
        {"320 high", 480, 320, false, 0.5f, 960.0f, false},
    };
    for (const auto& c : cases) {
        ResetGlobalData();
        // Set after ResetGlobalData, which would otherwise undo it.
        isiPadDev = c.ipadDev;
        ApplyScreenScale(c.w, c.h);
        EXPECT_FLOAT_EQ(nScaleUIPercent, c.scale) << c.name;
        EXPECT_FLOAT_EQ(nScalePercent, c.scale) << c.name;
        EXPECT_NEAR(fScreenWidth, c.width, 0.01) << c.name;
        EXPECT_EQ(isIpad, c.ipad) << c.name;
    }
    ResetGlobalData();
}

namespace {
class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalData();
        eng::Director::getInstance()->reset();
        StartupHooks& h = GetStartupHooks();
        // Stands in for the request to leave the room and keeps the room and seat it was given.
        h.exitRoom = [this](int room, int seat) {
            requests.push_back({room, seat});
            return 0;
        };
        h.loadingScene = [this](int id) {
            loadingTargets.push_back(id);
            return eng::Scene::create();
        };
    }
    void TearDown() override {
        // The hooks capture this fixture and would outlive it, so they are emptied here.
        GetStartupHooks() = {};
        eng::Director::getInstance()->reset();
        ResetGlobalData();
    }
    std::vector<std::pair<int, int>> requests;
    std::vector<int> loadingTargets;
};
}  // namespace

// Screen and mode together decide whether anything happens: in the table, screens 9 and 1 act with
// modes 2, 3, 5 and 6. The seat decides only whether an exit request is sent.
TEST_F(BackgroundTest, DecisionByScreenModeAndOwnSeat) {
    struct Case {
        const char* name;
        int screen, mode;
        int ownSeat;  // -1: the own id is in no seat
        bool acts;
    } cases[] = {
        {"PVP room screen", 9, 2, 3, true},
        {"boss battle in battle", 1, 5, 0, true},
        {"union PVE, seat 7", 1, 6, 7, true},
        {"room battle, no own seat", 1, 3, -1, true},
        {"PVE copy battle", 1, 0, 2, false},
        {"PVE trial battle", 1, 1, 2, false},
        {"main menu in a room mode", 5, 2, 2, false},
        {"arena list", 19, 4, 2, false},
        {"mode out of range", 9, 7, 1, false},
    };
    for (const auto& c : cases) {
        ResetGlobalData();
        requests.clear();
        loadingTargets.clear();
        nPlayerInPlayerTag = c.screen;
        GamePlayMode = c.mode;
        // Needs more than 32 bits, so a comparison on a shortened id would not be the same test.
        CPlayerData.nPlayerID = 0x1234567890ull;
        // Above 32767: forced through a signed 16-bit number it would come out as -25536.
        CBattleRoom.nRoomID = 40000;  // unchanged on the way out
        // Another player's id, so in the acting cases the search has to match the id and not just
        // find a taken seat.
        CBattleRoom.seats[1].nPlayerID = 42;
        if (c.ownSeat >= 0) CBattleRoom.seats[c.ownSeat].nPlayerID = CPlayerData.nPlayerID;
        EXPECT_EQ(LeaveRoomForBackground(), c.acts) << c.name;
        EXPECT_EQ(nExitGamePlayer, c.acts ? 9 : 0) << c.name;
        // Without an own seat there is nobody to sign out, yet the loading scene for screen 19 is
        // still asked for.
        if (c.acts && c.ownSeat >= 0) {
            EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{40000, c.ownSeat}})) << c.name;
        } else {
            EXPECT_TRUE(requests.empty()) << c.name;
        }
        EXPECT_EQ(loadingTargets, c.acts ? std::vector<int>{19} : std::vector<int>{}) << c.name;
    }
}

TEST_F(BackgroundTest, TheLoadingSceneReplacesTheRunningOne) {
    auto* director = eng::Director::getInstance();
    eng::Scene* room = eng::Scene::create();
    director->runWithScene(room);
    director->stepFrames(1);
    nPlayerInPlayerTag = 9;
    GamePlayMode = 2;
    ASSERT_TRUE(LeaveRoomForBackground());
    // The replacement happens with the next frame, not inside LeaveRoomForBackground.
    director->stepFrames(1);
    EXPECT_NE(director->getRunningScene(), room);
    EXPECT_NE(director->getRunningScene(), nullptr);
}

#include "FoundationFixture.h"
#include "engine/Audio.h"
#include "foundation/TablesManager.h"

namespace {
// Adds to the scratch root a login table with two servers, audio that records its calls, and a
// firstScene hook that counts how often it is asked.
class LaunchTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        eng::Director::getInstance()->reset();
        // A new recorder for each test, so no calls carry over from the one before.
        eng::Audio::install(std::make_unique<eng::RecordingAudio>());
        writeTable("download.csv", "1,1,login.host,7001,t,http://d/,\n2,2,h2,7002,u,http://e/,\n");
        GetStartupHooks().firstScene = [this] {
            ++firstScenes;
            return eng::Scene::create();
        };
    }
    void TearDown() override {
        GetStartupHooks() = {};
        eng::Director::getInstance()->reset();
        FoundationTest::TearDown();
    }
    int firstScenes = 0;
};
}  // namespace

TEST_F(LaunchTest, LaunchSetsUpPathsScaleTablesAndTheFirstScene) {
    // The fixture has already set these paths, so they are spoiled first, as is the frame
    // interval. The checks below then pass only if the launch sets all three itself.
    strWritePath.clear();
    eng::FileUtils::getInstance()->setSearchPaths({"elsewhere"});
    eng::Director::getInstance()->setAnimationInterval(0.5);
    AppDelegate app;
    app.initGLContextAttrs();
    const eng::GLContextAttrs& a = eng::Application::contextAttrs();
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(strWritePath, eng::FileUtils::getInstance()->getWritablePath());
    // The launch replaces the list: "elsewhere" is gone, not just pushed back.
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{"iphoneHD"});
    EXPECT_FALSE(isAndroidOS);
    EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    ASSERT_NE(eng::GLView::getInstance(), nullptr);
    EXPECT_EQ(eng::GLView::getInstance()->getTitle(), "My Game");
    EXPECT_EQ(Singleton<TablesManager>::instance()->GetServerUrlCount(), 2);
    EXPECT_EQ(firstScenes, 1);
    EXPECT_NE(eng::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(LaunchTest, BackgroundStopsTheLoopAndPausesMusicForegroundResumesBoth) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    auto* director = eng::Director::getInstance();
    eng::RecordingAudio& audio = *eng::Audio::recording();
    // Drops whatever the launch played, so that exactly one call can be expected after going to
    // the background.
    audio.clear();
    // Mode 0 on screen 1 is a case in which LeaveRoomForBackground does not act, so
    // nExitGamePlayer stays 0 and only the loop and the music change.
    GamePlayMode = 0;
    nPlayerInPlayerTag = 1;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    ASSERT_EQ(audio.calls().size(), 1u);
    EXPECT_EQ(audio.calls()[0].op, "pauseBackgroundMusic");
    EXPECT_EQ(nExitGamePlayer, 0);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(audio.calls().back().op, "resumeBackgroundMusic");
}

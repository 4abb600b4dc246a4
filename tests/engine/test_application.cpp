/*
 * Runs whole application lifecycles through Application::run and checks the exit code, the frame
 * count, the delegate calls and the screenshot. A test puts its scene set-up in the probe's
 * onLaunch, which run calls once the view and backend exist; the checks after run read what the
 * Director still holds. The Director and GLView are process-wide, so the fixture clears both
 * around each test. The last test skips Application::run and drives a window backend directly.
 */
#include <chrono>
#include <functional>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "picture_support.h"

using namespace eng;

namespace {

// Counts the lifecycle calls. onLaunch runs before launchResult is returned, so a test can look at
// the engine in the middle of a run, and can also make the launch fail.
struct ProbeApp : ApplicationDelegate {
    bool launchResult = true;
    int launches = 0, backgrounds = 0, foregrounds = 0;
    std::function<void()> onLaunch;
    bool applicationDidFinishLaunching() override {
        ++launches;
        if (onLaunch) onLaunch();
        return launchResult;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
};

class ApplicationTest : public picture::ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        // Without this, a frame count or scene from an earlier test would show up in the
        // getTotalFrames checks.
        Director::getInstance()->reset();
        GLView::destroy();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        GLView::destroy();
        ScratchRoot::TearDown();
    }
    static RunOptions headless(int frames, const std::string& shot = "") {
        RunOptions o;
        o.headless = true;
        o.frame = Size(120, 90);
        o.frames = frames;
        o.screenshot = shot;
        return o;
    }
};

TEST_F(ApplicationTest, HeadlessRunStepsExactlyTheFramesAndWritesTheScreenshot) {
    ProbeApp app;
    app.onLaunch = [] {
        // A failed ASSERT here leaves only the lambda; the run goes on, so the checks after it
        // still execute.
        ASSERT_NE(GLView::getInstance(), nullptr);
        EXPECT_EQ(GLView::getInstance()->getFrameSize(), Size(120, 90));
        EXPECT_EQ(Director::getInstance()->getWinSize(), Size(120, 90));
        ASSERT_NE(Director::getInstance()->getBackend(), nullptr);
        EXPECT_TRUE(Director::getInstance()->getBackend()->isHeadless());
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(Color4B{0, 255, 0, 255}));
        Director::getInstance()->runWithScene(s);
    };
    std::string shot = path("run.png");
    EXPECT_EQ(Application::run(app, headless(7, shot)), 0);
    EXPECT_EQ(app.launches, 1);
    // The count outlives the run and stays readable until the fixture resets the Director.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 7u);
    EXPECT_EQ(Director::getInstance()->getBackend(), nullptr);  // released after the run
    Texture2D* t = TextureCache::getInstance()->addImage(shot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 120);
    // (60, 45) is the centre of the 120 by 90 frame, so green there means the layer reached the
    // file.
    EXPECT_EQ(t->getPixel(60, 45), picture::kGreen);
}

TEST_F(ApplicationTest, EndStopsTheLoopEarly) {
    ProbeApp app;
    app.onLaunch = [] {
        Scene* s = Scene::create();
        // The delay is two steps of 1/60 s, hence at least 2 frames below. The limit of 10 leaves
        // slack for rounding, yet is far from the 1000 frames allowed.
        s->scheduleOnce([](float) { Director::getInstance()->end(); }, 2.0f / 60, "stop");
        Director::getInstance()->runWithScene(s);
    };
    EXPECT_EQ(Application::run(app, headless(1000)), 0);
    EXPECT_LT(Director::getInstance()->getTotalFrames(), 10u);
    EXPECT_GE(Director::getInstance()->getTotalFrames(), 2u);
}

// The floor holds each frame back to it, so wall-time work keeps pace; without one, frames do not wait.
TEST_F(ApplicationTest, HeadlessFramesTakeAtLeastTheirFloor) {
    ProbeApp app;
    app.onLaunch = [] { Director::getInstance()->runWithScene(Scene::create()); };
    RunOptions o = headless(20);
    o.minFrameSeconds = 0.005;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Application::run(app, o), 0);
    // Twenty frames of 5 ms make 100 ms; the bound is one frame's wait lower. A steady clock is
    // used because it cannot be set back during the run.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 20u);
}

TEST_F(ApplicationTest, FocusChangesReachTheDelegate) {
    ProbeApp app;
    app.onLaunch = [] {
        Backend* b = Director::getInstance()->getBackend();
        // The run must have hooked up its focus callback before it launches the delegate.
        ASSERT_TRUE(b->onFocusChanged);
        // The first focus of a new window and repeated reports are not transitions.
        for (bool focused : {true, false, false, true, true, false}) b->onFocusChanged(focused);
    };
    EXPECT_EQ(Application::run(app, headless(1)), 0);
    // Traced through the six reports: the first true is ignored, false gives background 1, the
    // second false is ignored, true gives foreground 1, the next true is ignored, and the last
    // false gives background 2.
    EXPECT_EQ(app.backgrounds, 2);
    EXPECT_EQ(app.foregrounds, 1);
}

TEST_F(ApplicationTest, FailuresAreReported) {
    ProbeApp refuses;
    refuses.launchResult = false;
    EXPECT_EQ(Application::run(refuses, headless(3)), 1);
    // A refused launch ends the run with 1 before a single frame is stepped.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);

    ProbeApp app;
    RunOptions bad = headless(3);
    // One zero side is enough to reject the frame size, and this happens before the delegate is
    // asked to launch.
    bad.frame = Size(0, 10);
    EXPECT_EQ(Application::run(app, bad), 1);
    EXPECT_EQ(app.launches, 0);

    // A screenshot that cannot be written fails the run.
    EXPECT_EQ(Application::run(app, headless(1, path("no/such/dir/shot.png"))), 1);
}

TEST_F(ApplicationTest, WindowedRunLoopsUntilEnd) {
    ProbeApp app;
    app.onLaunch = [] {
        EXPECT_FALSE(Director::getInstance()->getBackend()->isHeadless());
        Scene* s = Scene::create();
        s->scheduleOnce([](float) { Director::getInstance()->end(); }, 3.0f / 60, "stop");
        Director::getInstance()->runWithScene(s);
    };
    // No frame count is given, so the run relies on the timer's end() to finish.
    RunOptions o;
    o.frame = Size(64, 48);
    o.screenshot = path("windowed.png");
    EXPECT_EQ(Application::run(app, o), 0);
    EXPECT_GE(Director::getInstance()->getTotalFrames(), 3u);
    EXPECT_LT(Director::getInstance()->getTotalFrames(), 10u);
    EXPECT_TRUE(std::filesystem::exists(path("windowed.png")));
    EXPECT_NE(Audio::recording(), nullptr);  // the sound device is let go after the run
}

TEST_F(ApplicationTest, WindowBackendOpensDrawsAndCapturesOnTheDummyDriver) {
    ASSERT_TRUE(initEngineVideo());
    auto w = createWindowBackend();
    ASSERT_TRUE(w->open("t", Size(40, 30)));
    EXPECT_FALSE(w->isHeadless());
    w->pollEvents(*Director::getInstance()->getEventDispatcher());
    EXPECT_FALSE(w->quitRequested());
    // The same function serves present and capture. The texture is null, so the quad is plain red
    // and the uv values carry no meaning; the corners cover the full 40 by 30 output.
    auto red = [](Renderer& r) {
        Vec2 c[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
        Vec2 uv[4];
        r.drawQuad(nullptr, c, uv, {255, 0, 0, 255});
        EXPECT_EQ(r.outputSize(), Size(40, 30));
    };
    w->present(red);
    ASSERT_TRUE(w->capture(red, path("win.png")));
    w->close();
    // Read back after the close, so the check rests on the written file and not on a live window.
    Texture2D* t = TextureCache::getInstance()->addImage(path("win.png"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixel(20, 15), picture::kRed);
}

}  // namespace

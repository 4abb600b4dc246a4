#pragma once
// The frame driver. One frame, in this order: (1) queued input is dispatched; (2) actions step by
// dt; (3) per-frame updates in the order they were scheduled; (4) interval and one-shot timers;
// (5) a requested scene replacement happens; (6) draw (headless: only when a screenshot is asked
// for); (7) the autorelease pool drains.
#include <string>

#include "engine/Types.h"

namespace eng {

class ActionManager;
class Backend;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    // Never destroyed, and made on first use: nodes released during static construction or
    // destruction still find them. Inline, as every node's action calls ask for the manager.
    static Director* getInstance() {
        static Director* d = new Director();
        return d;
    }
    static constexpr float kFrameDt = 1.0f / 60.0f;

    void runWithScene(Scene* s);
    // Takes effect at the next frame boundary (step 5); safe from any callback.
    void replaceScene(Scene* s);
    Scene* getRunningScene() const { return running_; }

    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    void setWinSize(const Size& s) { winSize_ = s; }

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void purgeCachedData();  // unused textures and frames
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // One frame with the given dt (does nothing while animation is stopped).
    void drawScene(float dt = kFrameDt);
    // Headless helper: n frames of exactly 1/60 s.
    void stepFrames(int n);
    unsigned long getTotalFrames() const { return frames_; }

    // Renders the running scene into a PNG (software renderer when there is no window).
    bool saveScreenshot(const std::string& path);

    Scheduler* getScheduler();
    static ActionManager* getActionManager() {
        static ActionManager* a = makeActionManager();
        return a;
    }
    EventDispatcher* getEventDispatcher();
    void setBackend(Backend* b) { backend_ = b; }
    Backend* getBackend() const { return backend_; }

    // Tests: drop the running scene and every pending object, as at start-up.
    void reset();

private:
    Director() = default;
    static ActionManager* makeActionManager();
    void setNextScene();

    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    Size winSize_{1136, 640};
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool ending_ = false;
    unsigned long frames_ = 0;
    Backend* backend_ = nullptr;
};

}  // namespace eng

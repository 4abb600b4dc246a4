#pragma once
// The application delegate and the desktop main loop that drives it.
#include <functional>
#include <string>

#include "engine/Types.h"

namespace eng {

// SDL start-up in one place, safe to call again: pictures and text (no window, no audio device),
// and the video, controller and event subsystems for a window. False when SDL refuses.
bool initEngineHeadless();
bool initEngineVideo();

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

// The view: title and frame size. Created by the delegate if the host has none.
class GLView {
public:
    static GLView* getInstance();  // null until created
    static GLView* create(const std::string& title, const Size& frame);
    const std::string& getTitle() const { return title_; }
    const Size& getFrameSize() const { return frame_; }
    void setFrameSize(const Size& s) { frame_ = s; }
    static void destroy();

private:
    std::string title_;
    Size frame_;
};

struct RunOptions {
    Size frame{1136, 640};
    bool headless = false;
    int frames = -1;            // headless: frames to run (-1: until end())
    // Headless: the least wall time a frame takes. Threads that work in wall time (sockets, the
    // updater's downloads) then keep pace with frames that would otherwise spin far ahead of them.
    double minFrameSeconds = 0;
    std::string screenshot;     // PNG written after the last frame (either backend)
    std::string title = "My Game";
    // Headless: called before frame n (1 for the first) is stepped, so what it posts to the
    // dispatcher is dispatched in that frame, and after it; afterFrame returning false ends the
    // run with status 1 (a screenshot that could not be written).
    std::function<void(int frame)> beforeFrame;
    std::function<bool(int frame)> afterFrame;
};

class Application {
public:
    static GLContextAttrs& contextAttrs();
    // Opens the backend, calls the delegate's launch, runs frames until end() (or the frame
    // budget headless), forwarding window focus changes to the background / foreground calls.
    static int run(ApplicationDelegate& d, const RunOptions& o);
};

}  // namespace eng

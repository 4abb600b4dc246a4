#pragma once
// What the frame driver needs of a backend (SDL window, or headless). Game code never sees it.
#include <functional>
#include <memory>
#include <string>

#include "engine/Types.h"

namespace eng {

class EventDispatcher;
class Renderer;

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open(const std::string& title, const Size& frame) = 0;
    virtual void close() = 0;
    virtual bool isHeadless() const = 0;
    // Posts pending window, mouse, key, controller and text events to the dispatcher's queue.
    virtual void pollEvents(EventDispatcher& d) = 0;
    virtual bool quitRequested() const = 0;
    // Draws one frame on screen (the window backend); the headless backend skips it.
    virtual void present(const std::function<void(Renderer&)>& draw) = 0;
    // Renders into an offscreen surface and writes a PNG.
    virtual bool capture(const std::function<void(Renderer&)>& draw, const std::string& pngPath) = 0;

    // Called from pollEvents when the window loses (false) or regains (true) the focus.
    std::function<void(bool focused)> onFocusChanged;
};

// The SDL window backend and the headless one (no window, no audio device).
std::unique_ptr<Backend> createWindowBackend();
std::unique_ptr<Backend> createHeadlessBackend();

// Draws into an offscreen RGBA surface of the given size with SDL's software renderer (black,
// opaque background) and writes it as a PNG. False when any step fails.
bool renderToPng(const std::function<void(Renderer&)>& draw, const Size& size, const std::string& pngPath);

}  // namespace eng

/*
 * Connects the engine to SDL through two backends, one with a real window and one without. The
 * window backend builds its window, SDL renderer and engine renderer in open, turns queued SDL
 * events into posted engine events in pollEvents, and draws in present. The mouse-down flag and
 * the map of open controllers carry over between events, which keeps touches paired and controller
 * ids stable. Capture is shared: both backends draw into an off-screen surface that is saved as a
 * PNG.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/backend/SdlRenderer.h"

namespace eng {

// Draws once into a surface in memory and saves it. False comes back for an empty path, a failed
// SDL call or a failed write, and also for a size below one pixel, since 0.5 truncates to 0.
bool renderToPng(const std::function<void(Renderer&)>& draw, const Size& size, const std::string& pngPath) {
    int w = int(size.width), h = int(size.height);
    if (w <= 0 || h <= 0 || pngPath.empty()) return false;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) return false;
    // This renderer draws straight into target's pixels, so target has to outlive it and is freed
    // last, after the PNG has been written from it.
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(target);
    if (!sr) {
        SDL_Log("capture: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(target);
        return false;
    }
    {
        // The inner scope ends this wrapper before the SDL renderer it draws with is destroyed.
        SdlRenderer r(sr, size);
        // Whatever the draw function leaves uncovered comes out opaque black, matching the
        // window's background in present.
        SDL_SetRenderDrawColor(sr, 0, 0, 0, 255);
        SDL_RenderClear(sr);
        if (draw) draw(r);
        SDL_RenderFlush(sr);  // commands are batched until flushed
    }
    SDL_DestroyRenderer(sr);
    // Written beside the target and renamed, so a failed write leaves no half picture.
    std::string tmp = pngPath + ".tmp";
    // The rename is tried only after a successful save, so a failed save never touches an existing
    // picture at pngPath.
    bool ok = IMG_SavePNG(target, tmp.c_str()) == 0 && std::rename(tmp.c_str(), pngPath.c_str()) == 0;
    if (!ok) {
        SDL_Log("capture: cannot write %s: %s", pngPath.c_str(), IMG_GetError());
        std::remove(tmp.c_str());
    }
    SDL_FreeSurface(target);
    return ok;
}

namespace {

class HeadlessBackend : public Backend {
public:
    // Opens nothing; it only keeps the size that later captures are drawn at, and refuses one that
    // is not positive both ways.
    bool open(const std::string&, const Size& frame) override {
        size_ = frame;
        return frame.width > 0 && frame.height > 0;
    }
    void close() override {}
    bool isHeadless() const override { return true; }
    void pollEvents(EventDispatcher&) override {}  // tests post their own events
    bool quitRequested() const override { return false; }
    // The draw function is dropped without being called, so without a window drawing happens only
    // in capture.
    void present(const std::function<void(Renderer&)>&) override {}
    bool capture(const std::function<void(Renderer&)>& draw, const std::string& pngPath) override {
        return renderToPng(draw, size_, pngPath);
    }

private:
    Size size_;
};

// Translates an SDL key code to the engine's own. None stands for a key the engine does not
// handle, and handle() then posts nothing for it.
KeyCode mapKey(SDL_Keycode k) {
    // Relies on the letters being consecutive in both enumerations: SDLK_c is 2 past SDLK_a, so it
    // becomes A + 2. The digits below work the same way from Num0.
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back key
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_MENU: return KeyCode::Menu;
        default: return KeyCode::None;
    }
}

// The backend with a real window. After a successful open, sdl_ and renderer_ are both set; close
// clears both again.
class WindowBackend : public Backend {
public:
    // An explicit close beforehand does no harm, as close leaves nothing behind for a second call
    // to release.
    ~WindowBackend() override { close(); }

    bool open(const std::string& title, const Size& frame) override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
            SDL_Log("window: %s", SDL_GetError());
            return false;
        }
        size_ = frame;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(frame.width),
                                   int(frame.height), SDL_WINDOW_SHOWN);
        if (!window_) {
            SDL_Log("window: %s", SDL_GetError());
            return false;
        }
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Falls back to software drawing when no accelerated renderer with vsync can be made.
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl_) {
            SDL_Log("window: no renderer: %s", SDL_GetError());
            // The window already exists at this point, so close is needed to destroy it.
            close();
            return false;
        }
        // One design point per window pixel; mouse positions come back in the same units.
        SDL_RenderSetLogicalSize(sdl_, int(frame.width), int(frame.height));
        renderer_ = std::make_unique<SdlRenderer>(sdl_, frame);
        // Lets SDL send SDL_TEXTINPUT events, which handle() turns into Text events.
        SDL_StartTextInput();
        return true;
    }

    void close() override {
        // Everything is released in reverse order of dependence, with the SDL renderer going
        // before the window it draws to.
        for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
        controllers_.clear();
        renderer_.reset();  // its textures die before the SDL renderer does
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        // Cleared so that a second close skips the destroy calls and present does nothing.
        sdl_ = nullptr;
        window_ = nullptr;
    }

    bool isHeadless() const override { return false; }

    void pollEvents(EventDispatcher& d) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, d);
    }

    bool quitRequested() const override { return quit_; }

    void present(const std::function<void(Renderer&)>& draw) override {
        // Covers a call before open, after a failed open or after close.
        if (!sdl_) return;
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        if (draw) draw(*renderer_);
        SDL_RenderPresent(sdl_);
    }

    // The same software path as headless, so a screenshot never depends on the GPU driver.
    bool capture(const std::function<void(Renderer&)>& draw, const std::string& pngPath) override {
        return renderToPng(draw, size_, pngPath);
    }

private:
    // SDL counts y downwards from the top while the engine counts upwards from the bottom. In a
    // window 600 high, y = 50 becomes 550.
    Vec2 glPoint(int x, int y) const { return {float(x), size_.height - float(y)}; }

    // Fills every field with a neutral value, so each case in handle() sets just the fields its
    // kind needs.
    static InputEvent event(InputEvent::Kind kind, int id = 0) {
        InputEvent ev{kind, id, {}, KeyCode::None, 0, 0, {}};
        return ev;
    }

    void handle(const SDL_Event& e, EventDispatcher& d) {
        switch (e.type) {
            // Stays set for the life of the backend, as nothing here clears it.
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                // The callback may be unset, so it is tested before each call.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && onFocusChanged) onFocusChanged(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && onFocusChanged) onFocusChanged(true);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // A press while already held, or a release with no press before it, changes
                // nothing and is dropped.
                if (down == mouseDown_) break;  // keep began/ended paired
                mouseDown_ = down;
                InputEvent ev = event(down ? InputEvent::Kind::TouchBegan : InputEvent::Kind::TouchEnded);
                ev.id = 0;  // the mouse is touch 0
                ev.point = glPoint(e.button.x, e.button.y);
                d.post(ev);
                break;
            }
            case SDL_MOUSEMOTION:
                // Movement with the button up is ignored, so a TouchMoved comes only between a
                // TouchBegan and its TouchEnded.
                if (mouseDown_) {
                    InputEvent ev = event(InputEvent::Kind::TouchMoved);
                    ev.point = glPoint(e.motion.x, e.motion.y);
                    d.post(ev);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so holding a key down gives one KeyDown rather than a
                // stream of them.
                if (e.key.repeat) break;
                KeyCode k = mapKey(e.key.keysym.sym);
                if (k == KeyCode::None) break;
                InputEvent ev = event(e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp);
                ev.key = k;
                d.post(ev);
                break;
            }
            case SDL_TEXTINPUT: {
                InputEvent ev = event(InputEvent::Kind::Text);
                // SDL delivers typed text as UTF-8, already shaped by keyboard layout and shift
                // state, which the key events above do not reflect.
                ev.text = e.text.text;
                d.post(ev);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED: {
                SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);  // a device index here
                if (!c) break;
                // A device index can shift as devices come and go, while the instance id stays the
                // same for as long as the device is connected. The map and the posted events
                // therefore use the instance id.
                int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (controllers_.count(id)) {
                    // SDL counts opens of the same device, so this close undoes only the extra
                    // open and the stored controller stays usable.
                    SDL_GameControllerClose(c);
                    break;
                }
                controllers_[id] = c;
                d.post(event(InputEvent::Kind::ControllerConnected, id));
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = controllers_.find(e.cdevice.which);  // an instance id here
                // A device that was never opened here posted no ControllerConnected, so it gets no
                // ControllerDisconnected either.
                if (it == controllers_.end()) break;
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                d.post(event(InputEvent::Kind::ControllerDisconnected, e.cdevice.which));
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                // Buttons past the last one the engine names are dropped. The rest keep SDL's own
                // number in ev.button, so ControllerButton has to follow SDL's order.
                if (e.cbutton.button > int(ControllerButton::DpadRight)) break;
                InputEvent ev = event(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::ControllerKeyDown
                                                                 : InputEvent::Kind::ControllerKeyUp);
                ev.id = e.cbutton.which;
                ev.button = e.cbutton.button;
                d.post(ev);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                if (e.caxis.axis > int(ControllerAxis::TriggerRight)) break;
                InputEvent ev = event(InputEvent::Kind::ControllerAxis);
                ev.id = e.caxis.which;
                ev.button = e.caxis.axis;
                // SDL axis values run from -32768 to 32767. Dividing by 32767 takes 16384 to about
                // 0.5, but -32768 to slightly below -1, which the clamp brings back to -1.
                ev.value = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                d.post(ev);
                break;
            }
            default: break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    Size size_;
    bool quit_ = false, mouseDown_ = false;
    // Open controllers by instance id. Each entry holds one SDL open, closed on removal of the
    // device or in close.
    std::map<int, SDL_GameController*> controllers_;
};

}  // namespace

// The backend is returned unopened: no SDL call is made until open.
std::unique_ptr<Backend> createWindowBackend() { return std::make_unique<WindowBackend>(); }

std::unique_ptr<Backend> createHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace eng

/*
 * Brings up SDL, keeps the one view of the process, and runs an application delegate from opening
 * a backend to closing it. The run picks a headless or a window backend, lends it to the director
 * and lets the delegate launch. Each drawn frame then follows an event poll and steps the director
 * by the same fixed dt, whatever the wall time. The backend belongs to the run alone, so the
 * director's pointer and the focus callback are cleared before it goes.
 */
#include "engine/Application.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/GameLog.h"

namespace eng {

bool initEngineHeadless() {
    // Set only after full success, so a failed attempt is tried again by the next call, while
    // later calls after a success return at once.
    static bool done = false;
    if (done) return true;
    if (SDL_Init(0) != 0) {
        SDL_Log("engine: SDL refused to start: %s", SDL_GetError());
        return false;
    }
    // IMG_Init returns the formats it has ready, hence the mask. Missing PNG support is only
    // logged, whereas missing text support fails the start.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) SDL_Log("engine: no PNG support: %s", IMG_GetError());
    if (TTF_Init() != 0) {
        SDL_Log("engine: no text support: %s", TTF_GetError());
        return false;
    }
    done = true;
    return true;
}

bool initEngineVideo() {
    if (!initEngineHeadless()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        SDL_Log("engine: no video (%s); without a display, run headless", SDL_GetError());
        return false;
    }
    return true;
}

// ---- view ----

namespace {
std::unique_ptr<GLView>& theView() {
    static std::unique_ptr<GLView> view;
    return view;
}
}  // namespace

GLView* GLView::getInstance() { return theView().get(); }

GLView* GLView::create(const std::string& title, const Size& frame) {
    // Replaces and destroys an earlier view, so pointers to that one become invalid.
    theView() = std::make_unique<GLView>();
    theView()->title_ = title;
    theView()->frame_ = frame;
    return theView().get();
}

void GLView::destroy() { theView().reset(); }

// ---- application ----

GLContextAttrs& Application::contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

int Application::run(ApplicationDelegate& d, const RunOptions& o) {
    if (o.frame.width <= 0 || o.frame.height <= 0) {
        SDL_Log("engine: bad frame size %gx%g", double(o.frame.width), double(o.frame.height));
        return 1;
    }
    if (!(o.headless ? initEngineHeadless() : initEngineVideo())) return 1;
    std::unique_ptr<Backend> backend = o.headless ? createHeadlessBackend() : createWindowBackend();
    if (!backend->open(o.title, o.frame)) {
        SDL_Log("engine: cannot open the %s backend", o.headless ? "headless" : "window");
        return 1;
    }
    if (!o.headless) {
        // No sound card is no reason to stop: the recording backend stays in place.
        if (auto mixer = Audio::createMixerBackend()) Audio::install(std::move(mixer));
    }

    d.initGLContextAttrs();
    // The host's view: the delegate finds it and does not make its own.
    if (!GLView::getInstance()) GLView::create(o.title, o.frame);
    Director* dir = Director::getInstance();
    // A view that existed before the run keeps its own frame size, which then wins over the one in
    // the options.
    dir->setWinSize(GLView::getInstance()->getFrameSize());
    dir->setBackend(backend.get());
    // Only real transitions reach the delegate: a window also reports the focus it gets when it
    // first opens, which is no return from the background.
    bool background = false;
    backend->onFocusChanged = [&d, &background](bool focused) {
        // With background false, a focus gain is ignored and a loss passes; after that loss only a
        // gain passes.
        if (focused != background) return;
        background = !focused;
        if (focused)
            d.applicationWillEnterForeground();
        else
            d.applicationDidEnterBackground();
    };

    int rc = 0;
    if (!d.applicationDidFinishLaunching()) {
        SDL_Log("engine: the application did not launch");
        rc = 1;
    } else if (o.headless) {
        const Uint64 freq = SDL_GetPerformanceFrequency();
        // A floor of 0 skips the wait below, as no unsigned time is less than 0.
        const Uint64 floorTicks = o.minFrameSeconds > 0 ? Uint64(o.minFrameSeconds * double(freq)) : 0;
        // A negative frame count runs until the director ends.
        for (int i = 0; (o.frames < 0 || i < o.frames) && !dir->isEnding(); ++i) {
            const Uint64 start = SDL_GetPerformanceCounter();
            backend->pollEvents(*dir->getEventDispatcher());
            // What the hook logs belongs to the frame it posts for.
            gamelog::setFrame(dir->getTotalFrames() + 1);
            if (o.beforeFrame) o.beforeFrame(i + 1);
            dir->drawScene(Director::kFrameDt);
            if (o.afterFrame && !o.afterFrame(i + 1)) {
                rc = 1;
                break;
            }
            // Measures again after each delay. At 1000000 ticks a second, 2500 ticks left give
            // 3499999 / 1000000, a delay of 3 ms.
            for (Uint64 spent; (spent = SDL_GetPerformanceCounter() - start) < floorTicks;)
                SDL_Delay(Uint32(((floorTicks - spent) * 1000 + freq - 1) / freq));  // whole ms, rounded up
        }
    } else {
        // Frames at the director's interval of wall time, each stepping the fixed dt.
        const Uint64 freq = SDL_GetPerformanceFrequency();
        Uint64 next = SDL_GetPerformanceCounter();
        while (!backend->quitRequested() && !dir->isEnding()) {
            backend->pollEvents(*dir->getEventDispatcher());
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < next) {
                // Rounds down: with under 1 ms left there is no delay, and the loop keeps polling
                // until the frame is due.
                Uint64 waitMs = (next - now) * 1000 / freq;
                if (waitMs > 0) SDL_Delay(Uint32(waitMs));
                continue;
            }
            dir->drawScene(Director::kFrameDt);
            // Counts from the due time, not from now, so small delays do not add up.
            next += Uint64(dir->getAnimationInterval() * double(freq));
            if (now > next + freq / 4) next = now;  // after a stall, do not race to catch up
        }
    }
    if (rc == 0 && !o.screenshot.empty() && !dir->saveScreenshot(o.screenshot)) {
        SDL_Log("engine: cannot write the screenshot %s", o.screenshot.c_str());
        rc = 1;
    }

    // The callback refers to locals of this call, so it must not outlive them.
    backend->onFocusChanged = nullptr;
    dir->setBackend(nullptr);
    backend->close();
    Audio::install(nullptr);
    return rc;
}

}  // namespace eng

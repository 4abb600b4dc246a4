// The window backend's translation of SDL events, and the renderer's texture bookkeeping, driven
// through SDL itself on the dummy video driver.
#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/backend/SdlRenderer.h"
#include "picture_support.h"

using namespace eng;

namespace {

// One log shared by all the listeners, so a comparison also checks the order between different
// kinds of input.
struct Seen {
    std::vector<std::string> log;
    void add(const std::string& s) { log.push_back(s); }
};

std::string pt(Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

// Events go in through push, which fills SDL's own queue. pump has the backend translate them and
// the dispatcher deliver them, and the listeners write what arrives into seen_.
class WindowEventsTest : public picture::ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        ASSERT_TRUE(initEngineVideo());
        Director::getInstance()->reset();
        backend_ = createWindowBackend();
        ASSERT_TRUE(backend_->open("events", Size(64, 48)));
        // Pumping first brings the window's pending events into the queue; the flush can only
        // remove what is already there. Left in, they could show up in a test's log.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever the new window reported
        EventDispatcher& d = *Director::getInstance()->getEventDispatcher();
        touch_ = TouchListener::create();
        // Returning true claims the touch, so that its moves and its end are followed too.
        touch_->onTouchBegan = [this](Touch* t) { seen_.add("began " + std::to_string(t->id) + " " + pt(t->location)); return true; };
        touch_->onTouchMoved = [this](Touch* t) { seen_.add("moved " + pt(t->location)); };
        touch_->onTouchEnded = [this](Touch* t) { seen_.add("ended " + pt(t->location)); };
        keys_ = KeyboardListener::create();
        keys_->onKeyPressed = [this](KeyCode k) { seen_.add("down " + std::to_string(int(k))); };
        keys_->onKeyReleased = [this](KeyCode k) { seen_.add("up " + std::to_string(int(k))); };
        text_ = TextInputListener::create();
        text_->onText = [this](const std::string& s) { seen_.add("text " + s); };
        pad_ = ControllerListener::create();
        pad_->onKeyDown = [this](int c, ControllerButton b) { seen_.add("pad " + std::to_string(c) + " " + std::to_string(int(b))); };
        pad_->onAxis = [this](int c, ControllerAxis a, float v) {
            // The axis value is logged in whole hundredths, so -1.0 reads as -100 and no float
            // formatting enters the comparison.
            seen_.add("axis " + std::to_string(c) + " " + std::to_string(int(a)) + " " + std::to_string(int(v * 100)));
        };
        // The casts give the list one element type; the four pointers have different classes, from
        // which none could be deduced.
        for (EventListener* l : {static_cast<EventListener*>(touch_), static_cast<EventListener*>(keys_),
                                 static_cast<EventListener*>(text_), static_cast<EventListener*>(pad_)})
            d.addFixedListener(l, 0);
        backend_->onFocusChanged = [this](bool f) { seen_.add(f ? "focus" : "blur"); };
    }
    void TearDown() override {
        // The listeners' callbacks capture this fixture, so the Director is reset while the
        // fixture and its backend still exist.
        Director::getInstance()->reset();
        backend_->close();
        ScratchRoot::TearDown();
    }
    // Two steps: polling moves SDL's events into the dispatcher's queue, and dispatchQueued then
    // calls the listeners. Focus changes are reported already during the first step.
    void pump() {
        EventDispatcher& d = *Director::getInstance()->getEventDispatcher();
        backend_->pollEvents(d);
        d.dispatchQueued();
    }
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on error. The event is taken by value to have an address to pass. A failed ASSERT
    // leaves only this helper, not the calling test.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // SDL_Event is a union: motion and button events keep x and y in different members, so the
    // type decides which are filled. Coordinates are SDL's, with y counted from the top.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Only the keycode and the repeat flag are filled in. The scancode stays zero, so the
    // translation has to work from the keycode.
    static SDL_Event key(Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        return e;
    }
    std::unique_ptr<Backend> backend_;
    TouchListener* touch_ = nullptr;
    KeyboardListener* keys_ = nullptr;
    TextInputListener* text_ = nullptr;
    ControllerListener* pad_ = nullptr;
    Seen seen_;
};

// The window is 48 high and y is turned over: 20 becomes 48 - 20 = 28, 30 becomes 18 and 40
// becomes 8. Six events go in and three come out.
TEST_F(WindowEventsTest, MouseIsTouchZeroInGlCoordinates) {
    push(mouse(SDL_MOUSEMOTION, 1, 1));                  // no button held: nothing
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    push(mouse(SDL_MOUSEBUTTONDOWN, 11, 20, SDL_BUTTON_RIGHT));  // other buttons: nothing
    push(mouse(SDL_MOUSEMOTION, 15, 30));
    push(mouse(SDL_MOUSEBUTTONUP, 16, 40));
    push(mouse(SDL_MOUSEBUTTONUP, 16, 40));              // an unpaired release: nothing
    pump();
    EXPECT_EQ(seen_.log, (std::vector<std::string>{"began 0 10,28", "moved 15,18", "ended 16,8"}));
}

TEST_F(WindowEventsTest, KeysTextControllersFocusAndQuit) {
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat is not a new press
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_w));
    push(key(SDL_KEYDOWN, SDLK_7));
    push(key(SDL_KEYDOWN, SDLK_LEFT));
    push(key(SDL_KEYDOWN, SDLK_F12));        // unmapped: nothing
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The character takes three bytes in UTF-8 and must come through whole; with its terminator it
    // fits SDL's 32-byte field.
    std::strcpy(t.text.text, "坦");
    push(t);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    // The controller's number is expected to reach the listeners unchanged.
    b.cbutton.which = 3;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    push(b);
    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.which = 3;
    a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The lowest value of the 16-bit range, full deflection, which shows up in the log as -100.
    a.caxis.value = -32768;
    push(a);
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(w);
    // SDL copies an event when it is pushed, so w can be changed and pushed again.
    w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(w);
    // Still false before the pump; the quit event below takes effect only when the backend polls.
    EXPECT_FALSE(backend_->quitRequested());
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    pump();
    EXPECT_TRUE(backend_->quitRequested());
    // Key numbers come from the enum, so the expected log does not depend on its values.
    const std::string esc = std::to_string(int(KeyCode::Escape));
    // Focus is reported while polling, before the queued input is dispatched.
    EXPECT_EQ(seen_.log, (std::vector<std::string>{
                             "blur", "focus", "down " + esc, "up " + esc, "down " + std::to_string(int(KeyCode::W)),
                             "down " + std::to_string(int(KeyCode::Num7)), "down " + std::to_string(int(KeyCode::Left)),
                             "text 坦", "pad 3 " + std::to_string(int(ControllerButton::Start)), "axis 3 0 -100"}));
}

// Each renderer keeps its own SDL textures, one per picture drawn. Two renderers share one picture
// here, so its death has to reach both, while a second picture outlives the renderers.
TEST(SdlRendererTextures, MadeOnFirstUseAndDroppedWhenThePictureDies) {
    ASSERT_TRUE(initEngineHeadless());
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sr1 = SDL_CreateSoftwareRenderer(target);
    SDL_Renderer* sr2 = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(target && sr1 && sr2);
    const uint32_t px[1] = {picture::kWhite};
    // v runs against y: the corners at y 0 take v 1 and those at y 8 take v 0.
    Vec2 c[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    RefPtr<Texture2D> outlives(Texture2D::createWithRGBA(px, 1, 1, ""));
    {
        SdlRenderer r1(sr1, Size(8, 8)), r2(sr2, Size(8, 8));
        RefPtr<Texture2D> t(Texture2D::createWithRGBA(px, 1, 1, ""));
        // create leaves a reference in the autorelease pool. Draining it makes t the only owner,
        // so that t.reset() below really destroys the picture.
        AutoreleasePool::instance().drain();
        r1.drawQuad(t.get(), c, uv, {255, 255, 255, 255});
        // Drawing the same picture again must reuse the cached texture: r1 draws three times and
        // ends with two entries.
        r1.drawQuad(t.get(), c, uv, {255, 255, 255, 255});
        r2.drawQuad(t.get(), c, uv, {255, 255, 255, 255});
        r1.drawQuad(outlives.get(), c, uv, {255, 255, 255, 255});
        EXPECT_EQ(r1.cachedTextures(), 2u);
        EXPECT_EQ(r2.cachedTextures(), 1u);
        t.reset();  // the picture dies: both renderers let its texture go
        EXPECT_EQ(r1.cachedTextures(), 1u);
        EXPECT_EQ(r2.cachedTextures(), 0u);
    }
    outlives.reset();  // its renderer went first; nothing is left to drop
    // Teardown runs from user to used: the SdlRenderer objects went with the block above, then the
    // SDL renderers go, and last the surface they draw into.
    SDL_DestroyRenderer(sr1);
    SDL_DestroyRenderer(sr2);
    SDL_FreeSurface(target);
}

}  // namespace

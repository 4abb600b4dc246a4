#pragma once
// Input: touch listeners (each touch offered on its own, claim / swallow), keys and game controllers.
// Node listeners are asked in scene-graph order, the node drawn last first; no hit or visibility
// test is made for them (a hidden or off-screen node's listener is still asked); only nodes outside
// the running scene are skipped. Backends and tests post events; they are dispatched at the start
// of the next frame, or at once through the dispatch* calls.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location, previous, start;  // GL points
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
    Vec2 getDelta() const { return location - previous; }
};

// Keys, independent of any backend. The phone's back key is Escape on the desktop.
enum class KeyCode : int {
    None = 0, Escape, Enter, Space, Backspace, Tab, Left, Right, Up, Down, Menu,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0 = 200, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
};

// Controller buttons and axes (numbered as SDL_GameController numbers them).
enum class ControllerButton : int {
    A = 0, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
};
enum class ControllerAxis : int { LeftX = 0, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

class EventListener : public Ref {
public:
    enum class Type { Touch, Keyboard, Controller, TextInput };
    explicit EventListener(Type t) : type_(t) {}
    Type type() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* owner() const { return owner_; }
    void setOwner(Node* n) { owner_ = n; }

private:
    Type type_;
    bool enabled_ = true;
    Node* owner_ = nullptr;  // not retained: the node owns the listener
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    TouchListener() : EventListener(Type::Touch) {}
    bool init() { return true; }
    std::function<bool(Touch*)> onTouchBegan;  // true claims the touch
    std::function<void(Touch*)> onTouchMoved, onTouchEnded, onTouchCancelled;
    bool swallowTouches = false;  // a claim hides the touch from listeners below
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    KeyboardListener() : EventListener(Type::Keyboard) {}
    bool init() { return true; }
    std::function<void(KeyCode)> onKeyPressed, onKeyReleased;
};

class ControllerListener : public EventListener {
public:
    static ControllerListener* create();
    ControllerListener() : EventListener(Type::Controller) {}
    bool init() { return true; }
    std::function<void(int controller)> onConnected, onDisconnected;
    std::function<void(int controller, ControllerButton)> onKeyDown, onKeyUp;
    std::function<void(int controller, ControllerAxis, float value)> onAxis;  // value -1..1
};

class TextInputListener : public EventListener {
public:
    static TextInputListener* create();
    TextInputListener() : EventListener(Type::TextInput) {}
    bool init() { return true; }
    std::function<void(const std::string& utf8)> onText;
};

struct InputEvent {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyDown, KeyUp,
                      ControllerConnected, ControllerDisconnected, ControllerKeyDown, ControllerKeyUp,
                      ControllerAxis, Text };
    // A constructor rather than an aggregate, so short brace lists leave the rest at defaults.
    InputEvent(Kind k = Kind::TouchBegan, int id_ = 0, Vec2 p = {}, KeyCode key_ = KeyCode::None,
               int button_ = 0, float value_ = 0, std::string text_ = {})
        : kind(k), id(id_), point(p), key(key_), button(button_), value(value_), text(std::move(text_)) {}
    Kind kind;
    int id;  // touch id or controller id
    Vec2 point;
    KeyCode key;
    int button;  // controller button or axis
    float value;
    std::string text;
};

class EventDispatcher {
public:
    // Listeners not tied to a node; lower priority is asked first, after all node listeners.
    void addFixedListener(EventListener* l, int priority);
    void removeFixedListener(EventListener* l);

    void post(const InputEvent& e) { queued_.push_back(e); }
    void dispatchQueued();  // frame step 1
    void dispatch(const InputEvent& e);

    // Immediate dispatch helpers (tests, backends).
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    void key(KeyCode k, bool down);
    void text(const std::string& utf8);
    void reset();

private:
    struct Fixed { EventListener* l; int priority; };
    std::vector<Fixed> fixed_;
    std::vector<InputEvent> queued_;
    // Every claimer of a touch sees the same Touch object from began to ended.
    struct Claim { int touchId; EventListener* listener; std::shared_ptr<Touch> touch; bool onNode; };
    struct Target { EventListener* l; bool onNode; };
    std::vector<Target> collect(EventListener::Type type) const;
    bool reachable(const Target& t) const;
    std::vector<Claim> takeClaims(int id, Vec2 p, bool end);
    using TouchFn = std::function<void(Touch*)>;
    void deliver(int id, Vec2 p, bool end, TouchFn TouchListener::*fn);
    struct Hold;
    std::vector<Claim> claims_;
    friend struct EventDispatcherAccess;
};

}  // namespace eng

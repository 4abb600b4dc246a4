/*
 * Turns input events into listener calls. Events wait in queued_ until dispatchQueued, or go
 * straight through dispatch or the per-kind methods. For a touch begin, a key, text or a
 * controller event, collect takes a snapshot of the listeners, Hold keeps them alive, and
 * reachable tests each one again just before its call, since an earlier callback may have changed
 * the scene or the registrations. A touch that a listener accepts becomes an entry in claims_; its
 * later moves and its end go to those claimers through deliver, without a new collection.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

TouchListener* TouchListener::create() { return makeRef<TouchListener>(); }
KeyboardListener* KeyboardListener::create() { return makeRef<KeyboardListener>(); }
ControllerListener* ControllerListener::create() { return makeRef<ControllerListener>(); }
TextInputListener* TextInputListener::create() { return makeRef<TextInputListener>(); }

namespace {

// Draw order: children below z 0, the node, the rest.
void collectInDrawOrder(Node* n, EventListener::Type type, std::vector<EventListener*>& out) {
    // The loops below split the children at the first z order that is not negative, which only
    // works on a sorted list.
    n->sortAllChildren();
    const auto& cs = n->getChildren();
    size_t i = 0;
    for (; i < cs.size() && cs[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(cs[i], type, out);
    for (EventListener* l : n->getEventListeners())
        if (l->type() == type) out.push_back(l);
    for (; i < cs.size(); ++i) collectInDrawOrder(cs[i], type, out);
}

}  // namespace

// Holds every listener of one dispatch: a callback may remove listeners or their nodes.
struct EventDispatcher::Hold {
    explicit Hold(std::vector<Target> t) : targets(std::move(t)) {
        // collect returns bare pointers without references, so its result must be wrapped here
        // before the first callback runs.
        for (auto& x : targets) x.l->retain();
    }
    ~Hold() {
        for (auto& x : targets) x.l->release();
    }
    std::vector<Target> targets;
};

// With nodes drawn A, B, C and fixed priorities -1 and 5, the result is C, B, A, then -1, then 5.
// Even a negative priority comes after the node listeners.
std::vector<EventDispatcher::Target> EventDispatcher::collect(EventListener::Type type) const {
    std::vector<EventListener*> nodeLs;
    if (Scene* s = Director::getInstance()->getRunningScene()) collectInDrawOrder(s, type, nodeLs);
    std::vector<Target> out;
    out.reserve(nodeLs.size() + fixed_.size());
    // The node drawn last is asked first.
    for (auto it = nodeLs.rbegin(); it != nodeLs.rend(); ++it) out.push_back({*it, true});
    for (const Fixed& f : fixed_)
        if (f.l->type() == type) out.push_back({f.l, false});
    return out;
}

// Asked right before each call, not once per dispatch, so a listener disabled by an earlier
// callback is skipped, and a scene change in mid-dispatch silences the remaining listeners of the
// old scene.
bool EventDispatcher::reachable(const Target& t) const {
    if (!t.l->isEnabled()) return false;
    if (!t.onNode)  // still registered: an earlier callback may have removed it
        return std::any_of(fixed_.begin(), fixed_.end(), [&](const Fixed& f) { return f.l == t.l; });
    // Only listeners still on a node of the running scene: one removed by an earlier callback
    // of this dispatch is not asked.
    Node* n = t.l->owner();
    Scene* running = Director::getInstance()->getRunningScene();
    return n && running && n->getScene() == running;
}

void EventDispatcher::addFixedListener(EventListener* l, int priority) {
    if (!l) return;
    removeFixedListener(l);
    l->retain();
    // upper_bound puts equal priorities in order of registration: adding 5 to 1, 5, 8 inserts at
    // index 2, behind the existing 5.
    auto at = std::upper_bound(fixed_.begin(), fixed_.end(), priority,
                               [](int p, const Fixed& f) { return p < f.priority; });
    fixed_.insert(at, {l, priority});
}

void EventDispatcher::removeFixedListener(EventListener* l) {
    auto it = std::find_if(fixed_.begin(), fixed_.end(), [&](const Fixed& f) { return f.l == l; });
    if (it == fixed_.end()) return;
    fixed_.erase(it);
    l->release();
}

void EventDispatcher::dispatchQueued() {
    // Events posted while dispatching wait for the next frame.
    std::vector<InputEvent> batch;
    // The loop walks batch while a callback's post grows queued_, so its references stay valid. A
    // reset called from a callback does not stop the events already in batch.
    batch.swap(queued_);
    for (const InputEvent& e : batch) dispatch(e);
}

void EventDispatcher::dispatch(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
    case K::TouchBegan: touchBegan(e.id, e.point); return;
    case K::TouchMoved: touchMoved(e.id, e.point); return;
    case K::TouchEnded: touchEnded(e.id, e.point); return;
    case K::TouchCancelled: touchCancelled(e.id, e.point); return;
    case K::KeyDown: key(e.key, true); return;
    case K::KeyUp: key(e.key, false); return;
    case K::Text: text(e.text); return;
    case K::ControllerConnected:
    case K::ControllerDisconnected:
    case K::ControllerKeyDown:
    case K::ControllerKeyUp:
    case K::ControllerAxis: break;
    }
    // Only the controller kinds get here; the others returned from the switch above.
    Hold hold(collect(EventListener::Type::Controller));
    for (auto& t : hold.targets) {
        if (!reachable(t)) continue;
        auto* l = static_cast<ControllerListener*>(t.l);
        auto button = ControllerButton(e.button);
        switch (e.kind) {
        case K::ControllerConnected: if (l->onConnected) l->onConnected(e.id); break;
        case K::ControllerDisconnected: if (l->onDisconnected) l->onDisconnected(e.id); break;
        case K::ControllerKeyDown: if (l->onKeyDown) l->onKeyDown(e.id, button); break;
        case K::ControllerKeyUp: if (l->onKeyUp) l->onKeyUp(e.id, button); break;
        case K::ControllerAxis:
            // For an axis event the button field carries the axis number. A value of 1.2 arrives
            // as 1.
            if (l->onAxis) l->onAxis(e.id, ControllerAxis(e.button), std::clamp(e.value, -1.0f, 1.0f));
            break;
        default: break;
        }
    }
}

void EventDispatcher::touchBegan(int id, Vec2 p) {
    // A second begin for a touch still down: its claimers lose the old one first.
    if (std::any_of(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.touchId == id; }))
        touchCancelled(id, p);
    Hold hold(collect(EventListener::Type::Touch));
    auto touch = std::make_shared<Touch>();
    touch->id = id;
    // All three points start equal, so getDelta is zero during onTouchBegan.
    touch->location = touch->previous = touch->start = p;
    for (auto& t : hold.targets) {
        if (!reachable(t)) continue;
        // Each touch is offered on its own, also to a listener that holds another one still down:
        // the battle's pad and fire buttons are one listener under two fingers.
        auto* l = static_cast<TouchListener*>(t.l);
        if (!l->onTouchBegan) continue;
        if (!l->onTouchBegan(touch.get())) continue;
        l->retain();  // until its touch ends
        // Listeners accepting the same begin share one Touch. onNode is stored because deliver
        // needs it to choose the right reachable test later.
        claims_.push_back({id, l, touch, t.onNode});
        // Swallowing takes effect only after a claim. If A claims without it, B claims with it and
        // C comes next, A and B both follow the touch and C is not asked.
        if (l->swallowTouches) break;
    }
}

// Moves the touch to p and returns its claims, each with one reference that the caller must
// release. An id without claims gives an empty list, so its event has no effect.
std::vector<EventDispatcher::Claim> EventDispatcher::takeClaims(int id, Vec2 p, bool end) {
    std::vector<Claim> out;
    Touch* moved = nullptr;
    for (auto it = claims_.begin(); it != claims_.end();) {
        if (it->touchId != id) {
            ++it;
            continue;
        }
        // The shift must happen once per Touch. Going from x 10 to 14, the first claim sets
        // previous 10 and location 14; a second shift would make previous 14 and the delta zero.
        if (it->touch.get() != moved) {  // shared by the claimers of one begin
            moved = it->touch.get();
            moved->previous = moved->location;
            moved->location = p;
        }
        out.push_back(*it);
        if (end) {
            it = claims_.erase(it);  // the claim's reference moves to `out`
        } else {
            it->listener->retain();  // held for this dispatch
            ++it;
        }
    }
    return out;
}

// The claims are copied out first, so a callback may begin or end touches without disturbing this
// loop. On an end they have already left claims_, so ending the same id again from a callback
// finds nothing.
void EventDispatcher::deliver(int id, Vec2 p, bool end, TouchFn TouchListener::*fn) {
    auto cs = takeClaims(id, p, end);
    for (auto& c : cs) {
        auto* l = static_cast<TouchListener*>(c.listener);
        if (reachable({c.listener, c.onNode}) && l->*fn) (l->*fn)(c.touch.get());
    }
    // Released only after the last callback, and also for claimers that were skipped as
    // unreachable.
    for (auto& c : cs) c.listener->release();
}

void EventDispatcher::touchMoved(int id, Vec2 p) { deliver(id, p, false, &TouchListener::onTouchMoved); }
void EventDispatcher::touchEnded(int id, Vec2 p) { deliver(id, p, true, &TouchListener::onTouchEnded); }
void EventDispatcher::touchCancelled(int id, Vec2 p) { deliver(id, p, true, &TouchListener::onTouchCancelled); }

// Keys have no claim or swallow: each listener still reachable at its turn is called.
void EventDispatcher::key(KeyCode k, bool down) {
    Hold hold(collect(EventListener::Type::Keyboard));
    for (auto& t : hold.targets) {
        if (!reachable(t)) continue;
        auto* l = static_cast<KeyboardListener*>(t.l);
        auto& fn = down ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(k);
    }
}

void EventDispatcher::text(const std::string& utf8) {
    Hold hold(collect(EventListener::Type::TextInput));
    for (auto& t : hold.targets) {
        if (!reachable(t)) continue;
        auto* l = static_cast<TextInputListener*>(t.l);
        if (l->onText) l->onText(utf8);
    }
}

// Both lists are emptied before any release, so a listener destroyed by it finds no entry of
// itself here. Touches still down are dropped without an ended or cancelled call.
void EventDispatcher::reset() {
    queued_.clear();
    std::vector<Claim> cs;
    cs.swap(claims_);
    for (auto& c : cs) c.listener->release();
    std::vector<Fixed> fs;
    fs.swap(fixed_);
    for (auto& f : fs) f.l->release();
}

}  // namespace eng

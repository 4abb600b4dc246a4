#pragma once
// Actions: timed changes to a node, run by the ActionManager in frame step 2.
// An interval action maps its progress t (0..1) to the node in update(t); composites drive their
// children through update(t) too, so eases, sequences and repeats nest freely. New interval
// actions (progress bars and the like) subclass ActionInterval: initWithDuration() in their init,
// startWithTarget() to read the start state, update(t) to apply it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/LinePool.h"
#include "engine/Node.h"

namespace eng {

class Animation;
class SpriteFrame;

// Every action lives in the action pool (engine/LinePool.h): one or more whole cache lines each.
class Action : public Ref {
public:
    static void* operator new(size_t bytes) { return ActionPool::allocate(bytes); }
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, size_t bytes) { ActionPool::deallocate(p, bytes); }

    static constexpr int kInvalidTag = -1;
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual void step(float dt) = 0;
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const { return true; }
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // The target died without stopping the action: forget it without touching it.
    void forgetTarget() { target_ = nullptr; }

protected:
    Action() = default;
    // The tag first: it fills the room Ref leaves after its count, so that an instant action with
    // a callback fits one line.
    int tag_ = kInvalidTag;
    Node* target_ = nullptr;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return float(elapsed_); }

protected:
    void applyElapsed();  // update() with the progress that elapsed_ stands for
    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

private:
    bool done_ = false;
};

// --- composition ---

// Children held by a composite (null entries are skipped, as list factories often end in one).
// The composites keep it after the fields each step reads, which then share the first line. Up
// to four children are held in the list itself, on the composite's second line.
class ActionList {
public:
    ActionList() = default;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;
    ~ActionList();
    bool init(const std::vector<FiniteTimeAction*>& actions);  // false when empty
    size_t size() const { return n_; }
    FiniteTimeAction* operator[](size_t i) const { return items_[i]; }
    FiniteTimeAction* const* begin() const { return items_; }
    FiniteTimeAction* const* end() const { return items_ + n_; }

private:
    static constexpr uint32_t kInline = 4;
    FiniteTimeAction** items_ = inline_;
    uint32_t n_ = 0;
    FiniteTimeAction* inline_[kInline] = {};
};

class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A... rest) { return create({first, rest...}); }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

private:
    void enter(uint32_t i);  // makes child i the current one
    // The bound below which a frame of a started plain delay only counts time: a little short of
    // the delay's end, so that the frames near it take the full path and end the delay exactly
    // where update() would.
    double idleBound() const;
    // The current child and its end, kept beside the progress so that a frame's update reads no
    // list and one cache line: hundreds of running sequences would otherwise each cost more misses.
    FiniteTimeAction* cur_ = nullptr;  // null past the last child
    double curEnd_ = 0;                // the sum of the durations up to the current child's
    uint32_t current_ = 0;
    bool started_ = false;
    // While the current child is a plain delay that has started, frames before its end change
    // nothing: step() only counts them, touching neither the child nor update(), while elapsed_
    // is under idleBound(). The bound follows from curEnd_, so it costs no room on this line.
    bool idling_ = false;
    bool curIsDelay_ = false;  // the current child is a plain delay (its type, found on entering it)
    ActionList actions_;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A... rest) { return create({first, rest...}); }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    ActionList actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* inner, unsigned times);
    bool init(FiniteTimeAction* inner, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0, done_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* inner);
    bool init(ActionInterval* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    ActionInterval* inner_ = nullptr;
};

// --- eases: wrap an interval action and bend its time ---

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner, float rate);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    virtual float ease(float t) const = 0;
    ActionInterval* inner_ = nullptr;
    float rate_ = 1;
};

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* inner, float rate);
protected:
    float ease(float t) const override;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
protected:
    float ease(float t) const override;
};

class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);
protected:
    float ease(float t) const override;
};

// --- interval actions ---

// Relative: each update adds the change since the previous update to the node's current
// position, so a displacement from outside (a physics push-out) is kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_, initialStart_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& to);
    bool init(float duration, const Vec2& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 end_;
};

// Up to three legs of one duration each, every leg a move to a point or a pause, and then
// arrived(), which a subclass overrides. Frame by frame it does what a Sequence of the same MoveTo
// and DelayTime actions and a CallFunc of arrived() does: the moves are relative and land exactly
// when undisturbed, every end a frame's time passes is taken in order, and stop() leaves the node
// where it stands. It is one object of two cache lines, and a frame inside a leg reads only the
// first: such a sequence is five objects, two of whose lines every frame reads, and the ones it
// enters later lie cold. Made for small moves repeated on many nodes (the idle bob of every part
// of hundreds of units).
class MoveLegs : public Action {
public:
    struct Leg {
        bool move = false;  // false: a pause
        Vec2 to;            // where a move ends
    };
    static constexpr unsigned kMaxLegs = 3;
    // False without legs or with more than kMaxLegs.
    bool init(float legDuration, std::initializer_list<Leg> legs);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getDuration() const;  // the legs' durations added as a sequence adds them

protected:
    MoveLegs() = default;
    virtual void arrived() {}

private:
    static constexpr uint8_t kStarted = 1;  // the current leg has begun
    static constexpr uint8_t kDone = 2;     // isDone(), kept up with every change of elapsed_
    static constexpr uint8_t kPausing = 4;  // in a begun pause, short of pauseBound_
    bool isMove(unsigned leg) const { return (moves_ >> leg) & 1u; }
    void started(bool b) { state_ = uint8_t(b ? state_ | kStarted : state_ & ~kStarted); }
    void keepDone(double bound) { state_ = uint8_t(elapsed_ >= bound ? state_ | kDone : state_ & ~kDone); }
    double endOf(unsigned leg) const;  // the time the leg ends, the arrival being the last leg's end
    void update(float t, float duration, double eps);  // eps: the end's margin for the duration
    void moveTo(float t);  // the current move's update, as MoveTo's
    void holdPause(float duration, double eps);  // sets kPausing when a begun pause is the current leg

    // What a frame inside a leg reads, on the first line after the action's own fields.
    double elapsed_ = 0;
    float legTime_ = 0;
    uint8_t count_ = 0;     // legs; leg_ == count_ is the arrival
    uint8_t leg_ = 0;       // past the arrival once it ran
    uint8_t moves_ = 0;     // bit i: leg i is a move
    uint8_t state_ = 0;     // kStarted, kDone, kPausing
    Vec2 start_, previous_;  // the current move, as MoveBy keeps them, with delta_
    // A pause has no move: its frames read the bound in the move's place.
    union {
        Vec2 delta_{};
        double pauseBound_;  // frames before it only count time (see holdPause)
    };
    // Read as a leg begins or ends.
    Vec2 to_[kMaxLegs];
    Vec2 initialStart_;
};

// One move to a point or one pause of `duration` seconds, then call(node): frame by frame what
// Sequence(MoveTo or DelayTime, CallFuncN) does, as one pooled object where that sequence is three
// and a std::function (on the heap for a member function and its object). Made for the timers and
// flights that shots and effects start and end by the dozen every frame. The callable is kept in
// the action, so it must be small: the whole stays within two lines.
template <class F>
class LegThenCall final : public MoveLegs {
public:
    static LegThenCall* create(float duration, Leg leg, F call) {
        static_assert(sizeof(LegThenCall) <= 2 * ActionPool::kLine, "two pool lines at most");
        auto* a = new LegThenCall(std::move(call));
        a->init(duration, {leg});  // one leg: never refused
        a->autorelease();
        return a;
    }

protected:
    void arrived() override { call_(target_); }

private:
    explicit LegThenCall(F call) : call_(std::move(call)) {}
    F call_;
};

template <class F>
LegThenCall<std::decay_t<F>>* moveThenCall(float duration, const Vec2& to, F&& call) {
    return LegThenCall<std::decay_t<F>>::create(duration, {true, to}, std::forward<F>(call));
}

template <class F>
LegThenCall<std::decay_t<F>>* delayThenCall(float duration, F&& call) {
    return LegThenCall<std::decay_t<F>>::create(duration, {false, {}}, std::forward<F>(call));
}

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

// A camera orbiting the node, as far as a 2D scene can show it: the node turns about its vertical
// axis by the Z angle and tips about its horizontal axis by the X angle, drawn as its width scaled by
// |cos Z| and its height by |cos X| (decided: no perspective, no depth). The radius only moves the
// camera nearer or farther, which a flat projection does not show. Angles in degrees.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
              float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float radius_ = 1, deltaRadius_ = 0, angleZ_ = 0, deltaZ_ = 0, angleX_ = 0, deltaX_ = 0;
    float baseX_ = 1, baseY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, end_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, delta_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from_, to_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from_;
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
};

// Toggles visibility `count` times; the node's visibility is restored when it ends.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned count);
    bool init(float duration, unsigned count);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    unsigned count_ = 1;
    bool wasVisible_ = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
};

// Plays an animation's frames on a sprite (does nothing on other nodes or for no frames).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* a);
    bool init(Animation* a);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return anim_; }

private:
    Animation* anim_ = nullptr;
    SpriteFrame* original_ = nullptr;
    long shown_ = -1;
};

// --- instant actions ---

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;

private:
    std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    bool init(bool flipped) { flipped_ = flipped; return true; }
    void update(float t) override;

private:
    bool flipped_ = false;
};

// Removes its node from the parent with cleanup.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;
};

// --- the manager ---

// Actions of a target step only while the target is running. Actions started during a step
// take their first step in the next frame. Every action and its target is retained while it
// steps, so callbacks may remove nodes and stop or start any action.
class ActionManager {
public:
    ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* a, Node* target);
    void removeAction(Action* a, Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // The target is being destroyed: release its actions without stopping them.
    void dropTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    // The node holds the count: asking costs no read of its record.
    size_t getNumberOfRunningActionsInTarget(const Node* target) const {
        return target && target->actionOwner_ == id_ ? target->actionsRunning_ : 0;
    }
    size_t getNumberOfRunningActions() const;
    void update(float dt);
    void reset();

private:
    struct Slot { Action* a; uint64_t pass; };
    // A target's slots. Most targets run one or two actions at a time: those stay in the record
    // itself; more move to the heap together.
    class SlotList {
    public:
        size_t size() const { return heap_ ? heap_->size() : n_; }
        Slot& operator[](size_t i) { return data()[i]; }
        Slot* begin() { return data(); }
        Slot* end() { return data() + size(); }
        void push_back(const Slot& s);
        void eraseEmpty();  // drops the emptied slots, keeping the order of the rest

    private:
        Slot* data() { return heap_ ? heap_->data() : inline_; }
        static constexpr uint32_t kInline = 2;
        Slot inline_[kInline] = {};
        std::unique_ptr<std::vector<Slot>> heap_;
        uint32_t n_ = 0;
    };
    // A target's record: its slots in the order they were started. The frame's pass reads it only
    // while the target's slots change; a target that runs one action the same way frame after
    // frame is stepped from what its node holds (Node::actionAlone_).
    struct alignas(64) Element {
        Node* target = nullptr;
        uint32_t live = 0;
        bool dirty = false;
        SlotList slots;
    };
    Element* find(const Node* target) const;
    void prefetchAhead(size_t i) const;
    void stepTarget(Node* target, uint64_t pass, float dt);
    void stepAlone(Node* target, Action* a, float dt);
    void removeSlot(Element& e, size_t i, bool stop);
    void changed(Element& e);  // the slots changed: the node's copy of them is out of date
    void markDirty(Element& e);
    void compact();
    void sweep();

    void link(Element& e, Node* target);
    void unlink(Element& e);

    Element* newElement();
    // Targets in order of their first action; null where a target left since the last pass,
    // which closes the gaps as it walks (each node keeps its place in actionOrder_).
    std::vector<Node*> order_;
    size_t holes_ = 0;  // null places in order_ since it was last closed up
    // Records live in blocks and freed ones are used again, most recently freed first.
    static constexpr size_t kElementsPerBlock = 64;
    std::vector<std::unique_ptr<Element[]>> blocks_;
    std::vector<Element*> spare_;
    uint64_t pass_ = 0;
    uint64_t resets_ = 0;
    int depth_ = 0;
    uint32_t id_;  // the mark a node carries while this manager runs its actions
    // Targets with a slot emptied since the last compaction: only they are compacted, so a
    // removal costs the same however many targets run actions.
    std::vector<Element*> dirty_;
};

}  // namespace eng

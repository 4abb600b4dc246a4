#include "engine/Actions.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/Sprite.h"

namespace eng {

namespace {
// Sums of float frame times drift: an end this close counts as reached.
constexpr double kEps = 1e-6;

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t));
}

uint8_t clampByte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

double endEps(double duration) { return std::max(kEps, duration * 1e-6); }
}  // namespace

// ---------------------------------------------------------------- base

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.0f, d);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    applyElapsed();
}

void ActionInterval::applyElapsed() {
    float t = 1;
    if (duration_ > 0 && elapsed_ < duration_ - endEps(duration_))
        t = float(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    update(t);
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_ - endEps(duration_); }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// ---------------------------------------------------------------- composition

void* Action::operator new(size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return ActionPool::allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool ActionList::init(const std::vector<FiniteTimeAction*>& actions) {
    const size_t n = size_t(std::count_if(actions.begin(), actions.end(), [](auto* a) { return a != nullptr; }));
    if (n > kInline) items_ = new FiniteTimeAction*[n];
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        items_[n_++] = a;
    }
    return n_ > 0;
}

ActionList::~ActionList() {
    for (auto* a : *this) a->release();
    if (items_ != inline_) delete[] items_;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeRef<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!actions_.init(actions)) return false;
    double t = 0;
    for (FiniteTimeAction* a : actions_) t += a->getDuration();
    return initWithDuration(float(t));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    enter(0);
    started_ = false;
    idling_ = false;
}

void Sequence::step(float dt) {
    elapsed_ += dt;
    if (idling_ && elapsed_ < idleBound()) return;
    idling_ = false;
    applyElapsed();
}

void Sequence::enter(uint32_t i) {
    // A child's end is the running sum of the durations, added in the same order as in init.
    const double before = i == 0 ? 0.0 : curEnd_;
    current_ = i;
    cur_ = i < actions_.size() ? actions_[i] : nullptr;
    curEnd_ = cur_ ? before + cur_->getDuration() : 0;
    curIsDelay_ = cur_ && typeid(*cur_) == typeid(DelayTime);
}

void Sequence::stop() {
    if (started_ && current_ < actions_.size()) actions_[current_]->stop();
    started_ = false;
    idling_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Children run in order; every child whose end has passed is finished, in order, even when
    // one update jumps over several of them.
    const double now = double(t) * duration_;
    const double eps = endEps(duration_);
    while (target_ && cur_) {
        FiniteTimeAction* a = cur_;
        if (!started_) {
            a->startWithTarget(target_);
            started_ = true;
        }
        const double end = curEnd_;
        const double begin = end - a->getDuration();
        if (t >= 1 || now >= end - eps) {
            a->update(1);
            if (!target_) return;  // a callback stopped this sequence
            a->stop();
            started_ = false;
            enter(current_ + 1);
            continue;
        }
        if (now >= begin) a->update(float((now - begin) / a->getDuration()));
        if (curIsDelay_) idling_ = true;
        return;
    }
}

// Frames are only counted while elapsed_ stays under both ends the full path tests: the
// sequence's own end and the delay's end as update() sees it, through the float progress
// (which rounds by at most one part in 2^24; the margin is far wider). A bound at or under 0
// lets no frame through.
double Sequence::idleBound() const {
    const double eps = endEps(duration_);
    return std::min(double(duration_) - eps, (curEnd_ - eps) * (1 - 1e-6));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return makeRef<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!actions_.init(actions)) return false;
    float d = 0;
    for (FiniteTimeAction* a : actions_) d = std::max(d, a->getDuration());
    return initWithDuration(d);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = double(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        bool end = t >= 1 || now >= d - endEps(d);
        a->update(end ? 1.0f : float(now / d));
        if (end && target_) {
            finished_[i] = true;
            a->stop();
        }
    }
}

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) { return makeRef<Repeat>(inner, times); }

bool Repeat::init(FiniteTimeAction* inner, unsigned times) {
    if (!inner) return false;
    inner_ = inner;
    inner_->retain();
    times_ = times;
    return initWithDuration(inner->getDuration() * float(times));
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    if (times_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (done_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double loops = double(t) * times_;
    while (target_ && done_ < times_ && (t >= 1 || loops >= done_ + 1 - kEps * 10)) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target_);
    }
    if (target_ && done_ < times_) inner_->update(float(std::max(0.0, loops - done_)));
}

RepeatForever* RepeatForever::create(ActionInterval* inner) { return makeRef<RepeatForever>(inner); }

bool RepeatForever::init(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    inner_->retain();
    return true;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // Every loop this frame's time completes runs, as in Repeat. A zero-length inner action
    // restarts once a frame, so it cannot spin.
    while (target_ && inner_->isDone()) {
        double over = std::max(0.0, double(inner_->getElapsed()) - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target_);
        if (over <= 0 || inner_->getDuration() <= 0) return;
        inner_->step(float(over));
    }
}

// ---------------------------------------------------------------- eases

bool ActionEase::init(ActionInterval* inner, float rate) {
    if (!inner) return false;
    inner_ = inner;
    inner_->retain();
    rate_ = rate;
    return initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { inner_->update(t >= 1 ? 1.0f : ease(t)); }

EaseIn* EaseIn::create(ActionInterval* inner, float rate) { return makeRef<EaseIn>(inner, rate); }
float EaseIn::ease(float t) const { return std::pow(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* inner, float rate) { return makeRef<EaseOut>(inner, rate); }
float EaseOut::ease(float t) const { return std::pow(t, 1.0f / rate_); }

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) { return makeRef<EaseInOut>(inner, rate); }
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}

// ---------------------------------------------------------------- interval actions

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return makeRef<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = initialStart_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Keep whatever moved the node since our last update.
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& to) { return makeRef<MoveTo>(duration, to); }

bool MoveTo::init(float duration, const Vec2& to) {
    end_ = to;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

void MoveTo::update(float t) {
    MoveBy::update(t);
    // start + (end - start) can miss the end by a rounding step: land on it exactly.
    if (target_ && t >= 1 && start_ == initialStart_) {
        target_->setPosition(end_);
        previous_ = end_;
    }
}

bool MoveLegs::init(float legDuration, std::initializer_list<Leg> legs) {
    if (legs.size() == 0 || legs.size() > kMaxLegs) return false;
    legTime_ = std::max(0.0f, legDuration);  // as each leg's initWithDuration
    count_ = uint8_t(legs.size());
    moves_ = 0;
    unsigned i = 0;
    for (const Leg& leg : legs) {
        if (leg.move) moves_ |= uint8_t(1u << i);
        to_[i++] = leg.to;
    }
    const float duration = getDuration();
    keepDone(duration - endEps(duration));
    return true;
}

// A sequence adds its children's durations one by one in double (Sequence::init and enter, the
// arrival adding 0). Up to three copies of a float add up exactly in double, so a product gives
// the same sums.
float MoveLegs::getDuration() const { return std::max(0.0f, float(double(legTime_) * count_)); }

double MoveLegs::endOf(unsigned leg) const { return double(legTime_) * std::min<unsigned>(leg + 1, count_); }

void MoveLegs::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    leg_ = 0;
    started(false);
    state_ = uint8_t(state_ & ~kPausing);
    const float duration = getDuration();
    keepDone(duration - endEps(duration));
}

void MoveLegs::stop() {
    started(false);
    state_ = uint8_t(state_ & ~kPausing);
    Action::stop();
}

void MoveLegs::step(float dt) {
    // ActionInterval::step and applyElapsed with the sequence's duration.
    elapsed_ += dt;
    if (state_ & kPausing) {
        if (elapsed_ < pauseBound_) {
            state_ = uint8_t(state_ & ~kDone);  // as keepDone: pauseBound_ is under its bound
            return;
        }
        state_ = uint8_t(state_ & ~kPausing);
    }
    const float duration = getDuration();
    const double eps = endEps(duration);
    const double bound = duration - eps;
    float t = 1;
    if (duration > 0 && elapsed_ < bound) {
        t = float(std::clamp(elapsed_ / duration, 0.0, 1.0));
        // Most frames fall inside a leg that has begun: update()'s last case, taken here.
        if (t < 1 && (state_ & kStarted) && leg_ < count_) {
            const double now = double(t) * duration;
            const double end = endOf(leg_);
            if (now < end - eps) {
                const double begin = end - legTime_;
                if (now >= begin && isMove(leg_)) moveTo(float((now - begin) / legTime_));
                else holdPause(duration, eps);
                keepDone(bound);
                return;
            }
        }
    }
    update(t, duration, eps);
    holdPause(duration, eps);
    keepDone(bound);  // after the update: an end may have started this action again
}

// In a begun pause a frame changes nothing until the full path would take the pause's end: frames
// are only counted while elapsed_ stays under both ends that path tests, the legs' end and the
// pause's end through the float progress (which rounds by at most one part in 2^24; the margin is
// far wider), as Sequence::idleBound. A bound at or under 0 lets no frame through.
void MoveLegs::holdPause(float duration, double eps) {
    if (!target_ || !(state_ & kStarted) || leg_ >= count_ || isMove(leg_)) return;
    pauseBound_ = std::min(double(duration) - eps, (endOf(leg_) - eps) * (1 - 1e-6));
    state_ = uint8_t(state_ | kPausing);
}

bool MoveLegs::isDone() const { return state_ & kDone; }

void MoveLegs::update(float t, float duration, double eps) {
    // Sequence::update over the legs and the arrival, each leg's start and updates those of its
    // MoveTo (a pause's do nothing).
    const double now = double(t) * duration;
    while (target_ && leg_ <= count_) {
        const bool arrival = leg_ == count_;
        const bool move = !arrival && isMove(leg_);
        if (!(state_ & kStarted)) {
            if (move) {
                start_ = previous_ = initialStart_ = target_->getPosition();
                delta_ = to_[leg_] - target_->getPosition();
            }
            started(true);
        }
        const double end = endOf(leg_);
        const float legDuration = arrival ? 0.0f : legTime_;
        const double begin = end - legDuration;
        if (t >= 1 || now >= end - eps) {
            if (arrival) arrived();
            else if (move) moveTo(1);
            if (!target_) return;  // stopped by what it called
            started(false);
            ++leg_;
            continue;
        }
        if (now >= begin && move) moveTo(float((now - begin) / legDuration));
        return;
    }
}

void MoveLegs::moveTo(float t) {
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
    if (target_ && t >= 1 && start_ == initialStart_) {
        target_->setPosition(to_[leg_]);
        previous_ = to_[leg_];
    }
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return makeRef<ScaleTo>(duration, sx, sy); }

bool ScaleTo::init(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    ScaleBy* a = makeRef<ScaleBy>(duration, sx, sy);
    if (a) {
        a->byX_ = sx;
        a->byY_ = sy;
    }
    return a;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return makeRef<OrbitCamera>(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

bool OrbitCamera::init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                       float deltaAngleX) {
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaX_ = deltaAngleX;
    return initWithDuration(duration);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    baseX_ = target->getScaleX();
    baseY_ = target->getScaleY();
}

void OrbitCamera::update(float t) {
    if (!target_) return;
    if (t > 1) t = 1;
    constexpr float kRad = 3.14159265358979f / 180.0f;
    const float z = (angleZ_ + deltaZ_ * t) * kRad, x = (angleX_ + deltaX_ * t) * kRad;
    target_->setScaleX(baseX_ * std::fabs(std::cos(z)));
    target_->setScaleY(baseY_ * std::fabs(std::cos(x)));
}

RotateTo* RotateTo::create(float duration, float degrees) { return makeRef<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The short way round.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t >= 1 ? end_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) { return makeRef<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    delta_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return makeRef<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->init(duration, 255);
    a->autorelease();
    return a;
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->init(duration, 0);
    a->autorelease();
    return a;
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return makeRef<TintTo>(duration, r, g, b);
}

bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    to_ = {r, g, b};
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return makeRef<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor({clampByte(from_.r + dr_ * t), clampByte(from_.g + dg_ * t), clampByte(from_.b + db_ * t)});
}

Blink* Blink::create(float duration, unsigned count) { return makeRef<Blink>(duration, count); }

bool Blink::init(float duration, unsigned count) {
    count_ = std::max(1u, count);
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    wasVisible_ = target->isVisible();
}

void Blink::stop() {
    if (target_) target_->setVisible(wasVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setVisible(wasVisible_);
        return;
    }
    float slice = 1.0f / float(count_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

DelayTime* DelayTime::create(float duration) { return makeRef<DelayTime>(duration); }

Animate* Animate::create(Animation* a) { return makeRef<Animate>(a); }

bool Animate::init(Animation* a) {
    if (!a) return false;
    anim_ = a;
    anim_->retain();
    return initWithDuration(a->getDuration() * float(std::max(1u, a->getLoops())));
}

Animate::~Animate() {
    if (original_) original_->release();
    if (anim_) anim_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    if (original_) original_->release();
    original_ = nullptr;
    if (auto* s = dynamic_cast<Sprite*>(target); s && anim_->getRestoreOriginalFrame()) {
        original_ = s->getSpriteFrame();
        if (original_) original_->retain();
    }
}

void Animate::stop() {
    if (auto* s = dynamic_cast<Sprite*>(target_); s && anim_->getRestoreOriginalFrame() && original_)
        s->setSpriteFrame(original_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    const auto& frames = anim_->getFrames();
    if (frames.empty()) return;
    const long n = long(frames.size());
    const long total = n * long(std::max(1u, anim_->getLoops()));
    long i = std::min(total - 1, long(std::floor(double(t) * double(total))));
    // Most frames show the same picture as the last: shown_ changes only on a sprite, so the
    // target's cast waits until a new frame is due.
    if (i == shown_) return;
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s) return;
    shown_ = i;
    s->setSpriteFrame(frames[size_t(i % n)]);
}

// ---------------------------------------------------------------- instant actions

CallFunc* CallFunc::create(std::function<void()> fn) { return makeRef<CallFunc>(std::move(fn)); }

bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}

void CallFunc::update(float) {
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return makeRef<CallFuncN>(std::move(fn)); }

bool CallFuncN::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}

void CallFuncN::update(float) {
    if (fn_ && target_) fn_(target_);
}

Show* Show::create() { return makeRef<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return makeRef<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

FlipX* FlipX::create(bool flipped) { return makeRef<FlipX>(flipped); }
void FlipX::update(float) {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedX(flipped_);
}

RemoveSelf* RemoveSelf::create() { return makeRef<RemoveSelf>(); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- manager

namespace {
uint32_t g_managers = 0;  // ids handed out; 0 marks a node no manager runs actions of
}  // namespace

ActionManager::ActionManager() : id_(++g_managers) {}

void ActionManager::SlotList::push_back(const Slot& s) {
    if (heap_) {
        heap_->push_back(s);
    } else if (n_ < kInline) {
        inline_[n_++] = s;
    } else {
        heap_ = std::make_unique<std::vector<Slot>>(inline_, inline_ + n_);
        heap_->push_back(s);
        n_ = 0;
    }
}

void ActionManager::SlotList::eraseEmpty() {
    if (heap_) {
        std::erase_if(*heap_, [](const Slot& s) { return s.a == nullptr; });
        return;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n_; ++i)
        if (inline_[i].a) inline_[kept++] = inline_[i];
    n_ = kept;
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    if (!target || target->actionOwner_ != id_) return nullptr;
    return static_cast<Element*>(target->actionRecord_);
}

void ActionManager::link(Element& e, Node* target) {
    e.target = target;
    target->actionOwner_ = id_;
    target->actionRecord_ = &e;
    target->actionAlone_ = nullptr;
    target->actionsRunning_ = 0;
    target->actionOrder_ = uint32_t(order_.size());
    order_.push_back(target);
}

void ActionManager::unlink(Element& e) {
    Node* t = e.target;
    if (t && t->actionOwner_ == id_ && t->actionRecord_ == &e) {
        if (t->actionOrder_ < order_.size() && order_[t->actionOrder_] == t) {
            order_[t->actionOrder_] = nullptr;
            ++holes_;
        }
        t->actionOwner_ = 0;
        t->actionRecord_ = nullptr;
        t->actionAlone_ = nullptr;
        t->actionsRunning_ = 0;
    }
    e.target = nullptr;
}

void ActionManager::changed(Element& e) {
    if (Node* t = e.target) {
        t->actionAlone_ = nullptr;
        t->actionsRunning_ = e.live;
    }
}

void ActionManager::addAction(Action* a, Node* target) {
    if (!a || !target) return;
    Element* e = find(target);
    if (!e) {
        e = newElement();
        link(*e, target);
    }
    a->retain();
    e->slots.push_back({a, pass_});  // first step in the next pass
    ++e->live;
    changed(*e);
    a->startWithTarget(target);
}

void ActionManager::removeSlot(Element& e, size_t i, bool stop) {
    Action* a = e.slots[i].a;
    if (!a) return;
    e.slots[i].a = nullptr;
    --e.live;
    changed(e);
    markDirty(e);
    if (stop) a->stop();
    else a->forgetTarget();
    a->release();
}

void ActionManager::removeAction(Action* a, Node* target) {
    Element* e = find(target);
    if (!e || !a) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].a == a) {
            removeSlot(*e, i, true);
            break;
        }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].a && e->slots[i].a->getTag() == tag) {
            removeSlot(*e, i, true);
            break;
        }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Stopping may run code that adds actions to this target again: take them one by one.
    for (size_t i = 0; i < e->slots.size(); ++i) removeSlot(*e, i, true);
    compact();
}

void ActionManager::dropTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) removeSlot(*e, i, false);
    unlink(*e);
    markDirty(*e);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (auto& s : e->slots)
        if (s.a && s.a->getTag() == tag) return s.a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Node* t : order_)
        if (t) n += t->actionsRunning_;
    return n;
}

void ActionManager::update(float dt) {
    const uint64_t pass = ++pass_;
    const uint64_t resets = resets_;
    ++depth_;
    // The outermost pass closes the gaps targets left in the order: each target it meets moves
    // down to the first free place, so the order is kept and no gap is read twice.
    const bool closing = depth_ == 1;
    size_t w = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        prefetchAhead(i);
        Node* t = order_[i];
        if (!t) continue;
        if (closing) {
            if (w != i) {
                order_[w] = t;
                order_[i] = nullptr;
                t->actionOrder_ = uint32_t(w);
            }
            ++w;
        }
        if (!t->isRunning()) continue;
        if (Action* a = t->actionAlone_) stepAlone(t, a, dt);
        else stepTarget(t, pass, dt);
        if (resets_ != resets) break;  // a callback reset the manager: nothing of this pass is left
    }
    if (closing && resets_ == resets) {
        order_.resize(w);
        holes_ = 0;
    }
    --depth_;
    compact();
}

void ActionManager::stepTarget(Node* t, uint64_t pass, float dt) {
    Element* e = static_cast<Element*>(t->actionRecord_);
    if (!e || e->live == 0) return;
    RefPtr<Node> keepTarget(t);
    for (size_t j = 0; j < e->slots.size(); ++j) {
        Action* a = e->slots[j].a;
        if (!a || e->slots[j].pass == pass) continue;
        if (e->target != t || !t->isRunning()) break;  // a callback took it off the scene
        RefPtr<Action> keep(a);
        a->step(dt);
        if (e->slots[j].a == a && a->isDone()) removeSlot(*e, j, true);
    }
    // One action left that has taken its first step: the next passes step it from the node alone,
    // until the slots change. A nested pass leaves this to the outer one, whose stamps it sees.
    if (depth_ == 1 && e->target == t && e->live == 1 && e->slots.size() == 1 && e->slots[0].pass != pass)
        t->actionAlone_ = e->slots[0].a;
}

void ActionManager::stepAlone(Node* t, Action* a, float dt) {
    RefPtr<Node> keepTarget(t);
    RefPtr<Action> keep(a);
    a->step(dt);
    // As in the record's pass: a finished action leaves its slot, unless its step took it out.
    if (!a->isDone()) return;
    Element* e = find(t);
    if (e && e->slots.size() > 0 && e->slots[0].a == a) removeSlot(*e, 0, true);
}

void ActionManager::prefetchAhead(size_t i) const {
    // With hundreds of targets their nodes and actions lie far apart: while one target steps, the
    // lines of the next few are asked for, the node first and then the action (or record) it
    // points at.
    constexpr size_t kNodeAhead = 8, kActionAhead = 4;
    if (i + kNodeAhead < order_.size()) __builtin_prefetch(order_[i + kNodeAhead]);
    if (i + kActionAhead < order_.size())
        if (const Node* t = order_[i + kActionAhead])
            __builtin_prefetch(t->actionAlone_ ? static_cast<const void*>(t->actionAlone_) : t->actionRecord_);
}

void ActionManager::markDirty(Element& e) {
    if (e.dirty) return;
    e.dirty = true;
    dirty_.push_back(&e);
}

void ActionManager::compact() {
    if (depth_ > 0) return;
    for (Element* e : dirty_) {
        e->dirty = false;
        if (e->live == 0) {
            unlink(*e);
            spare_.push_back(e);
        } else {
            e->slots.eraseEmpty();
            changed(*e);
        }
    }
    dirty_.clear();
    // Gaps are closed by the next pass; without passes they are swept in batches, as sweeping
    // on every emptying would cost a walk over every running target per finished action.
    if (holes_ > order_.size() / 4 + 8) sweep();
}

void ActionManager::sweep() {
    size_t w = 0;
    for (Node* t : order_) {
        if (!t) continue;
        t->actionOrder_ = uint32_t(w);
        order_[w++] = t;
    }
    order_.resize(w);
    holes_ = 0;
}

void ActionManager::reset() {
    ++resets_;
    ++depth_;
    for (Node* t : order_)
        if (Element* e = find(t))
            for (size_t i = 0; i < e->slots.size(); ++i) removeSlot(*e, i, false);
    --depth_;
    // Records a target left during a pass wait in dirty_ alone; the others are reached by order.
    for (Element* e : dirty_) {
        e->dirty = false;
        if (!e->target) spare_.push_back(e);
    }
    dirty_.clear();
    for (size_t i = 0; i < order_.size(); ++i)
        if (Element* e = find(order_[i])) {
            unlink(*e);
            spare_.push_back(e);
        }
    order_.clear();
    holes_ = 0;
    // Every record is free now: their blocks go back too, unless a pass is still walking one.
    if (depth_ == 0) {
        spare_.clear();
        blocks_.clear();
    }
}

ActionManager::Element* ActionManager::newElement() {
    if (spare_.empty()) {
        blocks_.push_back(std::make_unique<Element[]>(kElementsPerBlock));
        for (size_t i = kElementsPerBlock; i-- > 0;) spare_.push_back(&blocks_.back()[i]);
    }
    Element* e = spare_.back();
    spare_.pop_back();
    *e = Element{};
    return e;
}

}  // namespace eng

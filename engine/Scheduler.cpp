/*
 * Runs node updates and keyed timers in two passes over flat lists. Removal marks an entry dead,
 * and compact() erases the dead once no pass is running, so callbacks can change the lists while
 * they are walked. A pass number stamped on each new entry keeps it out of the pass that added it.
 * counts_ mirrors the live entries per target and must change together with them. Targets are not
 * retained between passes, so a node has to be unscheduled before it is destroyed.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"

namespace eng {

namespace {
// Frame times are sums of float 1/60 steps: allow for rounding so a 1 s timer fires on frame 60.
constexpr double kEps = 1e-6;
}  // namespace

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    Counts& c = counts_[target];
    if (c.update) return;
    c.update = true;
    updates_.push_back({target, false, pass_});
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = counts_.find(target);
    if (it == counts_.end() || !it->second.update) return;
    it->second.update = false;
    for (auto& u : updates_)
        if (u.target == target && !u.dead) u.dead = true;
    // A target without update or timers has no entry in counts_, which lets findTimer() give up
    // without walking the timers.
    if (it->second.timers == 0) counts_.erase(it);
    compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    auto it = counts_.find(target);
    return it != counts_.end() && it->second.update;
}

Scheduler::Timer* Scheduler::findTimer(const Node* target, const std::string& key) const {
    auto it = counts_.find(target);
    if (it == counts_.end() || it->second.timers == 0) return nullptr;
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) return t.get();
    return nullptr;
}

// Timers already dead are passed over, so the target's count drops once per timer however often it
// is killed.
void Scheduler::killTimer(Timer& t) {
    if (t.dead) return;
    t.dead = true;
    auto it = counts_.find(t.target);
    if (it != counts_.end()) {
        if (it->second.timers) --it->second.timers;
        if (it->second.timers == 0 && !it->second.update) counts_.erase(it);
    }
}

void Scheduler::schedule(Node* target, TimerFn fn, float interval, unsigned repeat, float delay,
                         const std::string& key) {
    if (!target || !fn) return;
    // A running timer must not have its function replaced under it: the old one dies, a new one
    // takes the key.
    if (Timer* old = findTimer(target, key)) killTimer(*old);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->repeat = repeat;
    // With no delay the first run waits one interval; when both are 0 the timer is due on the
    // first pass that may run it.
    t->useDelay = delay > 0;
    t->pass = pass_;
    timers_.push_back(std::move(t));
    ++counts_[target].timers;
    compact();
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = findTimer(target, key)) {
        killTimer(*t);
        compact();
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    auto it = counts_.find(target);
    if (it == counts_.end()) return;
    // The whole count goes at once, so the timers below are marked directly and not through
    // killTimer().
    counts_.erase(it);
    for (auto& u : updates_)
        if (u.target == target) u.dead = true;
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
    compact();
}

void Scheduler::updateNodes(float dt) {
    const uint64_t pass = ++pass_;
    ++depth_;
    for (size_t i = 0; i < updates_.size(); ++i) {
        // Copied because update() may schedule another node, and growing the vector would leave a
        // reference dangling.
        UpdateEntry u = updates_[i];
        if (u.dead || u.pass == pass || !u.target->isRunning()) continue;
        RefPtr<Node> keep(u.target);  // the update may remove its own node
        u.target->update(dt);
    }
    --depth_;
    compact();
}

// This pass has its own number, so a timer added during updateNodes() already counts time in the
// same frame, while one added by a timer waits for the next.
void Scheduler::updateTimers(float dt) {
    const uint64_t pass = ++pass_;
    ++depth_;
    for (size_t i = 0; i < timers_.size(); ++i) {
        // The pointer outlives growth of timers_, since each Timer is a separate allocation and
        // only the owning pointers move.
        Timer* t = timers_[i].get();
        if (t->dead || t->pass == pass || !t->target->isRunning()) continue;
        t->elapsed += dt;
        double due = t->useDelay ? t->delay : t->interval;
        if (t->elapsed < due - kEps) continue;
        float since = float(t->elapsed);
        t->useDelay = false;
        // At most one run per frame; a long frame does not cause a burst.
        double rest = t->elapsed - due;
        // The overshoot is carried so the timer keeps its rhythm: with interval 0.5, firing at 0.6
        // starts the next wait at 0.1. At 1.2 the overshoot of 0.7 exceeds an interval and is
        // dropped.
        t->elapsed = (rest > 0 && rest < t->interval) ? rest : 0;
        ++t->runs;
        // With repeat 2 the third run makes runs 3, which is above 2, so it is the last.
        bool last = t->repeat != kRepeatForever && t->runs > t->repeat;
        RefPtr<Node> keep(t->target);
        t->fn(since);
        if (last) killTimer(*t);
    }
    --depth_;
    compact();
}

void Scheduler::compact() {
    // Erasing during a pass would shift entries under the loop index and destroy the timer whose
    // function is running.
    if (depth_ > 0) return;
    std::erase_if(updates_, [](const UpdateEntry& u) { return u.dead; });
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->dead; });
}

size_t Scheduler::timerCount() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; }));
}

void Scheduler::reset() {
    for (auto& u : updates_) u.dead = true;
    for (auto& t : timers_) t->dead = true;
    counts_.clear();
    compact();
}

}  // namespace eng

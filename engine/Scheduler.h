#pragma once
// Per-node updates and timers. A target's callbacks run only while the target is running (in the
// running scene). Callbacks may schedule and unschedule anything during a pass: what is added
// waits for the next pass, what is removed never runs again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using TimerFn = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffeu;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Node::update(dt) every frame, in the order scheduled; scheduling twice keeps the first place.
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // fn runs after `delay` (interval when delay is 0), then every `interval`; `repeat` extra runs
    // after the first (kRepeatForever: no end). The same key on the same target replaces the timer.
    void schedule(Node* target, TimerFn fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(Node* target, TimerFn fn, float delay, const std::string& key) {
        schedule(target, std::move(fn), 0, 0, delay, key);
    }
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAllForTarget(Node* target);  // its update and every timer

    void updateNodes(float dt);   // frame step 3
    void updateTimers(float dt);  // frame step 4
    void update(float dt) { updateNodes(dt); updateTimers(dt); }

    size_t timerCount() const;
    void reset();

private:
    struct UpdateEntry { Node* target; bool dead; uint64_t pass; };
    struct Timer {
        Node* target;
        std::string key;
        TimerFn fn;
        double interval, delay, elapsed = 0;
        unsigned repeat, runs = 0;
        bool useDelay, dead = false;
        uint64_t pass;
    };
    struct Counts { bool update = false; unsigned timers = 0; };

    Timer* findTimer(const Node* target, const std::string& key) const;
    void killTimer(Timer& t);
    void compact();

    std::vector<UpdateEntry> updates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_map<const Node*, Counts> counts_;  // quick "has nothing" test
    uint64_t pass_ = 0;
    int depth_ = 0;  // >0 while a pass runs: removal only marks
};

}  // namespace eng

// The action manager's order of targets and its per-node shortcuts, checked against a model:
// targets step in the order of their first action, each once a frame, through actions that end,
// restart, are stopped or start others in their last step, and through nodes that die.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

// Logs its name on each of its `frames` steps; `last` runs in the last one.
class Tick : public ActionInterval {
public:
    static Tick* create(std::vector<std::string>* log, const std::string& name, int frames,
                        std::function<void()> last = {}) {
        auto* t = new Tick();
        t->log_ = log;
        t->name_ = name;
        t->last_ = std::move(last);
        t->initWithDuration(float(frames) / 60.0f);
        t->autorelease();
        return t;
    }
    void update(float t) override {
        log_->push_back(name_);
        if (t >= 1 && last_) last_();
    }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
    std::function<void()> last_;
};

class ActionOrderTest : public SceneFixture {
protected:
    struct Unit {
        Node* node = nullptr;  // null once gone
        std::string name;
        bool onScene = true;
        std::vector<int> ticks;  // frames left of each running tick, in the order started
    };

    int make(bool onScene) {
        Unit u;
        u.node = Node::create();
        u.name = "u" + std::to_string(units.size());
        u.onScene = onScene;
        if (onScene) scene->addChild(u.node);
        else u.node->retain();  // off the scene: the test holds it
        units.push_back(u);
        return int(units.size()) - 1;
    }
    // Starts a tick and keeps the model: a target without running actions joins the order's end.
    void start(int u, int frames, std::function<void()> last = {}) {
        if (units[u].ticks.empty()) order.push_back(u);
        units[u].ticks.push_back(frames);
        units[u].node->runAction(Tick::create(&log, units[u].name, frames, std::move(last)));
    }
    void leaveOrder(int u) { order.erase(std::remove(order.begin(), order.end(), u), order.end()); }
    void destroyOffScene(int u) {
        units[u].node->release();
        units[u].node = nullptr;
        units[u].ticks.clear();
        leaveOrder(u);
    }
    uint32_t draw(uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    }

    // One frame against the model; false after the first difference (reported).
    bool frameMatches(int frame) {
        std::vector<std::string> expected;
        std::vector<std::pair<int, size_t>> stepping;  // who steps, and how many of its ticks
        for (int u : order) {
            if (!units[u].onScene || units[u].ticks.empty()) continue;
            stepping.push_back({u, units[u].ticks.size()});
            for (size_t i = 0; i < units[u].ticks.size(); ++i) expected.push_back(units[u].name);
        }
        log.clear();
        frames(1);
        EXPECT_EQ(log, expected) << "frame " << frame;
        if (log != expected) return false;
        for (auto [u, n] : stepping) {
            std::vector<int>& t = units[u].ticks;
            for (size_t i = 0; i < n && i < t.size(); ++i) --t[i];
            t.erase(std::remove(t.begin(), t.end(), 0), t.end());
            if (t.empty()) leaveOrder(u);
        }
        size_t total = 0;
        for (const Unit& u : units) {
            if (!u.node) continue;
            EXPECT_EQ(u.node->getNumberOfRunningActions(), u.ticks.size()) << u.name << " frame " << frame;
            if (u.node->getNumberOfRunningActions() != u.ticks.size()) return false;
            total += u.ticks.size();
        }
        EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), total) << "frame " << frame;
        return true;
    }

    // What a tick's last step does besides ending: start another on its own node (after
    // stopping every action there, or not), start one on an idle unit, or destroy a unit off the
    // scene while the pass walks past it.
    std::function<void()> lastStep(int u) {
        switch (draw(8)) {
        case 0:
            return [this, u] { start(u, 1 + int(draw(30))); };
        case 1:
            return [this, u] {
                if (units[u].ticks.size() == 1) {  // only the ending tick runs: stop it with the rest
                    units[u].node->stopAllActions();
                    units[u].ticks.assign({1});  // gone after this frame, as if it had ended
                }
                start(u, 1 + int(draw(30)));
            };
        case 2:
            return [this] {
                int other = int(draw(uint32_t(units.size())));
                if (units[other].node && units[other].ticks.empty()) start(other, 1 + int(draw(30)));
            };
        case 3:
            return [this] {
                for (size_t k = 0; k < units.size(); ++k)
                    if (!units[k].onScene && units[k].node) {
                        destroyOffScene(int(k));
                        return;
                    }
            };
        default:
            return {};
        }
    }

    std::vector<Unit> units;
    std::vector<int> order;
    uint32_t seed = 12345;
};

TEST_F(ActionOrderTest, EveryTargetStepsOnceAFrameInTheOrderOfItsFirstAction) {
    for (int i = 0; i < 300; ++i) make(true);
    for (int i = 0; i < 40; ++i) start(make(false), 1000);
    for (int frame = 0; frame < 300; ++frame) {
        for (int k = 0; k < 40; ++k) {
            int u = int(draw(uint32_t(units.size())));
            Unit& unit = units[u];
            if (!unit.node) continue;
            if (!unit.onScene) {
                if (draw(20) == 0) destroyOffScene(u);
                continue;
            }
            if (unit.ticks.empty()) {
                start(u, 1 + int(draw(40)), lastStep(u));
            } else if (draw(6) == 0) {
                start(u, 1 + int(draw(40)));  // a second or third action on the node
            } else if (draw(10) == 0) {
                unit.node->stopAllActions();
                unit.ticks.clear();
                leaveOrder(u);
            } else if (draw(25) == 0) {
                unit.node->removeFromParent();  // with cleanup; freed when the frame ends
                unit.node = nullptr;
                unit.ticks.clear();
                leaveOrder(u);
            }
        }
        if (draw(4) == 0) {
            const int u = make(true);
            start(u, 1 + int(draw(40)), lastStep(u));
        }
        if (!frameMatches(frame)) return;
    }
    for (Unit& u : units)
        if (u.node && !u.onScene) u.node->release();
}

// A target running one action is stepped from its node alone; whatever its last step does to
// its node, it ends as it would through the record, and an action it starts waits a frame.
TEST_F(ActionOrderTest, AnActionSteppedFromItsNodeEndsAsThroughItsRecord) {
    struct Case {
        const char* name;
        std::function<void(Node*, std::vector<std::string>*)> last;
        std::vector<std::string> nextFrame;
        size_t runningAfter;
    };
    const Case cases[] = {
        {"ends", [](Node*, std::vector<std::string>*) {}, {}, 0},
        {"starts another", [](Node* n, std::vector<std::string>* log) { n->runAction(Tick::create(log, "b", 2)); },
         {"b"}, 1},
        {"stops all and starts another",
         [](Node* n, std::vector<std::string>* log) {
             n->stopAllActions();
             n->runAction(Tick::create(log, "b", 2));
         },
         {"b"}, 1},
        {"stops itself", [](Node* n, std::vector<std::string>*) { n->stopAllActions(); }, {}, 0},
        {"leaves the scene", [](Node* n, std::vector<std::string>*) { n->removeFromParent(); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->retain();  // kept past leaving the scene
        scene->addChild(n);
        n->runAction(Tick::create(&log, "a", 4, [&] { c.last(n, &log); }));
        log.clear();
        frames(3);  // from the second frame on it runs alone on its node
        EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a"}));
        log.clear();
        frames(1);  // the last step: nothing it started steps in this frame
        EXPECT_EQ(log, (std::vector<std::string>{"a"}));
        EXPECT_EQ(n->getNumberOfRunningActions(), c.runningAfter);
        log.clear();
        frames(1);
        EXPECT_EQ(log, c.nextFrame);
        if (n->getParent()) n->removeFromParent();
        n->release();
        frames(3);
    }
}

}  // namespace
}  // namespace eng::test

// moveThenCall / delayThenCall against the sequences they stand for, Sequence(MoveTo or DelayTime,
// CallFuncN): frame by frame both nodes must stand at the same bits, run the same number of
// actions, report the same isDone() and get their calls on the same frames, whatever the call does
// to its node, through uneven frames, pushes from outside, stops and runs of the same object again.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

std::string bits(const Node* n) {
    const Vec2& p = n->getPosition();
    return std::to_string(std::bit_cast<uint32_t>(p.x)) + "," + std::to_string(std::bit_cast<uint32_t>(p.y)) + " (" +
           std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

enum class OnCall { Nothing, Remove, StopAll, RunOther, RunAnew };

struct Case {
    const char* name;
    bool move;  // false: a pause
    Vec2 to;
    float d;
    std::vector<float> frames;  // frame times, in turn
    int count;
    OnCall onCall;
    int pushEvery;  // 0: never pushed from outside
    int stopAt;     // -1: never stopped
};

// One node and the action it runs: ours or the sequence, made afresh or run again as the case says.
struct Side {
    bool ours;
    const Case* c;
    RefPtr<Node> node;
    RefPtr<Action> action;  // the latest made
    std::vector<int> calls;  // the frames the call came on
    int frame = 0;

    Action* make() {
        Side* self = this;
        auto call = [self](Node* n) { self->called(n); };
        Action* a;
        if (ours)
            a = c->move ? static_cast<Action*>(moveThenCall(c->d, c->to, call)) : delayThenCall(c->d, call);
        else
            a = Sequence::create(c->move ? static_cast<FiniteTimeAction*>(MoveTo::create(c->d, c->to))
                                         : DelayTime::create(c->d),
                                 CallFuncN::create(call));
        action = RefPtr<Action>(a);
        return a;
    }

    void called(Node* n) {
        EXPECT_EQ(n, node.get());
        calls.push_back(frame);
        switch (c->onCall) {
            case OnCall::Nothing: break;
            case OnCall::Remove: n->removeFromParent(); break;
            case OnCall::StopAll: n->stopAllActions(); break;
            case OnCall::RunOther: n->runAction(MoveBy::create(0.05f, {3, -2})); break;
            case OnCall::RunAnew:
                if (calls.size() < 4) n->runAction(make());
                break;
        }
    }
};

class LegThenCallTest : public SceneFixture {};

TEST_F(LegThenCallTest, MovesWaitsAndCallsOnTheSameFramesAsTheSequenceItStandsFor) {
    const float frame = 1.0f / 60;
    // Uneven frames, a prime number of them so that a run of cases meets them in other phases.
    const std::vector<float> jitter{0.0041f, 0.0311f, 0.0167f, 0.0021f, 0.0402f, 0.0133f, 0.0259f,
                                    0.0072f, 0.0188f, 0.0345f, 0.0099f, 0.0226f, 0.0153f};
    const Vec2 far{-310.5f, 92.125f};
    using O = OnCall;
    const Case cases[] = {
        {"a flight", true, far, 0.4f, {frame}, 120, O::Nothing, 0, -1},
        {"a wait", false, {}, 0.35f, {frame}, 120, O::Nothing, 0, -1},
        {"a flight over uneven frames", true, far, 0.3f, jitter, 200, O::Nothing, 0, -1},
        {"a wait over uneven frames", false, {}, 0.3f, jitter, 200, O::Nothing, 0, -1},
        {"a flight of whole frames", true, far, 12 * frame, {frame}, 100, O::Nothing, 0, -1},
        {"a wait of whole frames", false, {}, 12 * frame, {frame}, 100, O::Nothing, 0, -1},
        {"frames longer than the flight", true, far, 0.1f, {0.37f, 0.01f, 0.16f}, 30, O::Nothing, 0, -1},
        {"a flight of no time", true, far, 0.0f, {frame}, 10, O::Nothing, 0, -1},
        {"a wait of no time", false, {}, 0.0f, {frame}, 10, O::Nothing, 0, -1},
        {"a time under zero", true, far, -0.2f, {frame}, 10, O::Nothing, 0, -1},
        {"a tiny wait", false, {}, 1e-7f, {frame}, 10, O::Nothing, 0, -1},
        {"pushed in flight", true, far, 0.4f, {frame}, 120, O::Nothing, 5, -1},
        {"stopped in flight", true, far, 0.4f, {frame}, 120, O::Nothing, 0, 9},
        {"stopped in a wait", false, {}, 0.4f, {frame}, 120, O::Nothing, 0, 9},
        {"stopped on the call's frame", true, far, 6 * frame, {frame}, 40, O::Nothing, 0, 5},
        {"the call removes the node", true, far, 0.2f, jitter, 40, O::Remove, 0, -1},
        {"the call removes the waiting node", false, {}, 0.2f, {frame}, 40, O::Remove, 0, -1},
        {"the call stops the node", true, far, 0.2f, {frame}, 40, O::StopAll, 0, -1},
        {"the call runs another action", true, far, 0.2f, {frame}, 60, O::RunOther, 0, -1},
        {"the call waits anew", false, {}, 0.1f, jitter, 80, O::RunAnew, 0, -1},
        {"the call flies anew at once", true, far, 0.0f, {frame}, 20, O::RunAnew, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Side sides[] = {{true, &c, {}, {}, {}}, {false, &c, {}, {}, {}}};
        Side& a = sides[0];
        Side& b = sides[1];
        for (Side& s : sides) {
            s.node = RefPtr<Node>(Node::create());
            scene->addChild(s.node.get());
            s.node->setPosition({31.5f, 17.25f});
            s.node->runAction(s.make());
        }
        EXPECT_EQ(static_cast<MoveLegs*>(a.action.get())->getDuration(),
                  static_cast<Sequence*>(b.action.get())->getDuration());
        int runs = 1;
        for (int f = 0; f < c.count; ++f) {
            // A node left idle runs the same object again, as long as it stays on the scene.
            if (c.onCall == O::Nothing && a.node->getNumberOfRunningActions() == 0) {
                for (Side& s : sides) s.node->runAction(s.action.get());
                ++runs;
            }
            if (c.pushEvery && f % c.pushEvery == 2)
                for (Side& s : sides) s.node->setPosition(s.node->getPosition() + Vec2(0.3f, -0.7f));
            if (f == c.stopAt)
                for (Side& s : sides) s.node->stopAllActions();
            for (Side& s : sides) s.frame = f;
            ASSERT_EQ(a.action->isDone(), b.action->isDone()) << "before frame " << f;
            director()->drawScene(c.frames[size_t(f) % c.frames.size()]);
            ASSERT_EQ(bits(a.node.get()), bits(b.node.get())) << "frame " << f;
            ASSERT_EQ(a.node->getNumberOfRunningActions(), b.node->getNumberOfRunningActions()) << "frame " << f;
            ASSERT_EQ(a.action->isDone(), b.action->isDone()) << "frame " << f;
            ASSERT_EQ(a.calls, b.calls) << "frame " << f;
            ASSERT_EQ(a.node->getParent() == nullptr, b.node->getParent() == nullptr) << "frame " << f;
        }
        EXPECT_FALSE(a.calls.empty()) << "the call came";
        if (c.onCall == O::Nothing) {
            EXPECT_GT(runs, 1) << "the object ran again";
        }
        if (c.onCall == O::RunAnew) {
            EXPECT_EQ(a.calls.size(), 4u);
        }
        if (c.onCall == O::Remove) {
            EXPECT_EQ(a.node->getParent(), nullptr);
        }
        for (Side& s : sides) {
            s.node->stopAllActions();
            s.node->removeFromParent();
        }
    }
}

}  // namespace
}  // namespace eng::test

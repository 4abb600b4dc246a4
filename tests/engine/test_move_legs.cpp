// MoveLegs against what it stands for, a Sequence of MoveTo and DelayTime legs and a CallFunc:
// frame by frame both nodes must stand at the same bits, run the same number of actions and reach
// their ends on the same frames, through uneven frames, pushes from outside, stops, and runs of
// the same object again.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/LinePool.h"
#include "engine/Actions.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

// Gives MoveLegs a callable end, so that its arrival can be logged just as the CallFunc at the end
// of the reference sequence is.
class Legs : public MoveLegs {
public:
    static Legs* create(float d, std::initializer_list<Leg> legs, std::function<void()> end) {
        auto* a = new Legs();
        // A failed init, such as a wrong number of legs, gives null. The object is not yet in the
        // autorelease pool, so it is deleted directly.
        if (!a->init(d, legs)) {
            delete a;
            return nullptr;
        }
        a->end_ = std::move(end);
        a->autorelease();
        return a;
    }

protected:
    void arrived() override {
        // An empty function is allowed; the test of leg counts passes one.
        if (end_) end_();
    }

private:
    std::function<void()> end_;
};

// Builds the reference: one action of length d for each leg, in order, then the callback. Both leg
// kinds take the same time, so the total is d times the number of legs.
Sequence* sequenceOf(float d, const std::vector<MoveLegs::Leg>& legs, std::function<void()> end) {
    std::vector<FiniteTimeAction*> steps;
    // The cast gives both branches of the conditional a common type, since MoveTo and DelayTime
    // pointers do not convert to each other.
    for (const MoveLegs::Leg& leg : legs)
        steps.push_back(leg.move ? static_cast<FiniteTimeAction*>(MoveTo::create(d, leg.to)) : DelayTime::create(d));
    steps.push_back(CallFunc::create(std::move(end)));
    return Sequence::create(steps);
}

// The bit patterns make the comparison exact, where float equality would let 0 and -0 pass as the
// same. The decimals in brackets are there to make a failure readable.
std::string bits(const Node* n) {
    const Vec2& p = n->getPosition();
    return std::to_string(std::bit_cast<uint32_t>(p.x)) + "," + std::to_string(std::bit_cast<uint32_t>(p.y)) + " (" +
           std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

class MoveLegsTest : public SceneFixture {};

TEST_F(MoveLegsTest, MovesAndEndsOnTheSameFramesAsTheSequenceItStandsFor) {
    const float frame = 1.0f / 60;
    std::vector<float> jitter;
    // A fixed seed gives the same uneven frames on every run. The unsigned product wraps by
    // definition, and each time falls between 0.002 and 0.04199 seconds.
    unsigned seed = 11;
    for (int i = 0; i < 97; ++i) {
        seed = seed * 1103515245u + 12345u;
        jitter.push_back(0.002f + float((seed >> 8) % 4000) / 100000.0f);
    }
    using L = MoveLegs::Leg;
    // Both coordinates are exact in binary, so the start position brings in no rounding of its
    // own.
    const Vec2 home{31.5f, 17.25f};
    // Describes one run of both nodes: legs of d seconds apiece, drawn for count frames. A shorter
    // list of frame times is cycled through.
    struct Case {
        const char* name;
        float d;
        std::vector<L> legs;
        std::vector<float> frames;  // frame times, in turn
        int count;
        int pushEvery;  // 0: never pushed from outside
        int stopAt;     // -1: never stopped
    };
    // The times are picked for their boundaries. A frame of 0.37 outlasts three legs of 0.1, so a
    // whole run fits in it. Legs of 0.2 last 12 frames of 1/60, so a stop at frame 17 falls in the
    // second leg, the pause. Three legs of 0.1 last 18 frames, so a stop at 18 falls where a run
    // is due to end.
    const Case cases[] = {
        {"bob: dip, pause, back", 0.2f, {{true, {31.5f, 13.25f}}, {false, {}}, {true, home}}, {frame}, 200, 0, -1},
        {"nod: three moves", 0.1f, {{true, {31.5f, 13.25f}}, {true, {31.5f, 11.25f}}, {true, home}}, {frame}, 200, 0, -1},
        {"three pauses", 0.2f, {{false, {}}, {false, {}}, {false, {}}}, {frame}, 150, 0, -1},
        {"one move", 0.25f, {{true, {-40, 90}}}, {frame}, 120, 0, -1},
        {"legs of whole frames", 6 * frame, {{true, {1, 2}}, {true, {8, -2}}, {false, {}}}, {frame}, 120, 0, -1},
        {"a leg of one frame", frame, {{true, {1, 2}}, {true, {8, -2}}}, {frame}, 60, 0, -1},
        {"uneven frames", 0.0175f, {{true, {0.1f, -3}}, {false, {}}, {true, {7, 7}}}, jitter, 300, 0, -1},
        {"frames spanning legs", 0.1f, {{true, {5, 5}}, {false, {}}, {true, {-5, 2}}}, {0.37f, 0.01f, 0.16f}, 40, 0, -1},
        {"zero legs", 0.0f, {{true, {9, 9}}, {false, {}}, {true, {1, 2}}}, {frame}, 20, 0, -1},
        {"tiny legs", 1e-7f, {{true, {9, 9}}, {true, {3, 1}}}, {frame}, 20, 0, -1},
        {"a pace under zero", -0.1f, {{true, {9, 9}}}, {frame}, 20, 0, -1},
        {"pushed from outside", 0.2f, {{true, {31.5f, 13.25f}}, {false, {}}, {true, home}}, {frame}, 200, 7, -1},
        {"stopped in a leg", 0.2f, {{true, {31.5f, 13.25f}}, {false, {}}, {true, home}}, {frame}, 200, 0, 17},
        {"stopped on an end", 0.1f, {{true, {2, 13}}, {true, {4, 11}}, {true, home}}, {frame}, 200, 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ends;
        Node* a = Node::create();
        Node* b = Node::create();
        // Both nodes start from the same spot under the same parent, so any difference comes from
        // their actions.
        for (Node* n : {a, b}) {
            scene->addChild(n);
            n->setPosition(home);
        }
        // Each runs its one object again whenever it is over, as a kept bob does.
        auto end = [&] { ends.push_back("legs"); };
        const std::vector<L>& l = c.legs;
        // An initializer list has its length fixed in the source, so each leg count needs its own
        // branch. Cases must have one to three legs; the last branch reads just the first. The
        // RefPtr keeps the object alive between runs, when no node is running it.
        RefPtr<Legs> legs(l.size() == 3   ? Legs::create(c.d, {l[0], l[1], l[2]}, end)
                          : l.size() == 2 ? Legs::create(c.d, {l[0], l[1]}, end)
                                          : Legs::create(c.d, {l[0]}, end));
        RefPtr<Sequence> seq(sequenceOf(c.d, c.legs, [&] { ends.push_back("seq"); }));
        ASSERT_TRUE(legs && seq);
        // Must hold for the zero and negative paces too.
        EXPECT_EQ(legs->getDuration(), seq->getDuration());
        int runs = 0;
        for (int f = 0; f < c.count; ++f) {
            // True on the first frame, and again after a run ends or is stopped, so the same
            // object has to start cleanly from wherever the node now stands.
            if (a->getNumberOfRunningActions() == 0) {
                a->runAction(legs.get());
                ++runs;
            }
            if (b->getNumberOfRunningActions() == 0) b->runAction(seq.get());
            // With pushEvery at 7 this moves both nodes on frames 3, 10, 17 and so on, between two
            // action steps.
            if (c.pushEvery && f % c.pushEvery == 3)
                for (Node* n : {a, b}) n->setPosition(n->getPosition() + Vec2(0.3f, -0.7f));
            // Stopping after the start check and before drawing leaves the nodes idle for this
            // frame; the next one starts them again.
            if (f == c.stopAt) {
                a->stopAllActions();
                b->stopAllActions();
            }
            director()->drawScene(c.frames[size_t(f) % c.frames.size()]);
            // Marks the end of the frame, so that the order check can tell ends in one frame from
            // ends in two.
            ends.push_back("|");
            // Stops at the first difference, as later frames would just repeat it.
            ASSERT_EQ(bits(a), bits(b)) << "frame " << f;
            ASSERT_EQ(a->getNumberOfRunningActions(), b->getNumberOfRunningActions()) << "frame " << f;
        }
        EXPECT_GT(runs, 1) << "the case ran its legs more than once";
        // The two ends alternate within each frame: legs, then the sequence, on the same frames.
        std::string order, expected;
        // Writes the log as letters, for instance "||LS|", with L for the legs, S for the sequence
        // and a bar for a frame's end.
        for (size_t i = 0; i < ends.size(); ++i) order += ends[i] == "|" ? "|" : ends[i] == "legs" ? "L" : "S";
        // A bar is expected where there is one, S right after an L, and L anywhere else. So "LS|"
        // matches itself, while a sequence ending one frame late, "L|S|", is compared with "L|L|"
        // and fails.
        for (size_t i = 0; i < order.size(); ++i) expected += order[i] == '|' ? '|' : (i == 0 || order[i - 1] != 'L') ? 'L' : 'S';
        EXPECT_EQ(order, expected);
        // Without this a case in which nothing ever ended would pass, since its log of bars
        // matches itself.
        EXPECT_NE(order.find("LS"), std::string::npos) << "some end was reached";
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(MoveLegsTest, AnEndMayStopRemoveOrRunAgainItsNode) {
    // What the callback does to its own node while the action that called it is still being
    // stepped.
    enum Mode { Stop, Remove, Again };
    for (Mode mode : {Stop, Remove, Again}) {
        SCOPED_TRACE(mode);
        // Held here too: a removed node is still looked at after its end.
        RefPtr<Node> heldA(Node::create()), heldB(Node::create());
        Node* a = heldA.get();
        Node* b = heldB.get();
        for (Node* n : {a, b}) scene->addChild(n);
        int endsA = 0, endsB = 0;
        Action* legs = nullptr;
        Action* seq = nullptr;
        // Takes the address of the action pointer because the callback has to be built before the
        // action exists. The pointer is read when the callback fires, by which time it has been
        // set.
        auto end = [&](Node* n, int& count, Action** self) {
            return [n, &count, mode, self] {
                ++count;
                if (mode == Remove) n->removeFromParent();
                else if (mode == Stop) n->stopAllActions();
                else if (count < 3) n->runAction(*self);  // while it still runs: a second slot
            };
        };
        legs = Legs::create(0.05f, {{true, {10, 0}}, {false, {}}}, end(a, endsA, &legs));
        seq = sequenceOf(0.05f, {{true, {10, 0}}, {false, {}}}, end(b, endsB, &seq));
        a->runAction(legs);
        b->runAction(seq);
        // Two legs of 0.05 take 0.1 seconds, about 6 frames, so 40 frames leave room for the three
        // runs of Again and for idle frames after them.
        for (int f = 0; f < 40; ++f) {
            director()->drawScene(1.0f / 60);
            ASSERT_EQ(bits(a), bits(b)) << "frame " << f;
            ASSERT_EQ(endsA, endsB) << "frame " << f;
            ASSERT_EQ(a->getNumberOfRunningActions(), b->getNumberOfRunningActions()) << "frame " << f;
        }
        // Again starts a new run after the first and second ends and stops at the third. The other
        // modes must end once and not be called again.
        EXPECT_EQ(endsA, mode == Again ? 3 : 1);
        EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(a->getParent() == nullptr, mode == Remove);
        // In Remove mode the callback has already taken the nodes out.
        if (mode != Remove) {
            a->removeFromParent();
            b->removeFromParent();
        }
    }
}

TEST_F(MoveLegsTest, TakesNoLegsOrTooManyAndFitsTwoLines) {
    using L = MoveLegs::Leg;
    // None and four are refused, three is the most accepted.
    EXPECT_EQ(Legs::create(0.1f, {}, {}), nullptr);
    EXPECT_EQ(Legs::create(0.1f, {L{}, L{}, L{}, L{}}, {}), nullptr);
    EXPECT_NE(Legs::create(0.1f, {L{}, L{}, L{}}, {}), nullptr);
    // Checked at compile time: MoveLegs must leave at least 32 bytes of two pool lines free, so a
    // field added to it can break the build here.
    static_assert(sizeof(MoveLegs) <= 2 * ActionPool::kLine - 32, "room for a subclass's owner and part");
}

}  // namespace
}  // namespace eng::test

/*
 * Checks the engine's actions by running them on nodes of a live scene and reading back positions,
 * visibility, frames and running counts. Callbacks write into the fixture's log, whose order
 * stands for the order of execution. Most timings rest on the driver's step of 1/60 s, so 0.1 s is
 * 6 frames and 0.5 s is 30; drawScene with a longer time makes one frame span several steps. Later
 * tests cover changes made while actions are being stepped, the manager's records per node, and
 * the shortcut for waiting in a delay, which is compared with a full run.
 */
#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

class ActionsTest : public SceneFixture {
public:
    // The callback holds the fixture and writes to its log when it runs, not when it is created.
    // Loops that reuse the log have to clear it between cases.
    CallFunc* note(const std::string& s) {
        return CallFunc::create([this, s] { log.push_back(s); });
    }
    std::string joined() const {
        std::string out;
        for (auto& s : log) out += s;
        return out;
    }
};

TEST_F(ActionsTest, InstantsInsideSequenceRunInOrderWhenOneFrameSpansThem) {
    // Each case holds a factory, not an action, since the callbacks need the fixture's log and the
    // action is built only once its node exists.
    struct Case { const char* name; std::function<FiniteTimeAction*(ActionsTest&)> make; std::string after; };
    const Case cases[] = {
        {"flat", [](ActionsTest& t) -> FiniteTimeAction* {
             return Sequence::create(t.note("a"), DelayTime::create(0.1f), t.note("b"), DelayTime::create(0.2f), t.note("c"));
         }, "abc"},
        {"nested", [](ActionsTest& t) -> FiniteTimeAction* {
             return Sequence::create(t.note("a"), Sequence::create(DelayTime::create(0.1f), t.note("b")), t.note("c"));
         }, "abc"},
        {"repeated", [](ActionsTest& t) -> FiniteTimeAction* {
             return Repeat::create(Sequence::create(DelayTime::create(0.05f), t.note("x")), 3);
         }, "xxx"},
        {"spawned", [](ActionsTest& t) -> FiniteTimeAction* {
             // The last note has to wait for the longer branch of the spawn: "a" comes at once,
             // "b" at 0.2 s and "c" after both.
             return Sequence::create(Spawn::create(t.note("a"), Sequence::create(DelayTime::create(0.2f), t.note("b"))),
                                     t.note("c"));
         }, "abc"},
        {"only instants", [](ActionsTest& t) -> FiniteTimeAction* {
             return Sequence::create(t.note("a"), t.note("b"), nullptr);
         }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Node* n = node();
        n->runAction(c.make(*this));
        // One second covers the longest case, 0.1 + 0.2 = 0.3 s, so every step has to run within
        // this single frame and the action has to be gone when it ends.
        director()->drawScene(1.0f);
        EXPECT_EQ(joined(), c.after);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, SequenceStepsThroughTimeInOrder) {
    Node* n = node();
    n->runAction(Sequence::create(MoveBy::create(0.5f, {30, 0}), note("moved"), MoveBy::create(0.5f, {0, 30}), note("done")));
    // 15 frames are 0.25 s, half of the first move: 30 × 0.5 = 15. The callback behind that move
    // must not have run yet.
    frames(15);
    EXPECT_NEAR(n->getPositionX(), 15, 1e-3);
    EXPECT_TRUE(log.empty());
    // Frame 30 completes the first move and runs its callback in the same frame, while the second
    // move has not shifted the node yet.
    frames(15);
    EXPECT_EQ(joined(), "moved");
    EXPECT_EQ(n->getPosition(), (Vec2{30, 0}));
    frames(30);
    EXPECT_EQ(joined(), "moveddone");
    EXPECT_EQ(n->getPosition(), (Vec2{30, 30}));
}

TEST_F(ActionsTest, RelativeMoveKeepsOutsidePushAndEndsOnTargetUndisturbed) {
    Node* pushed = node();
    Node* calm = node();
    pushed->runAction(MoveBy::create(1, {60, 0}));
    calm->setPosition(0.1f, 0.7f);
    calm->runAction(MoveTo::create(1, {333.3f, -12.9f}));
    frames(30);
    // The move adds its share to wherever the node stands, so the 10 stays in y while x still
    // gains the full 60. Writing start plus progress would wipe the push out.
    pushed->setPosition(pushed->getPosition() + Vec2{0, 10});  // a push-out from outside
    frames(30);
    EXPECT_NEAR(pushed->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(pushed->getPositionY(), 10, 1e-3);
    EXPECT_EQ(calm->getPosition(), (Vec2{333.3f, -12.9f}));  // exactly
    // The target is reached by frame 60; the running count is read one frame later, when the
    // finished action must have been dropped.
    frames(1);
    EXPECT_EQ(calm->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceCountsAsRunningDuringItsLastCallbackOnly) {
    Node* n = node();
    std::vector<size_t> seen;
    // The delay lasts 6 frames, so 5 leave the callback waiting and the next one runs it. Inside
    // the callback the sequence still counts as 1; once the frame is over it counts as 0.
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { seen.push_back(n->getNumberOfRunningActions()); })));
    frames(5);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(seen, (std::vector<size_t>{1}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallbackMayRemoveItsOwnNode) {
    for (bool viaRemoveSelf : {false, true}) {
        log.clear();
        Probe* p = Probe::create(&log, "p");
        scene->addChild(p);
        FiniteTimeAction* remove = viaRemoveSelf ? static_cast<FiniteTimeAction*>(RemoveSelf::create())
                                                 : CallFuncN::create([](Node* self) { self->removeFromParent(); });
        p->runAction(Sequence::create(DelayTime::create(0.05f), remove, note("after")));
        // Removing the node must drop this action as well, though it is not the one being stepped
        // at that moment.
        p->runAction(MoveBy::create(1, {10, 0}));  // a second action on the same node
        frames(3);
        // The node is freed by now, so only the log and the scene may be read. The lone "~p" shows
        // that the node died and that the step behind the removal never ran.
        EXPECT_EQ(log, (std::vector<std::string>{"~p"})) << viaRemoveSelf;
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

TEST_F(ActionsTest, CallbackMayStopAndStartActionsOnAnyNode) {
    Node* a = node();
    Node* b = node();
    // This action is started before a's sequence, so b is stepped first in each frame. By the
    // third frame it has moved 100 × 3/60 = 5, and only then does a's callback stop it.
    b->runAction(MoveBy::create(1, {100, 0}))->setTag(5);
    a->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
        b->stopActionByTag(5);
        a->stopAllActions();  // the running sequence itself
        b->runAction(MoveBy::create(0.05f, {0, 6}));
        a->runAction(note("restarted"));
    }), note("never")));
    frames(3);
    float bx = b->getPositionX();
    EXPECT_NEAR(bx, 5, 1e-3);
    // The replacement move of 0.05 s needs 3 frames, so 5 are enough. An unchanged x shows that
    // the stopped move adds nothing more.
    frames(5);
    EXPECT_EQ(joined(), "restarted");
    EXPECT_EQ(b->getPositionX(), bx);
    EXPECT_NEAR(b->getPositionY(), 6, 1e-3);
}

// Each node finds its actions through its own record in the manager: the record must follow the
// node through finished actions, the batched sweep of emptied targets, a new start and a reset.
TEST_F(ActionsTest, EveryNodeKeepsItsOwnActionsThroughSweepsAndAReset) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 120; ++i) {
        nodes.push_back(node());
        // the even ones finish at once, the odd ones move for a second
        nodes.back()->runAction(i % 2 ? static_cast<Action*>(MoveBy::create(1, {60, 0})) : note("e"));
    }
    frames(2);  // the evens empty and are swept; the odds still run
    for (int i = 0; i < 120; ++i) EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), size_t(i % 2)) << i;
    // The swept nodes have to get a fresh record here. The tag is set on the even nodes only, so a
    // lookup that landed on a neighbour's record would find it on an odd node.
    for (int i = 0; i < 120; i += 2) nodes[i]->runAction(MoveBy::create(1, {0, 30}))->setTag(7);
    frames(30);
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), 1u) << i;
        EXPECT_EQ(nodes[i]->getActionByTag(7) != nullptr, i % 2 == 0) << i;
        // 32 frames of the odds' move, 30 of the evens': each moved by its own action only
        EXPECT_NEAR(nodes[i]->getPositionX(), i % 2 ? 32 : 0, 1.1) << i;
        EXPECT_NEAR(nodes[i]->getPositionY(), i % 2 ? 0 : 15, 1.1) << i;
    }
    // The nodes outlive the reset but their actions do not. A node still pointing at its old
    // record would report a wrong count or fail on the start that follows.
    Director::getInstance()->getActionManager()->reset();
    for (Node* n : nodes) EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    nodes[3]->runAction(note("again"));
    EXPECT_EQ(nodes[3]->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(log.back(), "again");
    EXPECT_EQ(nodes[3]->getNumberOfRunningActions(), 0u);
}

// A node's actions run in the order they were started, however many it runs and whichever are
// stopped between (the first two are held apart from the rest).
TEST_F(ActionsTest, ManyActionsOnOneNodeKeepTheirOrderThroughStops) {
    // The order string lists the surviving tags and then the late "a". With 6 started and 1 and 3
    // stopped, 0, 2, 4, 5 and "a" remain: "0245a", 6 - 2 + 1 = 5 actions.
    struct Case { int started; std::vector<int> stopped; std::string order; };
    const Case cases[] = {
        {2, {0}, "1a"},
        {3, {1}, "02a"},
        {6, {1, 3}, "0245a"},
        {6, {0, 1, 2, 3, 4}, "5a"},
    };
    for (const Case& c : cases) {
        log.clear();
        Node* n = node();
        for (int i = 0; i < c.started; ++i)
            n->runAction(Sequence::create(DelayTime::create(0.05f), note(std::to_string(i))))->setTag(i);
        for (int tag : c.stopped) n->stopActionByTag(tag);
        // Started after the stops, this action must still run last. In the first case tag 0 is
        // gone, and "a" may not slip into its place ahead of 1.
        n->runAction(Sequence::create(DelayTime::create(0.05f), note("a")));
        EXPECT_EQ(n->getNumberOfRunningActions(), size_t(c.started) - c.stopped.size() + 1) << c.order;
        for (int tag : c.stopped) EXPECT_EQ(n->getActionByTag(tag), nullptr) << c.order;
        frames(5);
        EXPECT_EQ(joined(), c.order);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.order;
    }
}

TEST_F(ActionsTest, TagsFindAndStop) {
    Node* n = node();
    Action* a = n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    a->setTag(1);
    Action* b = n->runAction(DelayTime::create(5));
    b->setTag(2);
    EXPECT_EQ(n->getActionByTag(2), b);
    EXPECT_EQ(n->getActionByTag(3), nullptr);
    n->stopActionByTag(2);
    EXPECT_EQ(n->getActionByTag(2), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // 120 frames are 2 s at 90° a second, 180° in all; the endless action is still running
    // afterwards.
    frames(120);
    EXPECT_NEAR(n->getRotation(), 180, 1e-2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAction(a);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, PropertyActionsHalfwayAndAtEnd) {
    // The start value is set on the node before the action begins; half and end are what the
    // reader must return after 30 and 60 frames.
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<float(Node*)> read;
        float start, half, end;
    };
    // Turning from 350 to -30 is 380° backwards, cut to 20° the short way: halfway reads 340, and
    // the end reads the target itself, -30 and not 330. The blue tint reaches 100 + 200 = 300 and
    // stops at 255. The eases raise the time to a power: 0.5² × 80 = 20 going in, and 0.5^(1/2) ×
    // 64 = 45.25 going out.
    const Case cases[] = {
        {"scale to", [] { return ScaleTo::create(1, 3); }, [](Node* n) { return n->getScaleY(); }, 1, 2, 3},
        {"scale by", [] { return ScaleBy::create(1, 0.5f); }, [](Node* n) { return n->getScaleX(); }, 2, 1.5f, 1},
        {"rotate to, short way", [] { return RotateTo::create(1, -30); }, [](Node* n) { return n->getRotation(); }, 350, 340, -30},
        {"rotate by", [] { return RotateBy::create(1, -90); }, [](Node* n) { return n->getRotation(); }, 10, -35, -80},
        {"fade to", [] { return FadeTo::create(1, 55); }, [](Node* n) { return float(n->getOpacity()); }, 255, 155, 55},
        {"fade out", [] { return FadeOut::create(1); }, [](Node* n) { return float(n->getOpacity()); }, 200, 100, 0},
        {"fade in", [] { return FadeIn::create(1); }, [](Node* n) { return float(n->getOpacity()); }, 55, 155, 255},
        {"tint to", [] { return TintTo::create(1, 0, 100, 50); }, [](Node* n) { return float(n->getColor().g); }, 0, 50, 100},
        {"tint by clamps", [] { return TintBy::create(1, 0, 0, 200); }, [](Node* n) { return float(n->getColor().b); }, 100, 200, 255},
        {"ease in", [] { return EaseIn::create(MoveBy::create(1, {80, 0}), 2); }, [](Node* n) { return n->getPositionX(); }, 0, 20, 80},
        {"ease out", [] { return EaseOut::create(MoveBy::create(1, {64, 0}), 2); }, [](Node* n) { return n->getPositionX(); }, 0, 45.2548f, 64},
        {"ease in out", [] { return EaseInOut::create(MoveBy::create(1, {80, 0}), 3); }, [](Node* n) { return n->getPositionX(); }, 0, 40, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = node();
        // The one start value goes into several properties, and each case reads back only its own.
        // Green starts at 0 apart from that, as the tint case expects.
        n->setScale(c.start);
        n->setRotation(c.start);
        const auto byte = uint8_t(std::clamp(c.start, 0.0f, 255.0f));  // rotation starts go past 255
        n->setOpacity(byte);
        n->setColor({byte, 0, byte});
        if (std::string(c.name).starts_with("ease")) n->setPosition(c.start, 0);
        n->runAction(c.make());
        frames(30);
        // The wide margin lets a colour or opacity byte be off by one halfway; at the end the
        // value has to be exact.
        EXPECT_NEAR(c.read(n), c.half, 1.01f);
        frames(30);
        EXPECT_NEAR(c.read(n), c.end, 1e-3);
        frames(1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, BlinkTogglesAndRestoresVisibility) {
    Node* n = node();
    n->runAction(Blink::create(1, 2));
    std::vector<bool> seen;
    // Two blinks in 1 s take 30 frames each, 15 hidden and 15 shown. Sampling at frames 14, 29, 44
    // and 59 stays one frame short of each change, so rounding at the edge cannot matter.
    for (int i = 0; i < 4; ++i) {
        frames(14);
        seen.push_back(n->isVisible());
        frames(1);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    // The node starts hidden this time, so restoring the old state differs from simply showing the
    // node.
    n->setVisible(false);
    n->runAction(Blink::create(1, 3));
    frames(20);
    n->stopAllActions();
    EXPECT_FALSE(n->isVisible());  // stopping early restores too
}

TEST_F(ActionsTest, ShowHideAndRepeatForeverAcrossFrames) {
    Node* n = node();
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), Hide::create(),
                                                        DelayTime::create(0.1f), Show::create())));
    int toggles = 0;
    bool last = true;
    // The 20th change is due at 2.0 s, on the last frame. A loop that lost a frame at each restart
    // would fall short of the count.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        if (n->isVisible() != last) ++toggles;
        last = n->isVisible();
    }
    EXPECT_EQ(toggles, 20);  // 2 s of 0.2 s cycles, two changes each
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

// One long frame can span several loops; forever and n times must count them alike.
TEST_F(ActionsTest, RepeatForeverRunsEveryLoopALongFrameSpans) {
    // The loops are the total time over the delay, rounded down: 4 × 0.37 = 1.48 s gives 14 loops
    // of 0.1 s, and 70/60 = 1.17 s gives 4 loops of 0.25 s. Time left over in one frame must carry
    // into the next.
    struct Case { float delay; float frame; int frames; int loops; } cases[] = {
        {0.1f, 1.0f, 1, 10}, {0.1f, 0.37f, 4, 14}, {0.05f, 0.52f, 2, 20}, {0.25f, 1.0f / 60, 70, 4}};
    for (const Case& c : cases) {
        int forever = 0, counted = 0;
        Node* a = node();
        Node* b = node();
        a->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(c.delay), CallFunc::create([&forever] { ++forever; }))));
        // The limit of 1000 lies far above every case, so this repeat never ends by itself and can
        // be compared with the endless one.
        b->runAction(Repeat::create(
            Sequence::create(DelayTime::create(c.delay), CallFunc::create([&counted] { ++counted; })), 1000));
        for (int i = 0; i < c.frames; ++i) director()->drawScene(c.frame);
        EXPECT_EQ(forever, c.loops) << c.delay << " s loops over " << c.frames << " frames of " << c.frame;
        EXPECT_EQ(counted, c.loops) << c.delay << " s loops over " << c.frames << " frames of " << c.frame;
        // Both actions are still running and write into counters local to this pass, so they have
        // to go before the counters do.
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(ActionsTest, ActionsOffTheSceneWait) {
    // No parent holds the node yet, so without this reference it would be freed while the frames
    // run.
    RefPtr<Node> n(Node::create());
    n->runAction(MoveBy::create(0.5f, {30, 0}));
    frames(10);
    EXPECT_EQ(n->getPositionX(), 0);
    scene->addChild(n.get());
    // The move needs its full 30 frames from here: the 10 spent off the scene must not count
    // towards it.
    frames(30);
    EXPECT_EQ(n->getPositionX(), 30);
}

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelay) {
    std::vector<uint32_t> pixels(12 * 4, 0xffffffffu);
    Texture2D* tex = Texture2D::createWithRGBA(pixels.data(), 12, 4, "");
    ASSERT_NE(tex, nullptr);
    std::vector<SpriteFrame*> fs;
    std::vector<RefPtr<SpriteFrame>> keep;  // the test looks at them after the actions let go
    for (int i = 0; i < 3; ++i) {
        fs.push_back(SpriteFrame::create(tex, Rect(4.0f * i, 0, 4, 4)));
        keep.emplace_back(fs.back());
    }
    // The sprite begins on the first frame, which is therefore the one to come back to when the
    // animation restores the original.
    Sprite* s = Sprite::createWithSpriteFrame(fs[0]);
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    RefPtr<Animation> anim(Animation::createWithSpriteFrames(fs, 0.1f));
    anim->setRestoreOriginalFrame(true);
    s->runAction(Animate::create(anim.get()));
    std::vector<int> shown;
    for (int f = 0; f < 20; ++f) {
        frames(1);
        auto it = std::find(fs.begin(), fs.end(), s->getSpriteFrame());
        // A sprite frame outside the list would give 3 here, which the expected row never holds.
        shown.push_back(int(it - fs.begin()));
    }
    // 6 frames each, then back to the first when it ends.
    std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0, 0, 0};
    // Each reading follows a step, so the change due at 0.1 s already shows in the sixth one. That
    // leaves five readings of frame 0, six each of 1 and 2, and the restored frame from the 18th
    // on.
    EXPECT_EQ(shown, expected);

    // An empty animation, or one on a node that is no sprite, changes nothing and ends.
    s->setSpriteFrame(fs[1]);
    s->runAction(Animate::create(Animation::create()));
    Node* plain = node();
    plain->runAction(Animate::create(anim.get()));
    frames(30);
    EXPECT_EQ(s->getSpriteFrame(), fs[1]);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, FlipXSetsTheSpriteFlip) {
    Sprite* s = Sprite::create();
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    s->runAction(Sequence::create(FlipX::create(true), DelayTime::create(0.1f), FlipX::create(false)));
    frames(1);
    EXPECT_TRUE(s->isFlippedX());
    // The delay ends after 6 frames; with the one before, 7 have passed, so the second flip is due
    // by now.
    frames(6);
    EXPECT_FALSE(s->isFlippedX());
}

// The orbit seen flat: a quarter turn from edge-on (270°) to face-on, the width following |cos|,
// the height untouched while the X angle stays 0; the radius changes nothing drawn.
TEST_F(ActionsTest, OrbitCameraTurnsTheNodeInFromEdgeOn) {
    Node* n = node();
    // A starting scale other than 1 shows that the orbit multiplies the node's own scale and does
    // not replace it.
    n->setScale(2.0f);
    n->runAction(OrbitCamera::create(1.0f, 1, 0, 270, 90, 0, 0));
    director()->stepFrames(1);
    // One frame turns 90/60 = 1.5°, to 271.5°, where the width is still close to nothing.
    EXPECT_NEAR(n->getScaleX(), 2.0f * std::fabs(std::cos((270 + 90.0f / 60) * 3.14159265f / 180)), 1e-3f);
    // 30 frames in all reach 270 + 45 = 315°, whose cosine equals that of 45°.
    director()->stepFrames(29);
    EXPECT_NEAR(n->getScaleX(), 2.0f * std::cos(45 * 3.14159265f / 180), 1e-3f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 2.0f);
    director()->stepFrames(31);
    EXPECT_NEAR(n->getScaleX(), 2.0f, 1e-4f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    Node* tipped = node();
    // Only the X angle turns here, from 0 to 60°: the height shrinks to cos 60° = 0.5 and the
    // width stays at 1.
    tipped->runAction(OrbitCamera::create(0.5f, 1, 0, 0, 0, 0, 60));
    director()->stepFrames(31);
    EXPECT_NEAR(tipped->getScaleY(), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(tipped->getScaleX(), 1.0f);
}

// A sequence waiting in a plain delay skips the frames before the delay's end; it must still end
// each delay on the very frame the full path would. A delay of another type takes the full path
// every frame, so it shows where each step should end.
class FullPathDelay : public DelayTime {
public:
    // The type overrides nothing, so a difference between the two runs can only come from the path
    // taken for it.
    static FullPathDelay* create(float d) { return makeRef<FullPathDelay>(d); }
};

TEST_F(ActionsTest, WaitingInADelayEndsItOnTheSameFrameAsTheFullPath) {
    const float frame = 1.0f / 60;
    // The frame times are repeated in a circle up to the count, which has to outlast all the
    // delays: one hour in steps of 0.25 s takes 14400 frames, plus one to spare.
    struct Case { const char* name; std::vector<float> delays; std::vector<float> frames; int count; };
    std::vector<float> jitter;
    unsigned seed = 7;
    for (int i = 0; i < 400; ++i) {
        // A fixed seed gives the same times on each run, between 0.001 and just under 0.051 s. The
        // unsigned product may wrap around, which is well defined.
        seed = seed * 1103515245u + 12345u;
        jitter.push_back(0.001f + float((seed >> 8) % 5000) / 100000.0f);
    }
    const Case cases[] = {
        {"whole frames", {10 * frame, 30 * frame, frame}, {frame}, 60},
        {"between frames", {0.1f, 0.25f, 0.0175f}, {frame}, 40},
        {"zero and tiny", {0.0f, 1e-7f, 0.5f, 0.0f}, {frame}, 40},
        {"uneven frames", {0.1f, 0.3f, 0.05f, 0.2f}, jitter, 400},
        {"frames spanning steps", {0.1f, 0.05f, 0.3f}, {0.37f, 0.01f, 0.16f}, 12},
        {"one hour", {3600.0f}, {0.25f}, 14401},
    };
    for (const Case& c : cases) {
        std::vector<std::string> fast, full;
        // Builds the same sequence twice, with only the delay's type differing. The callbacks
        // write into the caller's list by reference, so both lists must live until the nodes are
        // removed.
        auto build = [&](std::vector<std::string>& out, bool plain) {
            std::vector<FiniteTimeAction*> steps;
            for (size_t i = 0; i < c.delays.size(); ++i) {
                steps.push_back(plain ? static_cast<FiniteTimeAction*>(DelayTime::create(c.delays[i]))
                                      : FullPathDelay::create(c.delays[i]));
                // A short move between the delays makes the sequence leave the waiting state and
                // enter it again, and gives the two nodes a position to compare.
                if (i == 1) steps.push_back(MoveBy::create(0.05f, {1, 0}));
                steps.push_back(CallFunc::create([&out, i] { out.push_back(std::to_string(i)); }));
            }
            return Sequence::create(steps);
        };
        Node* a = node();
        Node* b = node();
        a->runAction(build(fast, true));
        b->runAction(build(full, false));
        for (int f = 0; f < c.count; ++f) {
            director()->drawScene(c.frames[size_t(f) % c.frames.size()]);
            // The bar closes a frame, so the numbers before it are the delays reported in that
            // frame. With frames of 0.37, 0.01 and 0.16 s, the first reports 0 and 1, the second
            // nothing, and the third passes 0.5 s and reports 2.
            fast.push_back("|");
            full.push_back("|");
        }
        EXPECT_EQ(fast, full) << c.name;
        // Equal lists could both have stopped early. The bars plus one entry per delay must make
        // up the whole list.
        EXPECT_EQ(std::count(fast.begin(), fast.end(), std::string("|")) + int(c.delays.size()), int(fast.size()))
            << c.name << ": every step ran";
        EXPECT_FLOAT_EQ(a->getPositionX(), b->getPositionX()) << c.name;
        EXPECT_EQ(a->getNumberOfRunningActions(), 0u) << c.name;
        a->removeFromParent();
        b->removeFromParent();
    }
}

}  // namespace
}  // namespace eng::test

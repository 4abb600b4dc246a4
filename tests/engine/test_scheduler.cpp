/*
 * Drives per-frame updates and timers through counted frames and checks which callbacks run, in
 * what order and on which frame. Expected frame numbers follow from sixty frames a second.
 * Callbacks also add, remove and replace entries while the scheduler is going through them, and
 * the shared log shows the order of updates and the destruction of a node.
 */
#include <gtest/gtest.h>

#include "engine/Scheduler.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

using SchedulerTest = SceneFixture;

TEST_F(SchedulerTest, UpdatesRunInTheOrderScheduled) {
    Probe* a = Probe::create(&log, "a");
    Probe* b = Probe::create(&log, "b");
    Probe* c = Probe::create(&log, "c");
    for (Probe* p : {a, b, c}) scene->addChild(p);
    c->scheduleUpdate();
    a->scheduleUpdate();
    b->scheduleUpdate();
    c->scheduleUpdate();  // again: keeps its place
    frames(1);
    b->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "update a", "update b", "update c", "update a"}));
}

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    struct Case { float interval; unsigned repeat; float delay; std::vector<int> fireFrames; };
    // Repeat counts the runs after the first, and a delay replaces the first interval: repeat 2
    // with delay 0.25 fires at frame 15, then 30 frames apart at 45 and 75. A zero interval fires
    // on every frame until its repeats run out.
    const Case cases[] = {
        {0.5f, Node::kRepeatForever, 0, {30, 60, 90, 120}},
        {0.5f, 1, 0, {30, 60}},
        {0.5f, 2, 0.25f, {15, 45, 75}},
        {0, 2, 0, {1, 2, 3}},
        {0, 0, 1, {60}},  // once after a delay
    };
    for (const Case& c : cases) {
        director()->reset();
        Scene* s = Scene::create();
        director()->runWithScene(s);
        std::vector<int> fired;
        int frame = 0;
        // frame is captured by reference, so each entry records the frame in which the timer
        // fired.
        s->schedule([&](float) { fired.push_back(frame); }, c.interval, c.repeat, c.delay, "t");
        for (frame = 1; frame <= 130; ++frame) frames(1);
        EXPECT_EQ(fired, c.fireFrames) << c.interval << " " << c.repeat << " " << c.delay;
        EXPECT_EQ(s->isScheduled("t"), c.repeat == Node::kRepeatForever);
    }
}

TEST_F(SchedulerTest, OnceTimerGivesElapsedAndEnds) {
    float got = 0;
    int runs = 0;
    scene->scheduleOnce([&](float dt) { got = dt; ++runs; }, 0.5f, "once");
    EXPECT_TRUE(scene->isScheduled("once"));
    frames(100);
    EXPECT_EQ(runs, 1);
    EXPECT_NEAR(got, 0.5f, 1e-4);
    EXPECT_FALSE(scene->isScheduled("once"));
}

TEST_F(SchedulerTest, CallbacksMayScheduleAndUnscheduleDuringThePass) {
    Node* other = Node::create();
    scene->addChild(other);
    int otherRuns = 0, lateRuns = 0, selfRuns = 0;
    scene->schedule([&](float) {
        ++selfRuns;
        other->unschedule("other");                              // not yet run this pass
        scene->schedule([&](float) { ++lateRuns; }, 0, "late");  // waits for the next pass
        scene->unschedule("self");                               // removes the running one
    }, 0, "self");
    other->schedule([&](float) { ++otherRuns; }, 0, "other");  // after "self" in the pass
    frames(1);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(otherRuns, 0);
    EXPECT_EQ(lateRuns, 0);
    frames(2);
    EXPECT_EQ(selfRuns, 1);
    // Scheduled once during frame 1, it runs in each of the two frames after it.
    EXPECT_EQ(lateRuns, 2);
}

TEST_F(SchedulerTest, RescheduleFromItsOwnCallbackReplacesTheTimer) {
    int runs = 0;
    std::function<void(float)> again = [&](float) {
        ++runs;
        scene->scheduleOnce(again, 0.1f, "chain");
    };
    scene->scheduleOnce(again, 0.1f, "chain");
    frames(60);
    // 0.1 seconds is six frames and each run starts the next wait afresh, so sixty frames give ten
    // runs.
    EXPECT_EQ(runs, 10);
    EXPECT_TRUE(scene->isScheduled("chain"));
}

TEST_F(SchedulerTest, UpdateMayRemoveItsOwnNodeAndOthers) {
    class Remover : public Node {
    public:
        Node* other = nullptr;
        int runs = 0;
        void update(float) override {
            ++runs;
            other->removeFromParent();
            removeFromParent();
        }
    };
    auto* r = new Remover();
    r->autorelease();
    Probe* p = Probe::create(&log, "p");
    r->other = p;
    scene->addChild(r);
    scene->addChild(p);
    r->scheduleUpdate();
    p->scheduleUpdate();
    // The extra reference keeps the remover alive after it takes itself out of the scene, so runs
    // can still be read; release below gives it back.
    r->retain();
    frames(3);
    EXPECT_EQ(r->runs, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"~p"}));  // its update never ran
    EXPECT_FALSE(director()->getScheduler()->isUpdateScheduled(r));
    r->release();
}

}  // namespace
}  // namespace eng::test

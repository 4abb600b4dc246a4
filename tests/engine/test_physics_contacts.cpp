// Contact reports: begin, pre-solve and separate answers, removal inside callbacks, deferral.
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "physics_fixture.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

const Vec2 kWall(400, 400);

// Signed distance from the circle's rim to the wall box, whose half side is 38 (76 / 2). Each axis
// is clamped at zero inside the box's span, so a corner is measured diagonally and a face
// straight. At 50 right of the centre with radius 20 it gives 12 - 20 = -8, an overlap of 8. Once
// the centre is inside the box the result stays at -radius, however deep it lies.
float gapToWall(Node* n, float radius) {
    float dx = std::max(std::fabs(n->getPositionX() - kWall.x) - 38, 0.0f);
    float dy = std::max(std::fabs(n->getPositionY() - kWall.y) - 38, 0.0f);
    return std::sqrt(dx * dx + dy * dy) - radius;
}

TEST_F(PhysicsFixture, BeginFalseMeansNoResponseNoPreSolveButASeparate) {
    ContactLog log;
    logInto(log, [](PhysicsContact&) { return false; });
    box(Size(76, 76), kWall);
    Node* hero = circle(20, Vec2(300, 400));
    // Walking 4 a frame takes the circle from 300 to 540. It overlaps the box while its centre is
    // between 342 and 458, so sixty frames cover the entry, the whole crossing and the exit that
    // has to bring the separate.
    for (int frame = 1; frame <= 60; ++frame) {
        hero->setPosition(hero->getPosition() + Vec2(4, 0));
        world->step(1.0f);
        ASSERT_FLOAT_EQ(hero->getPositionX(), 300 + 4 * frame) << "pushed at frame " << frame;
    }
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.preSolves, 0);
    EXPECT_EQ(log.separates, 1);
}

struct SkipCase {
    std::set<int> falseOnCalls;  // pre-solve calls (from 1) that answer false
    int outAfterStep;            // 0: never within 6 steps
};

class PreSolveSkip : public PhysicsFixture, public ::testing::WithParamInterface<SkipCase> {};

// The push-out found in one step moves the body in the next, so each refused step delays
// getting out by exactly one step.
TEST_P(PreSolveSkip, FalseSkipsTheResponseForThatStep) {
    const SkipCase sc = GetParam();
    ContactLog log;
    int calls = 0;
    // The counter is raised before the lookup, so the numbers in the set start at 1; a listed call
    // answers false and the others true.
    logInto(log, {}, [&](PhysicsContact&) { return !sc.falseOnCalls.count(++calls); });
    box(Size(76, 76), kWall);
    Node* n = circle(20, kWall + Vec2(50, 0));
    int out = 0;
    for (int s = 1; s <= 6 && !out; ++s) {
        world->step(1.0f);
        if (gapToWall(n, 20) > -0.5f) out = s;
    }
    EXPECT_EQ(out, sc.outAfterStep);
    EXPECT_EQ(log.begins, 1);
}

// With calls 1 and 2 refused, step 3 is the first whose push-out is kept and step 4 the one that
// moves the body, hence 4. Refusing six calls covers the whole loop, so out keeps its 0.
INSTANTIATE_TEST_SUITE_P(Table, PreSolveSkip,
                         ::testing::Values(SkipCase{{}, 2}, SkipCase{{1}, 3}, SkipCase{{1, 2}, 4},
                                           SkipCase{{1, 2, 3, 4, 5, 6}, 0}));

TEST_F(PhysicsFixture, RemovalInsideBeginIsDeferredAndTheNodeStaysValid) {
    ContactLog log;
    Node* hero = nullptr;
    bool pendingInCallback = false, inSpaceInCallback = false;
    logInto(log, [&](PhysicsContact& c) {
        Node* mine = c.nodeA() == hero ? c.nodeA() : c.nodeB();
        mine->removeFromParent();
        // These two are read here because the state lasts only for the rest of the step: the
        // removal is noted, the body stays in the space, and after the step isInSpace is false.
        inSpaceInCallback = mine->getPhysicsBody()->isInSpace();
        pendingInCallback = mine->getPhysicsBody()->isPendingRemoval();
        return true;
    });
    box(Size(76, 76), kWall);
    hero = circle(20, kWall + Vec2(50, 0));
    PhysicsBody* body = hero->getPhysicsBody();
    world->step(1.0f);
    EXPECT_TRUE(inSpaceInCallback);
    EXPECT_TRUE(pendingInCallback);
    // Muted once it is leaving: no pre-solve for it in the same step.
    EXPECT_EQ(log.preSolves, 0);
    EXPECT_EQ(log.separates, 1);
    // Still a whole node until the frame's pool drains.
    EXPECT_EQ(hero->getTag(), 9);
    EXPECT_EQ(hero->getParent(), nullptr);
    EXPECT_EQ(hero->getPhysicsBody(), body);
    EXPECT_FALSE(body->isInSpace());
    EXPECT_EQ(world->bodyCount(), 1u);
    EXPECT_EQ(hero->getPositionX(), kWall.x + 50);  // not written back after it left
}

TEST_F(PhysicsFixture, SeparateArrivesWhenATouchingBodyIsRemovedInPreSolve) {
    ContactLog log;
    Node* item = nullptr;
    int pre = 0;
    logInto(log, {}, [&](PhysicsContact&) {
        // Pre-solve comes once per step here, starting with the step of the begin, so the third
        // call falls in step 3. The three remaining steps must then add no calls.
        if (++pre == 3) item->removeFromParent();  // a pick-up after a few steps of touching
        return true;
    });
    Node* wall = box(Size(76, 76), kWall);
    item = circle(30, kWall + Vec2(60, 0));
    // Keep the two touching by walking the circle back in every frame.
    for (int s = 0; s < 6; ++s) {
        if (item->getParent()) item->setPosition(item->getPosition() - Vec2(3, 0));
        world->step(1.0f);
    }
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.preSolves, 3);
    ASSERT_EQ(log.separates, 1);
    auto [a, b] = log.separated[0];
    EXPECT_TRUE((a == item && b == wall) || (a == wall && b == item));
}

TEST_F(PhysicsFixture, SeparateArrivesWhenATouchingNodeDropsItsBodyInPreSolve) {
    ContactLog log;
    Node* item = nullptr;
    int pre = 0;
    logInto(log, {}, [&](PhysicsContact&) {
        if (++pre == 2) item->setPhysicsBody(nullptr);  // the node stays, its body goes
        return true;
    });
    Node* wall = box(Size(76, 76), kWall);
    item = circle(30, kWall + Vec2(60, 0));
    for (int s = 0; s < 4; ++s) {
        item->setPosition(item->getPosition() - Vec2(3, 0));
        world->step(1.0f);
    }
    EXPECT_EQ(item->getPhysicsBody(), nullptr);
    EXPECT_EQ(world->bodyCount(), 1u);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.preSolves, 2);
    ASSERT_EQ(log.separates, 1);
    auto [a, b] = log.separated[0];
    EXPECT_TRUE((a == item && b == wall) || (a == wall && b == item));
}

TEST_F(PhysicsFixture, BodyHandedToAnotherNodeInPreSolveMovesThereAtTheStepEnd) {
    ContactLog log;
    Node* item = nullptr;
    Node* other = Node::create();
    other->setPosition(Vec2(900, 500));
    layer->addChild(other);
    int pre = 0;
    logInto(log, {}, [&](PhysicsContact&) {
        // The body still belongs to the item at this moment, so this call has to take it from one
        // node and give it to the other while the step is running.
        if (++pre == 2) other->setPhysicsBody(item->getPhysicsBody());
        return true;
    });
    box(Size(76, 76), kWall);
    item = circle(30, kWall + Vec2(60, 0));
    for (int s = 0; s < 4; ++s) {
        if (item->getPhysicsBody()) item->setPosition(item->getPosition() - Vec2(3, 0));
        world->step(1.0f);
    }
    PhysicsBody* b = other->getPhysicsBody();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(item->getPhysicsBody(), nullptr);
    EXPECT_EQ(b->getNode(), other);
    // The wall and the moved body: the handover neither drops the body nor registers it twice.
    EXPECT_EQ(world->bodyCount(), 2u);
    EXPECT_EQ(b->getPosition(), Vec2(900, 500));
    EXPECT_EQ(other->getPosition(), Vec2(900, 500));  // nothing there to push it
    EXPECT_EQ(log.separates, 1);  // it left the wall
}

TEST_F(PhysicsFixture, BodyPendingRemovalGetsNoMoreCallbacksThatStep) {
    ContactLog log;
    Node* hero = nullptr;
    std::vector<Node*> begun;
    logInto(log, [&](PhysicsContact& c) {
        begun.push_back(c.nodeA() == hero ? c.nodeB() : c.nodeA());
        hero->removeFromParent();
        return true;
    });
    // Touching two blocks at once: both contacts start in the same step.
    box(Size(76, 76), Vec2(400, 400));
    box(Size(76, 76), Vec2(400 + 76, 400));
    // The blocks meet at x = 438 and their tops are at y = 438. A circle of radius 20 centred on
    // that seam reaches down to 420, so it is 18 deep in both and neither contact starts earlier
    // than the other.
    hero = circle(20, Vec2(438, 440));
    world->step(1.0f);
    world->step(1.0f);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.preSolves, 0);
    EXPECT_EQ(log.separates, 1);  // only the reported pair is closed
    EXPECT_EQ(begun.size(), 1u);
}

TEST_F(PhysicsFixture, ChangesInsideACallbackApplyAtTheStepEnd) {
    Node* hero = nullptr;
    Node* wall = nullptr;
    Node* spawned = nullptr;
    bool once = false;
    listener->onContactBegin = [&](PhysicsContact&) {
        if (once) return true;
        once = true;
        wall->setPosition(Vec2(900, 900));      // re-index a static body
        hero->setScale(2);                      // rebuild shapes
        hero->getPhysicsBody()->setDynamic(false);
        spawned = circle(5, Vec2(50, 50));      // a new body joins
        return true;
    };
    wall = box(Size(76, 76), kWall);
    hero = circle(20, kWall + Vec2(50, 0));
    world->step(1.0f);
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->getPhysicsBody()->isInSpace());
    EXPECT_EQ(wall->getPhysicsBody()->getPosition(), Vec2(900, 900));
    EXPECT_FALSE(hero->getPhysicsBody()->isDynamic());
    // Radius 20 gives a width of 40, and the scale of 2 doubles it to 80.
    EXPECT_NEAR(hero->getPhysicsBody()->getShapesBoundingBox().size.width, 80, 0.01);
    // The moved wall no longer touches anything where it went.
    Node* probe = circle(20, kWall + Vec2(-20, 0));
    // The probe covers part of the wall's old place, where a stale index entry would push it out.
    // Two steps are needed because a push-out found in the first moves the body in the second. The
    // probe is clear of the hero: their centres are 70 apart and the radii add up to 60.
    world->step(1.0f);
    world->step(1.0f);
    EXPECT_EQ(probe->getPosition(), kWall + Vec2(-20, 0));
}

struct StaticCase {
    const char* name;
    std::function<void(PhysicsFixture&, Node* fixedBlock)> setup;
    int begins;
};

// The using declarations make box and circle public here, because the setup lambdas in the table
// are not members and reach them by casting the PhysicsFixture reference down. The cast holds
// because the test body, itself a StaticPairs, passes *this to them.
class StaticPairs : public PhysicsFixture, public ::testing::WithParamInterface<StaticCase> {
public:
    using PhysicsFixture::box;
    using PhysicsFixture::circle;
};

TEST_P(StaticPairs, StaticAgainstStaticNeverReports) {
    ContactLog log;
    logInto(log);
    Node* fixedBlock = box(Size(76, 76), kWall);
    GetParam().setup(*this, fixedBlock);
    for (int s = 0; s < 4; ++s) world->step(1.0f);
    EXPECT_EQ(log.begins, GetParam().begins) << GetParam().name;
}

// The last row is the control: same wall, same steps, one dynamic body. Without it the zeros could
// come from a listener that is not called at all.
INSTANTIATE_TEST_SUITE_P(
    Table, StaticPairs,
    ::testing::Values(
        StaticCase{"overlapping at start",
                   [](PhysicsFixture& f, Node*) { static_cast<StaticPairs&>(f).box(Size(76, 76), kWall + Vec2(20, 0)); },
                   0},
        StaticCase{"moved onto it",
                   [](PhysicsFixture& f, Node*) {
                       static_cast<StaticPairs&>(f).box(Size(76, 76), Vec2(50, 50))->setPosition(kWall + Vec2(10, 10));
                   },
                   0},
        StaticCase{"switched to static, then moved onto it",
                   [](PhysicsFixture& f, Node*) {
                       Node* n = static_cast<StaticPairs&>(f).circle(20, Vec2(50, 50));
                       n->getPhysicsBody()->setDynamic(false);
                       n->setPosition(kWall + Vec2(40, 0));
                   },
                   0},
        StaticCase{"dynamic onto it (control)",
                   [](PhysicsFixture& f, Node*) { static_cast<StaticPairs&>(f).circle(20, kWall + Vec2(40, 0)); },
                   1}));

TEST_F(PhysicsFixture, ContactPointsAreInWorldSpaceWithThePreviousStepsPoints) {
    layer->setPosition(Vec2(100, 50));  // a camera move: bodies keep the layer's space
    std::vector<PhysicsContact> seen;
    listener->onContactBegin = [&](PhysicsContact& c) { seen.push_back(c); return true; };
    listener->onContactPreSolve = [&](PhysicsContact& c) { seen.push_back(c); return true; };
    box(Size(76, 76), kWall);
    Node* hero = circle(20, kWall + Vec2(50, 0));  // 8 px into the wall's right face
    world->step(1.0f);
    hero->setPosition(kWall + Vec2(46, 0));  // walked back in against the coming push-out
    world->step(1.0f);
    ASSERT_GE(seen.size(), 3u);  // begin and pre-solve of step 1, pre-solve of step 2
    const PhysicsContact& begin = seen[0];
    ASSERT_GE(begin.pointCount, 1);
    EXPECT_EQ(begin.previousCount, 0);
    // The wall's right face is at 438 and the circle's left edge at 430, so the middle is 434; the
    // layer's offset of 100 makes it 534. The height follows the same rule: 400 + 50 = 450.
    EXPECT_NEAR(begin.points[0].x, kWall.x + 38 - 4 + 100, 0.6);  // middle of the overlap
    EXPECT_NEAR(begin.points[0].y, kWall.y + 50, 0.6);
    const PhysicsContact& second = seen.back();
    // The entries are in call order, so seen[1] is the pre-solve of step 1 and the last one that
    // of step 2; what was current in the first must turn up as previous in the second.
    ASSERT_EQ(second.previousCount, seen[1].pointCount);
    EXPECT_EQ(second.previousPoints[0], seen[1].points[0]);
    EXPECT_NE(second.points[0], seen[1].points[0]);
}

// A listener may say it reads no points after a pair's begin: while every listener says so, the
// later reports of the pair come without points; one listener that reads them brings them back.
struct PointsCase {
    const char* name;
    std::vector<bool> readers;  // pointsAfterBegin of each listener
    bool laterPoints;
};
class PointsAfterBegin : public PhysicsFixture, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(PointsAfterBegin, LaterReportsCarryPointsWhileAnyListenerReadsThem) {
    const PointsCase& pc = GetParam();
    // Listeners left from the fixture would take part in the decision, so the ones made from the
    // row have to be alone.
    world->removeAllContactListeners();
    std::vector<PhysicsContact> begins, pres, seps;
    for (bool reads : pc.readers) {
        auto* l = PhysicsContactListener::create();
        l->pointsAfterBegin = reads;
        l->onContactBegin = [&](PhysicsContact& c) { begins.push_back(c); return true; };
        l->onContactPreSolve = [&](PhysicsContact& c) { pres.push_back(c); return true; };
        l->onContactSeparate = [&](PhysicsContact& c) { seps.push_back(c); };
        world->addContactListener(l);
    }
    box(Size(76, 76), kWall);
    Node* hero = circle(20, kWall + Vec2(50, 0));
    world->step(1.0f);
    hero->setPosition(kWall + Vec2(46, 0));
    world->step(1.0f);
    // 200 to the right leaves the circle's edge at 580, well clear of 438, so this third step
    // brings the separate.
    hero->setPosition(kWall + Vec2(200, 0));
    world->step(1.0f);
    const size_t n = pc.readers.size();
    ASSERT_EQ(begins.size(), n) << pc.name;
    ASSERT_EQ(pres.size(), 2 * n) << pc.name;
    ASSERT_EQ(seps.size(), n) << pc.name;
    for (const PhysicsContact& c : begins) EXPECT_GE(c.pointCount, 1) << pc.name << ": a begin has its points";
    for (const PhysicsContact& c : pres) {
        EXPECT_EQ(c.pointCount > 0, pc.laterPoints) << pc.name;
        EXPECT_EQ(c.normal != Vec2(), pc.laterPoints) << pc.name;
    }
    const PhysicsContact& second = pres.back();
    EXPECT_EQ(second.previousCount > 0, pc.laterPoints) << pc.name << ": the first pre-solve's points";
    // pres[0] comes from step 1 and the back from step 2. With two listeners they belong to
    // different ones, so this also needs both to be given the same points.
    if (pc.laterPoints) EXPECT_EQ(second.previousPoints[0], pres[0].points[0]) << pc.name;
    EXPECT_EQ(seps.back().previousCount > 0, pc.laterPoints) << pc.name;
}

// The index serves as the test name, since test names take letters, digits and underscores and the
// row texts contain spaces.
INSTANTIATE_TEST_SUITE_P(Table, PointsAfterBegin,
                         ::testing::Values(PointsCase{"one reader (the default)", {true}, true},
                                           PointsCase{"one listener that reads none", {false}, false},
                                           PointsCase{"two that read none", {false, false}, false},
                                           PointsCase{"one of two reads them", {false, true}, true}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(PhysicsFixture, ListenerRemovedByItsOwnCallbackHearsNothingMore) {
    int calls = 0;
    listener->onContactPreSolve = [&](PhysicsContact&) {
        ++calls;
        world->removeContactListener(listener);
        return true;
    };
    box(Size(76, 76), kWall);
    circle(20, kWall + Vec2(40, 0));
    for (int s = 0; s < 3; ++s) world->step(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(PhysicsFixture, DebugDrawingIsADeveloperToggleOffByDefault) {
    EXPECT_FALSE(PhysicsWorld::isDebugDrawEnabled());
    // Every mask bit is set and still nothing is drawn: the mask selects what to draw, the static
    // switch decides whether drawing happens.
    world->setDebugDrawMask(~0);
    box(Size(76, 76), kWall);
    const size_t children = scene->getChildrenCount();
    auto drawn = [&] {
        RecordingRenderer r;
        scene->visit(r, Affine{});
        size_t n = 0;
        for (const auto& c : r.calls) n += c.v.size();
        return n;
    };
    EXPECT_EQ(drawn(), 0u);
    PhysicsWorld::setDebugDrawEnabled(true);
    // Switching on adds one node to the scene to do the drawing. A mask of zero silences it, and
    // switching off takes it out again.
    EXPECT_EQ(scene->getChildrenCount(), children + 1);
    EXPECT_EQ(drawn(), 6u);  // the box as two triangles
    world->setDebugDrawMask(0);
    EXPECT_EQ(drawn(), 0u);
    // The switch is static and outlives this world, so leaving it on would carry over into other
    // tests in the same process.
    PhysicsWorld::setDebugDrawEnabled(false);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// Inside a real frame: the owner steps the world from its per-frame update, and a callback
// removes a node, starts an action and asks for another scene.
TEST(PhysicsInFrames, CallbacksMayRemoveNodesStartActionsAndChangeScenes) {
    FramedWorld f;
    Director* d = Director::getInstance();
    Node* wall = f.add(PhysicsBody::createBox(Size(76, 76)), kWall, false, 11);
    Node* hero = f.add(PhysicsBody::createCircle(20), kWall + Vec2(50, 0), true, 9);
    Scene* next = Scene::create();
    int begins = 0, separates = 0;
    auto* l = PhysicsContactListener::create();
    l->onContactBegin = [&](PhysicsContact&) {
        ++begins;
        // Three changes from one callback: the hero leaves, the wall, itself part of this contact,
        // starts moving, and the running scene, whose world is being stepped, is asked to go. The
        // swap has to wait until the step has returned.
        hero->removeFromParent();
        wall->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
        d->replaceScene(next);
        return true;
    };
    l->onContactSeparate = [&](PhysicsContact&) { ++separates; };
    f.world->addContactListener(l);
    RefPtr<Node> keep(hero);  // looked at after the frame, when its removal has been drained
    f.run();
    // One frame holds the world's step, the deferred removal with its separate, and the change of
    // scene.
    d->stepFrames(1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(separates, 1);
    EXPECT_EQ(hero->getParent(), nullptr);
    EXPECT_EQ(d->getRunningScene(), next);  // the old scene and its world are gone
}

}  // namespace
}  // namespace eng::test

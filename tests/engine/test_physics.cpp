// Motion, push-out, masks and node <-> body geometry of the physics world.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "physics_fixture.h"

namespace eng::test {
namespace {

constexpr float kBoxHalf = 38;  // a 76 px tile
constexpr float kRadius = 30;

// Distance from p to the nearest point of an axis-aligned box.
float distanceToBox(Vec2 p, Vec2 centre, float half) {
    float dx = std::max(std::fabs(p.x - centre.x) - half, 0.0f);
    float dy = std::max(std::fabs(p.y - centre.y) - half, 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

struct WalkCase {
    float speed;  // px per frame
    Vec2 dir;
};

class WallWalk : public PhysicsFixture, public ::testing::WithParamInterface<WalkCase> {};

// Walked in the way a relative move action walks it: each frame adds its step to wherever
// the node is now, so the push-out of the last step is kept.
TEST_P(WallWalk, StopsWithinOneFrameOfTouchingAndNeverPassesThrough) {
    const WalkCase wc = GetParam();
    const Vec2 wall(500, 400);
    box(Size(76, 76), wall);
    Node* hero = circle(kRadius, wall - wc.dir * 200);
    const float touching = kBoxHalf + kRadius;
    float along = 0;
    for (int frame = 0; frame < 120; ++frame) {
        hero->setPosition(hero->getPosition() + wc.dir * wc.speed);
        world->step(1.0f);
        along = (wall - hero->getPosition()).dot(wc.dir);  // centre distance on the walk axis
        ASSERT_GE(along, touching - wc.speed - 1.0f) << "frame " << frame;
    }
    EXPECT_LE(along, touching + 0.5f);
    // The walk stays on its axis: nothing pushes it sideways.
    Vec2 side(-wc.dir.y, wc.dir.x);
    EXPECT_NEAR((hero->getPosition() - wall).dot(side), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WallWalk,
                         ::testing::Values(WalkCase{2, {1, 0}}, WalkCase{4, {1, 0}}, WalkCase{4, {-1, 0}},
                                           WalkCase{4, {0, 1}}, WalkCase{6, {0, -1}}, WalkCase{8, {1, 0}}));

// The same walk through real frames: a move action in the action step, the world stepped by
// its owner's per-frame update afterwards.
TEST(PhysicsWithActions, AMoveActionIntoAWallStopsAtIt) {
    FramedWorld f;
    const Vec2 wall(500, 400);
    f.add(PhysicsBody::createBox(Size(76, 76)), wall, false, 11);
    Node* hero = f.add(PhysicsBody::createCircle(kRadius), Vec2(200, 400), true);
    f.run();
    hero->runAction(MoveBy::create(2.0f, Vec2(480, 0)));  // 4 px a frame
    const float touching = wall.x - kBoxHalf - kRadius;
    for (int frame = 0; frame < 130; ++frame) {
        Director::getInstance()->stepFrames(1);
        ASSERT_LE(hero->getPositionX(), touching + 4 + 1) << "frame " << frame;
    }
    EXPECT_GE(hero->getPositionX(), touching - 0.5f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 400);
}

TEST_F(PhysicsFixture, CircleSlidesRoundABoxCorner) {
    const Vec2 wall(500, 400);
    box(Size(76, 76), wall);
    // Aimed so that it meets the box's upper-left corner a third of its radius deep.
    Node* hero = circle(kRadius, Vec2(300, wall.y + kBoxHalf + kRadius - 10));
    for (int frame = 0; frame < 120; ++frame) {
        hero->setPosition(hero->getPosition() + Vec2(4, 0));
        world->step(1.0f);
        ASSERT_GE(distanceToBox(hero->getPosition(), wall, kBoxHalf), kRadius - 5.0f) << "frame " << frame;
    }
    EXPECT_GT(hero->getPosition().x, wall.x + kBoxHalf + kRadius);  // got past it
    EXPECT_GT(hero->getPosition().y, wall.y + kBoxHalf);             // by going over the top
}

class PutInside : public PhysicsFixture, public ::testing::WithParamInterface<Vec2> {};

TEST_P(PutInside, IsOutWithinTwoSteps) {
    const Vec2 wall(500, 400);
    box(Size(76, 76), wall);
    Node* n = circle(20, wall + GetParam());
    world->step(1.0f);
    world->step(1.0f);
    EXPECT_GE(distanceToBox(n->getPosition(), wall, kBoxHalf), 20 - 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Depths, PutInside,
                         ::testing::Values(Vec2(5, 3), Vec2(30, 0), Vec2(0, -25), Vec2(-30, 30), Vec2(45, 10)));

TEST_F(PhysicsFixture, TwoDynamicBodiesPushApartByMass) {
    Node* light = circle(20, Vec2(300, 300));
    Node* heavy = circle(20, Vec2(330, 300));
    light->getPhysicsBody()->setMass(1);
    heavy->getPhysicsBody()->setMass(3);
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    float moveLight = 300 - light->getPositionX(), moveHeavy = heavy->getPositionX() - 330;
    EXPECT_GE(heavy->getPositionX() - light->getPositionX(), 40 - 0.5f);
    EXPECT_NEAR(moveLight, 3 * moveHeavy, 1.0f);
    // Pushing apart moves them without leaving them any speed.
    EXPECT_EQ(light->getPhysicsBody()->getVelocity(), Vec2(0, 0));
    EXPECT_EQ(heavy->getPhysicsBody()->getVelocity(), Vec2(0, 0));
}

TEST_F(PhysicsFixture, VelocitiesStayZeroUnlessSet) {
    Node* a = circle(10, Vec2(100, 100));
    Node* b = circle(10, Vec2(300, 100));
    b->getPhysicsBody()->setVelocity(Vec2(2, -1));
    for (int i = 0; i < 5; ++i) world->step(1.0f);
    EXPECT_EQ(a->getPosition(), Vec2(100, 100));
    EXPECT_NEAR(b->getPositionX(), 310, 1e-3);
    EXPECT_NEAR(b->getPositionY(), 95, 1e-3);
    EXPECT_EQ(world->getGravity(), Vec2(0, 0));
}

TEST_F(PhysicsFixture, MovedStaticBodyCollidesAtItsNewPlace) {
    Node* block = box(Size(76, 76), Vec2(100, 100));
    block->setPosition(Vec2(600, 100));
    Node* atOld = circle(20, Vec2(100, 100));
    Node* atNew = circle(20, Vec2(610, 100));
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    EXPECT_EQ(atOld->getPosition(), Vec2(100, 100));
    EXPECT_GE(distanceToBox(atNew->getPosition(), Vec2(600, 100), kBoxHalf), 20 - 0.5f);
}

TEST_F(PhysicsFixture, SwitchingToStaticStopsItBeingPushed) {
    box(Size(76, 76), Vec2(400, 400));
    Node* n = circle(20, Vec2(430, 400));
    n->getPhysicsBody()->setDynamic(false);
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    EXPECT_EQ(n->getPosition(), Vec2(430, 400));
    n->getPhysicsBody()->setDynamic(true);
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    EXPECT_GT(n->getPositionX(), 430 + 20);
}

// The write-back after a step reads only the bodies Chipmunk may hold as dynamic; it must follow
// every body that turns dynamic or static, joins or leaves, in whatever order that happens.
TEST_F(PhysicsFixture, EveryDynamicBodyIsWrittenBackThroughTypeSwitchesJoinsAndLeaves) {
    std::vector<Node*> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(box(Size(20, 20), Vec2(100 + 60 * float(i), 500)));
    auto moving = [&](Vec2 at, Vec2 v) {
        Node* n = circle(5, at);
        n->getPhysicsBody()->setVelocity(v);
        return n;
    };
    Node* a = moving(Vec2(100, 100), Vec2(1, 0));
    Node* b = moving(Vec2(100, 200), Vec2(0, 1));
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) world->step(1.0f);
    };
    steps(4);
    EXPECT_NEAR(a->getPositionX(), 104, 1e-3);
    EXPECT_NEAR(b->getPositionY(), 204, 1e-3);

    // A moving body made static stops; a static one made dynamic starts.
    b->getPhysicsBody()->setDynamic(false);
    Node* turned = blocks[2];
    turned->getPhysicsBody()->setDynamic(true);
    turned->getPhysicsBody()->setVelocity(Vec2(0, -2));
    steps(3);
    EXPECT_NEAR(a->getPositionX(), 107, 1e-3);
    EXPECT_EQ(b->getPosition(), Vec2(100, 204));
    EXPECT_NEAR(turned->getPositionY(), 494, 1e-3);

    // One joins after the switches, one leaves, and one turns back.
    Node* late = moving(Vec2(300, 300), Vec2(-1, -1));
    a->retain();
    a->removeFromParent();
    b->getPhysicsBody()->setDynamic(true);
    b->getPhysicsBody()->setVelocity(Vec2(0, 1));
    steps(2);
    EXPECT_NEAR(late->getPositionX(), 298, 1e-3);
    EXPECT_NEAR(late->getPositionY(), 298, 1e-3);
    EXPECT_NEAR(b->getPositionY(), 206, 1e-3);
    EXPECT_NEAR(turned->getPositionY(), 490, 1e-3);
    EXPECT_EQ(a->getPosition(), Vec2(107, 100)) << "a body that left is no longer written back";
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] != turned) EXPECT_EQ(blocks[i]->getPosition(), Vec2(100 + 60 * float(i), 500)) << i;

    // A body given its type before it enters, and one that comes back after leaving.
    Node* preset = Node::create();
    auto* body = PhysicsBody::createCircle(5, {0.01f, 0, 0});
    body->setDynamic(false);
    body->setDynamic(true);
    preset->setPhysicsBody(body);
    preset->setPosition(Vec2(700, 100));
    layer->addChild(preset);
    body->setVelocity(Vec2(3, 0));
    layer->addChild(a);
    a->getPhysicsBody()->setVelocity(Vec2(0, -1));
    steps(2);
    EXPECT_NEAR(preset->getPositionX(), 706, 1e-3);
    EXPECT_NEAR(a->getPositionY(), 98, 1e-3);
    EXPECT_NEAR(late->getPositionX(), 296, 1e-3);
    EXPECT_EQ(world->bodyCount(), blocks.size() + 4);
    a->release();
}

// ---- masks

// A table case's name as a test name: anything but letters and digits becomes '_'.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& i) {
    std::string s = i.param.name;
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

struct MaskCase {
    const char* name;
    uint32_t catA, collA, testA, catB, collB, testB;
    bool collides, reported;
};

class Masks : public PhysicsFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(Masks, FilterAsTheRuleSays) {
    const MaskCase mc = GetParam();
    ContactLog log;
    logInto(log);
    Node* a = circle(20, Vec2(430, 400));
    Node* b = box(Size(76, 76), Vec2(400, 400));
    PhysicsBody* ba = a->getPhysicsBody();
    PhysicsBody* bb = b->getPhysicsBody();
    ba->setCategoryBitmask(mc.catA);
    ba->setCollisionBitmask(mc.collA);
    ba->setContactTestBitmask(mc.testA);
    bb->setCategoryBitmask(mc.catB);
    bb->setCollisionBitmask(mc.collB);
    bb->setContactTestBitmask(mc.testB);
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    EXPECT_EQ(a->getPositionX() != 430, mc.collides) << mc.name;
    EXPECT_EQ(log.begins > 0, mc.reported) << mc.name;
}

constexpr uint32_t kAll = 0xffffffffu;
INSTANTIATE_TEST_SUITE_P(
    Table, Masks,
    ::testing::Values(MaskCase{"defaults", kAll, kAll, 0, kAll, kAll, 0, true, false},
                      MaskCase{"both test", kAll, kAll, kAll, kAll, kAll, kAll, true, true},
                      MaskCase{"one side tests", kAll, kAll, kAll, kAll, kAll, 0, true, false},
                      MaskCase{"map edge and hero", kAll, kAll, kAll, 19, kAll, 27, true, true},
                      MaskCase{"category outside test", 4, kAll, kAll, kAll, kAll, 3, true, false},
                      MaskCase{"reported, not collided", 1, kAll, kAll, kAll, 2, kAll, false, true},
                      MaskCase{"neither", 1, 0, 0, kAll, kAll, 0, false, false}),
    caseName<MaskCase>);

// The begin alone reads the masks (Chipmunk's filter carries only groups and pass classes), so
// the rule must hold for every pair: 120 pairs with masks drawn from the values that matter (none,
// single bits, the map edge's, the top bit, all), some of them in a pass class that the other does
// not pass, collide and are reported exactly as the rule says.
TEST_F(PhysicsFixture, EveryPairFollowsTheMaskRule) {
    const uint32_t values[] = {0, 1, 2, 3, 19, 27, 1u << 31, ~0u};
    std::mt19937 draw(17);
    auto pick = [&] { return values[draw() % std::size(values)]; };
    struct Pair {
        Node *a, *b;
        float x;
        uint32_t catA, collA, testA, catB, collB, testB;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < 120; ++i) {
        const float x = 60 + float(i % 12) * 90, y = 60 + float(i / 12) * 90;
        Pair p{circle(20, Vec2(x + 15, y)), box(Size(40, 40), Vec2(x, y)), x + 15, pick(), pick(), pick(),
               pick(), pick(), pick()};
        PhysicsBody* a = p.a->getPhysicsBody();
        PhysicsBody* b = p.b->getPhysicsBody();
        a->setCategoryBitmask(p.catA);
        a->setCollisionBitmask(p.collA);
        a->setContactTestBitmask(p.testA);
        b->setCategoryBitmask(p.catB);
        b->setCollisionBitmask(p.collB);
        b->setContactTestBitmask(p.testB);
        if (i % 2) b->setPassClass(4);
        if (i % 3 == 0) a->setPassesThrough(1u << 5);
        pairs.push_back(p);
    }
    std::map<Node*, int> begins;
    listener->onContactBegin = [&](PhysicsContact& c) {
        ++begins[c.nodeA()];
        ++begins[c.nodeB()];
        return true;
    };
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    int collided = 0, reported = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        const bool collides = (p.catA & p.collB) && (p.catB & p.collA);
        const bool reports = (p.catA & p.testB) && (p.catB & p.testA);
        EXPECT_EQ(p.a->getPositionX() != p.x, collides) << i;
        EXPECT_EQ(begins[p.a] > 0, reports) << i;
        collided += collides;
        reported += reports;
    }
    EXPECT_GT(collided, 20);
    EXPECT_GT(reported, 20);
    EXPECT_LT(collided, 110);
    EXPECT_LT(reported, 110);
}

// Groups: two bodies of one non-zero group never meet, whatever their masks; a group set while
// they touch parts them at the next steps (the separate balances the begin).
struct GroupCase {
    const char* name;
    uintptr_t groupA, groupB;
    bool meet;
};

class Groups : public PhysicsFixture, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Groups, OneGroupNeverMeets) {
    const GroupCase gc = GetParam();
    ContactLog log;
    logInto(log);
    Node* a = circle(20, Vec2(430, 400));
    Node* b = circle(20, Vec2(400, 400));
    a->getPhysicsBody()->setGroup(gc.groupA);
    b->getPhysicsBody()->setGroup(gc.groupB);
    EXPECT_EQ(a->getPhysicsBody()->getGroup(), gc.groupA);
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    EXPECT_EQ(log.begins > 0, gc.meet) << gc.name;
    EXPECT_EQ(a->getPositionX() != 430, gc.meet) << gc.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Groups,
                         ::testing::Values(GroupCase{"none", 0, 0, true}, GroupCase{"one_group", 7, 7, false},
                                           GroupCase{"two_groups", 7, 8, true}, GroupCase{"one_has_none", 7, 0, true}),
                         [](const ::testing::TestParamInfo<GroupCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsFixture, GroupSetWhileTouchingPartsThePair) {
    ContactLog log;
    logInto(log, [](PhysicsContact&) { return false; });  // reported only: they stay overlapping
    Node* a = circle(20, Vec2(410, 400));
    Node* b = circle(20, Vec2(400, 400));
    world->step(1.0f);
    ASSERT_EQ(log.begins, 1);
    a->getPhysicsBody()->setGroup(3);
    b->getPhysicsBody()->setGroup(3);
    for (int i = 0; i < 6; ++i) world->step(1.0f);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.separates, 1);
    a->getPhysicsBody()->setGroup(0);
    for (int i = 0; i < 2; ++i) world->step(1.0f);
    EXPECT_EQ(log.begins, 2);
}

// Pass classes: a body that passes through the other's class never meets it, whichever of the
// two passes and whatever their masks; a class it does not pass, or no class, meets as before.
struct PassCase {
    const char* name;
    unsigned classA;
    uint32_t passesA;
    unsigned classB;
    uint32_t passesB;
    bool meet;
};

class PassClasses : public PhysicsFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassClasses, APassedClassNeverMeets) {
    const PassCase pc = GetParam();
    ContactLog log;
    logInto(log);
    Node* a = circle(20, Vec2(430, 400));
    Node* b = box(Size(76, 76), Vec2(400, 400));
    a->getPhysicsBody()->setPassClass(pc.classA);
    a->getPhysicsBody()->setPassesThrough(pc.passesA);
    b->getPhysicsBody()->setPassClass(pc.classB);
    b->getPhysicsBody()->setPassesThrough(pc.passesB);
    for (int i = 0; i < 3; ++i) world->step(1.0f);
    EXPECT_EQ(log.begins > 0, pc.meet) << pc.name;
    EXPECT_EQ(a->getPositionX() != 430, pc.meet) << pc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PassClasses,
    ::testing::Values(PassCase{"none", 0, 0, 0, 0, true},
                      PassCase{"mover passes the block", 0, 1u << 3, 3, 0, false},
                      PassCase{"block passes the mover", 5, 0, 0, 1u << 5, false},
                      PassCase{"another class", 0, 1u << 3, 4, 0, true},
                      PassCase{"passes but has no class to meet", 0, 1u << 3, 0, 0, true},
                      PassCase{"both of one class", 3, 0, 3, 0, true},
                      PassCase{"class zero cannot be passed", 0, 1u, 0, 1u, true},
                      PassCase{"out of range is none", 40, 0, 0, ~0u, true},
                      PassCase{"one of several", 2, 0, 0, (1u << 2) | (1u << 7), false}),
    caseName<PassCase>);

// Masks keep deciding the pairs that meet: a passing body and a body of another class still
// follow the mask rule; and a class set while two touch parts them (the separate balances the
// begin), as a group does, while taking it off lets them meet again.
TEST_F(PhysicsFixture, PassClassesLeaveMasksAloneAndPartATouchingPair) {
    ContactLog log;
    logInto(log, [](PhysicsContact&) { return false; });  // reported only: they stay overlapping
    Node* a = circle(20, Vec2(410, 400));
    Node* b = circle(20, Vec2(400, 400));
    Node* c = circle(20, Vec2(800, 400));
    Node* d = circle(20, Vec2(810, 400));
    c->getPhysicsBody()->setPassesThrough(1u << 6);
    c->getPhysicsBody()->setContactTestBitmask(0);  // collides, unreported
    d->getPhysicsBody()->setPassClass(2);
    for (int i = 0; i < 2; ++i) world->step(1.0f);  // a push-out moves at the next step
    ASSERT_EQ(log.begins, 1) << "a and b; c and d collide without a report";
    EXPECT_NE(c->getPositionX(), 800) << "c and d pushed apart";
    b->getPhysicsBody()->setPassClass(6);
    a->getPhysicsBody()->setPassesThrough(1u << 6);
    EXPECT_EQ(b->getPhysicsBody()->getPassClass(), 6u);
    EXPECT_EQ(a->getPhysicsBody()->getPassesThrough(), 1u << 6);
    for (int i = 0; i < 6; ++i) world->step(1.0f);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.separates, 1);
    a->getPhysicsBody()->setPassesThrough(0);
    for (int i = 0; i < 2; ++i) world->step(1.0f);
    EXPECT_EQ(log.begins, 2);
}

// A shot flown over a row of boxes by setting its node each step, turning back halfway: the steps
// at which it meets and leaves each box are the same whether the index leads it or not.
struct FlightCase {
    const char* name;
    Vec2 step;  // px per step
};

class LedFlight : public PhysicsFixture, public ::testing::WithParamInterface<FlightCase> {
protected:
    // "b<step>:<box>" and "s<step>:<box>" for every begin and separate of the flight.
    std::vector<std::string> fly(bool follows) {
        std::vector<std::string> events;
        int stepNo = 0;
        std::vector<Node*> boxes;
        listener->onContactBegin = [&](PhysicsContact& c) {
            events.push_back("b" + std::to_string(stepNo) + ":" + std::to_string(indexOf(boxes, c)));
            return false;  // reported only, as a bullet's contacts are
        };
        listener->onContactSeparate = [&](PhysicsContact& c) {
            events.push_back("s" + std::to_string(stepNo) + ":" + std::to_string(indexOf(boxes, c)));
        };
        const Vec2 dir = GetParam().step;
        const Vec2 start(100, 100);
        for (int i = 0; i < 6; ++i) boxes.push_back(box(Size(40, 40), start + dir * float(8 + 14 * i)));
        Node* shot = circle(6, start);
        shot->getPhysicsBody()->setFollowsNodeMotion(follows);
        for (stepNo = 0; stepNo < 120; ++stepNo) {
            shot->setPosition(shot->getPosition() + (stepNo < 70 ? dir : dir * -1.5f));
            world->step(1.0f);
        }
        return events;
    }
    static int indexOf(const std::vector<Node*>& boxes, PhysicsContact& c) {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] == c.nodeA() || boxes[i] == c.nodeB()) return int(i);
        return -1;
    }
};

TEST_P(LedFlight, MeetsAndLeavesEveryBoxAtTheSameSteps) {
    const std::vector<std::string> plain = fly(false);
    ASSERT_GE(plain.size(), 12u);  // every box met and left on the way out, and again on the way back
    // A second world on the same scene layout, the shot led this time.
    TearDown();
    SetUp();
    EXPECT_EQ(fly(true), plain);
}

INSTANTIATE_TEST_SUITE_P(Table, LedFlight,
                         ::testing::Values(FlightCase{"right", {12, 0}}, FlightCase{"left", {-12, 0}},
                                           FlightCase{"up", {0, 9}}, FlightCase{"down_fast", {0, -30}}),
                         [](const ::testing::TestParamInfo<FlightCase>& i) { return std::string(i.param.name); });

// A body its node carries skips the step's integration only while nothing moves it: pushed out
// of a block, given a velocity or under gravity it moves step by step exactly as any body does,
// and left alone it stays where its node put it.
struct CarriedCase {
    const char* name;
    Vec2 start, velocity, gravity;
};

class CarriedBody : public PhysicsFixture, public ::testing::WithParamInterface<CarriedCase> {
protected:
    // The circle's position after each of eight steps, the node carried by a move every step.
    std::vector<Vec2> run(bool carried) {
        const CarriedCase cc = GetParam();
        box(Size(76, 76), Vec2(400, 400));
        Node* shot = circle(12, cc.start);
        PhysicsBody* body = shot->getPhysicsBody();
        body->setFollowsNodeMotion(carried);
        body->setVelocity(cc.velocity);
        world->setGravity(cc.gravity);
        std::vector<Vec2> at;
        for (int i = 0; i < 8; ++i) {
            if (i < 4) shot->setPosition(shot->getPosition() + Vec2(0, 2));
            world->step(1.0f);
            at.push_back(shot->getPosition());
        }
        return at;
    }
};

TEST_P(CarriedBody, MovesAsAnyBodyOnceSomethingMovesIt) {
    const std::vector<Vec2> plain = run(false);
    TearDown();
    SetUp();
    const std::vector<Vec2> carried = run(true);
    EXPECT_EQ(carried, plain) << GetParam().name;
    if (std::string(GetParam().name) == "alone") EXPECT_EQ(carried.back(), GetParam().start + Vec2(0, 8));
}

INSTANTIATE_TEST_SUITE_P(Table, CarriedBody,
                         ::testing::Values(CarriedCase{"alone", {700, 200}, {}, {}},
                                           CarriedCase{"pushed_out", {440, 400}, {}, {}},
                                           CarriedCase{"velocity", {700, 200}, {3, -1}, {}},
                                           CarriedCase{"gravity", {700, 200}, {}, {0, -2}}),
                         [](const ::testing::TestParamInfo<CarriedCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsFixture, ALedBodyKeepsItsLastMoveAndAJumpLeadsNothing) {
    Node* shot = circle(6, Vec2(100, 100));
    PhysicsBody* body = shot->getPhysicsBody();
    EXPECT_FALSE(body->followsNodeMotion());
    shot->setPosition(112, 100);
    EXPECT_EQ(body->getLastNodeMotion(), Vec2());  // not asked to follow
    body->setFollowsNodeMotion(true);
    shot->setPosition(124, 103);
    EXPECT_EQ(body->getLastNodeMotion(), Vec2(12, 3));
    world->step(1.0f);
    shot->setPosition(124, 103);  // set where it stands: the last move stays
    EXPECT_EQ(body->getLastNodeMotion(), Vec2(12, 3));
    shot->setPosition(-4096, -4096);  // parked far away
    EXPECT_EQ(body->getLastNodeMotion(), Vec2());
    shot->setPosition(-4090, -4096);
    body->setFollowsNodeMotion(false);
    EXPECT_EQ(body->getLastNodeMotion(), Vec2());
}

TEST(PhysicsBodyDefaults, MasksAndTag) {
    PhysicsBody* b = PhysicsBody::createCircle(5);
    EXPECT_EQ(b->getCategoryBitmask(), 0xffffffffu);
    EXPECT_EQ(b->getCollisionBitmask(), 0xffffffffu);
    EXPECT_EQ(b->getContactTestBitmask(), 0u);
    EXPECT_EQ(b->getGroup(), 0u);
    Node* n = Node::create();
    n->setTag(23);
    n->setPhysicsBody(b);
    EXPECT_EQ(b->getTag(), 23);
    b->setTag(1);
    EXPECT_EQ(b->getTag(), 1);
    EXPECT_EQ(n->getPhysicsBody(), b);
    AutoreleasePool::instance().drain();
}

// ---- geometry follows the node

struct ShapeCase {
    const char* what;
    bool isBox;
    Vec2 offset;
    float rotation, scale;
    Rect expected;  // shapes' box in the layer's space, node at (100, 100)
};

class ShapeAlign : public PhysicsFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeAlign, RotationAndScaleKeepTheShapeOnTheNode) {
    const ShapeCase sc = GetParam();
    PhysicsBody* b = sc.isBox ? PhysicsBody::createBox(Size(40, 10), {}, sc.offset)
                              : PhysicsBody::createCircle(5, {}, sc.offset);
    Node* n = add(b, Vec2(100, 100), false);
    // Set after the body is made: the body follows.
    n->setRotation(sc.rotation);
    n->setScale(sc.scale);
    Rect r = b->getShapesBoundingBox();
    EXPECT_NEAR(r.getMinX(), sc.expected.getMinX(), 0.01) << sc.what;
    EXPECT_NEAR(r.getMinY(), sc.expected.getMinY(), 0.01) << sc.what;
    EXPECT_NEAR(r.size.width, sc.expected.size.width, 0.01) << sc.what;
    EXPECT_NEAR(r.size.height, sc.expected.size.height, 0.01) << sc.what;
    EXPECT_NEAR(b->getRotation(), sc.rotation, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeAlign,
    ::testing::Values(ShapeCase{"box", true, {}, 0, 1, Rect(80, 95, 40, 10)},
                      ShapeCase{"box turned", true, {}, 90, 1, Rect(95, 80, 10, 40)},
                      ShapeCase{"box scaled", true, {}, 0, 2, Rect(60, 90, 80, 20)},
                      ShapeCase{"box turned and scaled", true, {}, 90, 2, Rect(90, 60, 20, 80)},
                      // Clockwise on screen: an offset to the right ends up below.
                      ShapeCase{"circle offset turned", false, {10, 0}, 90, 1, Rect(95, 85, 10, 10)},
                      ShapeCase{"circle offset turned back", false, {10, 0}, -90, 1, Rect(95, 105, 10, 10)},
                      ShapeCase{"circle offset scaled", false, {10, 0}, 0, 3, Rect(115, 85, 30, 30)}));

TEST_F(PhysicsFixture, BodyAnchorsItsNodeAtTheCentre) {
    Node* n = Node::create();
    n->setContentSize(Size(76, 76));
    n->setAnchorPoint(Vec2(0, 0));
    n->setPhysicsBody(PhysicsBody::createBox(Size(76, 76)));
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
    n->setAnchorPoint(Vec2(0, 0));
    n->setPosition(Vec2(200, 200));  // the next move puts it back
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
    layer->addChild(n);
    EXPECT_EQ(n->getPhysicsBody()->getPosition(), Vec2(200, 200));
}

TEST_F(PhysicsFixture, BodiesJoinOnEnterAndLeaveOnExit) {
    Node* n = circle(10, Vec2(50, 50));
    PhysicsBody* b = n->getPhysicsBody();
    EXPECT_TRUE(b->isInSpace());
    EXPECT_EQ(world->bodyCount(), 1u);
    n->retain();
    n->removeFromParent();
    EXPECT_FALSE(b->isInSpace());
    EXPECT_EQ(world->bodyCount(), 0u);
    layer->addChild(n);
    EXPECT_TRUE(b->isInSpace());
    n->release();
    // A node outside any scene with a world keeps its body out of every space.
    Node* loose = Node::create();
    loose->setPhysicsBody(PhysicsBody::createCircle(3));
    EXPECT_FALSE(loose->getPhysicsBody()->isInSpace());
    EXPECT_EQ(PhysicsWorld::of(loose), nullptr);
    EXPECT_EQ(PhysicsWorld::of(n), world);
}

TEST_F(PhysicsFixture, ABodyMovedToAnotherScenesLayerChangesWorlds) {
    Scene* other = Scene::create();
    other->retain();
    PhysicsWorld* otherWorld = PhysicsWorld::create(other);
    Layer* otherLayer = Layer::create();
    other->addChild(otherLayer);
    other->onEnter();
    Node* n = circle(10, Vec2(50, 50));
    n->retain();
    n->removeFromParent();
    otherLayer->addChild(n);
    EXPECT_EQ(n->getPhysicsBody()->getWorld(), otherWorld);
    EXPECT_EQ(world->bodyCount(), 0u);
    EXPECT_EQ(otherWorld->bodyCount(), 1u);
    n->release();
    other->onExit();
    other->release();
}

// The greeting of a debug Chipmunk is printed once per process, so it is looked for in a fresh
// run of this test program that makes its first world.
TEST(PhysicsStdout, NoSpaceGreetingOnStdout) {
    if (std::getenv("TB_PHYSICS_CHILD")) {
        Scene* s = Scene::create();
        s->retain();
        ASSERT_NE(PhysicsWorld::create(s), nullptr);
        s->release();
        AutoreleasePool::instance().drain();
        std::printf("world made\n");
        return;
    }
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string cmd = std::string("TB_PHYSICS_CHILD=1 '") + exe +
                      "' --gtest_filter=PhysicsStdout.NoSpaceGreetingOnStdout 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t k = fread(buf, 1, sizeof buf, p)) out.append(buf, k);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("world made"), std::string::npos);
    EXPECT_EQ(out.find("cpSpace"), std::string::npos) << out;
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// Lines another thread writes while worlds are made all arrive: making a world never points
// standard output elsewhere, not even for a moment.
TEST(PhysicsWorldOutput, MakingWorldsLosesNoLineOfAnotherThread) {
    constexpr int kWorlds = 3000;
    ::testing::internal::CaptureStdout();
    std::atomic<bool> making{true};
    std::atomic<int> written{0};
    std::thread printer([&] {
        char line[32];
        while (making.load()) {
            int n = std::snprintf(line, sizeof line, "line %d\n", written.load());
            if (::write(STDOUT_FILENO, line, size_t(n)) == n) ++written;
        }
    });
    // On a loaded machine the printer may not run at all during kWorlds makes: go on making worlds
    // (bounded) until its lines have overlapped some of them.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < kWorlds || (written.load() < 100 && std::chrono::steady_clock::now() < until); ++i) {
        Scene* scene = Scene::create();
        ASSERT_NE(PhysicsWorld::create(scene), nullptr);
        AutoreleasePool::instance().drain();
    }
    making = false;
    printer.join();
    const std::string out = ::testing::internal::GetCapturedStdout();
    int lines = 0;
    for (char c : out) lines += c == '\n';
    EXPECT_GT(written.load(), 0);
    EXPECT_EQ(lines, written.load());
    EXPECT_EQ(out.find("Chipmunk"), std::string::npos);  // the library's greeting stays silent
}

}  // namespace
}  // namespace eng::test

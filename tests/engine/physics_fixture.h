#pragma once
// A running scene with a physics world and one layer that carries the bodies.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"

namespace eng::test {

struct ContactLog {
    int begins = 0, preSolves = 0, separates = 0;
    std::vector<std::pair<Node*, Node*>> separated;
};

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        scene->retain();
        world = PhysicsWorld::create(scene);
        layer = Layer::create();
        scene->addChild(layer, 2, 1);
        scene->onEnter();
        listener = PhysicsContactListener::create();
        world->addContactListener(listener);
    }
    void TearDown() override {
        world->removeAllContactListeners();  // the logs they write into are gone
        scene->onExit();
        scene->release();
        AutoreleasePool::instance().drain();
    }

    Node* add(PhysicsBody* b, Vec2 pos, bool dynamic, int tag = 9, uint32_t test = 0xffffffffu) {
        Node* n = Node::create();
        n->setPosition(pos);
        b->setDynamic(dynamic);
        b->setContactTestBitmask(test);
        n->setPhysicsBody(b);
        layer->addChild(n, 0, tag);
        return n;
    }
    Node* circle(float r, Vec2 pos, bool dynamic = true) {
        return add(PhysicsBody::createCircle(r, {0.01f, 0, 0}), pos, dynamic);
    }
    Node* box(Size s, Vec2 pos, bool dynamic = false) {
        return add(PhysicsBody::createBox(s, {0.01f, 0, 0}), pos, dynamic, 11);
    }
    // Counts every report; begin and pre-solve answer with the given functions (true if unset).
    void logInto(ContactLog& log, std::function<bool(PhysicsContact&)> begin = {},
                 std::function<bool(PhysicsContact&)> pre = {}) {
        listener->onContactBegin = [&log, begin](PhysicsContact& c) {
            ++log.begins;
            return begin ? begin(c) : true;
        };
        listener->onContactPreSolve = [&log, pre](PhysicsContact& c) {
            ++log.preSolves;
            return pre ? pre(c) : true;
        };
        listener->onContactSeparate = [&log](PhysicsContact& c) {
            ++log.separates;
            log.separated.emplace_back(c.nodeA(), c.nodeB());
        };
    }

    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    Layer* layer = nullptr;
    PhysicsContactListener* listener = nullptr;
};

// A scene with a world, run by the frame driver; once run, its layer steps the world in its
// per-frame update, as the battle does.
struct FramedWorld {
    FramedWorld() {
        Director::getInstance()->reset();
        scene = Scene::create();
        world = PhysicsWorld::create(scene);
        layer = Layer::create();
        scene->addChild(layer, 2, 1);
    }
    ~FramedWorld() { Director::getInstance()->reset(); }
    Node* add(PhysicsBody* b, Vec2 at, bool dynamic, int tag = 9) {
        Node* n = Node::create();
        n->setPosition(at);
        b->setDynamic(dynamic);
        b->setContactTestBitmask(~0u);
        n->setPhysicsBody(b);
        layer->addChild(n, 0, tag);
        return n;
    }
    void run() {
        PhysicsWorld* w = world;
        layer->schedule([w](float) { w->step(1.0f); }, 0, "physics");
        Director::getInstance()->runWithScene(scene);
    }
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    Layer* layer = nullptr;
};

}  // namespace eng::test

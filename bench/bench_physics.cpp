// One physics step per frame on a battle-sized field: a 26 x 26 map of 76 px tiles with 240
// static blocks, four map edges and 100 moving circles, every pair reported to a listener.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"

namespace {

using namespace eng;

constexpr int kTiles = 26;
constexpr float kTile = 76;
constexpr int kBlocks = 240;
constexpr int kMovers = 100;

struct Field {
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    std::vector<Node*> movers;
    std::vector<Vec2> dirs;
    unsigned seed = 12345;
    long contacts = 0;

    unsigned next() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; }
    Vec2 randomDir() {
        static const Vec2 d[4] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}};
        return d[next() % 4];
    }

    Field() {
        scene = Scene::create();
        scene->retain();
        world = PhysicsWorld::create(scene);
        Layer* layer = Layer::create();
        scene->addChild(layer, 2, 1);
        scene->onEnter();
        auto* l = PhysicsContactListener::create();
        l->onContactBegin = [this](PhysicsContact&) { ++contacts; return true; };
        l->onContactPreSolve = [](PhysicsContact&) { return true; };
        world->addContactListener(l);

        const PhysicsMaterial mat{0.01f, 0, 0};
        std::vector<bool> used(kTiles * kTiles, false);
        for (int placed = 0; placed < kBlocks;) {
            int cell = int(next() % (kTiles * kTiles));
            if (used[cell]) continue;
            used[cell] = true;
            ++placed;
            Node* n = Node::create();
            n->setPosition(Vec2((cell % kTiles + 0.5f) * kTile, (cell / kTiles + 0.5f) * kTile));
            PhysicsBody* b = PhysicsBody::createBox(Size(kTile, kTile), mat);
            b->setDynamic(false);
            b->setContactTestBitmask(~0u);
            n->setPhysicsBody(b);
            layer->addChild(n, 0, 11);
        }
        const float w = kTiles * kTile;
        const Vec2 ends[4][2] = {{{0, -12}, {w, -12}}, {{0, w + 12}, {w, w + 12}}, {{0, 0}, {0, w}}, {{w, 0}, {w, w}}};
        for (auto& e : ends) {
            Node* n = Node::create();
            PhysicsBody* b = PhysicsBody::createEdgeSegment(e[0], e[1], {0.01f, 1, 0}, 1);
            b->setDynamic(false);
            b->setCategoryBitmask(19);
            b->setContactTestBitmask(27);
            n->setPhysicsBody(b);
            layer->addChild(n, 0, 19);
        }
        for (int cell = 0; int(movers.size()) < kMovers; cell = (cell + 7) % (kTiles * kTiles)) {
            if (used[cell]) continue;
            used[cell] = true;
            Node* n = Node::create();
            n->setPosition(Vec2((cell % kTiles + 0.5f) * kTile, (cell / kTiles + 0.5f) * kTile));
            PhysicsBody* b = PhysicsBody::createCircle(32, mat);
            b->setMass(1);
            b->setContactTestBitmask(~0u);
            n->setPhysicsBody(b);
            layer->addChild(n, 0, 9);
            movers.push_back(n);
            dirs.push_back(randomDir());
        }
    }
    ~Field() {
        world->removeAllContactListeners();
        scene->onExit();
        scene->release();
        AutoreleasePool::instance().drain();
    }
    void walk(long frame) {
        for (size_t i = 0; i < movers.size(); ++i) {
            if ((frame + long(i)) % 40 == 0) dirs[i] = randomDir();
            movers[i]->setPosition(movers[i]->getPosition() + dirs[i]);
        }
    }
};

void BM_PhysicsStepBattleField(benchmark::State& state) {
    Field f;
    long frame = 0;
    double total = 0, worst = 0;
    for (auto _ : state) {
        f.walk(frame++);
        auto t0 = std::chrono::steady_clock::now();
        f.world->step(1.0f);
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        total += s;
        worst = std::max(worst, s);
    }
    state.counters["mean_us"] = frame ? total / double(frame) * 1e6 : 0;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["begins"] = double(f.contacts);
}
BENCHMARK(BM_PhysicsStepBattleField)->UseManualTime()->Iterations(3600);

}  // namespace

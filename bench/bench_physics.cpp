// One physics step per frame on a battle-sized field: a 26 x 26 map of 76 px tiles with 240
// static blocks, four map edges and 100 moving circles, every pair reported to a listener.
// Beside it, the same bodies and handlers in a bare Chipmunk space (positions read back into an
// array, as ours writes them to the nodes): ratio = our step / the bare step.
// /0: the listener reads no points after a begin, as the battle's does and as the bare handlers
// read none; /1: it asks for them, so every pre-solve also fills and converts the point set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <chipmunk/chipmunk.h>

#include "bench_ratio.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"

namespace {

using namespace eng;

constexpr int kTiles = 26;
constexpr float kTile = 76;
constexpr int kBlocks = 240;
constexpr int kMovers = 100;

// The field's random walk: both sides draw the same sequence.
struct Walker {
    unsigned seed = 12345;
    unsigned next() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; }
    Vec2 randomDir() {
        static const Vec2 d[4] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}};
        return d[next() % 4];
    }
};

struct Field : Walker {
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    std::vector<Node*> movers;
    std::vector<Vec2> dirs;
    std::vector<Vec2> blocks, starts;  // what the bare space is built from
    long contacts = 0;

    explicit Field(bool readsPoints) {
        scene = Scene::create();
        scene->retain();
        world = PhysicsWorld::create(scene);
        Layer* layer = Layer::create();
        scene->addChild(layer, 2, 1);
        scene->onEnter();
        auto* l = PhysicsContactListener::create();
        l->onContactBegin = [this](PhysicsContact&) { ++contacts; return true; };
        l->onContactPreSolve = [](PhysicsContact&) { return true; };
        l->pointsAfterBegin = readsPoints;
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
            blocks.push_back(n->getPosition());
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
            starts.push_back(n->getPosition());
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

// The same bodies in a bare space: one static body per block, the four edges, the circles with
// mass 1 and no turning; the handlers count begins and let every pre-solve through.
struct BareField : Walker {
    cpSpace* space = nullptr;
    std::vector<cpBody*> movers;
    std::vector<Vec2> dirs, positions;  // floats, as the nodes hold them
    long contacts = 0;

    static cpBool begin(cpArbiter*, cpSpace*, void* data) {
        ++static_cast<BareField*>(data)->contacts;
        return cpTrue;
    }
    static cpBool preSolve(cpArbiter*, cpSpace*, void*) { return cpTrue; }

    cpShape* add(cpShape* s, float restitution) {
        cpShapeSetElasticity(s, restitution);
        cpShapeSetFriction(s, 0);
        cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
        return cpSpaceAddShape(space, s);
    }

    explicit BareField(const Field& f) {
        space = cpSpaceNew();
        cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(space);
        h->beginFunc = &BareField::begin;
        h->preSolveFunc = &BareField::preSolve;
        h->userData = this;
        for (Vec2 p : f.blocks) {
            cpBody* b = cpSpaceAddBody(space, cpBodyNewStatic());
            cpBodySetPosition(b, cpv(p.x, p.y));
            add(cpBoxShapeNew(b, kTile, kTile, 0), 0);
        }
        const float w = kTiles * kTile;
        const cpVect ends[4][2] = {{{0, -12}, {w, -12}}, {{0, w + 12}, {w, w + 12}}, {{0, 0}, {0, w}}, {{w, 0}, {w, w}}};
        for (auto& e : ends) {
            cpBody* b = cpSpaceAddBody(space, cpBodyNewStatic());
            add(cpSegmentShapeNew(b, e[0], e[1], 0.5), 1);
        }
        for (Vec2 p : f.starts) {
            cpBody* b = cpSpaceAddBody(space, cpBodyNew(1, INFINITY));
            cpBodySetPosition(b, cpv(p.x, p.y));
            add(cpCircleShapeNew(b, 32, cpvzero), 0);
            movers.push_back(b);
            positions.push_back(p);
            dirs.push_back(randomDir());
        }
    }
    ~BareField() {
        std::vector<cpShape*> shapes;
        std::vector<cpBody*> bodies;
        cpSpaceEachShape(space, [](cpShape* sh, void* d) { static_cast<std::vector<cpShape*>*>(d)->push_back(sh); }, &shapes);
        cpSpaceEachBody(space, [](cpBody* b, void* d) { static_cast<std::vector<cpBody*>*>(d)->push_back(b); }, &bodies);
        for (cpShape* sh : shapes) cpSpaceRemoveShape(space, sh), cpShapeFree(sh);
        for (cpBody* b : bodies) cpSpaceRemoveBody(space, b), cpBodyFree(b);
        cpSpaceFree(space);
    }

    void walk(long frame) {
        for (size_t i = 0; i < movers.size(); ++i) {
            if ((frame + long(i)) % 40 == 0) dirs[i] = randomDir();
            positions[i] = positions[i] + dirs[i];
            cpBodySetPosition(movers[i], cpv(positions[i].x, positions[i].y));
        }
    }
    void step() {
        cpSpaceStep(space, 1.0);
        for (size_t i = 0; i < movers.size(); ++i) {
            const cpVect p = cpBodyGetPosition(movers[i]);
            positions[i] = Vec2(float(p.x), float(p.y));
        }
    }
};

void BM_PhysicsStepBattleField(benchmark::State& state) {
    Field f(state.range(0) != 0);
    BareField bare(f);
    benchratio::SideBySide side;
    long frame = 0;
    double worst = 0;
    for (auto _ : state) {
        f.walk(frame);
        bare.walk(frame++);
        const double s = side.ours([&] { f.world->step(1.0f); });
        side.base([&] { bare.step(); });
        state.SetIterationTime(s);
        worst = std::max(worst, s);
    }
    side.report(state);
    state.counters["worst_us"] = worst * 1e6;
    state.counters["begins"] = double(f.contacts);
    state.counters["base_begins"] = double(bare.contacts);
}
BENCHMARK(BM_PhysicsStepBattleField)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3600);

}  // namespace

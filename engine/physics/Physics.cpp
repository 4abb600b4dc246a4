#include "engine/physics/Physics.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <set>

#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinMass = 1e-4f;
// How many steps of its last move a node-carried body's index box reaches ahead, and the largest
// one-step move taken for motion (a longer one is a jump, and leads nothing).
constexpr float kLeadSteps = 4;
constexpr float kMaxStepMotion = 64;

cpVect cv(Vec2 v) { return cpv(v.x, v.y); }
Vec2 ev(cpVect v) { return {float(v.x), float(v.y)}; }

Node* rootOf(const Node* n) {
    auto* r = const_cast<Node*>(n);
    while (r && r->getParent()) r = r->getParent();
    return r;
}

// Debian's Chipmunk is a debug build that greets the first space of a process on stdout. stdout
// belongs to the program, so that one greeting is spent here, while the program is still starting
// and no thread of it can be writing; spaces made later print nothing and redirect nothing.
bool spendChipmunkGreeting() {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
    cpSpaceFree(cpSpaceNew());
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return true;
}
[[maybe_unused]] const bool gChipmunkGreetingSpent = spendChipmunkGreeting();

bool debugDrawFromEnvironment() {
    const char* v = std::getenv("TB_PHYSICS_DEBUG");
    return v && *v && std::string(v) != "0";
}
bool gDebugDraw = debugDrawFromEnvironment();
std::set<PhysicsWorld*>& allWorlds() {
    static std::set<PhysicsWorld*> w;
    return w;
}

// Draws the world's shapes above everything else in its scene while debug drawing is on.
class DebugNode : public Node {
public:
    explicit DebugNode(PhysicsWorld* w) : world_(w) {}
    void draw(Renderer& r, const Affine&) override { world_->debugDraw(r); }
    void detachWorld() { world_ = nullptr; }
    void visit(Renderer& r, const Affine& t) override {
        if (world_) Node::visit(r, t);
    }

private:
    PhysicsWorld* world_;
};

}  // namespace

// ---------------------------------------------------------------- PhysicsBody

PhysicsBody::PhysicsBody() { body_ = cpBodyNew(1.0, INFINITY); cpBodySetUserData(body_, this); }

PhysicsBody::~PhysicsBody() {
    freeShapes();
    if (body_) cpBodyFree(body_);
}

PhysicsBody* PhysicsBody::make(const ShapeDef& d) {
    auto* b = new PhysicsBody();
    b->defs_.push_back(d);
    b->applyMass();
    b->autorelease();
    return b;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& m, const Vec2& offset) {
    ShapeDef d{Kind::Circle, offset, {}, std::fabs(radius), {}, m};
    return make(d);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& m, const Vec2& offset) {
    ShapeDef d{Kind::Box, offset, {}, 0, Size(std::fabs(size.width), std::fabs(size.height)), m};
    return make(d);
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& m,
                                            float border) {
    ShapeDef d{Kind::Segment, a, b, std::fabs(border) / 2, {}, m};
    return make(d);
}

int PhysicsBody::getTag() const {
    if (tagSet_) return tag_;
    return node_ ? node_->getTag() : 0;
}

float PhysicsBody::naturalMass() const {
    float sx = std::fabs(builtScaleX_), sy = std::fabs(builtScaleY_);
    float m = 0;
    for (const auto& d : defs_) {
        if (d.kind == Kind::Circle) m += d.material.density * kPi * d.radius * d.radius * sx * sy;
        if (d.kind == Kind::Box) m += d.material.density * d.size.width * d.size.height * sx * sy;
    }
    return m > kMinMass ? m : 1.0f;
}

void PhysicsBody::applyMass() {
    if (!bodyDynamic_) return;
    float m = mass_ > 0 ? mass_ : naturalMass();
    cpBodySetMass(body_, std::max(m, kMinMass));
    // Bodies turn only with their nodes, never from contacts.
    cpBodySetMoment(body_, INFINITY);
}

void PhysicsBody::setMass(float m) {
    mass_ = m > kMinMass ? m : kMinMass;
    applyMass();
}

float PhysicsBody::getMass() const {
    if (mass_ > 0) return mass_;
    return naturalMass();
}

void PhysicsBody::setVelocity(const Vec2& v) {
    if (bodyDynamic_) cpBodySetVelocity(body_, cv(v));
}

Vec2 PhysicsBody::getVelocity() const { return ev(cpBodyGetVelocity(body_)); }

void PhysicsBody::setCategoryBitmask(uint32_t m) { category_ = m; }
void PhysicsBody::setCollisionBitmask(uint32_t m) { collision_ = m; }
void PhysicsBody::setContactTestBitmask(uint32_t m) { contactTest_ = m; }
void PhysicsBody::setGroup(uintptr_t g) {
    if (g == group_) return;
    group_ = g;
    applyFilter();
}

void PhysicsBody::setPassClass(unsigned c) {
    if (c >= kPassClasses) c = 0;
    if (c == passClass_) return;
    passClass_ = c;
    applyFilter();
}

void PhysicsBody::setPassesThrough(uint32_t classes) {
    classes &= ~1u;
    if (classes == passes_) return;
    passes_ = classes;
    applyFilter();
}

void PhysicsBody::applyFilter() {
    // Chipmunk's filter drops only the pairs that never meet: one non-zero group, or a pass class
    // that the other body passes through. Its category is the body's pass class as one bit (bit 0
    // for none) and its mask every class but those passed through, so the 32 bits carry the
    // classes; the masks are the begin callback's to read (a pair they keep apart neither
    // collides nor is reported there).
    const cpBitmask category = cpBitmask(1) << passClass_;
    cpShapeFilter f = cpShapeFilterNew(cpGroup(group_), category, ~cpBitmask(passes_));
    for (cpShape* s : shapes_) cpShapeSetFilter(s, f);
}

namespace {
// A body its node carries has no motion of its own. While nothing moves it (no velocity, force or
// contact push-out, no gravity) Chipmunk's integration would leave it exactly as it is, so the
// step skips it; anything else runs Chipmunk's own integration.
bool still(const cpBody* b) {
    return b->v.x == 0 && b->v.y == 0 && b->w == 0 && b->v_bias.x == 0 && b->v_bias.y == 0 && b->w_bias == 0;
}

void carriedVelocity(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
    if (still(b) && b->f.x == 0 && b->f.y == 0 && b->t == 0 && gravity.x == 0 && gravity.y == 0) return;
    cpBodyUpdateVelocity(b, gravity, damping, dt);
}

void carriedPosition(cpBody* b, cpFloat dt) {
    if (still(b)) return;
    cpBodyUpdatePosition(b, dt);
}
}  // namespace

void PhysicsBody::setFollowsNodeMotion(bool on) {
    followsMotion_ = on;
    if (!on) lastMotion_ = Vec2();
    cpBodySetVelocityUpdateFunc(body_, on ? carriedVelocity : cpBodyUpdateVelocity);
    cpBodySetPositionUpdateFunc(body_, on ? carriedPosition : cpBodyUpdatePosition);
}

void PhysicsBody::setDynamic(bool d) {
    if (d == dynamic_) return;
    dynamic_ = d;
    if (world_ && inSpace_) {
        world_->enqueue(this);
        return;
    }
    cpBodySetType(body_, d ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC);
    bodyDynamic_ = d;
    if (world_) world_->moversStale_ = true;
    applyMass();
}

Vec2 PhysicsBody::getPosition() const { return ev(cpBodyGetPosition(body_)); }

float PhysicsBody::getRotation() const { return float(-cpBodyGetAngle(body_) * 180.0 / kPi); }

Rect PhysicsBody::getShapesBoundingBox() const {
    if (shapes_.empty()) return {};
    cpBB bb = cpShapeCacheBB(shapes_[0]);
    for (size_t i = 1; i < shapes_.size(); ++i) bb = cpBBMerge(bb, cpShapeCacheBB(shapes_[i]));
    return Rect(float(bb.l), float(bb.b), float(bb.r - bb.l), float(bb.t - bb.b));
}

void PhysicsBody::freeShapes() {
    for (cpShape* s : shapes_) cpShapeFree(s);
    shapes_.clear();
}

void PhysicsBody::buildShapes() {
    freeShapes();
    float sx = node_ ? node_->getScaleX() : 1, sy = node_ ? node_->getScaleY() : 1;
    builtScaleX_ = sx;
    builtScaleY_ = sy;
    float asx = std::fabs(sx), asy = std::fabs(sy);
    for (const auto& d : defs_) {
        cpShape* s = nullptr;
        Vec2 off(d.a.x * sx, d.a.y * sy);
        switch (d.kind) {
        case Kind::Circle:
            s = cpCircleShapeNew(body_, d.radius * (asx + asy) / 2, cv(off));
            break;
        case Kind::Box: {
            float hw = d.size.width * asx / 2, hh = d.size.height * asy / 2;
            s = cpBoxShapeNew2(body_, cpBBNew(off.x - hw, off.y - hh, off.x + hw, off.y + hh), 0);
            break;
        }
        case Kind::Segment:
            s = cpSegmentShapeNew(body_, cv(off), cpv(d.b.x * sx, d.b.y * sy), d.radius);
            break;
        }
        cpShapeSetElasticity(s, d.material.restitution);
        cpShapeSetFriction(s, d.material.friction);
        cpShapeSetUserData(s, this);
        shapes_.push_back(s);
    }
    applyFilter();
    applyMass();
}

void PhysicsBody::attach(Node* n) {
    node_ = n;
    detachPending_ = false;  // it goes on with its new node
    // A node carrying a body is placed by its centre, where the body is.
    if (!(n->getAnchorPoint() == Vec2(0.5f, 0.5f))) n->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (inSpace_ && world_) {
        // Handed over inside a step: its shapes are still in the space, rebuilt when it ends.
        shapesDirty_ = true;
        world_->enqueue(this);
    } else {
        buildShapes();
    }
    pushTransform();
}

void PhysicsBody::pushTransform() {
    if (!node_) return;
    if (followsMotion_ && inSpace_) {
        const Vec2 d = node_->getPosition() - ev(cpBodyGetPosition(body_));
        if (std::fabs(d.x) > kMaxStepMotion || std::fabs(d.y) > kMaxStepMotion) {
            lastMotion_ = Vec2();
        } else if (d.x != 0 || d.y != 0) {
            lastMotion_ = d;
        }
    }
    cpBodySetPosition(body_, cv(node_->getPosition()));
    // Most changes only move the node. The angle Chipmunk holds is the one last set here (bodies
    // never turn from contacts), so an unchanged rotation skips recomputing the same transform.
    const cpFloat angle = -node_->getRotation() * kPi / 180.0f;
    if (cpBodyGetAngle(body_) != angle) cpBodySetAngle(body_, angle);
    if (inSpace_ && !bodyDynamic_) {
        if (cpSpaceIsLocked(world_->space_)) {
            world_->enqueue(this);  // re-indexed when the step ends
        } else {
            cpSpaceReindexShapesForBody(world_->space_, body_);
        }
    }
}

void PhysicsBody::pullTransform() {
    if (!node_) return;
    Vec2 p = ev(cpBodyGetPosition(body_));
    if (p == node_->getPosition()) return;
    writingBack_ = true;
    node_->setPosition(p);
    writingBack_ = false;
}

void PhysicsBody::onNodeTransformChanged(Node* n) {
    if (writingBack_ || n != node_) return;
    if (!(n->getAnchorPoint() == Vec2(0.5f, 0.5f))) n->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (n->getScaleX() != builtScaleX_ || n->getScaleY() != builtScaleY_) {
        if (world_ && inSpace_) {
            shapesDirty_ = true;
            world_->enqueue(this);
        } else {
            buildShapes();
        }
    }
    pushTransform();
}

void PhysicsBody::onNodeEnter(Node* n) {
    if (n != node_) return;
    PhysicsWorld* w = PhysicsWorld::of(n);
    if (!w) return;
    if (world_ && world_ != w) {
        // Moving between worlds happens at a scene boundary, never inside a step.
        wanted_ = false;
        world_->enqueue(this);
    }
    if (!world_) {
        world_ = w;
        retain();  // the world holds the bodies that are in it or about to be
        w->bodies_.push_back(this);
        w->bodyJoined(this);
    }
    wanted_ = true;
    w->enqueue(this);
}

void PhysicsBody::onNodeExit(Node* n) {
    if (n != node_ || !world_ || !wanted_) return;
    wanted_ = false;
    if ((world_->stepping_ || world_->flushing_) && inSpace_ && !heldNode_) {
        // Stays valid for the separate reports its removal causes at the step's end.
        heldNode_ = n;
        n->retain();
    }
    world_->enqueue(this);
}

void PhysicsBody::onNodeDetached(Node* n) {
    if (n != node_) return;
    if (world_) {
        wanted_ = false;
        if ((world_->stepping_ || world_->flushing_) && inSpace_ && n->getReferenceCount() > 0) {
            // Taken off a living node inside a step: the separate reports of the deferred removal
            // still name the node, so it stays known (and alive) until then.
            if (!heldNode_) {
                heldNode_ = n;
                n->retain();
            }
            detachPending_ = true;
            world_->enqueue(this);
            return;
        }
        world_->enqueue(this);
    }
    node_ = nullptr;
}

// ---------------------------------------------------------------- Node hooks

PhysicsBody* Node::getPhysicsBody() const { return dynamic_cast<PhysicsBody*>(attachment_); }

void Node::setPhysicsBody(PhysicsBody* b) {
    if (b == getPhysicsBody()) return;
    if (!b && !getPhysicsBody()) return;  // the slot holds something else (a scene's world)
    if (b) {
        b->retain();
        if (b->node_) b->node_->setPhysicsBody(nullptr);
    }
    setAttachment(b);
    if (b) {
        b->attach(this);
        if (running_) b->onNodeEnter(this);
        b->release();
    }
}

// ---------------------------------------------------------------- listener

PhysicsContactListener* PhysicsContactListener::create() { return makeRef<PhysicsContactListener>(); }

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld* PhysicsWorld::create(Scene* scene) {
    if (!scene) return nullptr;
    auto* w = new PhysicsWorld();
    if (!w->init(scene)) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

bool PhysicsWorld::init(Scene* scene) {
    space_ = cpSpaceNew();
    if (!space_) return false;
    cpSpaceSetGravity(space_, cpvzero);
    // Chipmunk widens a dynamic box by a tenth of what this returns; its own answer is the
    // body's velocity, kept for every body that does not follow its node's motion.
    cpBBTreeSetVelocityFunc(space_->dynamicShapes, [](void* shape) -> cpVect {
        cpBody* body = cpShapeGetBody(static_cast<cpShape*>(shape));
        const cpVect v = cpBodyGetVelocity(body);
        const auto* b = static_cast<const PhysicsBody*>(cpBodyGetUserData(body));
        if (!b || !b->followsNodeMotion()) return v;
        return cpvadd(v, cpvmult(cv(b->getLastNodeMotion()), kLeadSteps * 10));
    });
    cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(space_);
    h->beginFunc = &PhysicsWorld::onBegin;
    h->preSolveFunc = &PhysicsWorld::onPreSolve;
    h->postSolveFunc = &PhysicsWorld::onPostSolve;
    h->separateFunc = &PhysicsWorld::onSeparate;
    h->userData = this;
    scene_ = scene;
    scene->setAttachment(this);
    allWorlds().insert(this);
    if (gDebugDraw) ensureDebugNode();
    return true;
}

PhysicsWorld* PhysicsWorld::of(const Node* n) {
    Node* root = rootOf(n);
    return root ? dynamic_cast<PhysicsWorld*>(root->getAttachment()) : nullptr;
}

PhysicsWorld::~PhysicsWorld() {
    teardown();
    allWorlds().erase(this);
}

void PhysicsWorld::onNodeDetached(Node* n) {
    if (n == scene_) teardown();
}

void PhysicsWorld::teardown() {
    if (!space_) return;
    removeAllContactListeners();
    if (debugNode_) {
        static_cast<DebugNode*>(debugNode_)->detachWorld();
        debugNode_->release();
        debugNode_ = nullptr;
    }
    std::vector<PhysicsBody*> bodies;
    bodies.swap(bodies_);
    movers_.clear();
    moversStale_ = false;
    for (PhysicsBody* b : bodies) {
        if (b->inSpace_) {
            for (cpShape* s : b->shapes_) cpSpaceRemoveShape(space_, s);
            cpSpaceRemoveBody(space_, b->body_);
        }
        b->inSpace_ = b->wanted_ = false;
        b->world_ = nullptr;
        if (b->detachPending_) {
            b->detachPending_ = false;
            b->node_ = nullptr;
        }
    }
    std::vector<PhysicsBody*> pending;
    pending.swap(pending_);
    cpSpaceFree(space_);
    space_ = nullptr;
    scene_ = nullptr;
    pairs_.clear();
    freePairs_.clear();
    for (PhysicsBody* b : pending) {
        b->queued_ = false;
        b->release();
    }
    for (PhysicsBody* b : bodies) {
        if (b->heldNode_) {
            Node* held = b->heldNode_;
            b->heldNode_ = nullptr;
            held->release();
        }
        b->release();
    }
}

void PhysicsWorld::setGravity(const Vec2& g) {
    if (space_) cpSpaceSetGravity(space_, cv(g));
}

Vec2 PhysicsWorld::getGravity() const { return space_ ? ev(cpSpaceGetGravity(space_)) : Vec2(); }

void PhysicsWorld::step(float dt) {
    if (!space_ || stepping_) return;
    retain();  // a callback may drop the scene
    stepping_ = true;
    ++steps_;
    cpSpaceStep(space_, dt);
    flush();
    if (space_) {
        moved_.clear();
        if (moversStale_) {
            movers_.clear();
            for (PhysicsBody* b : bodies_)
                if (b->bodyDynamic_) movers_.push_back(b);
            moversStale_ = false;
        }
        for (PhysicsBody* b : movers_)
            if (b->inSpace_ && b->wanted_ && b->bodyDynamic_) moved_.push_back(b);
        for (PhysicsBody* b : moved_) b->retain();
        for (PhysicsBody* b : moved_) b->pullTransform();
        for (PhysicsBody* b : moved_) b->release();
        moved_.clear();
    }
    stepping_ = false;
    flush();  // anything the write-back queued
    release();
}

void PhysicsWorld::bodyJoined(PhysicsBody* b) {
    if (b->bodyDynamic_ && !moversStale_) movers_.push_back(b);  // bodies_ grew at its end
}

namespace {
// Erases b from a list kept in joining order. The bodies that leave most often (shots) joined last,
// so the search runs from the end.
bool eraseLatest(std::vector<PhysicsBody*>& list, const PhysicsBody* b) {
    const auto it = std::find(list.rbegin(), list.rend(), b);
    if (it == list.rend()) return false;
    list.erase(std::next(it).base());
    return true;
}
}  // namespace

void PhysicsWorld::bodyLeft(PhysicsBody* b) { eraseLatest(movers_, b); }

void PhysicsWorld::enqueue(PhysicsBody* b) {
    if (!space_) return;
    if (!b->queued_) {
        b->queued_ = true;
        b->retain();
        pending_.push_back(b);
    }
    if (flushing_) return;
    if (cpSpaceIsLocked(space_)) {
        if (!postStepQueued_) {
            postStepQueued_ = true;
            cpSpaceAddPostStepCallback(space_, &PhysicsWorld::onPostStep, this, this);
        }
        return;
    }
    flush();
}

void PhysicsWorld::onPostStep(cpSpace*, void*, void* data) {
    auto* w = static_cast<PhysicsWorld*>(data);
    w->postStepQueued_ = false;
    w->flush();
}

void PhysicsWorld::flush() {
    if (flushing_ || !space_) return;
    flushing_ = true;
    std::vector<Ref*> toRelease;
    // Removals may report separations whose callbacks queue more changes: run until quiet.
    for (size_t i = 0; i < pending_.size() && space_; ++i) {
        PhysicsBody* b = pending_[i];
        b->queued_ = false;
        reconcile(b);
        if (b->heldNode_) {
            // Valid until the frame's pool drains, whoever else let it go.
            b->heldNode_->autorelease();
            b->heldNode_ = nullptr;
        }
        toRelease.push_back(b);
    }
    pending_.clear();
    flushing_ = false;
    for (Ref* r : toRelease) r->release();
}

void PhysicsWorld::reconcile(PhysicsBody* b) {
    if (b->world_ != this) return;
    if (!b->wanted_) {
        if (b->inSpace_) {
            b->inSpace_ = false;  // shapes leaving now are no longer muted
            b->wanted_ = false;
            for (cpShape* s : b->shapes_) cpSpaceRemoveShape(space_, s);
            cpSpaceRemoveBody(space_, b->body_);
        }
        if (b->detachPending_) {
            b->detachPending_ = false;
            b->node_ = nullptr;
        }
        if (b->wanted_) return;  // re-entered from a separate callback
        b->world_ = nullptr;
        if (eraseLatest(bodies_, b)) {
            bodyLeft(b);
            b->release();  // the world's reference; the queue's keeps it alive until flush ends
        }
        // It left this world while its node went on into another scene's.
        if (b->node_ && b->node_->isRunning() && PhysicsWorld::of(b->node_) != this) b->onNodeEnter(b->node_);
        return;
    }
    if (b->shapesDirty_) {
        b->shapesDirty_ = false;
        if (b->inSpace_)
            for (cpShape* s : b->shapes_) cpSpaceRemoveShape(space_, s);
        b->buildShapes();
        if (b->inSpace_)
            for (cpShape* s : b->shapes_) cpSpaceAddShape(space_, s);
    }
    if (b->bodyDynamic_ != b->dynamic_) {
        cpBodySetType(b->body_, b->dynamic_ ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC);
        b->bodyDynamic_ = b->dynamic_;
        moversStale_ = true;
        b->applyMass();
    }
    if (!b->inSpace_) {
        cpSpaceAddBody(space_, b->body_);
        for (cpShape* s : b->shapes_) cpSpaceAddShape(space_, s);
        b->inSpace_ = true;
    }
    b->pushTransform();
}

void PhysicsWorld::addContactListener(PhysicsContactListener* l) {
    if (!l || std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) return;
    l->retain();
    listeners_.push_back(l);
}

void PhysicsWorld::removeContactListener(PhysicsContactListener* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    l->autorelease();  // it may be the one running
}

void PhysicsWorld::removeAllContactListeners() {
    for (auto* l : listeners_) l->autorelease();
    listeners_.clear();
}

// ---------------------------------------------------------------- contact dispatch

namespace {

PhysicsBody* bodyOf(cpShape* s) { return static_cast<PhysicsBody*>(cpShapeGetUserData(s)); }

bool live(PhysicsBody* b) { return b && b->getNode() && !b->isPendingRemoval(); }

bool colliding(PhysicsBody* a, PhysicsBody* b) {
    return (a->getCategoryBitmask() & b->getCollisionBitmask()) &&
           (b->getCategoryBitmask() & a->getCollisionBitmask());
}

bool reportable(PhysicsBody* a, PhysicsBody* b) {
    return (a->getCategoryBitmask() & b->getContactTestBitmask()) &&
           (b->getCategoryBitmask() & a->getContactTestBitmask());
}

// Whether any listener set the handler `h`: a report nobody handles is not prepared.
template <class H>
bool anyHandles(const std::vector<PhysicsContactListener*>& ls, H PhysicsContactListener::*h) {
    for (const PhysicsContactListener* l : ls)
        if (l->*h) return true;
    return false;
}

}  // namespace

bool PhysicsWorld::bodiesOf(cpArbiter* arb, PhysicsContact& c) {
    cpShape *sa, *sb;
    cpArbiterGetShapes(arb, &sa, &sb);
    c.bodyA = bodyOf(sa);
    c.bodyB = bodyOf(sb);
    return c.bodyA && c.bodyB;
}

bool PhysicsWorld::pointsAfterBeginWanted() const {
    for (const PhysicsContactListener* l : listeners_)
        if (l->pointsAfterBegin) return true;
    return false;
}

void PhysicsWorld::fillPoints(cpArbiter* arb, PhysicsContact& c, const PairState* st) const {
    cpContactPointSet set = cpArbiterGetContactPointSet(arb);
    c.pointCount = std::min(set.count, PhysicsContact::kMaxPoints);
    Node* parent = c.bodyA->getNode() ? c.bodyA->getNode()->getParent() : nullptr;
    const Affine toWorld = parent ? parent->getNodeToWorldTransform() : Affine{};
    for (int i = 0; i < c.pointCount; ++i) {
        Vec2 mid = (ev(set.points[i].pointA) + ev(set.points[i].pointB)) * 0.5f;
        c.points[i] = parent ? toWorld.apply(mid) : mid;
    }
    c.normal = ev(set.normal);
    if (st) {
        // What an earlier step saw: the same step's earlier report does not count.
        bool thisStep = st->step == steps_;
        c.previousCount = thisStep ? st->prevCount : st->curCount;
        for (int i = 0; i < c.previousCount; ++i) c.previousPoints[i] = thisStep ? st->prev[i] : st->cur[i];
    }
}

// A stale pointer (the arbiter reused for another pair, or its state freed) is told apart by the
// state's own record of its arbiter.
PhysicsWorld::PairState* PhysicsWorld::pairOf(const cpArbiter* arb) {
    auto* st = static_cast<PairState*>(cpArbiterGetUserData(arb));
    return st && st->arb == arb ? st : nullptr;
}

PhysicsWorld::PairState* PhysicsWorld::newPair(cpArbiter* arb) {
    PairState* st = pairOf(arb);
    if (!st && !freePairs_.empty()) {
        st = freePairs_.back();
        freePairs_.pop_back();
    }
    if (!st) st = &pairs_.emplace_back();
    *st = PairState{};
    st->arb = arb;
    cpArbiterSetUserData(arb, st);
    return st;
}

void PhysicsWorld::dropPair(cpArbiter* arb, PairState* st) {
    st->arb = nullptr;
    freePairs_.push_back(st);
    cpArbiterSetUserData(arb, nullptr);
}

void PhysicsWorld::remember(const PhysicsContact& c, PairState& st) const {
    if (st.step != steps_) {
        st.prevCount = st.curCount;
        for (int i = 0; i < st.curCount; ++i) st.prev[i] = st.cur[i];
        st.step = steps_;
    }
    st.curCount = c.pointCount;
    for (int i = 0; i < c.pointCount; ++i) st.cur[i] = c.points[i];
}

unsigned char PhysicsWorld::onBegin(cpArbiter* arb, cpSpace*, void* data) {
    auto* w = static_cast<PhysicsWorld*>(data);
    cpBody *ba, *bb;
    cpArbiterGetBodies(arb, &ba, &bb);
    if (cpBodyGetType(ba) == CP_BODY_TYPE_STATIC && cpBodyGetType(bb) == CP_BODY_TYPE_STATIC) return cpFalse;
    PhysicsContact c;
    if (!bodiesOf(arb, c)) return cpTrue;
    // A departing body neither collides nor reports any more.
    if (!live(c.bodyA) || !live(c.bodyB)) return cpFalse;
    bool collides = colliding(c.bodyA, c.bodyB);
    if (!reportable(c.bodyA, c.bodyB)) return collides ? cpTrue : cpFalse;
    w->fillPoints(arb, c, nullptr);
    PairState* st = w->newPair(arb);
    st->reported = true;
    st->collides = collides;
    bool keep = true;
    forEachHeld(w->listeners_, [&](PhysicsContactListener* l) {
        if (!live(c.bodyA) || !live(c.bodyB)) return false;
        if (l->onContactBegin && !l->onContactBegin(c)) keep = false;
        return true;
    });
    if (pairOf(arb) == st) w->remember(c, *st);
    return keep ? cpTrue : cpFalse;
}

unsigned char PhysicsWorld::onPreSolve(cpArbiter* arb, cpSpace*, void* data) {
    auto* w = static_cast<PhysicsWorld*>(data);
    PairState* st = pairOf(arb);
    if (!st) return cpTrue;
    PhysicsContact c;
    if (!bodiesOf(arb, c)) return cpTrue;
    if (!live(c.bodyA) || !live(c.bodyB)) return cpFalse;
    const bool points = w->pointsAfterBeginWanted();
    if (points) w->fillPoints(arb, c, st);
    bool keep = true;
    forEachHeld(w->listeners_, [&](PhysicsContactListener* l) {
        if (!live(c.bodyA) || !live(c.bodyB)) return false;
        if (l->onContactPreSolve && !l->onContactPreSolve(c)) keep = false;
        return true;
    });
    if (pairOf(arb) != st) return cpFalse;
    if (points) w->remember(c, *st);
    // A pair that is only reported, not collided, never gets a response.
    return keep && st->collides ? cpTrue : cpFalse;
}

void PhysicsWorld::onPostSolve(cpArbiter* arb, cpSpace*, void* data) {
    auto* w = static_cast<PhysicsWorld*>(data);
    if (!anyHandles(w->listeners_, &PhysicsContactListener::onContactPostSolve)) return;
    PairState* st = pairOf(arb);
    if (!st) return;
    PhysicsContact c;
    if (!bodiesOf(arb, c) || !live(c.bodyA) || !live(c.bodyB)) return;
    if (w->pointsAfterBeginWanted()) w->fillPoints(arb, c, st);
    forEachHeld(w->listeners_, [&](PhysicsContactListener* l) {
        if (!live(c.bodyA) || !live(c.bodyB)) return false;
        if (l->onContactPostSolve) l->onContactPostSolve(c);
        return true;
    });
}

void PhysicsWorld::onSeparate(cpArbiter* arb, cpSpace*, void* data) {
    auto* w = static_cast<PhysicsWorld*>(data);
    PairState* found = pairOf(arb);
    if (!found) return;
    const PairState st = *found;
    w->dropPair(arb, found);
    PhysicsContact c;
    // Balances a reported begin, also when one side is being removed.
    if (!bodiesOf(arb, c) || !c.nodeA() || !c.nodeB()) return;
    if (w->pointsAfterBeginWanted()) w->fillPoints(arb, c, &st);
    forEachHeld(w->listeners_, [&](PhysicsContactListener* l) {
        if (l->onContactSeparate) l->onContactSeparate(c);
        return true;
    });
}

// ---------------------------------------------------------------- debug drawing

void PhysicsWorld::setDebugDrawEnabled(bool on) {
    gDebugDraw = on;
    for (PhysicsWorld* w : allWorlds()) {
        if (on) {
            w->ensureDebugNode();
        } else if (w->debugNode_) {
            static_cast<DebugNode*>(w->debugNode_)->detachWorld();
            w->debugNode_->removeFromParent();
            w->debugNode_->release();
            w->debugNode_ = nullptr;
        }
    }
}

bool PhysicsWorld::isDebugDrawEnabled() { return gDebugDraw; }

void PhysicsWorld::ensureDebugNode() {
    if (debugNode_ || !scene_) return;
    debugNode_ = new DebugNode(this);
    debugNode_->init();
    scene_->addChild(debugNode_, 1 << 30);
}

void PhysicsWorld::debugDraw(Renderer& r) const {
    if (!gDebugDraw || debugMask_ == 0 || !space_) return;
    std::vector<Vertex> v;
    for (PhysicsBody* b : bodies_) {
        if (!b->inSpace_ || !b->node_) continue;
        Node* parent = b->node_->getParent();
        Affine t = parent ? parent->getNodeToWorldTransform() : Affine{};
        Color4B col = b->bodyDynamic_ ? Color4B{0, 255, 0, 110} : Color4B{0, 128, 255, 110};
        auto world = [&](cpVect local) { return t.apply(ev(cpBodyLocalToWorld(b->body_, local))); };
        for (size_t i = 0; i < b->shapes_.size() && i < b->defs_.size(); ++i) {
            cpShape* s = b->shapes_[i];
            std::vector<Vec2> ring;
            switch (b->defs_[i].kind) {
            case PhysicsBody::Kind::Circle: {
                cpVect c = cpCircleShapeGetOffset(s);
                double rad = cpCircleShapeGetRadius(s);
                for (int k = 0; k < 16; ++k) {
                    double a = k * 2 * kPi / 16;
                    ring.push_back(world(cpv(c.x + rad * std::cos(a), c.y + rad * std::sin(a))));
                }
                break;
            }
            case PhysicsBody::Kind::Box:
                for (int k = 0; k < cpPolyShapeGetCount(s); ++k) ring.push_back(world(cpPolyShapeGetVert(s, k)));
                break;
            case PhysicsBody::Kind::Segment: {
                cpVect a = cpSegmentShapeGetA(s), e = cpSegmentShapeGetB(s);
                cpVect n = cpvmult(cpSegmentShapeGetNormal(s), std::max(1.0, cpSegmentShapeGetRadius(s)));
                ring = {world(cpvadd(a, n)), world(cpvadd(e, n)), world(cpvsub(e, n)), world(cpvsub(a, n))};
                break;
            }
            }
            for (size_t k = 1; k + 1 < ring.size(); ++k)
                for (Vec2 p : {ring[0], ring[k], ring[k + 1]}) v.push_back(Vertex{p, col, {}});
        }
    }
    if (!v.empty()) r.drawTriangles(nullptr, v.data(), int(v.size()), nullptr, 0);
}

}  // namespace eng

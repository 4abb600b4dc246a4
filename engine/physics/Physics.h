#pragma once
// The physics world: Chipmunk2D behind a small node-facing API.
//
// Ownership: a scene that has physics owns one PhysicsWorld through its attachment slot
// (PhysicsWorld::create(scene)); a body finds its world through its node's scene when the node
// enters it, and leaves when the node exits or is removed. A body sits on a direct child of one
// layer and works in that layer's space (the node's position, rotation and scale).
//
// Nothing steps the world on its own: the owner calls step(1.0) once per frame. Changes that
// Chipmunk refuses while it steps (adding, removing, type switches, shape rebuilds, re-indexing
// moved static bodies) are queued and applied when the step ends; a body waiting to leave gets
// no more begin / pre-solve / post-solve reports, only the separate that its removal causes.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace eng { class Node; }  // Node.h names it before declaring it
#include "engine/Node.h"

struct cpBody;
struct cpShape;
struct cpSpace;
struct cpArbiter;

namespace eng {

class PhysicsWorld;
class Scene;

struct PhysicsMaterial {
    float density = 1.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
};

class PhysicsBody : public NodeAttachment {
public:
    // Geometry in the node's unscaled space, centred on the node's centre (offset moves it).
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& m = {}, const Vec2& offset = {});
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& m = {}, const Vec2& offset = {});
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& m = {},
                                          float border = 1.0f);
    ~PhysicsBody() override;

    Node* getNode() const { return node_; }
    PhysicsWorld* getWorld() const { return world_; }

    void setDynamic(bool d);
    bool isDynamic() const { return dynamic_; }
    // The node's tag unless one was set.
    int getTag() const;
    void setTag(int t) { tag_ = t; tagSet_ = true; }

    void setMass(float m);  // kept positive: Chipmunk cannot step a massless dynamic body
    float getMass() const;
    void setVelocity(const Vec2& v);
    Vec2 getVelocity() const;

    // Read when a pair of bodies begins to touch: they decide whether it collides and is reported.
    void setCategoryBitmask(uint32_t m);
    void setCollisionBitmask(uint32_t m);
    void setContactTestBitmask(uint32_t m);
    uint32_t getCategoryBitmask() const { return category_; }
    uint32_t getCollisionBitmask() const { return collision_; }
    uint32_t getContactTestBitmask() const { return contactTest_; }
    // Bodies of one non-zero group never meet: no collision, no report, and no narrow-phase test
    // either (the pair is dropped before Chipmunk looks at the shapes). 0, the default, is none.
    void setGroup(uintptr_t g);
    uintptr_t getGroup() const { return group_; }
    // Pass-through: a body of pass class c (1..31; 0, the default, is none) and a body that passes
    // through c never meet, dropped as early as one group's pair. For pairs that nothing in a
    // world can ever make meet; the masks, read when a pair begins, decide every other pair.
    static constexpr unsigned kPassClasses = 32;
    void setPassClass(unsigned c);  // out of range: none
    unsigned getPassClass() const { return passClass_; }
    void setPassesThrough(uint32_t classes);  // bit c: passes through class c (bit 0 is ignored)
    uint32_t getPassesThrough() const { return passes_; }

    // For a body its node carries along every step (a shot flown by a move action, its velocity
    // left at zero): the broad phase widens the body's box ahead of it by a few steps of its last
    // move, so the index re-files it every few steps instead of every one; and the step skips
    // integrating it while nothing else moves it (no velocity, force, push-out or gravity), which
    // would leave it where it is. Contacts are still found on the exact shapes; off by default.
    void setFollowsNodeMotion(bool on);
    bool followsNodeMotion() const { return followsMotion_; }
    Vec2 getLastNodeMotion() const { return lastMotion_; }  // one step's move, as the index leads it

    // Where the body stands in its layer's space (for tests and debug drawing).
    Vec2 getPosition() const;
    float getRotation() const;  // degrees, clockwise like the node's
    // Bounding box of all shapes in the layer's space.
    Rect getShapesBoundingBox() const;
    bool isInSpace() const { return inSpace_; }
    bool isPendingRemoval() const { return inSpace_ && !wanted_; }

    // NodeAttachment
    void onNodeTransformChanged(Node* n) override;
    void onNodeEnter(Node* n) override;
    void onNodeExit(Node* n) override;
    void onNodeDetached(Node* n) override;

private:
    friend class PhysicsWorld;
    friend class Node;
    enum class Kind { Circle, Box, Segment };
    struct ShapeDef {
        Kind kind;
        Vec2 a, b;       // circle/box: offset in a; segment: the two ends
        float radius = 0;  // circle radius or segment half-border
        Size size;       // box
        PhysicsMaterial material;
    };
    PhysicsBody();
    static PhysicsBody* make(const ShapeDef& d);
    void attach(Node* n);
    void buildShapes();
    void freeShapes();
    void applyFilter();
    void applyMass();
    void pushTransform();   // node -> body
    void pullTransform();   // body -> node, after a step
    float naturalMass() const;
    void requestSync();

    Node* node_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    cpBody* body_ = nullptr;
    std::vector<ShapeDef> defs_;
    std::vector<cpShape*> shapes_;
    float builtScaleX_ = 1, builtScaleY_ = 1;
    bool dynamic_ = true;
    bool bodyDynamic_ = true;  // what Chipmunk currently holds
    float mass_ = -1;          // < 0: from density and area
    int tag_ = 0;
    bool tagSet_ = false;
    uint32_t category_ = 0xffffffffu, collision_ = 0xffffffffu, contactTest_ = 0;
    uintptr_t group_ = 0;
    unsigned passClass_ = 0;
    uint32_t passes_ = 0;
    bool followsMotion_ = false;
    Vec2 lastMotion_;
    bool wanted_ = false;   // should be in the world's space
    bool inSpace_ = false;  // is in it
    bool shapesDirty_ = false, queued_ = false;
    bool writingBack_ = false;
    Node* heldNode_ = nullptr;  // kept alive while its removal waits for the step's end
    bool detachPending_ = false;  // taken off node_ inside a step: forget it once out of the space
};

// One report about a pair of touching shapes. Points are in world (scene) coordinates, like
// touches; a point slot that Chipmunk did not fill stays (0, 0).
struct PhysicsContact {
    static constexpr int kMaxPoints = 4;
    PhysicsBody* bodyA = nullptr;
    PhysicsBody* bodyB = nullptr;
    Vec2 points[kMaxPoints];
    int pointCount = 0;
    Vec2 previousPoints[kMaxPoints];  // the previous step's points of this contact
    int previousCount = 0;
    Vec2 normal;  // from A to B
    Node* nodeA() const { return bodyA ? bodyA->getNode() : nullptr; }
    Node* nodeB() const { return bodyB ? bodyB->getNode() : nullptr; }
};

// Contact callbacks, run inside step() on the main thread. A pair is reported when
// (A.category & B.contactTest) and (B.category & A.contactTest) are both non-zero.
class PhysicsContactListener : public Ref {
public:
    static PhysicsContactListener* create();
    bool init() { return true; }
    // false: no response and no pre-solve until the shapes part (separate still comes).
    std::function<bool(PhysicsContact&)> onContactBegin;
    // false: no response for this step.
    std::function<bool(PhysicsContact&)> onContactPreSolve;
    std::function<void(PhysicsContact&)> onContactPostSolve;
    std::function<void(PhysicsContact&)> onContactSeparate;
    // Off: this listener reads no points after a pair's begin. While every listener says so,
    // pre-solve, post-solve and separate reports come without points (counts 0, normal zero),
    // which spares filling Chipmunk's point set on every step of every touching pair. A begin
    // always carries its points; previous points are those of the last report that had any.
    bool pointsAfterBegin = true;
};

class PhysicsWorld : public NodeAttachment {
public:
    // Gives the scene a world (replacing none it already has); the scene owns it.
    static PhysicsWorld* create(Scene* scene);
    static PhysicsWorld* of(const Node* sceneOrNodeInIt);
    ~PhysicsWorld() override;

    void setGravity(const Vec2& g);
    Vec2 getGravity() const;
    // One fixed step; dynamic bodies write their position back to their nodes afterwards.
    void step(float dt);
    bool isStepping() const { return stepping_; }

    void addContactListener(PhysicsContactListener* l);  // retained
    void removeContactListener(PhysicsContactListener* l);
    void removeAllContactListeners();

    // Debug drawing: the mask picks what the world would draw; nothing is drawn unless the
    // developer toggle is on (off by default; TB_PHYSICS_DEBUG=1 in the environment turns it on).
    void setDebugDrawMask(int mask) { debugMask_ = mask; }
    int getDebugDrawMask() const { return debugMask_; }
    static void setDebugDrawEnabled(bool on);
    static bool isDebugDrawEnabled();
    void debugDraw(Renderer& r) const;

    size_t bodyCount() const { return bodies_.size(); }
    cpSpace* space() const { return space_; }

    void onNodeDetached(Node* n) override;
    bool init(Scene* scene);

private:
    friend class PhysicsBody;
    PhysicsWorld() = default;
    void enqueue(PhysicsBody* b);
    void flush();
    void reconcile(PhysicsBody* b);
    void teardown();
    static unsigned char onBegin(cpArbiter*, cpSpace*, void*);
    static unsigned char onPreSolve(cpArbiter*, cpSpace*, void*);
    static void onPostSolve(cpArbiter*, cpSpace*, void*);
    static void onSeparate(cpArbiter*, cpSpace*, void*);
    static void onPostStep(cpSpace*, void*, void*);
    // What the world keeps of a reported pair, reached through the arbiter's user data.
    struct PairState {
        const cpArbiter* arb = nullptr;  // the pair it belongs to; null while free
        bool reported = false;
        bool collides = true;
        unsigned long step = 0;  // the step that recorded cur
        Vec2 cur[PhysicsContact::kMaxPoints], prev[PhysicsContact::kMaxPoints];
        int curCount = 0, prevCount = 0;
    };
    static bool bodiesOf(cpArbiter* arb, PhysicsContact& c);
    bool pointsAfterBeginWanted() const;
    void fillPoints(cpArbiter* arb, PhysicsContact& c, const PairState* st) const;
    static PairState* pairOf(const cpArbiter* arb);
    PairState* newPair(cpArbiter* arb);
    void dropPair(cpArbiter* arb, PairState* st);
    void remember(const PhysicsContact& c, PairState& st) const;
    void ensureDebugNode();

    cpSpace* space_ = nullptr;
    Scene* scene_ = nullptr;
    bool stepping_ = false, flushing_ = false, postStepQueued_ = false;
    unsigned long steps_ = 0;
    std::vector<PhysicsBody*> bodies_;   // retained, in the space or about to be
    std::vector<PhysicsBody*> pending_;  // bodies with queued changes
    std::vector<PhysicsContactListener*> listeners_;
    int debugMask_ = 0;
    Node* debugNode_ = nullptr;
    std::deque<PairState> pairs_;       // stable addresses: arbiters point into it
    std::vector<PairState*> freePairs_;
    std::vector<PhysicsBody*> moved_;   // the dynamic bodies one step writes back
    // The bodies Chipmunk may hold as dynamic, in the order of bodies_: the write-back after a
    // step reads these instead of every body (most are static blocks). Rebuilt from bodies_ when
    // a body's type changes; a body joining bodies_ joins the end, a leaving one leaves it.
    std::vector<PhysicsBody*> movers_;
    bool moversStale_ = false;
    void bodyJoined(PhysicsBody* b);
    void bodyLeft(PhysicsBody* b);
};

}  // namespace eng

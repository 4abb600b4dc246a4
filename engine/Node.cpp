/*
 * Keeps the scene tree: ownership of children, their drawing order, transforms, entering and
 * leaving the running scene, and drawing. A parent holds one reference to each child, while
 * parent_ is a plain back pointer. Adding a child to a running node enters it at once; removing
 * one exits it and leaves its last reference to the autorelease pool. Changes of z only mark the
 * list dirty, and the sort waits for the next visit() or an explicit sortAllChildren(). Actions
 * and timers live in the director's managers, keyed by the node, so cleanup() and the destructor
 * have to clear them there.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {
// Arrival numbers are global so that a child moved between parents still sorts after the
// children that were there before it.
unsigned g_arrival = 0;

ActionManager& actions() { return *Director::getActionManager(); }
Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
}  // namespace

Node::Node() = default;

namespace {
#ifdef ENG_POOL_ASAN
constexpr bool kNodesPooled = false;
#else
constexpr bool kNodesPooled = true;
#endif

// Pool slots promise no more than line alignment, so stricter types go to the heap. The answer
// depends on the alignment alone, so new and delete of one object agree on where it lives.
bool pooled(std::align_val_t al) { return kNodesPooled && size_t(al) <= NodePool::kLine; }
}  // namespace

void* Node::operator new(size_t bytes, std::align_val_t al) {
    return pooled(al) ? NodePool::allocate(bytes) : ::operator new(bytes, al);
}

// An exception leaving a noexcept function would end the program, so a failed allocation is turned
// into null here.
void* Node::operator new(size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
    try {
        return Node::operator new(bytes, al);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The destructor is virtual, so bytes is the size of the real type, and the pool finds the size
// class from it: 200 bytes round up to 4 lines, a slot of 256. A wrong size would put the slot on
// another class's free list.
void Node::operator delete(void* p, size_t bytes, std::align_val_t al) {
    if (pooled(al)) NodePool::deallocate(p, bytes);
    else ::operator delete(p, al);
}

Node* Node::create() { return makeRef<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    // Only a node nobody holds gets here: its children and owned objects go with it.
    actions().dropTarget(this);
    scheduler().unscheduleAllForTarget(this);
    for (Node* c : children_) {
        // Someone else may still hold the child, and it would be left with a pointer to a dead
        // parent.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    removeAllEventListeners();
    if (attachment_) {
        NodeAttachment* a = attachment_;
        // Cleared before the hook runs, so nothing the hook calls on this node reaches the
        // attachment again.
        attachment_ = nullptr;
        a->onNodeDetached(this);
        a->release();
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZ_, child->tag_);
}

void Node::addChild(Node* child, int localZ) {
    if (child) addChild(child, localZ, child->tag_);
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!child || child == this || child->parent_) return;  // a node has one parent
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    if (!children_.empty()) {
        const Node* last = children_.back();
        // Only a lower z than the last child's breaks the order. After a last child of z 5, a new
        // one of z 5 is already in place, since its arrival number is higher; one of z 3 needs the
        // sort.
        if (last->localZ_ > localZ) childrenDirty_ = true;
    }
    children_.push_back(child);
    // Last, because the hook may look at its parent and siblings or remove the child again, and
    // for that the links must be complete.
    if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// index must be the child's place in children_. The child leaves the list before its hooks run,
// but keeps parent_ through onExit() and cleanup(), so they can still reach the parent. The
// reference addChild() took passes to the pool.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    children_.erase(children_.begin() + long(index));
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // Not released at once: whoever is iterating over it this frame (an action step, a physics
    // callback, input dispatch) may still touch it. The pool releases it at frame end.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // Searched from the end: the children removed most often (shots, effects) came last.
    auto it = std::find(children_.rbegin(), children_.rend(), child);
    // A hook that removes the child a second time passes the parent check above but is no longer
    // in the list, so it ends here. The reverse iterator becomes an index: with 5 children and a
    // match second from the end, rend() - it is 4 and the index 3.
    if (it != children_.rend()) detachChild(child, size_t(children_.rend() - it) - 1, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // An exit hook may add or remove children of this node: take them one at a time.
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

// The arrival number stays, so among children of equal z the moved one takes its place by age, not
// at the end.
void Node::reorderChild(Node* child, int localZ) {
    if (!child || child->parent_ != this) return;
    if (child->localZ_ != localZ) {
        child->localZ_ = localZ;
        childrenDirty_ = true;
    }
}

void Node::setLocalZOrder(int z) {
    // Only the parent can mark its list dirty. Without a parent the value is just stored, and
    // addChild(child) uses it later.
    if (parent_) parent_->reorderChild(this, z);
    else localZ_ = z;
}

void Node::sortAllChildren() {
    if (!childrenDirty_) return;
    // Nearly sorted in practice (a few z changes per frame): insertion sort is cheap and stable.
    for (size_t i = 1; i < children_.size(); ++i) {
        Node* n = children_[i];
        size_t j = i;
        // Arrival must be compared too, as a child can come back to an old z. With A older than B,
        // both at z 1, raising A to 2 sorts to B, A; setting A back to 1 then has to move it ahead
        // of B again.
        while (j > 0 && (children_[j - 1]->localZ_ > n->localZ_ ||
                         (children_[j - 1]->localZ_ == n->localZ_ && children_[j - 1]->arrival_ > n->arrival_))) {
            children_[j] = children_[j - 1];
            --j;
        }
        children_[j] = n;
    }
    childrenDirty_ = false;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a scene, as in a tree not yet added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---------------------------------------------------------------- properties

void Node::setPosition(const Vec2& p) {
    position_ = p;
    // Told after the value is stored, so an attachment that reads the node back sees the new one.
    // Scale and rotation do the same.
    if (attachment_) attachment_->onNodeTransformChanged(this);
}

void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }

void Node::setContentSize(const Size& s) { size_ = s; }

void Node::setScaleX(float s) {
    scaleX_ = s;
    if (attachment_) attachment_->onNodeTransformChanged(this);
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    if (attachment_) attachment_->onNodeTransformChanged(this);
}

void Node::setRotation(float deg) {
    rotation_ = deg;
    if (attachment_) attachment_->onNodeTransformChanged(this);
}

// ---------------------------------------------------------------- transforms

Affine Node::getNodeToParentTransform() const {
    // p_parent = base + R·S·(p - anchor), R turning clockwise on screen (y up).
    const Vec2 ap = getAnchorPointInPoints();
    float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
    float cs = 1, sn = 0;
    // Unrotated nodes skip the trigonometry and get an exact 1 and 0. At 90 degrees cs is 0 and sn
    // 1, so at scale 1 local (1, 0) goes to (0, -1): right turns to down, which is clockwise.
    if (rotation_ != 0) {
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Affine m;
    m.a = cs * scaleX_;
    m.b = -sn * scaleX_;
    m.c = sn * scaleY_;
    m.d = cs * scaleY_;
    // The offset is chosen so that the anchor lands on base. With ap (50, 25), position (200,
    // 100), scale 2 and no rotation, tx is 100 and ty 50, and local (50, 25) maps back to (200,
    // 100). When the anchor is ignored, adding ap puts the local origin on the position at scale 1
    // without rotation, while scaling and turning still go around the anchor.
    Vec2 base = ignoreAnchor_ ? position_ + ap : position_;
    m.tx = base.x - (m.a * ap.x + m.c * ap.y);
    m.ty = base.y - (m.b * ap.x + m.d * ap.y);
    return m;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each parent goes on the left, so the node's own transform is applied first and the root's
    // last. Nothing is cached: the cost grows with depth, and a change in an ancestor counts at
    // once.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Rect Node::getBoundingBox() const {
    Affine t = getNodeToParentTransform();
    // All four corners are needed once the node is turned: a 100 x 50 node at 90 degrees spans 50
    // x 100 in its parent. Children that reach outside the node's own size are not counted.
    Vec2 c[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({size_.width, size_.height}),
                 t.apply({0, size_.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // Measured from the anchor instead of the lower left corner, so a point on the anchor gives
    // (0, 0).
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* t) const {
    return t ? convertToNodeSpace(t->getLocation()) : Vec2();
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter() {
    // Set before any hook runs, so a child added by one is entered by addChild() straight away.
    running_ = true;
    if (attachment_) attachment_->onNodeEnter(this);
    // Over a copy: a hook may add children (entered as they are added) or remove any of them,
    // itself included, and no other child may be skipped for it.
    forEachHeld(children_, [this](Node* c) {
        // Skips a child that a sibling's hook has removed, and one the attachment's hook added,
        // which addChild() has already entered.
        if (c->parent_ == this && !c->running_) c->onEnter();
        return true;
    });
}

void Node::onExit() {
    forEachHeld(children_, [this](Node* c) {
        if (c->parent_ == this && c->running_) c->onExit();
        return true;
    });
    // The reverse of onEnter(): the children leave first, and the attachment hears of it while
    // running_ is still true.
    if (attachment_) attachment_->onNodeExit(this);
    running_ = false;
}

void Node::setRunningRecursive(bool running) {
    // Acts only on a change, so repeated calls with the same value do not run the hooks twice;
    // onEnter() and onExit() carry it down the tree.
    if (running && !running_) onEnter();
    else if (!running && running_) onExit();
}

// Stops the actions and timers of the whole subtree but leaves the tree as it is. A child removed
// without cleanup keeps its own, which suits a node that will be added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* a) {
    actions().addAction(a, this);
    return a;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* a) { actions().removeAction(a, this); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

// ---------------------------------------------------------------- scheduler

void Node::scheduleUpdate() { scheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }
// Empty on purpose: a subclass that calls scheduleUpdate() overrides it.
void Node::update(float) {}

void Node::schedule(TimerFn fn, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler().schedule(this, std::move(fn), interval, repeat, delay, key);
}

void Node::schedule(TimerFn fn, float interval, const std::string& key) {
    scheduler().schedule(this, std::move(fn), interval, kRepeatForever, 0, key);
}

void Node::scheduleOnce(TimerFn fn, float delay, const std::string& key) {
    scheduler().scheduleOnce(this, std::move(fn), delay, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

// ---------------------------------------------------------------- input

void Node::addEventListener(EventListener* l) {
    if (!l || l->owner() == this) return;
    if (Node* old = l->owner()) old->removeEventListener(l);
    l->retain();
    l->setOwner(this);
    listeners_.push_back(l);
}

void Node::removeEventListener(EventListener* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    // The owner is cleared first, because the release may destroy the listener.
    l->setOwner(nullptr);
    l->release();
}

void Node::removeAllEventListeners() {
    std::vector<EventListener*> ls;
    // The list is emptied before any release, so code run by one finds no half-cleared list.
    ls.swap(listeners_);
    for (EventListener* l : ls) {
        l->setOwner(nullptr);
        l->release();
    }
}

// ---------------------------------------------------------------- attachment

void Node::setAttachment(NodeAttachment* a) {
    if (a == attachment_) return;
    if (a) a->retain();
    NodeAttachment* old = attachment_;
    // The new attachment is in place before the old one's hook runs, and the old one is released
    // only after it.
    attachment_ = a;
    if (old) {
        old->onNodeDetached(this);
        old->release();
    }
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& r, const Affine& parentToWorld) {
    if (!visible_) return;
    // The loops below split the list at the first child with z of 0 or more, which works only on a
    // sorted list. Children of z -1, 0 and 3 give the order -1, this node, 0, 3, so a negative z
    // draws behind the parent.
    sortAllChildren();
    const Affine world = parentToWorld.concat(getNodeToParentTransform());
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(r, world);
    draw(r, world);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world);
}

// A plain node only groups and places its children; subclasses with something to show override it.
void Node::draw(Renderer&, const Affine&) {}

}  // namespace eng

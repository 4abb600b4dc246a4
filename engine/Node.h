#pragma once
// The scene-graph node. Children are placed in the parent's content space with the origin at
// the parent's lower-left, whatever the parent's anchor. Children draw in ascending local z;
// equal z keeps insertion order. Opacity and colour apply to the node itself only.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/LinePool.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class ActionManager;
class EventListener;
class Node;
class PhysicsBody;
class Renderer;
class Scene;
struct Touch;

// Something that follows a node's transform and life (the physics body). The node retains it.
class NodeAttachment : public Ref {
public:
    virtual void onNodeTransformChanged(Node*) {}  // position, rotation or scale set
    virtual void onNodeEnter(Node*) {}
    virtual void onNodeExit(Node*) {}
    virtual void onNodeDetached(Node*) {}           // replaced or the node is destroyed
};

class alignas(64) Node : public Ref {
public:
    // Every node lives in the node pool (engine/LinePool.h); those over 1 KiB, or aligned
    // wider than a line, on the heap. Sanitizer builds take every node from the heap, so that a
    // leaked node is reported and a freed one's room is not at once the next node's.
    static void* operator new(size_t bytes, std::align_val_t al);
    static void* operator new(size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, size_t bytes, std::align_val_t al);

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child);                  // keeps the child's own z and tag
    virtual void addChild(Node* child, int localZ);
    virtual void addChild(Node* child, int localZ, int tag);
    Node* getChildByTag(int tag) const;                  // direct children only, first match
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZ);
    // Children in drawing order (ascending z, then insertion order).
    void sortAllChildren();
    Scene* getScene() const;  // the scene this node is in, or null

    // --- properties ---
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    int getLocalZOrder() const { return localZ_; }
    void setLocalZOrder(int z);  // reorders in the parent
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return size_; }
    virtual void setScale(float s) { setScaleX(s); setScaleY(s); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, positive = clockwise on screen.
    virtual void setRotation(float deg);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    // Scenes and layers: positioned by their lower-left corner, still turning about the anchor.
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }

    // --- transforms ---
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Rect getBoundingBox() const;  // in the parent's space, scale and anchor included
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;  // relative to the anchor point
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* t) const;

    // --- lifecycle: subclasses call the base ---
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and scheduled callbacks, recursively.
    virtual void cleanup();

    // --- actions ---
    Action* runAction(Action* a);
    void stopAllActions();
    void stopAction(Action* a);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduler ---
    using TimerFn = std::function<void(float)>;
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // repeat: extra runs after the first (kRepeatForever for no end).
    void schedule(TimerFn fn, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(TimerFn fn, float interval, const std::string& key);
    void scheduleOnce(TimerFn fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    static constexpr unsigned kRepeatForever = 0xfffffffeu;

    // --- input: listeners owned by the node, asked in scene-graph order ---
    void addEventListener(EventListener* l);
    void removeEventListener(EventListener* l);
    void removeAllEventListeners();
    const std::vector<EventListener*>& getEventListeners() const { return listeners_; }

    // --- physics (defined with the physics world) ---
    PhysicsBody* getPhysicsBody() const;
    void setPhysicsBody(PhysicsBody* b);
    NodeAttachment* getAttachment() const { return attachment_; }
    void setAttachment(NodeAttachment* a);  // retains a, detaches and releases the old one

    // --- drawing ---
    // Draws children below 0, self, children at or above 0. Invisible nodes draw nothing.
    virtual void visit(Renderer& r, const Affine& parentToWorld);
    virtual void draw(Renderer& r, const Affine& nodeToWorld);

protected:
    Node();
    template <class T, class... A>
    friend T* makeRef(A&&... args);
    void setRunningRecursive(bool running);
    void detachChild(Node* child, size_t index, bool cleanup);

    // The fields every frame's action pass and position updates read come first, so that a node
    // they touch costs one cache line: with hundreds of units their nodes no longer fit the cache.
    int tag_ = -1;
    Vec2 position_;
    NodeAttachment* attachment_ = nullptr;

private:
    friend class ActionManager;
    // What the action manager keeps of this node, on the same line: its record there, the one
    // action the frame's pass may step without reading the record (null when the record must be
    // read), the number running, the node's place in the manager's order and the manager's id
    // (0: none). A node with one running action then costs the pass its own line and the action's.
    void* actionRecord_ = nullptr;
    Action* actionAlone_ = nullptr;
    uint32_t actionsRunning_ = 0;
    uint32_t actionOrder_ = 0;
    uint32_t actionOwner_ = 0;

protected:
    bool running_ = false;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool childrenDirty_ = false;
    // From here on what drawing, the tree and input read.
    int localZ_ = 0;
    Node* parent_ = nullptr;
    Vec2 anchor_{0, 0};
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    unsigned arrival_ = 0;  // insertion order among equal z
    std::vector<Node*> children_;
    std::vector<EventListener*> listeners_;
    void* userData_ = nullptr;
    std::string name_;
};

}  // namespace eng

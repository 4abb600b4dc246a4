/*
 * Checks the node tree against a small scene: the order in which siblings are kept and drawn,
 * lookup by tag, colours, coordinates, and what becomes of nodes that leave. Probes, timers and
 * attachments write into the fixture's log, and a recording renderer keeps the draw calls, so
 * order can be compared as well as content. Lifetime tests rely on the frame: removed nodes stay
 * usable until the frame's end, and actions and timers advance when frames run while their node is
 * on the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Actions.h"
#include "engine/Scheduler.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

using NodeTest = SceneFixture;

// The tolerance is for rotations, whose sines and cosines are not exact in floats.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}

TEST_F(NodeTest, ChildrenDrawInZThenInsertionOrder) {
    // Children are named a, b, c in the order they are added, with these z values. For {1, -1, 1,
    // -1}, b and d come first at -1, then a and c at 1, which gives "bdac".
    struct Case { std::vector<int> zs; std::string order; };
    const Case cases[] = {
        {{0, 0, 0}, "abc"},
        {{2, 1, 0}, "cba"},
        {{1, -1, 1, -1}, "bdac"},
        {{0, 5, 0, -3, 5}, "dacbe"},
    };
    for (const Case& c : cases) {
        // Drops the names left by the case before.
        log.clear();
        Node* parent = Node::create();
        scene->addChild(parent);
        for (size_t i = 0; i < c.zs.size(); ++i)
            parent->addChild(Probe::create(&log, std::string(1, char('a' + i))), c.zs[i]);
        RecordingRenderer r;
        // Probes log their names as they are visited, so the log is the drawing order.
        parent->visit(r, Affine{});
        std::string got;
        for (auto& s : log) got += s;
        EXPECT_EQ(got, c.order);
        parent->removeFromParent();
    }
}

TEST_F(NodeTest, ZChangedEveryFrameKeepsArrivalAmongEquals) {
    Node* parent = Node::create();
    scene->addChild(parent);
    std::vector<Probe*> ps;
    for (char ch : std::string("abcd")) {
        ps.push_back(Probe::create(&log, std::string(1, ch)));
        parent->addChild(ps.back(), 0);
    }
    RecordingRenderer r;
    // The z values are now a 3, b 0, c -1, d 0, so the first visit gives c b d a.
    ps[0]->setLocalZOrder(3);  // a to the front
    ps[2]->setLocalZOrder(-1); // c to the back
    parent->visit(r, Affine{});
    // With a at 0 again it ties with b and d. It was added before them, so it must go back in
    // front: c a b d. A sort that merely kept the current order among equals would leave it behind
    // d.
    ps[0]->setLocalZOrder(0);  // back among equals: arrival decides again
    parent->visit(r, Affine{});
    std::string got;
    for (auto& s : log) got += s;
    // Both visits are in the log, one after the other; the two literals join into one string.
    EXPECT_EQ(got, "cbda" "cabd");
}

// Removal finds the child wherever it stands (first, last, middle, after a reorder) and leaves
// the others in their order.
TEST_F(NodeTest, RemovingAnyChildLeavesTheOthersInOrder) {
    // The letters of removed are taken out one by one from left to right; left is what must
    // remain, in order.
    struct Case { const char* removed; std::string left; bool sortFirst; };
    const Case cases[] = {
        {"a", "bcdef", false}, {"f", "abcde", false}, {"c", "abdef", false},
        {"fa", "bcde", false}, {"bdf", "ace", false}, {"abcdef", "", false},
        {"e", "fdbac", true},  {"fc", "dbae", true},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        scene->addChild(parent);
        std::vector<Node*> kids;
        // With sortFirst, odd children get -i and even ones i: a 0, b -1, c 2, d -3, e 4, f -5.
        // The tag holds the child's letter, so the order can be read back later.
        for (int i = 0; i < 6; ++i) {
            kids.push_back(Node::create());
            // sorted by z, the children stand f d b a c e
            parent->addChild(kids.back(), c.sortFirst ? (i % 2 ? -i : i) : 0, 'a' + i);
        }
        // Sorting now moves the children away from the places they were added at, so removal has
        // to find them where they stand.
        if (c.sortFirst) parent->sortAllChildren();
        for (const char* r = c.removed; *r; ++r) parent->removeChild(kids[size_t(*r - 'a')]);
        std::string got;
        for (Node* n : parent->getChildren()) got += char(n->getTag());
        EXPECT_EQ(got, c.left) << "removed " << c.removed;
        // The removed children can still be read because no frame has run since they were created.
        for (const char* r = c.removed; *r; ++r) EXPECT_EQ(kids[size_t(*r - 'a')]->getParent(), nullptr);
        parent->removeFromParent();
    }
}

TEST_F(NodeTest, LookupByTagIsDirectChildrenFirstMatch) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* deep = Node::create();
    // Both children get tag 7, to show that the first one added is found.
    scene->addChild(a, 0, 7);
    scene->addChild(b, 0, 7);
    a->addChild(deep, 0, 9);
    EXPECT_EQ(scene->getChildByTag(7), a);
    // The node tagged 9 is a grandchild, so a lookup from the scene does not see it.
    EXPECT_EQ(scene->getChildByTag(9), nullptr);
    EXPECT_EQ(a->getChildByTag(9), deep);
    // Takes out just the first match, which leaves b to be found next.
    scene->removeChildByTag(7);
    EXPECT_EQ(scene->getChildByTag(7), b);
    EXPECT_EQ(a->getParent(), nullptr);
    // It is still a child of a, but its scene is found through its ancestors and a has left.
    EXPECT_EQ(deep->getScene(), nullptr);
    EXPECT_EQ(b->getScene(), scene);
}

TEST_F(NodeTest, OpacityAndTintDoNotCascade) {
    LayerColor* parent = LayerColor::create({10, 20, 30, 100}, 50, 50);
    LayerColor* child = LayerColor::create({200, 210, 220, 255}, 10, 10);
    parent->addChild(child);
    scene->addChild(parent);
    parent->setOpacity(40);
    // Setting the colour after the opacity must leave the alpha at 40.
    parent->setColor({1, 2, 3});
    RecordingRenderer r;
    scene->visit(r, Affine{});
    ASSERT_EQ(r.calls.size(), 2u);
    // The parent draws before its child, so call 0 is the parent.
    EXPECT_EQ(r.calls[0].v[0].color, (Color4B{1, 2, 3, 40}));
    EXPECT_EQ(r.calls[1].v[0].color, (Color4B{200, 210, 220, 255}));
    EXPECT_EQ(child->getOpacity(), 255);
}

TEST_F(NodeTest, ColourLayerDrawsOneSolidQuadWhereItSits) {
    Layer* turned = Layer::create();
    // A layer turns about the window centre, so a point (x, y) in it lands on (1136 - x, 640 - y).
    turned->setRotation(180);
    scene->addChild(turned);
    LayerColor* c = LayerColor::create({9, 8, 7, 200}, 50, 40);
    c->setPosition(10, 20);
    turned->addChild(c);
    turned->addChild(LayerColor::create({1, 1, 1, 0}, 5, 5));  // fully transparent: draws nothing
    RecordingRenderer r;
    scene->visit(r, Affine{});
    // A single call also shows that the transparent layer added nothing.
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& call = r.calls[0];
    // A null texture marks a plain colour fill.
    EXPECT_EQ(call.tex, nullptr);
    ASSERT_EQ(call.v.size(), 4u);
    // Turned about the window centre (568, 320): (10,20) lands on (1126,620).
    const Vec2 expected[4] = {{1126, 620}, {1076, 620}, {1076, 580}, {1126, 580}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(call.v[size_t(i)].pos.x, expected[i].x, 1e-3);
        EXPECT_NEAR(call.v[size_t(i)].pos.y, expected[i].y, 1e-3);
        EXPECT_EQ(call.v[size_t(i)].color, (Color4B{9, 8, 7, 200}));
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    EXPECT_EQ(call.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

TEST_F(NodeTest, BoundingBoxIncludesScaleAndAnchor) {
    struct Case { Vec2 anchor; float sx, sy, rot; Rect box; };
    // The node is 40 by 20 with its anchor at (100, 50). Scaled by 2 and 3 about its middle it is
    // 80 by 60, so its origin is (100 - 40, 50 - 30) = (60, 20). Turned by 90 degrees its sides
    // swap to 20 by 40, with the origin at (90, 30).
    const Case cases[] = {
        {{0, 0}, 1, 1, 0, {100, 50, 40, 20}},
        {{0.5f, 0.5f}, 1, 1, 0, {80, 40, 40, 20}},
        {{0.5f, 0.5f}, 2, 3, 0, {60, 20, 80, 60}},
        {{1, 0}, 0.5f, 1, 0, {80, 50, 20, 20}},
        {{0.5f, 0.5f}, 1, 1, 90, {90, 30, 20, 40}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize({40, 20});
        n->setPosition(100, 50);
        n->setAnchorPoint(c.anchor);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rot);
        Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.origin.x, c.box.origin.x, 1e-3);
        EXPECT_NEAR(b.origin.y, c.box.origin.y, 1e-3);
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
    }
}

TEST_F(NodeTest, PointConversionFollowsParentsAndTurnsClockwise) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setContentSize({10, 10});
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setPosition(10, 0);
    inner->setRotation(90);
    outer->addChild(inner);
    scene->addChild(outer);
    // Inner's anchor (5,5) sits at outer (10,0) = world (120,100). Its +x turns to screen-down.
    expectNear(inner->convertToWorldSpace({5, 5}), {120, 100});
    // One unit along inner's x turns clockwise into one unit down, which outer's scale doubles:
    // 100 - 2 = 98.
    expectNear(inner->convertToWorldSpace({6, 5}), {120, 98});
    // The AR calls measure from the anchor point instead of the lower left corner, so (0, 0) here
    // is the (5, 5) above.
    expectNear(inner->convertToWorldSpaceAR({0, 0}), {120, 100});
    expectNear(inner->convertToNodeSpace({120, 98}), {6, 5});
    expectNear(inner->convertToNodeSpaceAR({120, 98}), {1, 0});
}

TEST_F(NodeTest, LayerSitsByLowerLeftAndTurnsAboutWindowCentre) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Node* n = Node::create();
    n->setPosition(100, 100);
    layer->addChild(n);
    EXPECT_EQ(layer->getContentSize(), (Size{1136, 640}));
    expectNear(n->convertToWorldSpace({0, 0}), {100, 100});
    layer->setRotation(180);
    // Turned half way about (568, 320): 1136 - 100 = 1036 and 640 - 100 = 540.
    expectNear(n->convertToWorldSpace({0, 0}), {1036, 540});
    // The position is applied after the turn, so the node moves right by 10 and not left.
    layer->setPosition(10, 0);
    expectNear(n->convertToWorldSpace({0, 0}), {1046, 540});
}

// Fixes the order within a frame: actions, then timers, then the release of what was removed.
TEST_F(NodeTest, NodeRemovedDuringFrameStaysValidUntilFrameEnds) {
    Probe* victim = Probe::create(&log, "victim");
    scene->addChild(victim);
    Node* driver = Node::create();
    scene->addChild(driver);
    bool sawAlive = false;
    driver->runAction(CallFunc::create([&] { victim->removeFromParent(); }));
    // A delay of 0 makes the timer fire in the same frame as the action above, after it.
    driver->scheduleOnce([&](float) {
        // Removed by the action step of this frame, not yet released.
        sawAlive = victim->getName() == "victim" && victim->getParent() == nullptr;
        log.push_back("timer");
    }, 0, "probe");
    frames(1);
    EXPECT_TRUE(sawAlive);
    // The victim's own name is missing because it was gone before the scene was drawn; its release
    // comes after the timer.
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "~victim"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimersWithoutKeepsThem) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* kept = Node::create();
    Node* cleaned = Node::create();
    parent->addChild(kept);
    parent->addChild(cleaned);
    int ticks = 0;
    for (Node* n : {kept, cleaned}) {
        // Moves 60 units in one second, which is one unit per frame at 60 frames a second.
        n->runAction(MoveBy::create(1, {60, 0}));
        n->schedule([&](float) { ++ticks; }, 0, "tick");
        // Both nodes are about to lose their parent and are still inspected after frames have run,
        // so the test holds a reference to each until the end.
        n->retain();
    }
    // Removed first and without cleanup, so that the next line, which does clean up, reaches just
    // the other node.
    parent->removeChild(kept, false);
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(kept->isScheduled("tick"));
    frames(2);
    EXPECT_EQ(ticks, 0);  // off the scene: paused
    scene->addChild(kept);
    frames(30);
    // The count comes from the kept node alone, one tick per frame; the timer of the cleaned one
    // is gone.
    EXPECT_EQ(ticks, 30);
    // The move went on from where it stood and lost no time while off the scene: 30 frames at one
    // unit each.
    EXPECT_NEAR(kept->getPositionX(), 30, 1e-3);
    kept->release();
    cleaned->release();
}

// Writes each notice, and its own destruction, to the log. It keeps a plain pointer, so the log
// must outlive it.
class RecordingAttachment : public NodeAttachment {
public:
    explicit RecordingAttachment(std::vector<std::string>* log) : log_(log) {}
    void onNodeTransformChanged(Node*) override { log_->push_back("moved"); }
    void onNodeEnter(Node*) override { log_->push_back("enter"); }
    void onNodeExit(Node*) override { log_->push_back("exit"); }
    void onNodeDetached(Node*) override { log_->push_back("detached"); }
    ~RecordingAttachment() override { log_->push_back("freed"); }

private:
    std::vector<std::string>* log_;
};

TEST_F(NodeTest, AttachmentFollowsTransformAndLife) {
    Node* n = Node::create();
    // A new object starts with one reference, which the test gives back once the node has taken
    // its own.
    auto* a = new RecordingAttachment(&log);
    n->setAttachment(a);
    a->release();  // the node holds it now
    n->setPosition(1, 2);
    n->setRotation(30);
    n->setScale(2);  // x and y
    n->setOpacity(3);  // not a transform
    scene->addChild(n);
    n->removeFromParent();
    frames(1);  // the pool frees the node, which lets go of the attachment
    // Position and rotation report one move each and the scale two, which makes four. Opacity adds
    // none, and neither does joining the scene. The node lets go before the attachment is freed.
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "moved", "moved", "moved", "enter", "exit",
                                             "detached", "freed"}));
}

TEST_F(NodeTest, DestroyedParentReleasesItsChildren) {
    Node* parent = Node::create();
    parent->addChild(Probe::create(&log, "child"));
    // Keeps the parent alive when the frame empties the pool; the child then lives through its
    // parent alone.
    parent->retain();
    frames(1);
    // Still empty because the child was neither freed nor, being off the scene, drawn.
    EXPECT_TRUE(log.empty());
    // The last reference goes here, so parent and child are destroyed at once, with no frame
    // needed.
    parent->release();
    EXPECT_EQ(log, (std::vector<std::string>{"~child"}));
}

// A node whose exit or enter hook runs a caller's code, as widgets do through their callbacks.
class HookNode : public Node {
public:
    static HookNode* create() { return makeRef<HookNode>(); }
    std::function<void(HookNode*)> onExitHook, onEnterHook;
    void onExit() override {
        // The hook runs before the base class has done its exit work, so the caller's code may
        // change the tree while the parent is still going through its children.
        if (onExitHook) onExitHook(this);
        Node::onExit();
    }
    void onEnter() override {
        // The base class goes first, so the hook sees a node that has already entered.
        Node::onEnter();
        if (onEnterHook) onEnterHook(this);
    }
};

// A parent holding a hook node followed by two plain siblings.
struct Family {
    Node* parent = Node::create();
    HookNode* first = HookNode::create();
    Node* second = Node::create();
    Node* third = Node::create();
    Family() {
        // The hook node must come first, so that siblings are still waiting their turn when its
        // hook changes the list. The cast gives the list a single element type.
        for (Node* n : {static_cast<Node*>(first), second, third}) parent->addChild(n);
    }
};

TEST_F(NodeTest, HookRemovingANodeSkipsNoSiblingOnExitOrEnter) {
    struct Case { const char* name; bool removeSelf; };
    for (const Case c : {Case{"removes itself", true}, Case{"removes the sibling after it", false}}) {
        SCOPED_TRACE(c.name);
        Family f;
        scene->addChild(f.parent);
        // With three children, removing the first or the second during the walk shifts those after
        // it. A walk by plain index would then step over one.
        f.first->onExitHook = [&](HookNode* self) {
            if (c.removeSelf) self->removeFromParent();
            else f.second->removeFromParent();
        };
        int ticks = 0;
        for (Node* n : {f.second, f.third}) n->schedule([&](float) { ++ticks; }, 0, "tick");
        f.parent->retain();
        // Leaving without cleanup keeps the timers, so a sibling whose exit was skipped would go
        // on ticking and be caught below.
        f.parent->removeFromParentAndCleanup(false);
        // Checked before frames run, since a child removed by the hook may be freed at the end of
        // the next one.
        for (Node* n : {static_cast<Node*>(f.first), f.second, f.third}) EXPECT_FALSE(n->isRunning());
        frames(2);
        EXPECT_EQ(ticks, 0);  // kept, but paused off the scene
        f.parent->release();
    }
    // An enter hook that removes its own node leaves every remaining child entered.
    Family f;
    // The node leaves while the parent is still letting its children enter; the two behind it must
    // get their turn all the same.
    f.first->onEnterHook = [&](HookNode* self) { self->removeFromParent(); };
    scene->addChild(f.parent);
    EXPECT_FALSE(f.first->isRunning());
    EXPECT_TRUE(f.second->isRunning());
    EXPECT_TRUE(f.third->isRunning());
}

}  // namespace
}  // namespace eng::test

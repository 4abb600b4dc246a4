/*
 * Drives the event dispatcher with made-up touches, keys, controller events and text, and compares
 * the calls that listeners get, in order, with an expected list. Most tests hang listeners on
 * nodes of the fixture's scene; each callback appends a short text to the shared log, which is
 * compared at the end. Touches are sent straight to the dispatcher and answered within the call,
 * while posted events wait in a queue until a frame runs. A touch is offered in turn by a began
 * call, and what follows goes only to the listeners that claimed it by returning true.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

class InputTest : public SceneFixture {
public:
    EventDispatcher& d() { return *director()->getEventDispatcher(); }

    // A listener on a new node at z under `parent` that logs its name for every call.
    TouchListener* listen(Node* parent, int z, const std::string& name, bool claim, bool swallow) {
        Node* n = Node::create();
        parent->addChild(n, z);
        auto* l = TouchListener::create();
        // Swallowing counts only together with a claim: a listener that refuses lets the touch
        // pass on even with this set.
        l->swallowTouches = swallow;
        // Name and claim are captured by value, since the callbacks run long after this function
        // has returned.
        l->onTouchBegan = [this, name, claim](Touch*) {
            log.push_back("began " + name);
            return claim;
        };
        // Coordinates are cut to whole numbers, so a move from 10 to 20 reads "moved claimer
        // 10>20".
        l->onTouchMoved = [this, name](Touch* t) {
            log.push_back("moved " + name + " " + std::to_string(int(t->getPreviousLocation().x)) + ">" +
                          std::to_string(int(t->getLocation().x)));
        };
        l->onTouchEnded = [this, name](Touch*) { log.push_back("ended " + name); };
        l->onTouchCancelled = [this, name](Touch*) { log.push_back("cancelled " + name); };
        n->addEventListener(l);
        // Returned so that a test can still change the listener, for instance disable it.
        return l;
    }
};

TEST_F(InputTest, FrontMostFirstClaimSwallowAndRefusal) {
    struct L { bool claim, swallow; };
    struct Case { L back, middle, front; std::vector<std::string> expected; };
    // In the fourth row the front refuses, so its swallow flag does nothing and the middle is
    // asked; the middle claims and swallows, so the back never hears of the touch. In the third
    // the front claims without swallowing, which lets the middle claim as well, and both get the
    // end.
    const Case cases[] = {
        {{false, false}, {false, false}, {false, false}, {"began front", "began middle", "began back"}},
        {{true, true}, {true, true}, {true, true}, {"began front", "ended front"}},
        {{true, false}, {true, true}, {true, false}, {"began front", "began middle", "ended front", "ended middle"}},
        {{true, true}, {true, true}, {false, true}, {"began front", "began middle", "ended middle"}},
        {{true, false}, {false, false}, {true, false},
         {"began front", "began middle", "began back", "ended front", "ended back"}},
    };
    for (const Case& c : cases) {
        // Each case gets a new scene, so that no listener of the case before can answer.
        director()->reset();
        scene = Scene::create();
        director()->runWithScene(scene);
        log.clear();
        // Drawing order decides, not the order of adding: front is added first with the highest z.
        listen(scene, 5, "front", c.front.claim, c.front.swallow);
        // Back and middle are ordered by z inside the group, 1 before 0, and the group as a whole,
        // at 0, comes after the front at 5.
        Node* group = Node::create();
        scene->addChild(group, 0);
        listen(group, 0, "back", c.back.claim, c.back.swallow);
        listen(group, 1, "middle", c.middle.claim, c.middle.swallow);
        d().touchBegan(1, {10, 10});
        d().touchEnded(1, {10, 10});
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(InputTest, NodeListenersBeforeFixedOnesByPriority) {
    auto fixed = [&](const std::string& name, int prio) {
        auto* l = TouchListener::create();
        // Refuses, so that the touch goes on to each listener in turn and the log shows the whole
        // order.
        l->onTouchBegan = [this, name](Touch*) { log.push_back(name); return false; };
        d().addFixedListener(l, prio);
        return l;
    };
    TouchListener* last = fixed("fixed 2", 2);
    fixed("fixed -1", -1);
    auto* remover = TouchListener::create();
    remover->onTouchBegan = [&](Touch*) {
        log.push_back("remover");
        // A removal during the dispatch holds at once: "fixed 2" is still to come for this very
        // touch, yet it is not called.
        d().removeFixedListener(remover);  // itself, and the one after it
        d().removeFixedListener(last);
        return false;
    };
    d().addFixedListener(remover, 1);
    // Even at z -10 a node's listener comes before the fixed ones, which follow by rising
    // priority.
    listen(scene, -10, "node", false, false);
    d().touchBegan(1, {0, 0});
    // The second touch finds only the node and "fixed -1", as both removals last.
    d().touchBegan(2, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"began node", "fixed -1", "remover", "began node", "fixed -1"}));
}

TEST_F(InputTest, HiddenNodesAskedButDisabledAndOffSceneSkipped) {
    Node* hidden = Node::create();
    // Neither visibility nor position keeps a listener from being asked; a callback that cares
    // must check for itself.
    hidden->setVisible(false);
    hidden->setPosition(-5000, -5000);  // parked off screen
    scene->addChild(hidden);
    listen(hidden, 0, "hidden", false, false);
    // Set to claim and swallow, so that being asked by mistake would show in the log and also take
    // the touch from the hidden one.
    listen(scene, 0, "disabled", true, true)->setEnabled(false);
    // The reference keeps the node alive, as no parent holds it.
    RefPtr<Node> detached(Node::create());
    listen(detached.get(), 0, "detached", true, true);
    d().touchBegan(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"began hidden"}));
}

TEST_F(InputTest, MovedAndEndedGoOnlyToTheClaimer) {
    listen(scene, 0, "refuser", false, false);
    listen(scene, 1, "claimer", true, false);
    d().touchBegan(3, {10, 0});
    d().touchMoved(3, {20, 0});
    // The previous location is that of the last move, not of the start: 20>35, not 10>35.
    d().touchMoved(3, {35, 0});
    d().touchMoved(4, {99, 0});  // no one holds touch 4
    d().touchCancelled(3, {35, 0});
    d().touchEnded(3, {35, 0});  // already over
    EXPECT_EQ(log, (std::vector<std::string>{"began claimer", "began refuser", "moved claimer 10>20",
                                             "moved claimer 20>35", "cancelled claimer"}));
}

TEST_F(InputTest, ClaimersShareOneTouchForItsWholeLife) {
    std::vector<Touch*> seen;
    for (int i = 0; i < 2; ++i) {
        auto* l = TouchListener::create();
        // Both listeners claim and neither swallows, so each gets all three calls and seen ends
        // with six entries.
        l->onTouchBegan = [&](Touch* t) { seen.push_back(t); return true; };
        l->onTouchMoved = [&](Touch* t) { seen.push_back(t); };
        l->onTouchEnded = [&](Touch* t) {
            seen.push_back(t);
            // At the end, at (3,3), the start is still (1,1) and the previous location is the
            // move's (2,2), which leaves a delta of (1,1).
            EXPECT_EQ(t->getStartLocation(), (Vec2{1, 1}));
            EXPECT_EQ(t->getPreviousLocation(), (Vec2{2, 2}));
            EXPECT_EQ(t->getDelta(), (Vec2{1, 1}));
        };
        scene->addEventListener(l);
    }
    d().touchBegan(7, {1, 1});
    d().touchMoved(7, {2, 2});
    d().touchEnded(7, {3, 3});
    // Must hold before seen[0] is read below.
    ASSERT_EQ(seen.size(), 6u);
    // Compares pointers: both listeners get the same Touch object from began to ended.
    for (Touch* t : seen) EXPECT_EQ(t, seen[0]);
}

TEST_F(InputTest, AListenerHoldingATouchIsOfferedTheNextOnItsOwn) {
    listen(scene, 0, "a", true, false);
    d().touchBegan(1, {0, 0});
    d().touchBegan(2, {0, 0});  // a second finger while the first is down
    d().touchEnded(2, {0, 0});
    // The end of touch 2 leaves the claim on touch 1 in place, so this move still arrives.
    d().touchMoved(1, {1, 0});
    d().touchEnded(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"began a", "began a", "ended a", "moved a 0>1", "ended a"}));
}

TEST_F(InputTest, SecondBeginForATouchStillDownCancelsTheFirst) {
    listen(scene, 0, "a", true, false);
    d().touchBegan(1, {0, 0});
    // The old claim is cancelled before the new touch is offered, so the listener never holds two
    // claims under one id, and the single end below closes the second.
    d().touchBegan(1, {5, 0});  // the end of the first was lost
    d().touchEnded(1, {5, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"began a", "cancelled a", "began a", "ended a"}));
}

TEST_F(InputTest, ClaimerRemovingItsNodeStaysSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = TouchListener::create();
    l->swallowTouches = true;
    l->onTouchBegan = [n](Touch*) {
        // The node leaves the scene in the middle of its own callback, and the claim is made after
        // that.
        n->removeFromParent();
        return true;
    };
    l->onTouchEnded = [this](Touch*) { log.push_back("ended on a removed node"); };
    n->addEventListener(l);
    // Would log "began below" if asked; the empty log shows that the claim swallowed the touch
    // although its node had just been removed.
    listen(scene, -1, "below", false, false);
    d().touchBegan(1, {0, 0});
    frames(2);  // the node and its listener are gone but for the claim
    d().touchMoved(1, {1, 0});
    d().touchEnded(1, {1, 0});
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, KeysControllersAndTextReachEveryEnabledListener) {
    for (int i = 0; i < 3; ++i) {
        Node* n = Node::create();
        scene->addChild(n, i);
        auto* k = KeyboardListener::create();
        // The key code is printed as a character, so KeyCode::A gives "down2a" from the listener
        // on the third node.
        k->onKeyPressed = [this, i](KeyCode c) { log.push_back("down" + std::to_string(i) + char(int(c))); };
        k->onKeyReleased = [this, i](KeyCode) { log.push_back("up" + std::to_string(i)); };
        // The middle one is off, so only 2 and 0 appear, the higher z first.
        k->setEnabled(i != 1);
        n->addEventListener(k);
    }
    auto* pad = ControllerListener::create();
    pad->onConnected = [this](int id) { log.push_back("pad " + std::to_string(id)); };
    pad->onKeyDown = [this](int, ControllerButton b) { log.push_back("button " + std::to_string(int(b))); };
    pad->onAxis = [this](int, ControllerAxis a, float v) {
        log.push_back("axis " + std::to_string(int(a)) + " " + std::to_string(int(v * 10)));
    };
    d().addFixedListener(pad, 0);
    auto* text = TextInputListener::create();
    text->onText = [this](const std::string& s) { log.push_back("text " + s); };
    scene->addEventListener(text);

    // Events come out in the order they were posted, whatever their kind, so the expected list
    // follows these calls.
    d().post({InputEvent::Kind::KeyDown, 0, {}, KeyCode::A});
    d().post({InputEvent::Kind::ControllerConnected, 2});
    d().post({InputEvent::Kind::ControllerKeyDown, 2, {}, KeyCode::None, int(ControllerButton::Start)});
    // Posted as 3.0 but logged as 10, not 30: the value is limited to 1 before the listener gets
    // it.
    d().post({InputEvent::Kind::ControllerAxis, 2, {}, KeyCode::None, int(ControllerAxis::LeftY), 3.0f});
    InputEvent t{InputEvent::Kind::Text};
    t.text = "坦克";
    d().post(t);
    d().post({InputEvent::Kind::KeyUp, 0, {}, KeyCode::Escape});
    EXPECT_TRUE(log.empty());  // queued until the frame starts
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"down2a", "down0a", "pad 2", "button 6", "axis 1 10", "text 坦克",
                                             "up2", "up0"}));
}

}  // namespace
}  // namespace eng::test

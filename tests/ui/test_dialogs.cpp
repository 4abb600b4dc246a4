// Dialog touch protocol and the message box's close through its hosts.
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/ScreenHooks.h"
#include "ui_fixture.h"

namespace {

using namespace eng;

// Stands in for the login screen: hears its dialogs' buttons.
class LoginStandIn : public Layer, public DialogEventHandler {
public:
    static LoginStandIn* create() { return makeRef<LoginStandIn>(); }
    // Keeps the ids in arrival order, so comparing the whole vector checks both which button
    // reported and how often.
    void doEventHandler(int id) override { pressed.push_back(id); }
    std::vector<int> pressed;
};

// Stacks three layers: the touch counter at the bottom, the owner at 1 above it, and the dialog as
// a child of the owner. Whatever the dialog does not claim shows up in below->began.
class DialogTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // At 100 by 50 and centred on their positions, button A covers x 50 to 150 and B covers x
        // 250 to 350, both y 75 to 125. The touch points in the tests rely on these ranges.
        png("ui/a.png", 100, 50, {200, 0, 0, 255});
        png("ui/a_on.png", 100, 50, {255, 80, 80, 255});
        png("ui/b.png", 100, 50, {0, 0, 200, 255});
        png("ui/b_on.png", 100, 50, {80, 80, 255, 255});
        below = uitest::Below::create();
        scene->addChild(below);
        owner = LoginStandIn::create();
        owner->setTag(11);
        scene->addChild(owner, 1);
    }
    // A dialog at the window's lower-left with buttons A (id 1) at (100, 100) and B (id 2) at (300, 100).
    DialogLayer* dialog(bool modal, int ownerTag = 11, bool buttons = true) {
        DialogLayer* d = DialogLayer::create(Size(600, 400));
        d->SetParentTag(ownerTag);
        d->SetTouchedValue(modal);
        // Without buttons a and b stay null, so tests that touch them must ask for buttons.
        if (buttons) {
            a = ButtonSprite::InitButtonFile("ui/a.png", "ui/a_on.png", "ui/a.png");
            a->nButtonID = 1;
            d->AddButtonSprite(a, Vec2(100, 100), 1, 1);
            b = ButtonSprite::InitButtonFile("ui/b.png", "ui/b_on.png", "ui/b.png");
            b->nButtonID = 2;
            d->AddButtonSprite(b, Vec2(300, 100), 1, 2);
        }
        owner->addChild(d, 5);
        return d;
    }
    uitest::Below* below = nullptr;
    LoginStandIn* owner = nullptr;
    ButtonSprite* a = nullptr;
    ButtonSprite* b = nullptr;
};

TEST_F(DialogTest, CreationTagsTheDialog) {
    DialogLayer* d = DialogLayer::create(Size(320, 200));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getTag(), 41);
    EXPECT_EQ(d->getContentSize(), Size(320, 200));
}

// A tap outside every button: swallowed by a modal dialog, passed on by another.
class ModalTest : public DialogTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

// The first tap lies outside the 600 by 400 dialog and the second inside it but off both buttons.
// A modal dialog therefore has to claim touches over the whole window, and a non-modal one has to
// let both through, even within its own area.
TEST_P(ModalTest, TapOutsideButtons) {
    const auto [modal, buttons] = GetParam();
    dialog(modal, 11, buttons);
    tap(Vec2(900, 500));
    tap(Vec2(500, 300));
    EXPECT_EQ(below->began, modal ? 0 : 2);
    EXPECT_TRUE(owner->pressed.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModalTest,
                         ::testing::Values(std::tuple{true, false}, std::tuple{false, false}, std::tuple{true, true},
                                           std::tuple{false, true}));

// The dialog is not modal here, so a zero count below shows that the pressed button itself claims
// the touch.
TEST_F(DialogTest, PressShowsThePressedPictureAndClaimsTheTouch) {
    dialog(false);
    // Began and ended are sent separately because the pressed picture can be seen only between
    // them.
    input()->touchBegan(1, Vec2(100, 100));
    EXPECT_TRUE(a->getButtonStatus());
    EXPECT_EQ(shown(a), "a_on.png");
    EXPECT_EQ(shown(b), "b.png");
    input()->touchEnded(1, Vec2(100, 100));
    EXPECT_EQ(below->began, 0);
    EXPECT_EQ(owner->pressed, std::vector<int>{1});
    EXPECT_EQ(shown(a), "a.png");
}

TEST_F(DialogTest, PressThatMovesFromAToBReportsB) {
    dialog(true);
    input()->touchBegan(1, Vec2(100, 100));
    // (200, 100) is in the gap between A, which ends at x 150, and B, which starts at x 250, so
    // the press leaves A before it enters B.
    input()->touchMoved(1, Vec2(200, 100));
    input()->touchMoved(1, Vec2(300, 100));
    input()->touchEnded(1, Vec2(300, 100));
    EXPECT_EQ(owner->pressed, std::vector<int>{2});
    EXPECT_FALSE(a->getButtonStatus());
    EXPECT_FALSE(b->getButtonStatus());
}

TEST_F(DialogTest, EndingOutsideReportsNothingAndLeavesEveryButtonNormal) {
    dialog(true);
    input()->touchBegan(1, Vec2(300, 100));
    ASSERT_TRUE(b->getButtonStatus());
    // No move is sent first, so handling the end of the touch has to reset B by itself.
    input()->touchEnded(1, Vec2(500, 300));
    EXPECT_TRUE(owner->pressed.empty());
    for (ButtonSprite* x : {a, b}) EXPECT_FALSE(x->getButtonStatus());
    EXPECT_EQ(shown(a), "a.png");
    EXPECT_EQ(shown(b), "b.png");
}

// Reporting needs two things together: the parent tag set to 11 and a parent that is a
// DialogEventHandler. With tag 29 the tap on A is silent although the real parent is a handler.
TEST_F(DialogTest, OnlyTheLoginOwnerTagReportsAndOnlyToARealHandler) {
    dialog(true, 29);
    tap(Vec2(100, 100));
    EXPECT_TRUE(owner->pressed.empty());
    // Owner tag 11 but the parent is no handler: nothing is called.
    auto* plain = Layer::create();
    // Order 9 puts this layer above the owner at 1, so its dialog gets the touch before the modal
    // one does.
    scene->addChild(plain, 9);
    DialogLayer* d = DialogLayer::create(Size(600, 400));
    d->SetParentTag(11);
    auto* c = ButtonSprite::InitButtonFile("ui/a.png", "ui/a_on.png", "ui/a.png");
    c->nButtonID = 7;
    d->AddButtonSprite(c, Vec2(100, 300), 1, 7);
    plain->addChild(d);
    tap(Vec2(100, 300));
    EXPECT_TRUE(owner->pressed.empty());
}

TEST_F(DialogTest, ElementsWithoutZStackInOrderAndButtonsKeepTheirTag) {
    png("ui/bg.png", 600, 400);
    DialogLayer* d = dialog(false);
    d->SetDialogBackground("ui/bg.png", false);
    d->AddDialogPhoto("ui/a.png", false, Vec2(10, 10), 77);
    d->AddDialogPhoto("ui/missing.png", false, Vec2(10, 10), 78);
    d->AddMenuButton(MenuItemImage::create("ui/a.png", "ui/a_on.png", nullptr), Vec2(50, 50));
    d->AddMenuButton(nullptr, Vec2(50, 50));
    // The photo gets order 1 and the menu below gets 2, so the missing picture added between them
    // uses up no number. The null menu item adds no child, which is why one menu is counted.
    EXPECT_EQ(d->getChildByTag(77)->getLocalZOrder(), 1);
    EXPECT_EQ(d->getChildByTag(78), nullptr);
    EXPECT_EQ(d->getChildByTag(2), b);
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
    int menus = 0;
    for (Node* c : d->getChildren()) {
        if (dynamic_cast<Menu*>(c)) {
            ++menus;
            EXPECT_EQ(c->getLocalZOrder(), 2);
        }
    }
    EXPECT_EQ(menus, 1);
}

TEST_F(DialogTest, DialogKeepsItsButtonsAlive) {
    DialogLayer* d = dialog(false);
    // Removing the child drops the parent's reference, and the frames let pending releases happen.
    // The button survives on the reference held by the dialog's own list, leaving a count of 1.
    d->removeChild(a);
    frames(2);
    ASSERT_EQ(d->GetButtons().size(), 2u);
    EXPECT_EQ(d->GetButtons()[0], a);
    EXPECT_EQ(a->getReferenceCount(), 1u);  // the dialog's own hold
    EXPECT_EQ(a->nButtonID, 1);
}

// --------------------------------------------------------------- message box

// A screen that hosts the message box: removes it and counts the calls.
class Host : public Layer, public MessageDialogHost {
public:
    // The hosts share one log, so it records the order of calls across them. The host borrows the
    // pointer and the log must outlive it.
    static Host* create(std::vector<int>* log) {
        Host* h = makeRef<Host>();
        h->log_ = log;
        return h;
    }
    void RemoveMessageDialogLayer() override {
        log_->push_back(getTag());
        // Clearing the pointer after removal keeps a second call from touching a box that may
        // already be gone. Hosts without a box just log their tag.
        if (box) {
            box->removeFromParent();
            box = nullptr;
        }
    }
    Node* box = nullptr;

private:
    std::vector<int>* log_ = nullptr;
};

class MessageBoxTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        png("SandUI/tip_box.png", 480, 240);
        png("SandUI/tip_box_close.png", 60, 40);
        below = uitest::Below::create();
        scene->addChild(below);
    }
    // The box is released automatically after creation, so the parent it is added to is what keeps
    // it alive. Tag 60 replaces the one set at creation, and the tests look the box up by 60.
    MessageDialogLayer* box(Node* parent) {
        auto* m = new MessageDialogLayer();
        EXPECT_TRUE(m->init());
        m->autorelease();
        m->setTag(60);
        parent->addChild(m, 20);
        return m;
    }
    uitest::Below* below = nullptr;
    std::vector<int> closed;
    // 60 below the centre of the 1136 by 640 window: 320 - 60 = 260.
    const Vec2 closeAt{568, 260};
};

TEST_F(MessageBoxTest, CreationLaysOutTheBox) {
    auto* m = new MessageDialogLayer();
    ASSERT_TRUE(m->init());
    m->autorelease();
    EXPECT_EQ(m->getTag(), 66);
    ASSERT_NE(m->getMessageLabel(), nullptr);
    // 15 above the window centre: 320 + 15 = 335.
    EXPECT_EQ(m->getMessageLabel()->getPosition(), Vec2(568, 335));
    EXPECT_EQ(m->getMessageLabel()->getColor(), (Color3B{142, 73, 53}));
    ASSERT_EQ(m->GetButtons().size(), 1u);
    EXPECT_EQ(m->GetButtons()[0]->getPosition(), closeAt);
    EXPECT_EQ(m->GetButtons()[0]->nButtonID, 0);
}

TEST_F(MessageBoxTest, ShortTextIsIgnored) {
    MessageDialogLayer* m = box(scene);
    // The length counts bytes: four characters of three UTF-8 bytes each make 12. The later calls
    // with 0 and -3 must leave this text in place, even when the text passed is not empty.
    m->setMessageText("连接失败", 12);
    m->setMessageText("", 0);
    m->setMessageText("x", -3);
    EXPECT_EQ(m->getMessageLabel()->getString(), "连接失败");
}

TEST_F(MessageBoxTest, PressGrowsTheCloseButtonAndReleaseShrinksIt) {
    MessageDialogLayer* m = box(scene);
    ButtonSprite* close = m->GetButtons()[0];
    // Sets a known resting scale, so the press has to reach 1.1 and the release has to come back
    // to 1.0.
    close->setScaleValue(1.0f);
    input()->touchBegan(1, closeAt);
    frames(10);
    EXPECT_NEAR(close->getScale(), 1.1f, 1e-4);
    EXPECT_TRUE(close->getButtonStatus());
    // Ending away from the button undoes the press without also closing the box.
    input()->touchEnded(1, Vec2(10, 10));
    frames(10);
    EXPECT_NEAR(close->getScale(), 1.0f, 1e-4);
    EXPECT_FALSE(close->getButtonStatus());
}

TEST_F(MessageBoxTest, CloseReachesEveryPresentHostOnceInOrder) {
    // Present: 19, 42, 9 (added in another order); 14 is a plain layer, not a host.
    std::vector<Host*> hosts;
    for (int tag : {19, 42, 9}) {
        Host* h = Host::create(&closed);
        h->setTag(tag);
        scene->addChild(h, 1);
        hosts.push_back(h);
    }
    auto* plain = Layer::create();
    plain->setTag(14);
    scene->addChild(plain, 1);
    hosts[1]->box = box(hosts[1]);
    tap(closeAt);
    // The box calls its hosts in an order of its own: neither the order they were added (19, 42,
    // 9) nor the order of their tags. The layer tagged 14 is skipped because it does not implement
    // MessageDialogHost.
    EXPECT_EQ(closed, (std::vector<int>{42, 9, 19}));
    EXPECT_EQ(hosts[1]->getChildByTag(60), nullptr);
    frames(2);
    // The tap that closes the box must not fall through to the layer below, even though the box is
    // gone afterwards.
    EXPECT_EQ(below->began, 0);
}

TEST_F(MessageBoxTest, TapOutsideTheCloseButtonDoesNothingAndReachesNothingBelow) {
    Host* h = Host::create(&closed);
    h->setTag(11);
    scene->addChild(h, 1);
    h->box = box(h);
    tap(Vec2(100, 600));
    // Close to the text and 80 above the close button's centre, so it lands on the box but misses
    // the button, which is 40 high.
    tap(Vec2(568, 340));
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(below->began, 0);
    EXPECT_NE(h->getChildByTag(60), nullptr);
}

}  // namespace

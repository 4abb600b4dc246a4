// The host screens' shared dialogs: waiting box, message box, shade and popup slots.
#include <cmath>
#include <memory>

#include "engine/Label.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/DialogHost.h"
#include "ui/ScreenHooks.h"
#include "ui_fixture.h"

namespace {

using namespace eng;
using ui::DialogHost;

// A host screen as the real ones are built: the dialogs on a member, the box's button routed back.
class HostStandIn : public Layer, public MessageDialogHost {
public:
    static HostStandIn* create() { return makeRef<HostStandIn>(); }
    void RemoveMessageDialogLayer() override { dialogs->RemoveMessage(); }
    std::unique_ptr<DialogHost> dialogs;
};

template <class T>
std::vector<T*> childrenOf(Node* n) {
    std::vector<T*> out;
    for (Node* c : n->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

class DialogHostTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        owner = HostStandIn::create();
        owner->setTag(11);
        scene->addChild(owner, 2);
        owner->dialogs = std::make_unique<DialogHost>(owner);
    }
    DialogHost& host() { return *owner->dialogs; }
    std::vector<DialogLayer*> boxes() { return childrenOf<DialogLayer>(owner); }
    std::vector<MessageDialogLayer*> messages() { return childrenOf<MessageDialogLayer>(owner); }
    HostStandIn* owner = nullptr;
};

TEST_F(DialogHostTest, OneWaitingBoxAtATimeCentredAndModal) {
    ASSERT_TRUE(host().ShowWaiting());
    EXPECT_FALSE(host().ShowWaiting(1));  // ignored: the first box and its type stay
    ASSERT_EQ(boxes().size(), 1u);
    DialogLayer* box = boxes()[0];
    EXPECT_EQ(box, host().GetWaiting());
    EXPECT_EQ(host().WaitingType(), 0);
    EXPECT_EQ(box->GetParentTag(), 29);
    EXPECT_EQ(box->getLocalZOrder(), 200);
    EXPECT_EQ(box->getContentSize(), Size(300, 200));
    EXPECT_EQ(box->getPosition(), Vec2(1136 / 2 - 150, 640 / 2 - 100));

    // Modal: a touch anywhere is claimed by the box and reaches nothing below.
    auto* below = uitest::Below::create();
    scene->addChild(below, 0);
    tap(Vec2(10, 10));
    EXPECT_EQ(below->began, 0);
}

// The time-out: at nWaitTimeSeconds, once, with the box's type, only while the box is up.
TEST_F(DialogHostTest, TimeOutTellsTheOwnerOnceWithTheWaitingType) {
    nWaitTimeSeconds = 2;
    std::vector<int> told;
    host().onWaitingTimeout = [&](int type) {
        told.push_back(type);
        host().RemoveWaiting();
    };
    host().ShowWaiting(1);
    frames(115);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(host().IsWaiting());
    frames(10);
    EXPECT_EQ(told, std::vector<int>{1});
    EXPECT_FALSE(host().IsWaiting());
    EXPECT_TRUE(boxes().empty());
    frames(200);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(DialogHostTest, WithoutAHandlerTheTimeOutJustRemovesTheBox) {
    nWaitTimeSeconds = 1;
    host().ShowWaiting();
    frames(65);
    EXPECT_FALSE(host().IsWaiting());
    EXPECT_TRUE(boxes().empty());
}

// An answer removing the box before its time-out: the time-out never fires, and a box shown later
// waits its own whole time.
TEST_F(DialogHostTest, AnAnswerBeforeTheTimeOutCancelsIt) {
    nWaitTimeSeconds = 2;
    int told = 0;
    host().onWaitingTimeout = [&](int) {
        ++told;
        host().RemoveWaiting();
    };
    host().ShowWaiting();
    frames(90);
    host().RemoveWaiting();
    host().RemoveWaiting();  // a second removal is harmless
    frames(60);
    EXPECT_EQ(told, 0);
    host().ShowWaiting();
    frames(100);  // 250 frames after the first box: its time-out would long have fired
    EXPECT_EQ(told, 0);
    frames(25);
    EXPECT_EQ(told, 1);
}

TEST_F(DialogHostTest, PictureStyleIsScaledFromItsLowerLeftWithItsOwnTimeOut) {
    nScaleUIPercent = 1.5f;
    png("login/login_link.png", 120, 40);
    host().SetWaitingStyle(ui::WaitingStyle::Picture("login/login_link.png", 8));
    int told = 0;
    host().onWaitingTimeout = [&](int) { ++told; };
    host().ShowWaiting();
    DialogLayer* box = host().GetWaiting();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentSize(), Size(320, 180));
    EXPECT_EQ(box->getLocalZOrder(), 30);
    EXPECT_FLOAT_EQ(box->getScale(), 1.5f);
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(box->getPosition(), Vec2(568 - 160 * 1.5f, 320 - 90 * 1.5f));
    auto pictures = childrenOf<Sprite>(box);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(shown(pictures[0]), "login_link.png");
    EXPECT_EQ(pictures[0]->getPosition(), Vec2(160, 90));
    EXPECT_EQ(pictures[0]->getLocalZOrder(), 30);
    frames(8 * 60 - 5);
    EXPECT_EQ(told, 0);
    frames(10);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(host().IsWaiting());  // this handler keeps the box
}

TEST_F(DialogHostTest, MessageBoxGrowsOverTheScreenAndKeepsTheLatestText) {
    nScaleUIPercent = 2.0f;
    host().ShowMessage("first");
    ASSERT_EQ(messages().size(), 1u);
    MessageDialogLayer* box = messages()[0];
    EXPECT_EQ(box->getTag(), DialogHost::kMessageTag);
    EXPECT_EQ(box->getLocalZOrder(), 300);
    EXPECT_FLOAT_EQ(box->getScale(), 0.f);
    EXPECT_EQ(box->getMessageLabel()->getString(), "first");
    frames(5);  // 0.08 s: at the overshoot
    EXPECT_NEAR(box->getScale(), 2.3f, 0.05f);
    frames(10);
    EXPECT_NEAR(box->getScale(), 2.2f, 1e-4f);

    host().ShowMessage("second");  // one box; the kept text is the newest
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(box->getMessageLabel()->getString(), "first");
    EXPECT_EQ(host().MessageText(), "second");
}

TEST_F(DialogHostTest, TheBoxButtonClosesItThroughItsHost) {
    png("SandUI/tip_box_close.png", 80, 40);
    host().ShowMessage("gone soon");
    frames(12);
    tap(Vec2(568, 320 - 60 * 1.1f));  // the close button, below the window centre
    EXPECT_FALSE(host().IsMessageShown());
    EXPECT_EQ(host().MessageText(), "");
    EXPECT_EQ(messages().size(), 1u);  // still shrinking
    frames(12);
    EXPECT_TRUE(messages().empty());
}

// A message arriving while the last box shrinks away is shown in a box of its own, not dropped.
TEST_F(DialogHostTest, AMessageDuringTheCloseGetsANewBox) {
    host().ShowMessage("old");
    frames(12);
    host().RemoveMessage();
    host().RemoveMessage();  // again while shrinking: nothing more
    frames(3);
    host().ShowMessage("new");
    frames(20);
    auto left = messages();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], host().GetMessage());
    EXPECT_EQ(left[0]->getMessageLabel()->getString(), "new");
    EXPECT_EQ(host().MessageText(), "new");
}

TEST_F(DialogHostTest, ShadeIsMadeOnceAndOnlyShownOrHidden) {
    host().ShowShade();  // no picture: popups go without a shade
    EXPECT_FALSE(host().ShadeShown());
    png("blockbk.png", 64, 64);
    host().ShowShade();
    host().HideShade();
    host().ShowShade();
    auto shades = childrenOf<Sprite>(owner);
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_TRUE(host().ShadeShown());
    EXPECT_EQ(shades[0]->getLocalZOrder(), 90);
    EXPECT_EQ(shades[0]->getPosition(), Vec2(568, 320));
    host().HideShade();
    EXPECT_FALSE(shades[0]->isVisible());
}

TEST_F(DialogHostTest, PopupsOpenOncePerKeyAndCloseTogether) {
    nScaleUIPercent = 1.0f;
    Node* shop = Layer::create();
    Node* mail = Layer::create();
    ASSERT_TRUE(host().OpenPopup(30, shop, 100, 30));
    EXPECT_FALSE(host().OpenPopup(30, Layer::create(), 100, 30));  // already open
    EXPECT_FALSE(host().OpenPopup(31, nullptr, 100, 31));
    ui::PopupMotion service = ui::PopupMotion::Popup();
    service.grow = 1.0f;
    service.settle = 1.0f;
    service.shrink = 1.0f;
    ASSERT_TRUE(host().OpenPopup(52, mail, 100, 52, service));
    EXPECT_EQ(host().GetPopup(30), shop);
    EXPECT_EQ(shop->getTag(), 30);
    EXPECT_EQ(shop->getLocalZOrder(), 100);
    frames(12);  // 0.2 s: at the overshoot
    EXPECT_NEAR(shop->getScale(), 1.15f, 0.01f);
    EXPECT_NEAR(mail->getScale(), 1.0f, 0.01f);
    frames(8);
    EXPECT_NEAR(shop->getScale(), 1.1f, 1e-4f);

    int closed = 0;
    host().onPopupsClosed = [&] { ++closed; };
    host().ClosePopups();
    frames(6);
    EXPECT_NEAR(shop->getScale(), 1.15f, 0.01f);
    EXPECT_NEAR(mail->getScale(), 1.0f, 0.01f);
    EXPECT_EQ(closed, 0);
    frames(8);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host().GetPopup(30), nullptr);
    EXPECT_EQ(host().GetPopup(52), nullptr);
    EXPECT_EQ(owner->getChildByTag(30), nullptr);
    EXPECT_EQ(owner->getChildByTag(52), nullptr);
    frames(30);
    EXPECT_EQ(closed, 1);
    host().ClosePopups();  // nothing open: nothing happens
    frames(30);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(host().OpenPopup(30, Layer::create(), 100, 30));  // the slot is free again
}

TEST_F(DialogHostTest, RemovePopupTakesOneAwayAtOnce) {
    host().OpenPopup(16, Layer::create(), 100, 16);
    host().OpenPopup(55, Layer::create(), 100, 55);
    host().RemovePopup(16);
    host().RemovePopup(16);
    EXPECT_EQ(owner->getChildByTag(16), nullptr);
    EXPECT_NE(host().GetPopup(55), nullptr);
    EXPECT_TRUE(host().HasPopups());
}

// A host gone before its box's time-out: nothing calls into it afterwards.
TEST_F(DialogHostTest, AHostGoneBeforeTheTimeOutIsNotCalled) {
    nWaitTimeSeconds = 1;
    int told = 0;
    host().onWaitingTimeout = [&](int) { ++told; };
    host().ShowWaiting();
    host().OpenPopup(30, Layer::create(), 100, 30);
    host().ClosePopups();
    host().onPopupsClosed = [&] { ++told; };
    owner->dialogs.reset();
    frames(90);
    EXPECT_EQ(told, 0);
}

}  // namespace

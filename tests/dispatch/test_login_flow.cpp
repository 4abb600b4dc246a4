// The login screen against the scripted peer, through the real connection threads, the pump and
// the dispatcher: the account refused and accepted, two quick taps, a registration and a one-key
// registration, each followed by its automatic login.
#include "net/dispatch/PacketDispatcher.h"
#include "startflow/UserRegisterLayer.h"
#include "startflow/login_fixture.h"

namespace sftest {
namespace {

namespace login = com::vurmelox::protocol::login;

class LoginFlow : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        dispatch::InstallDispatcher();
        ASSERT_TRUE(peer.Start());
        PointAtPeer(peer.loginPort(), peer.gamePort());
        StartLogin();
    }
    void TearDown() override {
        ResetConnectionState(3000);
        peer.Stop();
        EventLayer::dispatcher = nullptr;
        LoginTest::TearDown();
    }
    LoginDialogLayer* AccountDialog() {
        login()->ShowUserLoginDialogLayer();
        return login()->GetAccountDialog();
    }
    void TapAccountButton(int id) {
        for (ButtonSprite* b : login()->GetAccountDialog()->GetButtons())
            if (b->nButtonID == id) {
                tap(centre(b));
                return;
            }
        ADD_FAILURE() << "no account button " << id;
    }
    // The requests of that id the peer has received, parsed as M.
    template <class M>
    std::vector<M> Requests(uint32_t id) {
        std::vector<M> out;
        for (const peer::Received& r : peer.received())
            if (r.frame.id == id) {
                M m;
                m.ParsePartialFromString(r.frame.body);
                out.push_back(m);
            }
        return out;
    }
    bool ServerChoiceShown() { return login()->GetServerDialog() != nullptr; }
    peer::ScriptedPeer peer;
};

TEST_F(LoginFlow, AccountRefusedThenAccepted) {
    ASSERT_TRUE(peer.LoadScript("50002 50003 AckFlag=1\n"));
    LoginDialogLayer* d = AccountDialog();
    ASSERT_NE(d, nullptr);
    d->GetNameBox()->setText("alice");
    d->GetPasswordBox()->setText("pw-1234");
    TapAccountButton(LoginDialogLayer::kLogIn);
    EXPECT_TRUE(login()->Dialogs().IsWaiting());
    ASSERT_TRUE(stepUntil([&] { return !eng::defaultWidgetHost()->records.empty(); }));
    EXPECT_EQ(eng::defaultWidgetHost()->records[0].text, "密码错误");
    EXPECT_FALSE(login()->Dialogs().IsWaiting());
    EXPECT_EQ(login()->GetAccountDialog(), d);  // still up, once
    auto sent = Requests<login::ProtocolServerPlayerLogin_50002>(50002);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].username(), "alice");
    EXPECT_EQ(sent[0].password(), "pw-1234");
    EXPECT_FALSE(ServerChoiceShown());

    // Right away again, now accepted: the closing connection is waited for, not lost.
    ASSERT_TRUE(peer.LoadScript("50002 50003 AckFlag=0 OpenID=acc-1\n"));
    TapAccountButton(LoginDialogLayer::kLogIn);
    ASSERT_TRUE(stepUntil([&] { return ServerChoiceShown(); }));
    EXPECT_EQ(strOpenID, "acc-1");
    EXPECT_EQ(nLoginScuess, 1);
    EXPECT_EQ(login()->GetAccountDialog(), nullptr);
    EXPECT_EQ(Requests<login::ProtocolServerPlayerLogin_50002>(50002).size(), 2u);
}

TEST_F(LoginFlow, TwoQuickTapsMakeOneConnection) {
    AccountDialog();
    TapAccountButton(LoginDialogLayer::kLogIn);
    TapAccountButton(LoginDialogLayer::kLogIn);
    ASSERT_TRUE(stepUntil([&] { return ServerChoiceShown(); }));
    EXPECT_EQ(peer.connectionsAccepted(), 1);
    EXPECT_EQ(Requests<login::ProtocolServerPlayerLogin_50002>(50002).size(), 1u);
}

// A failed field check ends its connection, so the next confirm connects and checks again; the
// accepted registration then logs in with the new account by itself.
TEST_F(LoginFlow, RegistrationAfterARetryLogsInByItself) {
    login()->doEventHandler(1001);
    DialogLayer* d = login()->GetRegisterDialog();
    ASSERT_NE(d, nullptr);
    BoxOf(d, 1002)->setText("ab");
    BoxOf(d, 1003)->setText("abcdef");
    BoxOf(d, 1004)->setText("abcdef");
    eng::RefPtr<eng::Node> confirm = eng::Node::create();
    confirm->setTag(3000);
    login()->toExtensionsMainLayer(confirm.get());
    ASSERT_TRUE(stepUntil([&] { return MessageShown(login()->Dialogs()) == GetLanguageValue("UsernameShort"); }));
    EXPECT_TRUE(Requests<login::ProtocolServerPlayerRegister_50000>(50000).empty());
    login()->RemoveMessageDialogLayer();
    frames(12);

    BoxOf(d, 1002)->setText("newbie");
    login()->toExtensionsMainLayer(confirm.get());
    ASSERT_TRUE(stepUntil([&] { return ServerChoiceShown(); }));
    EXPECT_EQ(peer.connectionsAccepted(), 3);  // the refused check, the registration, the login
    auto reg = Requests<login::ProtocolServerPlayerRegister_50000>(50000);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].username(), "newbie");
    auto sent = Requests<login::ProtocolServerPlayerLogin_50002>(50002);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].username(), "newbie");
    EXPECT_EQ(sent[0].password(), "abcdef");
    EXPECT_EQ(tables()->GetUserConfigValue("UserName"), "newbie");
    EXPECT_EQ(login()->GetRegisterDialog(), nullptr);
}

TEST_F(LoginFlow, OneKeyRegistrationRefillsTheDialogAndLogsIn) {
    ASSERT_TRUE(peer.LoadScript("50008 50009 AckFlag=0 Username=quick-9 Userpass=qp-99999\n"));
    LoginDialogLayer* d = AccountDialog();
    TapAccountButton(LoginDialogLayer::kOneKey);
    ASSERT_TRUE(stepUntil([&] { return ServerChoiceShown() || d->GetNameBox()->getText() == "quick-9"; }));
    ASSERT_TRUE(stepUntil([&] { return ServerChoiceShown(); }));
    auto sent = Requests<login::ProtocolServerPlayerLogin_50002>(50002);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].username(), "quick-9");
    EXPECT_EQ(sent[0].password(), "qp-99999");
    EXPECT_EQ(tables()->GetUserConfigValue("UserPass"), "qp-99999");
    EXPECT_EQ(read(writable() / "GameSave.ini").find("qp-99999"), std::string::npos);
}

// The reset stops a connection thread still running from an earlier login before it empties the
// sockets and the queues.
TEST_F(LoginFlow, TheResetStopsARunningConnectionFirst) {
    nLoginConnectType = 3;  // a kind that announces nothing: the connection just stays
    ASSERT_EQ(CreateLoginMessageThread(), 0);
    ASSERT_TRUE(stepUntil([&] { return peer.connectionsAccepted() == 1 && nConnLoginSockfd >= 0; }));
    StartLogin();
    EXPECT_FALSE(isLoginThreadCreate.load());
    EXPECT_EQ(nConnLoginSockfd.load(), -1);
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

// The stand-alone register screen: its start picture turns in after 3 s; a touch on it checks the
// second password, opens the login connection and sends the registration a second later.
TEST_F(LoginFlow, RegisterScreenChecksTheSecondPasswordAndSendsASecondLater) {
    director()->replaceScene(UserRegisterLayer::scene());
    frames(1);
    auto* reg = dynamic_cast<UserRegisterLayer*>(running()->getChildByTag(UserRegisterLayer::kTag));
    ASSERT_NE(reg, nullptr);
    eng::Sprite* start = reg->GetStartSprite();
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isVisible());
    frames(3 * 60 + 2);
    EXPECT_TRUE(start->isVisible());
    EXPECT_LT(start->getScaleX(), 0.1f);  // edge-on as the turn begins
    frames(5 * 60);
    EXPECT_NEAR(start->getScaleX(), 1.0f, 1e-3f);

    reg->GetBox(UserRegisterLayer::kName)->setText("solo");
    reg->GetBox(UserRegisterLayer::kPassword)->setText("abcdef");
    reg->GetBox(UserRegisterLayer::kPasswordAgain)->setText("abcdeg");
    tap(centre(start));
    ASSERT_EQ(eng::defaultWidgetHost()->records.size(), 1u);
    EXPECT_EQ(eng::defaultWidgetHost()->records[0].text, GetLanguageValue("PasswordsDoNotMatch"));
    EXPECT_FALSE(isLoginThreadCreate.load());

    reg->GetBox(UserRegisterLayer::kPasswordAgain)->setText("abcdef");
    tap(centre(start));
    frames(30);  // half the wait: the frames go on, nothing sent yet
    EXPECT_TRUE(Requests<login::ProtocolServerPlayerRegister_50000>(50000).empty());
    ASSERT_TRUE(stepUntil([&] { return !Requests<login::ProtocolServerPlayerRegister_50000>(50000).empty(); }));
    auto sent = Requests<login::ProtocolServerPlayerRegister_50000>(50000);
    EXPECT_EQ(sent[0].username(), "solo");
    EXPECT_EQ(sent[0].password(), "abcdef");
}

}  // namespace
}  // namespace sftest

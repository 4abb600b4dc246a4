// The login screen: its reset, the channel login, the server choice, entering the game, the
// register checks, the account dialog and the waiting box's time-out.
#include <sys/socket.h>

#include "login_fixture.h"

namespace sftest {
namespace {

namespace login = com::vurmelox::protocol::login;

TEST_F(LoginTest, BuildingTheScreenResetsEveryPerLoginState) {
    CPlayerData.nPlayerID = 5;
    CPlayerData.nProductCapacity = 3;
    CBattleRoom.nRoomID = 12;
    strOpenID = "Pelq_old";
    ttOnlineSeconds = 99;
    isLoginSuccessful = 1;
    nLoginScuess = 1;
    nLoginConnectType = 2;
    nTimeZone = -8;
    PushLocalEvent(kLocalLoginRefused);
    nConnSockfd = 777;  // a stand-in: the reset forgets it rather than closing it
    ASSERT_NE(StartLogin(), nullptr);
    EXPECT_EQ(CPlayerData.nPlayerID, 0u);
    EXPECT_EQ(CPlayerData.nProductCapacity, 100);
    EXPECT_EQ(CBattleRoom.nRoomID, 0);
    EXPECT_TRUE(strOpenID.empty());
    EXPECT_EQ(ttOnlineSeconds, 0);
    EXPECT_EQ(isLoginSuccessful.load(), 0);
    EXPECT_EQ(nLoginScuess, 0);
    EXPECT_EQ(nLoginConnectType, 0);
    EXPECT_EQ(nSystemTimeZone, -8);
    EXPECT_EQ(game_recv_queue_data.count(), 0);
    EXPECT_EQ(nConnSockfd.load(), -1);
    EXPECT_EQ(nConnLoginSockfd.load(), -1);
    EXPECT_FALSE(isLoginThreadCreate.load());
    EXPECT_NE(login()->GetStartButton(), nullptr);
    EXPECT_EQ(eng::Audio::recording()->calls().empty(), false);
}

// The channel's answer is polled each frame: code 1 gives "Pelq_" + its id and the server choice;
// a refusal stops the polling until the next tap, which asks again.
TEST_F(LoginTest, ChannelRefusalThenRetryReachesTheServerChoice) {
    StartLogin();
    channel.code = 2;
    TapStart();
    frames(3);
    EXPECT_EQ(channel.logins, 1);
    EXPECT_TRUE(login()->ChannelAnswered());
    EXPECT_EQ(login()->GetServerDialog(), nullptr);
    EXPECT_TRUE(strOpenID.empty());
    EXPECT_NE(login()->GetStartButton(), nullptr);
    // The waiting box stays until its 30 s time-out, which says the connection failed.
    EXPECT_TRUE(login()->Dialogs().IsWaiting());
    frames(30 * 60 + 2);
    EXPECT_FALSE(login()->Dialogs().IsWaiting());
    EXPECT_EQ(MessageShown(login()->Dialogs()), GetLanguageValue("ConnectionFailed"));
    login()->RemoveMessageDialogLayer();
    frames(12);

    channel.code = 1;
    TapStart();
    EXPECT_EQ(channel.logins, 2);
    EXPECT_EQ(strOpenID, "Pelq_u-77");
    EXPECT_EQ(nLoginScuess, 1);
    EXPECT_NE(login()->GetServerDialog(), nullptr);
    EXPECT_EQ(login()->GetStartButton(), nullptr);
    EXPECT_FALSE(login()->Dialogs().IsWaiting());
}

TEST_F(LoginTest, ServerChoiceCaptionFollowsTheSavedServer) {
    struct Case {
        const char* saved;
        int selected;
        const char* caption;
    } cases[] = {
        {"2", 2, "2区: 本地二服"},
        {nullptr, 1, "1区: 本地一服"},
        {"9", 1, "1区: 本地一服"},  // a key server.csv lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "absent");
        tables()->SetUserConfig("ServerID", c.saved ? c.saved : "");
        StartLogin();
        TapStart();
        DialogLayer* d = login()->GetServerDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(nSelectServerID, c.selected);
        auto* label = dynamic_cast<eng::Label*>(d->getChildByTag(UserLoginLayer::kServerCaptionTag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.caption);
        channel.started = false;
    }
}

// A row of the server list sets the game-server globals and the saved settings, and the list goes
// half a second later; a second touch meanwhile changes nothing more.
TEST_F(LoginTest, ServerRowSetsTheGlobalsAndTheSettingsFile) {
    StartLogin();
    TapStart();
    tap(centre(ButtonOf(login()->GetServerDialog(), 2000)));
    ASSERT_NE(login()->GetServerListDialog(), nullptr);
    ASSERT_EQ(login()->GetServerList()->GetCount(), 2);
    strGameServer = "a-much-longer-host-name.example";
    const eng::Vec2 row2(568, 339);  // the second row of the list, centred on the window
    tap(row2);
    EXPECT_EQ(nSelectServerID, 2);
    EXPECT_EQ(strGameServer, "127.0.0.1");
    EXPECT_EQ(strGameServerName, "本地二服");
    EXPECT_EQ(GameServerID, 2);
    EXPECT_EQ(GameServerPort, 8002);
    EXPECT_EQ(GameServerHefuID, 1);
    const std::string saved = read(writable() / "GameSave.ini");
    EXPECT_NE(saved.find("ServerID,2,"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ServerPort,8002,"), std::string::npos) << saved;
    auto* label = dynamic_cast<eng::Label*>(login()->GetServerDialog()->getChildByTag(UserLoginLayer::kServerCaptionTag));
    EXPECT_EQ(label->getString(), "2区:本地二服");
    tap(eng::Vec2(568, 396));  // the first row's place: the list is parked off screen
    EXPECT_EQ(nSelectServerID, 2);
    frames(32);
    EXPECT_EQ(login()->GetServerListDialog(), nullptr);
    EXPECT_EQ(login()->GetServerList(), nullptr);
}

TEST_F(LoginTest, EnterTheGameOnlyOnceLoggedIn) {
    peer::ScriptedPeer server;
    ASSERT_TRUE(server.Start());
    PointAtPeer(server.loginPort(), server.gamePort());
    StartLogin();
    login()->doEventHandler(2001);
    EXPECT_FALSE(login()->Dialogs().IsWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.connectionsAccepted(), 0);
    TapStart();
    login()->doEventHandler(2001);
    EXPECT_TRUE(login()->Dialogs().IsWaiting());
    EXPECT_EQ(nSelectServerID, 1);
    EXPECT_TRUE(stepUntil([&] { return server.connectionsAccepted() == 1; }));
}

// The register dialog's checks count bytes; a failure sends nothing, shows its text, ends the
// registration's connection and takes the waiting box away.
TEST_F(LoginTest, RegisterChecksByByteLength) {
    struct Case {
        const char *name, *pass, *again;
        const char* refusal;  // null: the request goes
    } cases[] = {
        {"ab", "123456", "123456", "UsernameShort"},
        {"abc", "12345", "12345", "PasswordShort"},
        {"abc", "123456", "12345", "PasswordShort"},
        {"abc", "123456", "1234567", "PasswordsDoNotMatch"},
        {"abc", "123456", "654321", "PasswordsDoNotMatch"},
        {"名", "123456", "123456", nullptr},  // one CJK character is three bytes
        {"abc", "123456", "123456", nullptr},
    };
    StartLogin();
    login()->doEventHandler(1001);
    DialogLayer* d = login()->GetRegisterDialog();
    ASSERT_NE(d, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.pass + "/" + c.again);
        BoxOf(d, 1002)->setText(c.name);
        BoxOf(d, 1003)->setText(c.pass);
        BoxOf(d, 1004)->setText(c.again);
        BoxOf(d, 1005)->setText("me@example.com");
        login()->ShowWaitingDialog();
        nConnLoginSockfd = 1000;  // requests are queued, not sent
        eng::defaultWidgetHost()->records.clear();
        login()->ConnectGameServerRegister();
        const auto sent = TakeSent();
        if (c.refusal) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(MessageShown(login()->Dialogs()), GetLanguageValue(c.refusal));
            EXPECT_FALSE(login()->Dialogs().IsWaiting());
            EXPECT_EQ(nConnLoginSockfd.load(), -1);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, 50000);
            login::ProtocolServerPlayerRegister_50000 m;
            ASSERT_TRUE(m.ParsePartialFromString(sent[0].second));
            EXPECT_EQ(m.username(), c.name);
            EXPECT_EQ(m.password(), c.pass);
            EXPECT_TRUE(login()->Dialogs().IsWaiting());
        }
        login()->RemoveMessageDialogLayer();
        login()->RemoveWaitingDialog();
        frames(12);
    }
    nConnLoginSockfd = -1;
}

// The account dialog: empty with nothing saved; the saved name and the stored password (masked)
// otherwise. The password never reaches the settings file.
TEST_F(LoginTest, AccountDialogPrefillAndThePasswordOutOfTheSettingsFile) {
    StartLogin();
    login()->ShowUserLoginDialogLayer();
    LoginDialogLayer* d = login()->GetAccountDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetNameBox()->getText(), "");
    EXPECT_EQ(d->GetPasswordBox()->getText(), "");
    login()->ShowUserLoginDialogLayer();  // once
    EXPECT_EQ(login()->GetAccountDialog(), d);

    tables()->SetUserConfig("UserName", "alice");
    tables()->SetUserConfig("UserPass", "s3cret-pw");
    login()->SetLoginLayerData();
    EXPECT_EQ(d->GetNameBox()->getText(), "alice");
    EXPECT_EQ(d->GetPasswordBox()->getText(), "s3cret-pw");
    EXPECT_TRUE(d->GetPasswordBox()->isPassword());
    EXPECT_EQ(d->GetPasswordBox()->displayedText().find("s3cret"), std::string::npos);
    nConnLoginSockfd = 1000;
    login()->ConnectGameServer();  // saves the settings, sends the account
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 50002);
    nConnLoginSockfd = -1;
    const std::string saved = read(writable() / "GameSave.ini");
    EXPECT_NE(saved.find("alice"), std::string::npos);
    EXPECT_EQ(saved.find("s3cret"), std::string::npos);
    EXPECT_EQ(saved.find("UserPass"), std::string::npos);
}

// "sounds.csv" column 2 is the kind: 1 music, anything else an effect.
TEST_F(LoginTest, SoundsArePreloadedByTheirKind) {
    eng::Audio::recording()->clear();
    StartLogin();
    auto preloaded = [](const std::string& op, const std::string& file) {
        for (const auto& c : eng::Audio::recording()->calls())
            if (c.op == op && std::filesystem::path(c.path).filename() == file) return true;
        return false;
    };
    EXPECT_TRUE(preloaded("preloadBackgroundMusic", "music_login.ogg"));
    EXPECT_TRUE(preloaded("preloadEffect", "click.wav"));
    EXPECT_FALSE(preloaded("preloadEffect", "music_login.ogg"));
    EXPECT_FALSE(preloaded("preloadBackgroundMusic", "click.wav"));
}

}  // namespace
}  // namespace sftest

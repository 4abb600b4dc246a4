// The login family's answers: the account registrations, the game login and role answers that fill
// the player record and pick the next screen, and the record's sync pushes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "net/ScreenFakes.h"
#include "net/dispatch/PacketDispatcher.h"
#include "engine/widgets/HostSeam.h"
#include "startflow/TransitionLoadingLayer.h"
#include "support/packaged_tables.h"

using namespace nettest;
namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace {

// The platform calls the record fill makes.
class PlatformRecorder : public HostActivity {
public:
    // Calls in the order they arrive. Of the overrides only SetGamePlayerInfo and
    // SubmitGamePlayerData append here, so one vector comparison checks both their contents and
    // their order, while the other overrides leave no trace.
    std::vector<std::string> calls;
    void SetServerID(const std::string&, const std::string&, int) override {}
    void SendShareMessage(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, int) override {}
    void DoLogin() override {}
    int GetLoginResultCode() override { return 0; }
    std::string GetPlayerUserID() override { return {}; }
    void DoPayAction(const std::string&, const std::string&, const std::string&, int) override {}
    // The five strings become one entry joined by bars, so an argument passed in the wrong place
    // shows up as a different string.
    void SetGamePlayerInfo(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                           const std::string& e) override {
        calls.push_back(a + "|" + b + "|" + c + "|" + d + "|" + e);
    }
    void SubmitGamePlayerData() override { calls.push_back("submit"); }
    void ExitGame() override {}
    void openURL(const std::string&) override {}
    void JumpOpenURL(const std::string&) override {}
    void removeWebView() override {}
    void StartPlayerLocationInfo() override {}
    void GetPlayerLocationInfo() override {}
};

// Stand-ins for the screens the syncs refresh, each noting what it was told.
struct Notes {
    // One list shared by the screens of a test, so it also records the order between screens. They
    // keep a plain pointer to it, so a test declares its Notes before the RunningScene and the
    // list outlives the scene.
    std::vector<std::string> said;
};
class StandInMail : public MailView {
public:
    explicit StandInMail(Notes* n) : n_(n) {}
    void ShowPlayerMailData() override { n_->said.push_back("mail"); }
    Notes* n_;
};
class StandInBag : public BackpackView {
public:
    // The name goes in front of the note, so the popup host's bag ("host bag") and the room's bag
    // ("room bag") can be told apart in the same list.
    StandInBag(Notes* n, std::string who) : n_(n), who_(std::move(who)) {}
    void RefreshAllData() override { n_->said.push_back(who_ + " bag"); }
    Notes* n_;
    std::string who_;
};
class StandInFriends : public FriendView {
public:
    explicit StandInFriends(Notes* n) : n_(n) {}
    void ReFreashFriendData() override { n_->said.push_back("friends"); }
    Notes* n_;
};
// The Layer base lets it be added to a scene as a child, and the PopupHostView base is the
// interface that the syncs reach the popups through.
class StandInPopupHost : public eng::Layer, public PopupHostView {
public:
    // The three popup views are built whatever popupsOpen says. The flag only decides whether the
    // getters hand them out, so false plays a host whose mail, bag and friend list are closed.
    static StandInPopupHost* create(Notes* n, bool popupsOpen) {
        auto* h = eng::makeRef<StandInPopupHost>();
        h->n_ = n;
        h->open_ = popupsOpen;
        h->mail_ = std::make_unique<StandInMail>(n);
        h->bag_ = std::make_unique<StandInBag>(n, "host");
        h->friends_ = std::make_unique<StandInFriends>(n);
        return h;
    }
    void MessageDialog(const std::string& text) override { n_->said.push_back("message " + text); }
    void RefreshPlayerInfo() override { n_->said.push_back("refresh"); }
    // Null here means that the popup is not open, as for the two getters below. A caller has to
    // check for it before refreshing.
    MailView* GetMailView() override { return open_ ? mail_.get() : nullptr; }
    BackpackView* GetBackpackView() override { return open_ ? bag_.get() : nullptr; }
    FriendView* GetFriendView() override { return open_ ? friends_.get() : nullptr; }
    Notes* n_ = nullptr;
    bool open_ = false;
    std::unique_ptr<StandInMail> mail_;
    std::unique_ptr<StandInBag> bag_;
    std::unique_ptr<StandInFriends> friends_;
};
class StandInTown : public eng::Layer, public TownView {
public:
    static StandInTown* create(Notes* n) {
        auto* t = eng::makeRef<StandInTown>();
        t->n_ = n;
        return t;
    }
    void SetClientUpdateOpenFlag() override { n_->said.push_back("town marks"); }
    Notes* n_ = nullptr;
};
// Its bag is always present, unlike the popup host's. MessageDialog is left silent, so a message
// sent to the room does not appear in the notes.
class StandInRoom : public eng::Layer, public RoomHostView {
public:
    static StandInRoom* create(Notes* n) {
        auto* r = eng::makeRef<StandInRoom>();
        r->bag_ = std::make_unique<StandInBag>(n, "room");
        return r;
    }
    void MessageDialog(const std::string&) override {}
    BackpackView* GetBackpackView() override { return bag_.get(); }
    std::unique_ptr<StandInBag> bag_;
};
class StandInHud : public eng::Layer, public HudButtonsView {
public:
    static StandInHud* create(Notes* n) {
        auto* h = eng::makeRef<StandInHud>();
        h->n_ = n;
        return h;
    }
    void ShowButtonStatus() override { n_->said.push_back("hud buttons"); }
    Notes* n_ = nullptr;
};

// Packs each id as four bytes, lowest first, whatever the byte order of the machine. For example
// 100001 is 0x000186A1 and becomes A1 86 01 00. The cast to unsigned keeps the shift well defined
// for negative ids too.
std::string LittleEndianIds(std::initializer_list<int32_t> ids) {
    std::string out;
    for (int32_t id : ids)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((static_cast<uint32_t>(id) >> (8 * b)) & 0xFF));
    return out;
}

// Each test builds a RunningScene with the screens it needs, hands one serialized answer to
// Dispatch, then compares the player record, the globals and the log. The record and the globals
// outlive a test, so SetUp and TearDown put them back.
class LoginAnswers : public ::testing::Test {
protected:
    // The root is set before the tables are loaded, since loading reads from it. After that come
    // the dispatcher and the resets of shared state, so that no value from an earlier test can
    // satisfy a check.
    void SetUp() override {
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        CPlayerData.clear();
        eng::defaultWidgetHost()->records.clear();
        // The platform is a member of the fixture, so the global pointer is valid only until the
        // fixture dies. TearDown sets it back to null for that reason.
        SetHostActivity(&platform);
        setenv("TB_UDP_PORT", "0", 1);
        nPlayerInPlayerTag = 0;
        nSystemTimeZone = 0;
        nGuideTaskID = 0;
        // This id comes back as the fourth part of the platform call that the accepted login is
        // expected to make.
        Singleton<TablesManager>::instance()->SetUserConfig("ServerID", "2");
    }
    void TearDown() override {
        SetHostActivity(nullptr);
        NetMsgEvent::sharedShareEvent()->Clear();
        // The descriptors are only overwritten with -1, not closed. Some tests put invented
        // numbers in them, which must not leak into the next test.
        nUDPSockfd = -1;
        nConnSockfd = -1;
        nConnLoginSockfd = -1;
        ResetMessageQueues();
        TransitionLoadingLayer::ClearScenes();
        unsetenv("TB_UDP_PORT");
    }
    // Calls ProcessPacket directly instead of going through the message queue, so a test can check
    // the outcome as soon as this returns. The message lives on the stack for just that call.
    static void Dispatch(EventLayer* layer, int id, const std::string& body) {
        _MessageBuffer m{kMessageFrame, id, 0, body};
        layer->ProcessPacket(&m);
    }
    // The loading target the scene has moved to after a frame, or 0 when it stayed.
    static int TargetAfterAFrame(eng::Scene* before) {
        // A scene change takes effect on the next frame, so one frame has to run before the
        // running scene is compared.
        eng::Director::getInstance()->stepFrames(1);
        eng::Scene* now = eng::Director::getInstance()->getRunningScene();
        if (now == before) return 0;
        TransitionLoadingLayer* l = TransitionLoadingLayer::Find(now);
        // -1 means that the scene changed but holds no loading layer. No test expects it, so such
        // a change fails instead of passing for "stayed".
        return l ? l->GetTargetScreen() : -1;
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& r : eng::defaultWidgetHost()->records) out.push_back(r.text);
        return out;
    }
    PlatformRecorder platform;
};

// A fully filled answer in which only the code varies, so a test can show that other codes leave
// the record alone even though the data is there.
game::ProtocolUserLoginAck_1004 LoginAck(int code) {
    game::ProtocolUserLoginAck_1004 a;
    a.set_ackflag(code);
    // Larger than 32 bits can hold (the limit is 4294967295), so an id cut down on the way to the
    // record would be noticed.
    a.set_playerid(9000000001LL);
    a.set_rolename("Tank");
    a.set_heroid(100001);
    a.set_herodata(LittleEndianIds({100001, 100003}));
    // Each value is 1000 plus its index, so a value in the record tells which attribute it came
    // from. Nine more are sent than the record takes.
    for (int i = 0; i < 60; ++i) a.add_attr(1000 + i);
    a.set_clientctrltype(3);
    a.set_clientrestockusec(250);
    a.set_logintime(1700000100);
    a.set_logouttime(1700000000);
    a.set_nuseudpprotocol(1);
    a.set_upgradeurl("http://update.example/new");
    return a;
}

// Code 0 fills the record and goes to the main menu: 60 attributes cut to 51, the hero table's
// speed and column 8 over attributes 7 and 10, eight bytes of owned heroes, the platform told.
TEST_F(LoginAnswers, GameLoginAcceptedFillsTheRecordAndOpensTheMainMenu) {
    RunningScene rs({11});
    // A marker just past the base attributes. It would turn into 1051 if the fill ran one entry
    // too far.
    CPlayerData.nAttr[51] = 77;
    eng::platform::setClock([] { return int64_t(86400 * 3 + 3600 * 23) * 1000000; });  // 23:00 UTC, day 3
    // The zone is subtracted: 342000 seconds plus 8 hours (28800) is 370800, which holds 4 whole
    // days of 86400. Without the zone the result would be 3, so the check on nLoginDay proves that
    // it is applied.
    nSystemTimeZone = -8;                                                     // UTC+8: already day 4
    // Starts out non-empty so that the later check shows the login clearing it.
    strLilianBoard = "cached";
    Dispatch(rs.pump(), 1004, LoginAck(0).SerializeAsString());
    // The clock override is global, so it is removed before anything else can read the fixed time.
    eng::platform::setClock(nullptr);
    EXPECT_STREQ(CPlayerData.strRoleName, "Tank");
    EXPECT_EQ(CPlayerData.nPlayerID, 9000000001ULL);
    EXPECT_EQ(CPlayerData.nHeroID, 100001);
    EXPECT_EQ(nHeroID, 100001);
    EXPECT_EQ(CPlayerData.nLoginTime, 1700000100);
    EXPECT_EQ(CPlayerData.nLogoutTime, 1700000000);
    EXPECT_EQ(nGameClientCtronlType, 3);
    EXPECT_EQ(nClientRestockUsec, 250);
    EXPECT_EQ(nUseUdpProtocol, 1);
    EXPECT_EQ(CPlayerData.nAttr[0], 1000);
    // The answer itself carries 1007 here and 1010 in attribute 10, so 40 and 10 show that the
    // hero table is applied after the attributes are copied.
    EXPECT_EQ(CPlayerData.nAttr[7], 40);   // hero 100001's speed
    EXPECT_EQ(CPlayerData.nAttr[10], 10);  // its column 8
    EXPECT_EQ(CPlayerData.nAttr[50], 1050);
    EXPECT_EQ(CPlayerData.nAttr[51], 77);  // past the 51 base attributes
    // 1046 is what the answer carries in attribute 46. SetUp had set the guide task to 0.
    EXPECT_EQ(nGuideTaskID, 1046);
    EXPECT_EQ(CPlayerData.HeroDataAt(0), 100001);
    EXPECT_EQ(CPlayerData.HeroDataAt(1), 100003);
    for (int i = 2; i < 20; ++i) EXPECT_EQ(CPlayerData.nOwnHeroID[i], 0) << i;
    EXPECT_EQ(nLoginDay, 4);
    EXPECT_TRUE(strLilianBoard.empty());
    // The third part, 1000, is the value of attribute 0. The player info has to be set before the
    // submit call.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"9000000001|Tank|1000|2|本地二服", "submit"}));
    EXPECT_EQ(TargetAfterAFrame(rs.scene), 5);
}

TEST_F(LoginAnswers, ThreeAttributesChangeOnlyTheFirstThreeThenTheHeroColumns) {
    RunningScene rs({});
    // -1 marks every base attribute as untouched, so a fill that zeroed the rest of the array
    // would be caught.
    for (int i = 0; i < 51; ++i) CPlayerData.nAttr[i] = -1;
    game::ProtocolUserLoginAck_1004 a = LoginAck(0);
    a.clear_attr();
    for (int v : {5, 6, 7}) a.add_attr(v);
    a.set_heroid(4242);  // no hero record: 7 and 10 keep what they had
    Dispatch(rs.pump(), 1004, a.SerializeAsString());
    EXPECT_EQ(CPlayerData.nAttr[0], 5);
    EXPECT_EQ(CPlayerData.nAttr[2], 7);
    EXPECT_EQ(CPlayerData.nAttr[3], -1);
    EXPECT_EQ(CPlayerData.nAttr[7], -1);
    EXPECT_EQ(CPlayerData.nAttr[10], -1);
}

// More than 80 bytes of hero data: only the 20-id block is filled.
TEST_F(LoginAnswers, HeroDataFillsAtMostTheTwentyIdBlock) {
    RunningScene rs({});
    std::string many;
    // 25 ids of 4 bytes make 100 bytes, numbered 100 to 124. The block holds 20 ids, or 80 bytes,
    // so the last one kept is 119 in slot 19.
    for (int i = 0; i < 25; ++i) many += LittleEndianIds({100 + i});
    game::ProtocolPlayerHeroDataSyncPacket_1077 m;
    m.set_herodata(many);
    Dispatch(rs.pump(), 1077, m.SerializeAsString());
    EXPECT_EQ(CPlayerData.nHeroDataLen, 80);
    EXPECT_EQ(CPlayerData.nOwnHeroID[19], 119);
    // A shorter list replaces the whole block: slot 1 held 101 after the first sync and must now
    // read 0, not keep the old hero.
    m.set_herodata(LittleEndianIds({7}));
    Dispatch(rs.pump(), 1077, m.SerializeAsString());
    EXPECT_EQ(CPlayerData.nOwnHeroID[0], 7);
    EXPECT_EQ(CPlayerData.nOwnHeroID[1], 0);
}

// Target 0 means that the scene stayed. Code 7 is one the handler has no case for: nothing is
// logged, the scene stays and the sockets remain open.
TEST_F(LoginAnswers, GameLoginCodesPickTheNextStep) {
    struct Case {
        int code;
        int target;
        std::vector<std::string> loginCalls;
        std::vector<std::string> boxes;
    } cases[] = {
        {1, 14, {}, {}},
        {2, 0, {"RemoveWaitingDialog", "ShowUpdateDialog http://update.example/new"}, {}},
        {3, 0, {"RemoveWaitingDialog", "MessageDialog " + GetLanguageValue("FullServer")}, {}},
        {7, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        RunningScene rs({11});
        nConnSockfd = 901;  // stand-ins: the close goes through the socket table, not close()
        nConnLoginSockfd = 902;
        // Set before each dispatch so that code 2 can be seen to clear it, together with both
        // sockets, while the other codes leave all three as they were.
        isGameRunning = 1;
        Dispatch(rs.pump(), 1004, LoginAck(c.code).SerializeAsString());
        std::vector<std::string> want;
        // The scene's log puts "host" and the screen's tag in front of each call, so the expected
        // lines also say which screen was told.
        for (const auto& s : c.loginCalls) want.push_back("host11: " + s);
        EXPECT_EQ(rs.log, want);
        EXPECT_EQ(TargetAfterAFrame(rs.scene), c.target);
        const bool closed = c.code == 2;
        EXPECT_EQ(nConnSockfd.load(), closed ? -1 : 901);
        EXPECT_EQ(nConnLoginSockfd.load(), closed ? -1 : 902);
        EXPECT_EQ(isGameRunning.load(), closed ? 0 : 1);
        EXPECT_EQ(CPlayerData.nPlayerID, 0u);  // only code 0 fills the record
        // TearDown does not reset this flag, so it is cleared here for the cases and tests that
        // follow.
        isGameRunning = 0;
    }
}

// Without the login screen: code 2 still stops the network, code 3 still says the server is full.
TEST_F(LoginAnswers, WithoutTheLoginScreenTheNetworkStillStopsAndFullIsStillSaid) {
    // Only a screen with tag 42 is present, so the messages for the login screen, tag 11, have
    // nowhere to go.
    RunningScene rs({42});
    nConnSockfd = 901;
    Dispatch(rs.pump(), 1004, LoginAck(2).SerializeAsString());
    EXPECT_EQ(nConnSockfd.load(), -1);
    Dispatch(rs.pump(), 1004, LoginAck(3).SerializeAsString());
    // The log covers both answers and holds a single line, so code 2 told this screen nothing, and
    // the full-server message went to the popup host in place of the login screen.
    EXPECT_EQ(rs.log, std::vector<std::string>{"host42: MessageDialog " + GetLanguageValue("FullServer")});
}

TEST_F(LoginAnswers, RoleAnswerRemovesTheWaitingBoxAndActsByCode) {
    game::ProtocolUserRegisterAck_1002 a;
    a.set_playerid(12);
    a.set_rolename("New");
    a.set_heroid(100003);
    a.set_ttlogintime(5);
    a.set_ttlogouttime(4);
    a.set_clientctrltype(0);
    a.set_clientrestockusec(0);
    a.set_nuseudpprotocol(0);
    // The waiting box goes away for every code here, even 4, which has no further action. Only
    // code 0 leaves for screen 5.
    struct Case {
        int code;
        std::vector<std::string> calls;
        int target;
    } cases[] = {
        {0, {"RemoveWaitingDialog"}, 5},
        {1, {"RemoveWaitingDialog", "MessageDialog " + GetLanguageValue("TheUsersExisted")}, 0},
        {4, {"RemoveWaitingDialog"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // SetUp clears the record once per test, but case 0 fills it. Without this the later cases
        // would still find player 12 and login time 5.
        CPlayerData.clear();
        RunningScene rs({14});
        a.set_ackflag(c.code);
        Dispatch(rs.pump(), 1002, a.SerializeAsString());
        std::vector<std::string> want;
        for (const auto& s : c.calls) want.push_back("host14: " + s);
        EXPECT_EQ(rs.log, want);
        EXPECT_EQ(CPlayerData.nPlayerID, c.code == 0 ? 12u : 0u);
        EXPECT_EQ(CPlayerData.nLoginTime, c.code == 0 ? 5 : 0);
        EXPECT_EQ(TargetAfterAFrame(rs.scene), c.target);
    }
}

TEST_F(LoginAnswers, AccountRegistrationAnswersOnTheLoginScreenOnly) {
    // The same code means different things in the two answers: 1 is an existing user for 50001 but
    // a failed registration for 50009. Codes without a case (3 for 50001, 2 for 50009) leave even
    // the waiting box alone.
    struct Case {
        int id, code;
        std::vector<std::string> calls;
    } cases[] = {
        {50001, 0, {"SetRegisterLoginDataInfo", "RemoveRegister", "RemoveWaitingDialog", "ShowWaitingDialog",
                    "RegisterAutoLogin"}},
        {50001, 1, {"RemoveWaitingDialog", "MessageDialog " + GetLanguageValue("TheUsersExisted")}},
        {50001, 2, {"RemoveWaitingDialog", "MessageDialog " + GetLanguageValue("RegistrationFailure")}},
        {50001, 3, {}},
        {50009, 0, {"SetLoginLayerData", "RemoveWaitingDialog", "RegisterAutoLogin"}},
        {50009, 1, {"RemoveWaitingDialog", "MessageDialog " + GetLanguageValue("RegistrationFailure")}},
        {50009, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.code));
        std::string body;
        if (c.id == 50001) {
            login::ProtocolServerPlayerRegisterAck_50001 a;
            a.set_ackflag(c.code);
            a.set_openid("x");
            body = a.SerializeAsString();
        } else {
            login::ProtocolServerOneKeyRegisterAck_50009 a;
            a.set_ackflag(c.code);
            a.set_username("quick-7");
            a.set_userpass("s3cret-7");
            body = a.SerializeAsString();
        }
        {
            // The inner block ends the login screen's scene before the second one is built, so the
            // two do not overlap.
            RunningScene rs({11});
            Dispatch(rs.pump(), c.id, body);
            std::vector<std::string> want;
            for (const auto& s : c.calls) want.push_back("host11: " + s);
            EXPECT_EQ(rs.log, want);
        }
        // The same body once more without the login screen. Every code must then stay silent, with
        // no fallback to the popup host such as the full-server message has.
        RunningScene none({42});
        Dispatch(none.pump(), c.id, body);
        EXPECT_TRUE(none.log.empty());
    }
}

// The one-key account is saved: the name in the settings, the password where the settings keep it
// apart from their file.
TEST_F(LoginAnswers, OneKeyAccountIsSavedWithThePasswordOutOfTheSettingsFile) {
    TablesManager* tables = Singleton<TablesManager>::instance();
    // An older name is stored first, so the check shows that the new account replaces it and is
    // not merely added when the setting is missing.
    tables->SetUserConfig("UserName", "old");
    login::ProtocolServerOneKeyRegisterAck_50009 a;
    a.set_ackflag(0);
    a.set_username("quick-7");
    a.set_userpass("s3cret-7");
    RunningScene rs({11});
    Dispatch(rs.pump(), 50009, a.SerializeAsString());
    EXPECT_EQ(tables->GetUserConfigValue("UserName"), "quick-7");
    EXPECT_EQ(tables->GetUserConfigValue("UserPass"), "s3cret-7");
}

// The changed-entries walk as the four syncs apply it.
TEST_F(LoginAnswers, AttributeSyncWalksTheMaskAndTellsTheRunningScreen) {
    // Bit b of mask word w stands for entry 32 * w + b, and each set bit takes the next value in
    // order. Mask 5 has bits 0 and 2, so 12 goes to entry 0 and 40 to entry 2. Bit 19 of word 1 is
    // entry 51, one past the last; bit 18 is entry 50, which still fits. With mask 7 and one value
    // the walk ends after entry 0.
    struct Case {
        std::vector<int32_t> masks;
        std::vector<int32_t> values;
        std::vector<std::pair<int, int>> expect;  // attribute, value after
    } cases[] = {
        {{5}, {12, 40}, {{0, 12}, {1, -1}, {2, 40}, {3, -1}}},
        {{0, 1 << 19}, {99}, {{50, -1}}},  // entry 51 is past the last attribute
        {{0, 1 << 18}, {99}, {{50, 99}}},
        {{7}, {1}, {{0, 1}, {1, -1}, {2, -1}}},  // more set bits than values
        {{0, 0, 1}, {3}, {{0, -1}}},              // entry 64
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.masks));
        // Covers 52 entries, one more than the base attributes, so a write to entry 51 also shows.
        for (int i = 0; i < 52; ++i) CPlayerData.nAttr[i] = -1;
        game::ProtocolPlayerBaseAttrSyncPacket_1043 m;  // no result code: 1043 does not read it
        for (int32_t w : c.masks) m.add_attrmask(w);
        for (int32_t v : c.values) m.add_attrvalue(v);
        RunningScene rs({});
        // The result code is left out, and the partial form serializes the message without
        // requiring every field to be set.
        Dispatch(rs.pump(), 1043, m.SerializePartialAsString());
        for (auto [i, v] : c.expect) EXPECT_EQ(CPlayerData.nAttr[i], v) << i;
        EXPECT_EQ(CPlayerData.nAttr[51], -1);
    }
}

TEST_F(LoginAnswers, AttributeSyncTellsTheMenuOrTheBattle) {
    game::ProtocolPlayerBaseAttrSyncPacket_1043 m;
    m.set_ackflag(0);
    m.add_attrmask(1);
    m.add_attrvalue(3);
    // Both screens are in the scene each time, so the expected list also proves that the other one
    // is not told. 5 refreshes the popup host, 1 the battle buttons, and 9 neither.
    for (int where : {5, 1, 9}) {
        SCOPED_TRACE(where);
        Notes notes;
        RunningScene rs({});
        // The popups are closed, since the refresh goes to the host itself and needs none of them.
        rs.scene->addChild(StandInPopupHost::create(&notes, false), 3, 42);
        rs.scene->addChild(StandInHud::create(&notes), 3, 2);
        nPlayerInPlayerTag = where;
        Dispatch(rs.pump(), 1043, m.SerializeAsString());
        std::vector<std::string> want;
        if (where == 5) want = {"refresh"};
        if (where == 1) want = {"hud buttons"};
        EXPECT_EQ(notes.said, want);
    }
}

TEST_F(LoginAnswers, MailSyncFillsZeroedRecordsAndRefreshesTheMailAndTheTown) {
    Notes notes;
    RunningScene rs({});
    rs.scene->addChild(StandInPopupHost::create(&notes, true), 3, 42);
    rs.scene->addChild(StandInTown::create(&notes), 3, 5);
    // Entry 33 gets an old count that the message does not send, to show that the record is wiped
    // before the fill. Entry 34 is not in the mask and must keep its 8.
    CPlayerData.mails[33].nCount = 9;
    CPlayerData.mails[34].nCount = 8;
    game::ProtocolPlayerMailDataSyncPacket_1044 m;
    m.add_attrmask(0);
    // The first word is empty but still counts 32 entries, so bit 1 of the second is entry 32 + 1
    // = 33. It takes the first and only value.
    m.add_attrmask(1 << 1);  // entry 33
    auto* v = m.add_attrvalue();
    v->set_tttime(77);
    v->set_title("A title far longer than sixteen bytes");
    v->set_nstatus(1);
    v->set_contenttext("hello");
    v->set_strname("Sender");
    Dispatch(rs.pump(), 1044, m.SerializePartialAsString());
    const _PlayerMailInfo& mail = CPlayerData.mails[33];
    EXPECT_EQ(mail.nTime, 77);
    // The field has 16 bytes: 15 characters of the title and the closing zero.
    EXPECT_STREQ(mail.strTitle, "A title far lon");  // cut to its field, still terminated
    EXPECT_EQ(mail.nCount, 0);                       // zeroed before the fill
    EXPECT_EQ(mail.nStatus, 1);
    EXPECT_STREQ(mail.strContent, "hello");
    EXPECT_STREQ(mail.strSender, "Sender");
    EXPECT_EQ(CPlayerData.mails[34].nCount, 8);
    // The mail view is refreshed before the town's marks.
    EXPECT_EQ(notes.said, (std::vector<std::string>{"mail", "town marks"}));
}

TEST_F(LoginAnswers, InventorySyncStopsAtAttribute27AndNeedsSuccess) {
    Notes notes;
    RunningScene rs({});
    rs.scene->addChild(StandInPopupHost::create(&notes, true), 3, 42);
    rs.scene->addChild(StandInRoom::create(&notes), 3, 9);
    // Attribute 27 bounds the walk: with 30, entries 0 to 29 are in range. Of the three bits set
    // below, 29 is filled, while 30 and 31 are dropped even though their values were sent.
    CPlayerData.nAttr[27] = 30;
    game::ProtocolPlayerProductDataSyncPacket_1045 m;
    m.set_ackflag(0);
    // The shifts are unsigned because bit 31 does not fit a positive int32_t. The cast then gives
    // the mask field its signed type.
    m.add_attrmask(static_cast<int32_t>((1u << 29) | (1u << 30) | (1u << 31)));
    for (int i = 0; i < 3; ++i) {
        auto* p = m.add_attrvalue();
        p->set_nid(500 + i);
        p->set_ntype(1);
        p->set_ncount(2);
        p->set_noverlaycount(3);
        p->set_nexpiretime(4);
        p->set_nstatus(5);
        p->set_nproductid(6);
    }
    Dispatch(rs.pump(), 1045, m.SerializeAsString());
    EXPECT_EQ(CPlayerData.products[29].nid, 500);
    EXPECT_EQ(CPlayerData.products[29].nproductid, 6);
    EXPECT_EQ(CPlayerData.products[30].nid, 0);
    EXPECT_EQ(CPlayerData.products[31].nid, 0);
    // Both bags are refreshed although two of the three entries were out of range, the popup
    // host's first and then the room's.
    EXPECT_EQ(notes.said, (std::vector<std::string>{"host bag", "room bag"}));

    m.set_ackflag(1);
    // The id is changed so that a refused sync can be told from one that wrote the same data
    // again: entry 29 must stay 500, not become 1.
    m.mutable_attrvalue(0)->set_nid(1);
    notes.said.clear();
    Dispatch(rs.pump(), 1045, m.SerializeAsString());
    EXPECT_EQ(CPlayerData.products[29].nid, 500);
    EXPECT_TRUE(notes.said.empty());
}

TEST_F(LoginAnswers, FriendSyncNeedsSuccessAndRefreshesTheOpenFriendList) {
    Notes notes;
    RunningScene rs({});
    rs.scene->addChild(StandInPopupHost::create(&notes, true), 3, 42);
    game::ProtocolPlayerFriendDataSyncPacket_1054 m;
    m.set_ackflag(0);
    // Bit 3 of the first word is friend slot 3, which takes the single value below.
    m.add_attrmask(1 << 3);
    auto* f = m.add_attrvalue();
    f->set_nplayerid(555);
    f->set_nviplevel(2);
    f->set_nsex(1);
    f->set_nlevel(30);
    f->set_nheroid(100002);
    f->set_strplayername("Friendly");
    Dispatch(rs.pump(), 1054, m.SerializeAsString());
    EXPECT_EQ(CPlayerData.friends[3].nPlayerID, 555u);
    EXPECT_EQ(CPlayerData.friends[3].nLevel, 30);
    EXPECT_STREQ(CPlayerData.friends[3].strName, "Friendly");
    // Mail and bag are open as well, so this list also shows that a friend sync refreshes nothing
    // but the friend list.
    EXPECT_EQ(notes.said, std::vector<std::string>{"friends"});
    m.set_ackflag(2);
    // Level 31 would show up in slot 3 if a sync with a non-zero result code were applied.
    m.mutable_attrvalue(0)->set_nlevel(31);
    Dispatch(rs.pump(), 1054, m.SerializeAsString());
    EXPECT_EQ(CPlayerData.friends[3].nLevel, 30);
}

}  // namespace

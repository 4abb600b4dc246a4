#include <gtest/gtest.h>

#include <sys/time.h>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "net/ScreenFakes.h"
#include "engine/widgets/HostSeam.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/dispatch/PacketDispatcher.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/KXSocket.h"
#include "net/NetMsgEvent.h"

using namespace nettest;
namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace {

class NetDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        eng::defaultWidgetHost()->records.clear();
        nConnSockfd = 1000;  // requests are queued, not sent
        nLoginScuess = 0;
        nTimeCheckOrderID = 7;
        GameDelayUsec = 0;
        nHeartBeatCount = 0;
        nKXGameDelayUsec = 0;
        strOpenID = "before";
    }
    void TearDown() override {
        nConnSockfd = -1;
        ResetMessageQueues();
    }
    static void Dispatch(EventLayer* layer, int kind, int id, const std::string& body = {}, int param = 0) {
        _MessageBuffer m{kind, id, param, body};
        layer->ProcessPacket(&m);
    }
    // Whatever a record could have changed, so "nothing happened" can be checked.
    struct Observed {
        int sent, received, boxes, loginDone, delay;
        std::vector<std::string> log;
        bool operator==(const Observed&) const = default;
    };
    Observed Observe(const RunningScene& rs) {
        return {game_send_queue_data.count(), game_recv_queue_data.count(),
                static_cast<int>(eng::defaultWidgetHost()->records.size()), nLoginScuess, GameDelayUsec, rs.log};
    }
};

TEST_F(NetDispatch, UnknownIdsIdZeroAndNullDoNothing) {
    RunningScene rs({42, 11});
    Observed before = Observe(rs);
    for (int id : {0, 2, 999, 1039, 65535}) Dispatch(rs.pump(), kMessageFrame, id, "\x08\x00");
    Dispatch(rs.pump(), kMessageLocalEvent, 0);
    rs.pump()->ProcessPacket(nullptr);
    EXPECT_EQ(Observe(rs), before);
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), rs.scene);
}

// A server frame under a local-event id is not that event: no login, no disconnect screen.
TEST_F(NetDispatch, WireFramesUnderLocalEventIdsAreNotLocalEvents) {
    RunningScene rs({11});
    Observed before = Observe(rs);
    for (int id : {1, 4, 5, 10, 100, 150, 151, 152}) {
        SCOPED_TRACE(id);
        Dispatch(rs.pump(), kMessageFrame, id, "", 5);
        EXPECT_EQ(Observe(rs), before);
    }
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), rs.scene);
}

TEST_F(NetDispatch, LocalEventsReachTheLoginScreen) {
    struct Case {
        int id, param;
        std::string body;
        std::vector<std::string> calls;
        int boxes;
    } cases[] = {
        {kLocalLoginRefused, 0, "密码错误", {"RemoveWaitingDialog", "ShowUserLoginDialogLayer"}, 1},
        {kLocalRegisterResult, 0, "", {"RemoveRegister", "RemoveWaitingDialog", "RemoveUserRegisterLayer",
                                        "ShowUserRegisterDialog"}, 1},
        {kLocalRegisterResult, 2, "用户已存在", {}, 1},
        {kLocalRegisterResult, 3, "", {}, 0},
        {kLocalLoginConnected, 0, "", {"ConnectGameServer"}, 0},
        {kLocalRegisterConnected, 0, "", {"ConnectGameServerRegister"}, 0},
        {kLocalOneKeyConnected, 0, "", {"ConnectServerOneKeyRegister"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.param));
        RunningScene rs({11});
        eng::defaultWidgetHost()->records.clear();
        Dispatch(rs.pump(), kMessageLocalEvent, c.id, c.body, c.param);
        std::vector<std::string> want;
        for (const auto& s : c.calls) want.push_back("host11: " + s);
        EXPECT_EQ(rs.log, want);
        ASSERT_EQ(static_cast<int>(eng::defaultWidgetHost()->records.size()), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(eng::defaultWidgetHost()->records[0].text, c.body);
        }
    }
}

TEST_F(NetDispatch, AcceptedLoginWithoutLoginScreenStillClosesTheConnection) {
    RunningScene rs({});
    KXSocket k;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    k.SetSocket(fd);
    NetMsgEvent::sharedShareEvent()->register_handler(&k);
    nConnLoginSockfd = 55;
    Dispatch(rs.pump(), kMessageLocalEvent, kLocalLoginAccepted, "", 5);
    EXPECT_EQ(nLoginScuess, 1);
    EXPECT_EQ(nConnSockfd.load(), -1);
    EXPECT_EQ(nConnLoginSockfd.load(), -1);
    EXPECT_EQ(isGameRunning.load(), 0);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->registeredCount(), 0);
}

TEST_F(NetDispatch, GameConnectedSendsTheGameLoginAndDisconnectGoesToNetworkSelection) {
    RunningScene rs({42});
    Dispatch(rs.pump(), kMessageLocalEvent, kLocalGameConnected);
    ASSERT_EQ(game_send_queue_data.count(), 1);
    _MessageBuffer* m = game_send_queue_data.get();
    EXPECT_EQ(m->body.substr(0, 4), std::string("\xeb\x03\x00\x00", 4));  // 1003
    delete m;
    Dispatch(rs.pump(), kMessageLocalEvent, kLocalGameDisconnected);
    EXPECT_EQ(rs.log, std::vector<std::string>{"host42: MessageDialog " + GetLanguageValue("HasBeenDisconnected")});
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_NE(eng::Director::getInstance()->getRunningScene(), rs.scene);
}

std::string HeartBeatAck(bool withAck, int order, int delay, bool complete) {
    timeval now{};
    gettimeofday(&now, nullptr);
    game::ProtocolPlayerHeartBeatAck_101 a;
    if (withAck) a.set_ackflag(0);
    a.set_norderid(order);
    a.set_ttnowsec(static_cast<int32_t>(now.tv_sec));
    a.set_ttnowusec(static_cast<int32_t>(now.tv_usec));
    a.set_ttdelayusec(delay);
    if (complete) {
        a.set_nplayerid(1);
        a.set_ttservernowsec(1);
        a.set_ttservernowusec(1);
    }
    return a.SerializePartialAsString();
}

// The shared parse step: bytes that are not a message are dropped; absent fields read as
// defaults; an absent result code is a failure.
TEST_F(NetDispatch, MalformedMissingFieldAndMissingResultCode) {
    RunningScene rs({});
    struct Case {
        const char* what;
        std::string body;
        int delayAfter;
    } cases[] = {
        {"malformed bytes", std::string("\x0a\xff\x01", 3), 0},
        {"complete answer", HeartBeatAck(true, 7, 4100, true), 4100},
        {"required fields missing", HeartBeatAck(true, 7, 4200, false), 4200},
        {"result code missing", HeartBeatAck(false, 7, 4300, true), 4200},
        {"older heartbeat", HeartBeatAck(true, 6, 4400, true), 4200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch(rs.pump(), kMessageFrame, 101, c.body);
        EXPECT_EQ(GameDelayUsec, c.delayAfter);
    }
    EXPECT_EQ(nHeartBeatCount, 2);
    EXPECT_GE(nDetectReslut[0], 0);
}

TEST_F(NetDispatch, EleventhHeartBeatFixesTheAverageDelay) {
    RunningScene rs({});
    for (int i = 0; i < 11; ++i) Dispatch(rs.pump(), kMessageFrame, 101, HeartBeatAck(true, 7, 10, true));
    EXPECT_EQ(nHeartBeatCount, 10);
    long long sum = 0;
    for (int s : nDetectReslut) sum += s;
    EXPECT_EQ(nKXGameDelayUsec, static_cast<int>(sum / 10));
}

TEST_F(NetDispatch, AccountAnswerWithoutResultCodeIsARefusal) {
    RunningScene rs({});
    struct Case {
        const char* what;
        bool withAck;
        int ack;
        int event;
        std::string openId;
    } cases[] = {
        {"accepted", true, 0, kLocalLoginAccepted, "acc-9"},
        {"refused", true, 2, kLocalLoginRefused, "before"},
        {"no result code", false, 0, kLocalLoginRefused, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strOpenID = "before";
        login::ProtocolServerPlayerLoginAck_50003 a;
        if (c.withAck) a.set_ackflag(c.ack);
        a.set_openid("acc-9");
        Dispatch(rs.pump(), kMessageFrame, 50003, a.SerializePartialAsString());
        _MessageBuffer* m = game_recv_queue_data.get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->kind, kMessageLocalEvent);
        EXPECT_EQ(m->id, c.event);
        EXPECT_EQ(strOpenID, c.openId);
        delete m;
    }
    Dispatch(rs.pump(), kMessageFrame, 50003, std::string("\x12\x09", 2));  // cut string: malformed
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

}  // namespace

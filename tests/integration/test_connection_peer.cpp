/*
 * Runs the client's real network threads against a scripted peer on loopback and checks what each
 * side receives. A login thread and a game thread each open a connection, post local events and
 * received frames as records on one queue, and the test takes these off and feeds them to the
 * command object as the game would. Login comes first, because its answer supplies the open id
 * that the game login sends. Threads, sockets, queue and player data are global, so connection
 * state is reset around each fixture test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "foundation/GlobalData.h"
#include "net/dispatch/PacketDispatcher.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "net/NetThreads.h"
#include "peer/ScriptedPeer.h"
#include "tests/net/NetTestUtil.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;
using nettest::NextRecordWithin;
using nettest::WaitUntil;

namespace {

MessageCommand& Cmd() { return *Singleton<MessageCommand>::instance(); }

class NetPeerFlow : public ::testing::Test {
protected:
    // The reset comes first, so no thread or record of an earlier test is left when the peer
    // starts. The ports can be read only once the peer is running.
    void SetUp() override {
        dispatch::InstallDispatcher();
        ASSERT_TRUE(ResetConnectionState());
        ASSERT_TRUE(peer_.Start());
        strLoginServer = "127.0.0.1";
        nLoginServerPort = peer_.loginPort();
        strGameServer = "127.0.0.1";
        GameServerPort = peer_.gamePort();
        CPlayerData.clear();
        CBattleRoom.clear();
    }
    // The client's threads are stopped while the peer is still up, so they do not see the
    // connection break during the reset.
    void TearDown() override {
        EXPECT_TRUE(ResetConnectionState());
        peer_.Stop();
    }
    peer::ScriptedPeer peer_;
};

TEST_F(NetPeerFlow, AccountLoginThenGameLoginThenHeartBeats) {
    nLoginConnectType = 0;
    ASSERT_EQ(CreateLoginMessageThread(), 0);
    // The caller owns each record it is handed and deletes it. The connected event must arrive
    // before the login request is sent, since it tells that the socket is ready.
    _MessageBuffer* m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, kLocalLoginConnected);
    delete m;

    ASSERT_EQ(Cmd().ProcessUserLoginPacket("player", "secret"), 0);
    m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageFrame);
    ASSERT_EQ(m->id, 50003);
    // Handling the answer does not return the outcome; it posts a further local event, which is
    // the next record read.
    Cmd().ProcessUserLoginAckPacket(m->body);
    delete m;
    m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, kLocalLoginAccepted);
    EXPECT_EQ(m->param, 5);
    delete m;
    EXPECT_EQ(strOpenID, "peer-open-1");
    // The login thread ends by itself after the answer, a little later than the record appears, so
    // its end is waited for before the descriptor is checked.
    ASSERT_TRUE(WaitUntil([] { return !isLoginThreadCreate; }));
    EXPECT_EQ(nConnLoginSockfd.load(), -1);

    peer::Received req;
    ASSERT_TRUE(peer_.WaitFor(50002, req));
    EXPECT_TRUE(req.login);
    login::ProtocolServerPlayerLogin_50002 sent;
    ASSERT_TRUE(sent.ParseFromString(req.frame.body));
    EXPECT_EQ(sent.username(), "player");

    ASSERT_EQ(CreateMessageThread(), 0);
    EXPECT_EQ(CreateMessageThread(), 0);  // a second call starts nothing
    m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, kLocalGameConnected);
    delete m;
    ASSERT_EQ(Cmd().ProcessPlayerLoginPacket(), 0);
    m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->id, 1004);
    game::ProtocolUserLoginAck_1004 ack;
    ASSERT_TRUE(ack.ParseFromString(m->body));
    EXPECT_EQ(ack.playerid(), 1001);
    delete m;
    ASSERT_TRUE(peer_.WaitFor(1003, req));
    EXPECT_FALSE(req.login);
    game::ProtocolUserLogin_1003 gameLogin;
    // The partial parse accepts a message whose required fields are not all set; only the open id
    // matters here.
    ASSERT_TRUE(gameLogin.ParsePartialFromString(req.frame.body));
    EXPECT_EQ(gameLogin.openid(), "peer-open-1");

    // The pump keeps the heartbeat going; each answer's delay figure reaches GameDelayUsec.
    CPlayerData.nPlayerID = 1001;
    // Time is moved by hand, so heartbeats fall due without real waiting. The clock captures this
    // local by reference and is therefore cleared before the test ends.
    time_t now = 5000;
    EventLayer::clock = [&now] { return now; };
    EventLayer* pump = EventLayer::create();
    ASSERT_NE(pump, nullptr);
    pump->retain();
    nClientHeartBeatSeconds = 15;
    nTimeCheckOrderID = 0;
    nHeartBeatCount = 0;
    GameDelayUsec = 0;
    for (int beat = 1; beat <= 3; ++beat) {
        SCOPED_TRACE(beat);
        // Exactly one heartbeat interval, so one beat falls due per round. The waiting loop below
        // pumps with the same time again, which handles the answer without sending another beat.
        now += 15;
        pump->Pump(now);  // sends heartbeat number `beat`
        EXPECT_EQ(nTimeCheckOrderID, beat);
        ASSERT_TRUE(WaitUntil([&] {
            pump->Pump(now);
            return nHeartBeatCount == beat;
        }));
        EXPECT_EQ(GameDelayUsec, 2500);
        EXPECT_GE(nDetectReslut[beat - 1], 0);
    }
    pump->release();
    EventLayer::clock = nullptr;
    std::vector<peer::Received> got = peer_.received();
    int beats = 0;
    for (const auto& r : got) beats += r.frame.id == 100;
    EXPECT_EQ(beats, 3);
    // One connection for the account login and one for the game; the second CreateMessageThread()
    // call opened none.
    EXPECT_EQ(peer_.connectionsAccepted(), 2);
    EXPECT_TRUE(isGameThreadCreate.load());
}

// A refusal, and a cut answer that lacks its result code, must not log the player in.
TEST_F(NetPeerFlow, RefusedOrCodelessAccountAnswerIsARefusal) {
    // Each script line names a request id, the answer's id and the answer's fields. The first
    // refuses with code 3, the second leaves the code out; both carry an open id that must not be
    // stored.
    for (const char* script : {"50002 50003 AckFlag=3 OpenID=stray\n", "50002 50003 AckFlag=absent OpenID=stray\n"}) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(peer_.LoadScript(script));
        nLoginConnectType = 0;
        // The previous round's login thread may still be finishing, and a new one can be started
        // only after it is gone.
        ASSERT_TRUE(WaitUntil([] { return !isLoginThreadCreate; }));
        ASSERT_EQ(CreateLoginMessageThread(), 0);
        _MessageBuffer* m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        delete m;
        ASSERT_EQ(Cmd().ProcessUserLoginPacket("player", "wrong"), 0);
        m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        Cmd().ProcessUserLoginAckPacket(m->body);
        delete m;
        m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, kLocalLoginRefused);
        EXPECT_EQ(m->body, "密码错误");
        EXPECT_NE(strOpenID, "stray");
        delete m;
    }
}

TEST(NetPeerScript, BadLinesAreRefusedWhole) {
    peer::ScriptedPeer p;
    std::string error;
    // The first line is good and the second is not, so the error shows that lines are counted from
    // 1.
    EXPECT_FALSE(p.LoadScript("50002 50003 AckFlag=0\n1003 9999 AckFlag=0\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(p.LoadScript("x 50003\n", &error));
    EXPECT_FALSE(p.LoadScript("50002 50003 =1\n", &error));
    EXPECT_TRUE(p.LoadScript("# only a comment\n\n100 101 TtDelayUsec=9\n"));
}

TEST_F(NetPeerFlow, RegistrationTypesAnnounceTheirOwnEventOnce) {
    // Type 1 registers with entered data and expects answer 50001; type 2 is the one-key
    // registration, answered with 50009. Type 0 is the plain login used by the other tests.
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        nLoginConnectType = type;
        ASSERT_EQ(CreateLoginMessageThread(), 0);
        _MessageBuffer* m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, type == 1 ? kLocalRegisterConnected : kLocalOneKeyConnected);
        delete m;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // many passes run meanwhile
        EXPECT_EQ(game_recv_queue_data.count(), 0);
        ASSERT_EQ(type == 1 ? Cmd().ProcessUserRegisterPacket("u", "p", "e") : Cmd().ProcessUserOneKeyRegisterPacket(), 0);
        m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, type == 1 ? 50001 : 50009);
        delete m;
        ASSERT_TRUE(WaitUntil([] { return !isLoginThreadCreate; }));
        EXPECT_EQ(nConnLoginSockfd.load(), -1);
    }
}

TEST_F(NetPeerFlow, RefusedGameConnectionPostsNothingAndKeepsNoDescriptor) {
    // The port is read before the peer stops, so the client aims at one that was just in use.
    int port = peer_.gamePort();
    peer_.Stop();  // nothing listens there now
    GameServerPort = port;
    // Returns 0 although the connection will fail: it reports only that the thread was started.
    // The failure shows as the thread's end, with no record posted.
    ASSERT_EQ(CreateMessageThread(), 0);
    ASSERT_TRUE(WaitUntil([] { return !isGameThreadCreate; }));
    EXPECT_EQ(nConnSockfd.load(), -1);
    EXPECT_EQ(game_recv_queue_data.count(), 0);
    EXPECT_EQ(Cmd().ProcessPlayerLoginPacket(), -1);  // refused, not queued for a dead socket
}

TEST_F(NetPeerFlow, ResetStopsARunningGameThread) {
    ASSERT_EQ(CreateMessageThread(), 0);
    // Waiting for the connected record makes sure that the reset meets a running, connected thread
    // and not one still starting.
    _MessageBuffer* m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    delete m;
    ASSERT_TRUE(ResetConnectionState(3000));
    EXPECT_FALSE(isGameThreadCreate.load());
    EXPECT_EQ(nConnSockfd.load(), -1);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->registeredCount(), 0);
}

}  // namespace

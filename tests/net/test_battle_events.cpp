/*
 * Checks that a battle event leaves by two routes with the same body: as a framed message in the
 * send queue and as a datagram to the server, and for some events to other players' seats too. Two
 * loopback UDP sockets play the server and one seat, while the frame is taken from the queue
 * rather than a connection. The fixture joins them to the net code through the UDP connect, the
 * room's seat table and the datagram switch, and undoes this afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "NetTestUtil.h"
#include "support/loopback_udp.h"
#include "WireReader.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "net/NetThreads.h"

using namespace nettest;

namespace {

// postion is the whole of body field 1, fireLow and speedLow are the low 16 bits of fields 2 and
// 3, extra is the repeated field 4, and toSeats tells whether seats get the datagram as well.
struct EventCase {
    const char* name;
    std::function<int(MessageCommand&)> call;
    int postion, fireLow, speedLow;
    std::vector<int64_t> extra;
    bool toSeats;
};

class NetBattleEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ResetNet();
        CBattleRoom.clear();
        CBattleRoom.nRoomID = 12;
        strGameServer = "127.0.0.1";
        // Set before the connect below, which itself passes 0 as the port; server_ was bound when
        // the fixture was constructed.
        setenv("TB_UDP_SERVER_PORT", std::to_string(server_.port).c_str(), 1);
        ASSERT_EQ(ConnectUDPServerOn("127.0.0.1", 0), 0);
        nConnSockfd = 1000;  // frames are queued, not sent
        nUseUdpProtocol = 1;
        CBattleRoom.seats[3].nPlayerID = 5;
        CBattleRoom.seats[3].nPeerAddr = static_cast<int32_t>(htonl(INADDR_LOOPBACK));
        CBattleRoom.seats[3].nPeerPort = seat_.port;
        CBattleRoom.seats[4].nPlayerID = 6;  // no datagram address: skipped
    }
    void TearDown() override {
        unsetenv("TB_UDP_SERVER_PORT");
        nUseUdpProtocol = 0;
        CloseUDPServer();
        ResetNet();
        CBattleRoom.clear();
    }
    testsupport::LoopbackUdp server_, seat_;
};

// The block case packs 13, 2, 7 and 9 into 0xD2007009, built unsigned and then cast to a negative
// int. Inputs wider than their slot are cut: 0x12345 becomes 0x2345 and 0x1ff becomes 0xff. In the
// attribute cases a -1 place drops the second extra word, while place 10, 20 adds 20 << 16 | 10,
// which is 1310730.
std::vector<EventCase> Cases() {
    return {
        {"block destroyed", [](MessageCommand& c) { return c.ProcessPlayerDestoryPyItemPacket(7, 9, 2); },
         int(13u << 28 | 2u << 24 | 7u << 12 | 9u), 2, 0, {}, false},
        {"hero destroyed", [](MessageCommand& c) { return c.ProcessPlayerDestoryHeroPacket(4, 2, 6); },
         int(13u << 28 | 2u << 24), 0, 0, {4, 6}, true},
        {"monster destroyed", [](MessageCommand& c) { return c.ProcessPlayerDestoryMonsterPacket(301, 2, 6); },
         int(13u << 28 | 2u << 24), 1, 0, {301, 6}, true},
        {"item picked", [](MessageCommand& c) { return c.ProcessPlayerGamePickItemPacket(0x12345, 3, 1, 77); },
         int(14u << 28 | 1u << 24), 0x2345, 0, {77, 3}, false},
        {"attributes, no place", [](MessageCommand& c) { return c.ProcessPlayerHeroAttrStepPacket(0x1ff, 5, 6, 9, 2, -1, 4); },
         int(15u << 28 | 2u << 24), 9, 0xff, {6 << 16 | 5}, false},
        {"attributes with place", [](MessageCommand& c) { return c.ProcessPlayerHeroAttrStepPacket(3, -1, 2, 9, 2, 10, 20); },
         int(15u << 28 | 2u << 24), 9, 3, {int32_t(2u << 16 | 0xFFFFu), 20 << 16 | 10}, false},
    };
}

void ExpectEvent(const std::string& body, const EventCase& c, uint32_t seq) {
    WireFields w;
    // A fatal assertion here leaves only this helper; the calling loop carries on with the next
    // checks.
    ASSERT_TRUE(ReadWire(body, w));
    EXPECT_EQ(w[1][0].number, c.postion);
    // The room id fills the upper half: room 12 with a low half of 2 gives 786434.
    EXPECT_EQ(w[2][0].number, int32_t(12u << 16 | uint32_t(c.fireLow)));
    EXPECT_EQ(w[3][0].number, int32_t(seq << 16 | uint32_t(c.speedLow)));
    std::vector<int64_t> extra;
    for (const auto& v : w[4]) extra.push_back(v.number);
    EXPECT_EQ(extra, c.extra);
}

TEST_F(NetBattleEvents, EachEventGoesAsDatagramAndFrame) {
    // Seeds the shared counter so that the six cases must carry 100 to 105 in the upper half of
    // field 3.
    nEchoSqueID = 100;
    uint32_t seq = 100;
    for (const EventCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.call(*Singleton<MessageCommand>::instance()), 0);
        _MessageBuffer* m = game_send_queue_data.get();
        ASSERT_NE(m, nullptr);
        SplitFrame f = Split(m->body);
        delete m;
        EXPECT_EQ(f.id, 1039u);
        EXPECT_EQ(f.room, 12u);
        ExpectEvent(f.body, c, seq);
        std::string d = server_.Next(2000);
        ASSERT_FALSE(d.empty());
        // The datagram has no frame header, only a leading byte 2 before the same body.
        EXPECT_EQ(d, "\x02" + f.body);
        // Silence can only be shown by waiting it out, so seats that should get nothing are given
        // just 30 ms.
        EXPECT_EQ(seat_.Next(c.toSeats ? 2000 : 30), c.toSeats ? d : "");
        ++seq;
    }
}

TEST_F(NetBattleEvents, DatagramsOffUnlessTheLoginAnswerEnablesThem) {
    nUseUdpProtocol = 0;
    ASSERT_EQ(Singleton<MessageCommand>::instance()->ProcessPlayerDestoryHeroPacket(1, 2, 3), 0);
    // Switching datagrams off must not cost the queued frame.
    EXPECT_EQ(game_send_queue_data.count(), 1);
    EXPECT_EQ(server_.Next(50), "");
    EXPECT_EQ(seat_.Next(10), "");
}

TEST_F(NetBattleEvents, SequenceRestartsAtZeroAfter64999) {
    // The largest value, 64999, still fits the 16 bits the sequence has in the event body.
    nEchoSqueID = 64999;
    EXPECT_EQ(MessageCommand::NextEchoSequence(), 64999);
    EXPECT_EQ(MessageCommand::NextEchoSequence(), 0);
    EXPECT_EQ(MessageCommand::NextEchoSequence(), 1);
}

TEST_F(NetBattleEvents, BareDatagramsToTheServer) {
    // Wider than 32 bits on purpose: field 2 must carry only the low half, 7.
    CPlayerData.nPlayerID = 0x100000007ULL;
    EXPECT_EQ(Singleton<MessageCommand>::instance()->UDPProcessConnectServer(), 0);
    WireFields w;
    ASSERT_TRUE(ReadWire(server_.Next(2000), w));
    EXPECT_EQ(w[1][0].number, 1);
    EXPECT_EQ(w[2][0].number, 7);
    EXPECT_EQ(Singleton<MessageCommand>::instance()->UDPProcessGamePacketToServer(-2, 12, 99), 0);
    // ReadWire appends to the map it is given, so without this w[1][0] would still be the first
    // datagram's value.
    w.clear();
    ASSERT_TRUE(ReadWire(server_.Next(2000), w));
    EXPECT_EQ(w[1][0].number, -2);
    EXPECT_EQ(w[3][0].number, 99);
    EXPECT_EQ(Singleton<MessageCommand>::instance()->UDPProcessGamePacket(htonl(INADDR_LOOPBACK), seat_.port, "raw", 3), 0);
    EXPECT_EQ(seat_.Next(2000), "raw");
    CloseUDPServer();
    EXPECT_EQ(Singleton<MessageCommand>::instance()->UDPProcessHeartBeat(), -1);
    // TearDown does not reset the player data, so the id is put back here.
    CPlayerData.nPlayerID = 0;
}

}  // namespace

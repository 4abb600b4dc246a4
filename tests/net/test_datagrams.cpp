// The datagram side on loopback: the game thread's passes read the battle socket into the inbox,
// and the pump lets through only what the game server or the seat a datagram names has sent.
#include <gtest/gtest.h>

#include <cstdlib>

#include "NetTestUtil.h"
#include "support/loopback_udp.h"
#include "Protocol/Game.pb.h"
#include "foundation/GlobalData.h"
#include "net/DatagramInbox.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetThreads.h"

using namespace nettest;
namespace game = com::vurmelox::protocol::game;

namespace {

// The event rides behind a type byte of 2. The seat goes into the position word with the fixed
// point 10, 20; 12 and 6 in the fire word come back as roomId and value, and seq in the speed word
// comes back as eventNumber.
std::string ControlDatagram(int type, int seat, int seq) {
    game::ProtocolUserCtrlEventAck_1040 m;
    m.set_npostion(MessageCommand::GetPlayerPostion(type, seat, 10, 20));
    m.set_firetype(wire::packFireType(12, 6));
    m.set_nspeed(wire::packSpeedWord(0, 0, seq));
    return "\x02" + m.SerializePartialAsString();
}

// A position word travels bare, without a type byte: four bytes, lowest first whatever the
// machine's own byte order, so 0x01020304 leaves as 04 03 02 01.
std::string PositionWord(int moveState, int seat, int x, int y) {
    const uint32_t w = uint32_t(MessageCommand::GetPlayerPostion(moveState, seat, x, y));
    return std::string{char(w), char(w >> 8), char(w >> 16), char(w >> 24)};
}

class NetDatagrams : public ::testing::Test {
protected:
    void SetUp() override {
        ResetNet();
        DatagramInbox::Shared().Clear();
        CBattleRoom.clear();
        CPlayerData.clear();
        CPlayerData.nPlayerID = 4242;
        strGameServer = "127.0.0.1";
        setenv("TB_UDP_SERVER_PORT", std::to_string(server.port).c_str(), 1);
        ASSERT_EQ(ConnectUDPServerOn("127.0.0.1", 0), 0);
        // The tests have to send to the port the battle socket really got, so it is asked of the
        // socket itself and turned to host order.
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(nUDPSockfd, reinterpret_cast<sockaddr*>(&a), &len);
        gamePort = ntohs(a.sin_port);
        // Only seat 3 gets a player and an address; the other seats stay cleared. The address is
        // kept in network byte order, the port as the plain number the test socket reports.
        CBattleRoom.seats[3].nPlayerID = 5;
        CBattleRoom.seats[3].nPeerAddr = int32_t(htonl(INADDR_LOOPBACK));
        CBattleRoom.seats[3].nPeerPort = seatThree.port;
        // Both sinks capture the fixture, so they must not outlive it; TearDown unsets them. Each
        // call lands in a vector that the tests then count and compare.
        EventLayer::controlEventSink = [this](const wire::ControlEvent& e) { events.push_back(e); };
        EventLayer::seatPositionSink = [this](int state, int seat, float x, float y) {
            positions.push_back({state, seat, int(x), int(y)});
        };
        pump = EventLayer::create();
        ASSERT_NE(pump, nullptr);
        // The fixture takes its own hold on the pump for the length of the test; the release in
        // TearDown gives it back.
        pump->retain();
    }
    void TearDown() override {
        pump->release();
        EventLayer::controlEventSink = nullptr;
        EventLayer::seatPositionSink = nullptr;
        unsetenv("TB_UDP_SERVER_PORT");
        nUseUdpProtocol = 0;
        nConnectUdpServer = 0;
        // The socket closes before the inbox is emptied, so that no later pass can read a leftover
        // datagram from it into the next test.
        CloseUDPServer();
        DatagramInbox::Shared().Clear();
        ResetNet();
        CBattleRoom.clear();
    }
    // Passes of the network loop until n datagrams wait in the inbox.
    static bool Received(size_t n) { return PassUntil([n] { return DatagramInbox::Shared().Count() >= n; }); }

    // seatThree and stranger both send over loopback, so their ports are what tells them apart. A
    // check of the address alone would let the stranger through.
    testsupport::LoopbackUdp server, seatThree, stranger;
    int gamePort = 0;
    EventLayer* pump = nullptr;
    std::vector<wire::ControlEvent> events;
    // A position is kept as a ControlWord with the move state in the type's place, so it can be
    // compared in one go.
    std::vector<wire::ControlWord> positions;
};

TEST_F(NetDatagrams, OnlyTheServerAndTheNamedSeatGetThrough) {
    struct Case {
        const char* what;
        const testsupport::LoopbackUdp* from;
        std::string bytes;
        bool event, position;
    };
    // Seat 6 has no player or address here, yet its event passes because the server sent it. The
    // refused events carry number 2 after seat 3's accepted 1, so a repeated number cannot be the
    // reason they fail. In the last case no field is set, so the datagram is the type byte alone.
    const Case cases[] = {
        {"the server relays any seat's event", &server, ControlDatagram(2, 6, 1), true, false},
        {"a seat's own event", &seatThree, ControlDatagram(3, 3, 1), true, false},
        {"a seat speaking for another", &seatThree, ControlDatagram(3, 4, 2), false, false},
        {"a stranger naming the seat", &stranger, ControlDatagram(3, 3, 2), false, false},
        {"a seat's position word", &seatThree, PositionWord(4, 3, 120, 340), false, true},
        {"a position word for another seat", &seatThree, PositionWord(4, 2, 120, 340), false, false},
        {"a stranger's position word", &stranger, PositionWord(4, 3, 1, 1), false, false},
        {"an unknown type from the server", &server, std::string("\x07junk"), false, false},
        {"a control word of 0", &seatThree, "\x02" + game::ProtocolUserCtrlEventAck_1040().SerializePartialAsString(),
         false, false},
    };
    for (const Case& c : cases) {
        events.clear();
        positions.clear();
        c.from->SendTo(gamePort, c.bytes);
        // Refused datagrams must reach the inbox too. This shows that the pump turned them away,
        // and that an empty result does not just mean the datagram had not arrived yet.
        ASSERT_TRUE(Received(1)) << c.what;
        pump->ProcessDatagrams();
        EXPECT_EQ(events.size(), c.event ? 1u : 0u) << c.what;
        EXPECT_EQ(positions.size(), c.position ? 1u : 0u) << c.what;
    }
}

// With a scale of 1.5 in force, a scaled event would come out at 15, 30 and a scaled position at
// 150, 300. The number 64999 is above 32767, so passing it through a signed 16-bit value would
// turn it into -537.
TEST_F(NetDatagrams, AnEventArrivesDecodedAndAPositionWordUnscaled) {
    nScaleUIPercent = 1.5f;
    seatThree.SendTo(gamePort, ControlDatagram(5, 3, 64999));
    seatThree.SendTo(gamePort, PositionWord(2, 3, 100, 200));
    ASSERT_TRUE(Received(2));
    pump->ProcessDatagrams();
    // Put back before the size checks below, which leave the test at once when they fail and would
    // hand the scale on to later tests.
    nScaleUIPercent = 1.0f;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].word, (wire::ControlWord{5, 3, 10, 20})) << "the battle scales, on the main thread";
    EXPECT_EQ(events[0].eventNumber, 64999);
    EXPECT_EQ(events[0].roomId, 12);
    EXPECT_EQ(events[0].value, 6);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0], (wire::ControlWord{2, 3, 100, 200}));
}

// Three datagrams go out and two may wait: the echo, type byte 1, never reaches the inbox. The
// connect answer has no type byte, and handling it sets nConnectUdpServer to 1. The long one
// starts with the control type 2 but must raise no event.
TEST_F(NetDatagrams, TheServerEchoIsDroppedItsConnectAnswerCountsAndLongDatagramsAreCut) {
    game::ProtocolEchoPacket_4000 echo;
    echo.set_nplayerid(4242);
    server.SendTo(gamePort, "\x01" + echo.SerializePartialAsString());
    game::ProtocolPlayerUDPPacket_250 connect;
    connect.set_ntype(1);
    connect.set_nplayerid(4242);
    server.SendTo(gamePort, connect.SerializePartialAsString());
    server.SendTo(gamePort, std::string(600, '\x02'));
    ASSERT_TRUE(Received(2)) << "the echo ends on the network thread";
    // Further passes after the second arrival give a wrongly kept third datagram time to show up
    // before the count is taken.
    Passes(20);
    // Taken out by hand instead of through ProcessDatagrams, so that the stored size and kind can
    // be looked at before the pump handles each one.
    std::vector<Datagram> waiting = DatagramInbox::Shared().TakeAll();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].bytes.size(), size_t(kMaxDatagramBytes));
    EXPECT_EQ(waiting[1].kind, Datagram::kOther) << "cut short, the body does not parse";
    for (const Datagram& d : waiting) pump->ProcessDatagram(d);
    EXPECT_EQ(nConnectUdpServer, 1);
    EXPECT_TRUE(events.empty());
}

// Push answers false when full and leaves the count at kCapacity, so what already waits is not
// pushed out. Default-made datagrams will do, as only their number matters, and one
// ProcessDatagrams call must clear them all.
TEST_F(NetDatagrams, AFullInboxDropsTheNewest) {
    for (size_t i = 0; i < DatagramInbox::kCapacity; ++i) ASSERT_TRUE(DatagramInbox::Shared().Push(Datagram{}));
    EXPECT_FALSE(DatagramInbox::Shared().Push(Datagram{}));
    EXPECT_EQ(DatagramInbox::Shared().Count(), DatagramInbox::kCapacity);
    pump->ProcessDatagrams();
    EXPECT_EQ(DatagramInbox::Shared().Count(), 0u);
}

TEST_F(NetDatagrams, TheHeartbeatSendsItsEchoDatagramOnlyWhenDatagramsAreOn) {
    // A made-up descriptor number makes the client look connected for the heartbeat; it goes back
    // to -1 at the end.
    nConnSockfd = 1000;
    MessageCommand& cmd = *Singleton<MessageCommand>::instance();
    cmd.ProcessHeartBeatPacket(1);
    EXPECT_EQ(server.Next(100), "") << "datagrams off";
    nUseUdpProtocol = 1;
    cmd.ProcessHeartBeatPacket(2);
    const std::string d = server.Next(1000);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0], '\x01');
    game::ProtocolEchoPacket_4000 echo;
    // The first byte is the type, so the message starts at the second. The id inside is the one
    // SetUp gave CPlayerData.
    ASSERT_TRUE(echo.ParseFromString(d.substr(1)));
    EXPECT_EQ(echo.nplayerid(), 4242);
    EXPECT_EQ(seatThree.Next(50), "") << "the server only";
    nConnSockfd = -1;
}

}  // namespace

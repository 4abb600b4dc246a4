// The peer's room family over a real loopback connection: answers built from the requests, the
// password check of the enter answer, and pushes that reach the game connection unasked.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Protocol/Game.pb.h"
#include "peer/ScriptedPeer.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Drives the peer through a bare TCP socket in place of the real client, so the tests see the
// frames just as they are sent. SetUp starts the peer and connects, Send writes one encoded
// request, and Next cuts the following frame out of the bytes gathered in in_. Bytes beyond that
// frame stay in in_ for the next call, so frames must be read in the order they were provoked.
// Each test loads its script before sending the request that the script answers.
class RoomPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.Start());
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(peer_.gamePort()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
        peer_.Stop();
    }
    void Send(uint32_t id, const google::protobuf::MessageLite& m) {
        const std::string f = peer::EncodeFrame(id, 0, m.SerializePartialAsString());
        // MSG_NOSIGNAL turns a connection the peer has closed into a failed assertion instead of a
        // SIGPIPE that would end the whole test process. A short write fails too, since half a
        // frame would leave the stream out of step.
        ASSERT_EQ(send(fd_, f.data(), f.size(), MSG_NOSIGNAL), static_cast<ssize_t>(f.size()));
    }
    // The next frame from the peer within two seconds.
    std::optional<peer::Frame> Next() {
        for (int waited = 0; waited < 200; ++waited) {
            bool bad = false;
            // The buffer is tried before the socket because one recv can bring several frames;
            // polling first could wait for bytes that are already here.
            if (auto f = peer::TakeFrame(in_, bad)) return f;
            if (bad) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buf[65536];
                ssize_t n = recv(fd_, buf, sizeof buf, 0);
                if (n <= 0) return std::nullopt;
                in_.append(buf, static_cast<size_t>(n));
            }
        }
        return std::nullopt;
    }
    peer::ScriptedPeer peer_;
    int fd_ = -1;
    std::string in_;
};

TEST_F(RoomPeer, AnswersFollowTheRequestsAndPushesArriveUnasked) {
    // The seats come back in the script's order, so Seats=0,3,4,5 fills indexes 0 to 3. Own=3 is
    // therefore index 1, and Ready=4,5 makes index 2 ready while index 0 is not.
    ASSERT_TRUE(peer_.LoadScript("1026 1027 AckFlag=0 Own=3 Master=0 Seats=0,3,4,5 Ready=4,5\n"
                                 "1010 1011 AckFlag=0 Password=door\n"));
    game::ProtocolGetRoomPlayerInfo_1026 ask;
    ask.set_roomid(40000);
    Send(1026, ask);
    auto f = Next();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->id, 1027u);
    game::ProtocolGetRoomPlayerInfoAck_1027 seats;
    ASSERT_TRUE(seats.ParseFromString(f->body));
    EXPECT_EQ(seats.roomid(), 40000);
    EXPECT_EQ(seats.ismaster(), 0);
    ASSERT_EQ(seats.playerdata_size(), 4);
    EXPECT_EQ(seats.playerdata(1).playerid(), 1001) << "the own seat";
    EXPECT_EQ(seats.playerdata(2).nreadstatus(), 1);
    EXPECT_EQ(seats.playerdata(0).nreadstatus(), 0);

    game::ProtocolUserEnterRoom_1010 enter;
    enter.set_roomid(102);
    enter.set_password("wrong");
    Send(1010, enter);
    f = Next();
    ASSERT_TRUE(f);
    game::ProtocolUserEnterRoomAck_1011 refused;
    ASSERT_TRUE(refused.ParseFromString(f->body));
    EXPECT_NE(refused.ackflag(), 0);
    enter.set_password("door");
    Send(1010, enter);
    f = Next();
    ASSERT_TRUE(f);
    game::ProtocolUserEnterRoomAck_1011 entered;
    ASSERT_TRUE(entered.ParseFromString(f->body));
    EXPECT_EQ(entered.ackflag(), 0);
    EXPECT_EQ(entered.nroomnumber(), 102);

    // This push is refused and must leave nothing on the wire: the next frame read has to be the
    // 5009.
    EXPECT_FALSE(peer_.Push(1027, {}));
    ASSERT_TRUE(peer_.Push(5009, {{"AckFlag", "0"}, {"RoomID", "40000"}, {"SeatID", "3"}}));
    f = Next();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->id, 5009u);
    game::ProtocolRoomKickPlayerOutPacketAck_5009 kick;
    ASSERT_TRUE(kick.ParseFromString(f->body));
    EXPECT_EQ(kick.nroomid(), 40000);
    EXPECT_EQ(kick.nseatid(), 3);
}

TEST_F(RoomPeer, TheListHasTheRoomsAskedFor) {
    ASSERT_TRUE(peer_.LoadScript("1023 1024 AckFlag=0 Rooms=200\n"));
    Send(1023, game::ProtocolGetRoomList_1023());
    auto f = Next();
    ASSERT_TRUE(f);
    game::ProtocolGetRoomListAck_1024 list;
    ASSERT_TRUE(list.ParseFromString(f->body));
    EXPECT_EQ(list.roomdata_size(), 200);
    EXPECT_EQ(list.roomdata(2).nneedpassword(), 1);
}

}  // namespace

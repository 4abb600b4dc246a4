/*
 * Feeds hand-built server answers straight into the parsers, with no socket involved, and checks
 * what they leave behind. Results appear in three places: the return value, the shared globals
 * such as the open id and the seats, and a local event record in the receive queue. The tests
 * clear the state they look at first, since all of it outlives a single test.
 */
#include <gtest/gtest.h>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace {

MessageCommand& Cmd() { return *Singleton<MessageCommand>::instance(); }

TEST(NetAnswerParsers, RegistrationAnswerRaisesItsResultEvent) {
    struct Case {
        const char* what;
        bool withAck;
        int ack;
        bool raised;
        std::string body;
    } cases[] = {
        {"accepted", true, 0, true, ""},
        {"server error", true, 1, true, "服务器错误"},
        {"user exists", true, 2, true, "用户已存在"},
        {"other code", true, 3, false, ""},
        {"no result code", false, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMessageQueues();
        isGameRunning = 1;
        login::ProtocolServerPlayerRegisterAck_50001 a;
        if (c.withAck) a.set_ackflag(c.ack);
        // Partial serialization accepts a message without its result code, which the last case
        // needs.
        EXPECT_EQ(Cmd().ProcessUserRegisterAckPacket(a.SerializePartialAsString()), 0);
        EXPECT_EQ(isGameRunning.load(), 0);  // the login connection has carried its answer
        _MessageBuffer* m = game_recv_queue_data.get();
        // Codes 0, 1 and 2 must queue an event; code 3 and a missing code must queue none, yet the
        // call still returns 0.
        ASSERT_EQ(m != nullptr, c.raised);
        if (!m) continue;
        EXPECT_EQ(m->kind, kMessageLocalEvent);
        EXPECT_EQ(m->id, kLocalRegisterResult);
        EXPECT_EQ(m->param, c.ack);
        EXPECT_EQ(m->body, c.body);
        delete m;
    }
}

TEST(NetAnswerParsers, AcceptedLoginStoresTheOpenIdCutToFit) {
    ResetMessageQueues();
    login::ProtocolServerPlayerLoginAck_50003 a;
    a.set_ackflag(0);
    a.set_openid(std::string(200, 'o'));
    Cmd().ProcessUserLoginAckPacket(a.SerializePartialAsString());
    EXPECT_EQ(strOpenID, std::string(127, 'o'));
    _MessageBuffer* m = game_recv_queue_data.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, kLocalLoginAccepted);
    EXPECT_EQ(m->param, 5);
    delete m;
    ResetMessageQueues();
}

TEST(NetAnswerParsers, EnterRoomSeatsFollowBothListsOnSuccessOnly) {
    for (auto& s : PlayerArray) s.clear();
    game::ProtocolUserEnterRoomAck_1011 a;
    a.set_ackflag(0);
    a.add_heroid(3);
    a.add_heroid(4);
    a.add_seatid(1);
    a.add_seatid(2);
    a.add_seatid(5);  // no hero for it: not used
    EXPECT_EQ(Cmd().ParseEnterRoomAckPacket(a.SerializePartialAsString()), 0);
    EXPECT_EQ(PlayerArray[1].nHeroID, 3);
    EXPECT_EQ(PlayerArray[2].nHeroID, 4);
    EXPECT_EQ(PlayerArray[5].nHeroID, 0);

    // Cleared again so that a seat written by a refused answer would show up in the final check.
    for (auto& s : PlayerArray) s.clear();
    a.set_ackflag(1);
    EXPECT_EQ(Cmd().ParseEnterRoomAckPacket(a.SerializePartialAsString()), -1);
    // An unset ackflag reads as 0, the success value, so the parser has to test for presence to
    // refuse this answer.
    a.clear_ackflag();
    EXPECT_EQ(Cmd().ParseEnterRoomAckPacket(a.SerializePartialAsString()), -1);
    EXPECT_EQ(Cmd().ParseEnterRoomAckPacket(std::string("\x2a\x05", 2)), -1);  // cut field
    EXPECT_EQ(PlayerArray[1].nHeroID, 0);
}

}  // namespace

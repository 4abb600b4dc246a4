// Wire bytes of built messages, and how bodies parse.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "Protocol/Packing.h"
#include "Protocol/Server.pb.h"
#include "Protocol/Wire.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;
namespace server = com::vurmelox::protocol::server;

namespace {

// Bytes become lowercase pairs with one space between them and none at either end, so the result
// compares directly with the tables' text. Empty input gives an empty string.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned because a signed char of 0x80 or more would shift to a
    // negative index into digits. For 0xc8 the indexes are 12 and 8, giving "c8".
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses hex() for the parse tests. Spaces are skipped one at a time and everything else is
// taken as a two-digit pair, so a byte must be written "08", not "8". std::stoi throws on a pair
// that doesn't start as hex.
std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// build is a function rather than a finished string, so a message is made and serialized when the
// test runs, not while the table is initialized.
struct Golden {
    const char* what;
    std::function<std::string()> build;
    const char* bytes;
};

// M must be named by the caller, as it can't be deduced from a lambda; the lambda's auto& then
// becomes M&. Required fields that fill leaves unset do not stop the serializing, which the
// empty-login row relies on.
template <class M>
std::string body(const std::function<void(M&)>& fill) {
    M m;
    fill(m);
    return wire::serializeBody(m);
}

// A tag is the field number times 8 plus the wire type, written as a varint. Field 16 is the first
// to need two bytes: 16 * 8 + 2 = 130 gives 82 01 for a blob, and 16 * 8 + 5 = 133 gives 85 01 for
// a float.
const Golden kGolden[] = {
    {"one-key registration is always two bytes",
     [] { return body<login::ProtocolServerOneKeyRegister_50008>([](auto& m) { m.set_nregisterid(1); }); },
     "08 01"},
    {"a negative int32 takes ten bytes",
     [] { return body<game::ProtocolPlayerHeartBeatAck_101>([](auto& m) { m.set_ackflag(-1); }); },
     "08 ff ff ff ff ff ff ff ff ff 01"},
    {"field 16 of a blob is tagged 130, 1",
     [] { return body<game::ProtocolUserRegisterAck_1002>([](auto& m) { m.set_frienddata("x"); }); },
     "82 01 01 78"},
    {"field 16 of a float takes two tag bytes and four little-endian bytes",
     [] { return body<game::ProtocolPlayGamPlayerInfo>([](auto& m) { m.set_nspeed(1.5f); }); },
     "85 01 00 00 c0 3f"},
    {"present empty strings are on the wire",
     [] {
         // Presence follows the setter call, not the value: 22 00 and 32 00 are fields 4 and 6
         // with length zero.
         return body<game::ProtocolUserLogin_1003>([](auto& m) {
             m.set_openid("a");
             m.set_platformid("");
             m.set_devicetoken("");
         });
     },
     "0a 01 61 22 00 32 00"},
    {"zero numbers that are set are on the wire",
     [] {
         return body<login::ProtocolServerPlayerRegister_50000>([](auto& m) {
             m.set_username("u");
             m.set_password("p");
             m.set_email("");
             m.set_sex(0);
             m.set_age(0);
         });
     },
     "0a 01 75 12 01 70 1a 00 28 00 30 00"},
    {"fields go out in number order whatever order they were set in",
     [] {
         // The setters run from field 5 down to field 1, the exact reverse of the expected bytes.
         return body<game::ProtocolChongzhi_2002>([](auto& m) {
             m.set_strorderid("C");
             m.set_strrecipt("B");
             m.set_nrmb(6);
             m.set_strproductid("A");
             m.set_nproductid(7);
         });
     },
     "08 07 12 01 41 18 06 22 01 42 2a 01 43"},
    {"missing required fields are simply absent",
     [] { return body<game::ProtocolUserLogin_1003>([](auto&) {}); }, ""},
    {"repeated numbers take one tag each",
     [] {
         // Repeated numbers are written unpacked: 18 0a 18 14, not the packed 1a 02 0a 14. The
         // parser takes both forms.
         return body<game::ProtocolPlayerBaseAttrSyncPacket_1043>([](auto& m) {
             m.set_ackflag(0);
             m.add_attrmask(5);
             m.add_attrvalue(10);
             m.add_attrvalue(20);
         });
     },
     "08 00 10 05 18 0a 18 14"},
    {"a 64-bit id above 2^32 keeps its high bits",
     [] { return body<game::ProtocolEchoPacket_4000>([](auto& m) { m.set_nplayerid((int64_t{1} << 32) + 5); }); },
     "08 85 80 80 80 10"},
    {"a record is its length and its own fields",
     [] {
         return body<game::ProtocolMonsterCtrlEvent_2500>([](auto& m) {
             m.set_nroomid(1);
             auto* e = m.add_eventinfo();
             e->set_nactiontype(1);
             e->set_nmonster(2);
             e->set_npostion(3);
             e->set_firetype(4);
         });
     },
     "08 01 12 08 08 01 10 02 18 03 20 04"},
    {"a room id above 32767 goes out unchanged",
     [] {
         return body<game::ProtocolGameChat_2526>([](auto& m) {
             // The id passes through the in-memory form and back. Read as a signed 16-bit number,
             // 40000 would be -25536 and take ten bytes; the round trip must give the three-byte
             // varint c0 b8 02.
             m.set_nroomid(wire::roomIdToWire(wire::roomIdFromWire(40000)));
             m.set_nchatid(1);
             m.set_nseatid(2);
         });
     },
     "08 c0 b8 02 10 01 18 02"},
    {"the game start request carries the player and the room",
     [] {
         return body<game::ProtocolGameStartPacket_5000>([](auto& m) {
             m.set_nplayerid(7);
             m.set_nroomid(3);
         });
     },
     "08 07 10 03"},
    {"a control event: move left from (300, 200), seat 3, event 64999, extras -1 and (3, 7)",
     [] {
         // Field 1 is 0x2312c0c8: action 2, seat 3, x 0x12c (300), y 0x0c8 (200). Field 2 is
         // 0x50000, the room in the high half. Field 3 is 0xfde70332: event 64999 in the high
         // half, then facing 3 and sub value 50. Its top bit is set, so as an int32 it is negative
         // and takes ten bytes. The extras repeat field 4, and packHalves(3, 7) is 0x70003, the
         // first argument low.
         return body<game::ProtocolUserCtrlEvent_1039>([](auto& m) {
             wire::ControlEvent e;
             e.word = {wire::kCtrlMoveLeft, 3, 300, 200};
             e.roomId = 5;
             e.subValue = 50;
             e.facing = 3;
             e.eventNumber = 64999;
             e.extra = {-1, wire::packHalves(3, 7)};
             wire::fillControlEvent(e, m);
         });
     },
     "08 c8 81 cb 98 02 10 80 80 14 18 b2 86 9c ef ff ff ff ff ff 01 20 ff ff ff ff ff ff ff ff ff 01 20 83 80 1c"},
};

TEST(WireGolden, BuiltMessagesEncodeToKnownBytes) {
    // EXPECT lets the remaining rows run after a mismatch, and g.what names the row that failed.
    for (const auto& g : kGolden) EXPECT_EQ(hex(g.build()), g.bytes) << g.what;
}

// Parses of ProtocolGameChatAck_2527, whose three int32 fields are all required.
struct ParseCase {
    const char* what;
    const char* bytes;
    wire::ParseOutcome outcome;
    // A field that never arrived reads as 0, so 0 in a row means absent.
    int32_t room, chat, seat;
};

using enum wire::ParseOutcome;
// Field 2 is expected as 10, a varint. 12 and 15 carry the same number with a length or fixed32
// type, so their payload is stepped over and the field stays unset. Malformed rows keep what was
// read before the break, here room 1.
const ParseCase kParse[] = {
    {"all fields", "08 01 10 02 18 03", Complete, 1, 2, 3},
    {"unknown field number skipped", "08 01 f8 01 05 10 02 18 03", Complete, 1, 2, 3},
    {"known number with a length type skipped", "08 01 12 01 41 10 02 18 03", Complete, 1, 2, 3},
    {"known number with a fixed32 type skipped", "08 01 15 01 00 00 00 10 02 18 03", Complete, 1, 2, 3},
    {"a skipped field leaves its slot missing", "08 01 12 01 41 18 03", MissingRequired, 1, 0, 3},
    {"missing required keeps the other fields", "08 01 18 03", MissingRequired, 1, 0, 3},
    {"empty body", "", MissingRequired, 0, 0, 0},
    {"the last value wins", "08 01 08 05 10 02 18 03", Complete, 5, 2, 3},
    {"ten-byte -1", "08 ff ff ff ff ff ff ff ff ff 01 10 02 18 03", Complete, -1, 2, 3},
    {"a wider varint keeps its low 32 bits", "08 85 80 80 80 10 10 02 18 03", Complete, 5, 2, 3},
    {"end-group tag stops the parse", "08 01 0c 10 02 18 03", Malformed, 1, 0, 0},
    {"truncated varint", "08 01 10", Malformed, 1, 0, 0},
    {"length past the end", "08 01 12 05 41", Malformed, 1, 0, 0},
};

TEST(WireParse, OutcomesAndFieldsKept) {
    for (const auto& c : kParse) {
        game::ProtocolGameChatAck_2527 m;
        // The empty-body row expects room 0, so a parse that merged into the old message would
        // show 99.
        m.set_nroomid(99);  // cleared by the parse
        EXPECT_EQ(wire::parseBody(m, unhex(c.bytes)), c.outcome) << c.what;
        EXPECT_EQ(m.nroomid(), c.room) << c.what;
        EXPECT_EQ(m.nchatid(), c.chat) << c.what;
        EXPECT_EQ(m.nseatid(), c.seat) << c.what;
    }
}

TEST(WireParse, PackedAndUnpackedRepeatedNumbersReadAlike) {
    // The same values arrive with one tag each, packed, and for the mask as a mix of both, which
    // must append in arrival order.
    for (const char* bytes : {"08 00 10 05 10 07 18 0a 18 14", "08 00 12 02 05 07 1a 02 0a 14", "08 00 10 05 12 01 07 1a 02 0a 14"}) {
        game::ProtocolPlayerBaseAttrSyncPacket_1043 m;
        EXPECT_EQ(wire::parseBody(m, unhex(bytes)), Complete) << bytes;
        // ASSERT, because the indexed reads below need both elements to exist.
        ASSERT_EQ(m.attrmask_size(), 2) << bytes;
        EXPECT_EQ(m.attrmask(0), 5);
        EXPECT_EQ(m.attrmask(1), 7);
        ASSERT_EQ(m.attrvalue_size(), 2) << bytes;
        EXPECT_EQ(m.attrvalue(0), 10);
        EXPECT_EQ(m.attrvalue(1), 20);
    }
}

TEST(WireParse, RecordsMustBeCompleteAndEndAtTheirLength) {
    // A mail record without its required time: the sync parses, reports the gap, keeps the record.
    game::ProtocolPlayerMailDataSyncPacket_1044 mail;
    // 1a 03 opens a three-byte record holding only 12 01 54, the title "T". The gap inside the
    // record makes the whole message MissingRequired.
    EXPECT_EQ(wire::parseBody(mail, unhex("08 00 10 01 1a 03 12 01 54")), MissingRequired);
    ASSERT_EQ(mail.attrvalue_size(), 1);
    EXPECT_EQ(mail.attrvalue(0).title(), "T");
    EXPECT_EQ(mail.attrmask(0), 1);
    // A record whose length runs past the body is broken bytes.
    EXPECT_EQ(wire::parseBody(mail, unhex("08 00 1a 05 08 01")), Malformed);
    EXPECT_EQ(mail.ackflag(), 0);
    // The value 0 is also the default, so only the presence flag proves that the field was read
    // before the broken record.
    EXPECT_TRUE(mail.has_ackflag());
}

TEST(WireParse, StringsAreBytesWithoutACharsetCheck) {
    const std::string gbk("\xc4\xe3\xba\xc3\xff", 5);  // not UTF-8
    game::ProtocolUserGetRoleNameAck_1022 name;
    name.set_ackflag(0);
    name.set_rolename(gbk);
    game::ProtocolUserGetRoleNameAck_1022 back;
    EXPECT_EQ(wire::parseBody(back, wire::serializeBody(name)), Complete);
    EXPECT_EQ(back.rolename(), gbk);
}

TEST(WireClasses, TypeNamesCarryThePackage) {
    EXPECT_EQ(login::ProtocolServerPlayerLogin_50002().GetTypeName(),
              "com.vurmelox.protocol.login.ProtocolServerPlayerLogin_50002");
    EXPECT_EQ(game::ProtocolUserLogin_1003().GetTypeName(), "com.vurmelox.protocol.game.ProtocolUserLogin_1003");
    EXPECT_EQ(server::ProtocolServerCreateUnionAck_10018().GetTypeName(),
              "com.vurmelox.protocol.server.ProtocolServerCreateUnionAck_10018");
}

TEST(WireClasses, SameIdClassesReadTheSameBytesTheirOwnWay) {
    // 5013 names an add-friend answer and a challenge request; the handler's class decides.
    game::ProtocolPlayerChallengePacketReq_5013 req;
    // The value lies above 32 bits with a small low part, so the int64 and int32 readings of the
    // same bytes differ: 2^40 + 3 against 3.
    req.set_nchallengeplayer((int64_t{1} << 40) + 3);
    req.set_nbechallengeplayer(9);
    const std::string bytes = wire::serializeBody(req);
    game::ProtocolPlayerChallengePacketReq_5013 asReq;
    EXPECT_EQ(wire::parseBody(asReq, bytes), Complete);
    EXPECT_EQ(asReq.nchallengeplayer(), (int64_t{1} << 40) + 3);
    // A varint does not state its width, so the narrower class parses these bytes without an
    // error.
    game::ProtocolPlayerAddFriendByNamePacketAck_5013 asAck;
    EXPECT_EQ(wire::parseBody(asAck, bytes), Complete);
    EXPECT_EQ(asAck.ackflag(), 3);  // field 1 is an int32 there: the low 32 bits
}

TEST(WireDatagram, TypeByteFraming) {
    // The frame is one type byte followed by the body, with no length: the body runs to the end of
    // the datagram.
    const std::string framed = wire::frameDatagram(wire::kDatagramControlEvent, std::string("\x08\x01", 2));
    EXPECT_EQ(hex(framed), "02 08 01");
    const auto d = wire::splitDatagram(framed);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->type, wire::kDatagramControlEvent);
    EXPECT_EQ(hex(std::string(d->body)), "08 01");

    const auto bare = wire::splitDatagram(std::string(1, '\x01'));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->type, wire::kDatagramEcho);
    EXPECT_TRUE(bare->body.empty());

    // Without a type byte there is nothing to split, unlike the lone type byte above, which is a
    // datagram with an empty body.
    EXPECT_FALSE(wire::splitDatagram("").has_value());
    EXPECT_EQ(hex(wire::frameDatagram(0xff, "")), "ff");
}

}  // namespace

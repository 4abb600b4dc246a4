/*
 * Plays the login and game servers on loopback for a client under test: it cuts the incoming bytes
 * into frames, finds a rule by request id and builds the protobuf answer from the rule's text
 * fields and the request. Script text becomes rules through LoadScript and SetRule, and the
 * Builders table maps each answer id to the function that fills it. One thread runs Loop and alone
 * handles the connections, while mutex_ covers the rules, queued pushes and received frames that
 * callers on other threads touch. Start opens the listeners before that thread begins, and Stop
 * joins it before closing them.
 */
#include "peer/ScriptedPeer.h"
#include "peer/PeerListen.h"
#include "peer/SocialRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <sstream>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace peer {

namespace {

using Fields = std::map<std::string, std::string>;

// The default stands in only for a missing key. A key whose value is not a number gives 0, and
// trailing text is ignored: "12x" reads as 12.
long long Num(const Fields& f, const char* key, long long def = 0) {
    auto it = f.find(key);
    return it == f.end() ? def : std::strtoll(it->second.c_str(), nullptr, 10);
}

// A key given with nothing after the equals sign yields an empty text, not the default, so a
// script can blank a field on purpose.
std::string Text(const Fields& f, const char* key, const std::string& def = "") {
    auto it = f.find(key);
    return it == f.end() ? def : it->second;
}

bool Has(const Fields& f, const char* key) { return f.count(key) != 0; }

// Answers that may leave out their result code: "AckFlag=absent".
template <class M>
void SetAck(M& m, const Fields& f) {
    // A rule that does not mention AckFlag still sends 0; only the word "absent" leaves the field
    // unset, which lets a test see how the client treats a missing code.
    if (Text(f, "AckFlag") != "absent") m.set_ackflag(static_cast<int32_t>(Num(f, "AckFlag")));
}

// The register and login answers: a result code and the account's open id.
template <class M>
std::string OpenIdAnswer(const Fields& f, const Frame&) {
    M m;
    SetAck(m, f);
    m.set_openid(Text(f, "OpenID", "peer-open-1"));
    // Partial serialization is used in the builders because a rule may leave fields out, and the
    // plain call insists that required fields are set.
    return m.SerializePartialAsString();
}

using Builder = std::function<std::string(const Fields&, const Frame& request)>;

// ---- the social family: the leaderboards, a friend gift and a friend removed ----

// The friend answers that carry only a result code.
template <class M>
std::string ResultOnlyAnswer(const Fields& f, const Frame&) {
    M m;
    SetAck(m, f);
    return m.SerializePartialAsString();
}

void AddSocialAnswers(std::map<uint32_t, Builder>& t) {
    t[5005] = [](const Fields& f, const Frame&) {  // two board texts, rows by line feed, fields by comma
        game::ProtocolGetGameBillBoardPacketAck_5005 m;
        m.set_npostion(static_cast<int32_t>(Num(f, "NPostion", 1)));
        m.set_strlilianboard(Text(f, "StrLilianBoard", "PeerTank,1,900,1001\nRival,2,700,1002"));
        m.set_strzhanjiboard(Text(f, "StrZhanjiBoard", "Rival,1,40,1002\nPeerTank,2,30,1001"));
        return m.SerializePartialAsString();
    };
    t[1056] = ResultOnlyAnswer<game::ProtocolPlayerFriendGiftPacketAck_1056>;
    t[1119] = ResultOnlyAnswer<game::ProtocolDeleteFriendRequestAck_1119>;
    t[7004] = [](const Fields& f, const Frame&) {  // the scrolling system notice, pushed unasked
        game::ProtocolPlayerSystemNotice_7004 m;
        m.set_strnotice(Text(f, "Notice", "PeerNotice: the server restarts at noon"));
        return m.SerializePartialAsString();
    };
}

// The social pushes the game connections hear without asking: the system notice.
bool IsSocialPush(uint32_t id) { return id == 7004; }

// ---- the room family: the room list, entering, creating, the seat data and the seat changes ----

template <class Req>
Req Parsed(const Frame& request) {
    // The parse result is ignored: an empty or broken body leaves the unread fields at their
    // defaults, so the request still gets an answer instead of silence.
    Req r;
    r.ParsePartialFromString(request.body);
    return r;
}

// ---- the economy family: equip, take off, sale, hero change, purchases, claims, recharge, codes ----

// The result code and one field copied from the request (the same field number in the answer);
// a rule's own value for the field wins.
template <class Req, class Ack, class Copy>
Builder EchoAnswer(Copy copy) {
    // The copy function is captured by value because the returned builder lives on in the static
    // table, long after this call has ended. It runs after SetAck, and it alone decides between
    // the rule's value and the request's.
    return [copy](const Fields& f, const Frame& request) {
        Ack m;
        SetAck(m, f);
        copy(m, Parsed<Req>(request), f);
        return m.SerializePartialAsString();
    };
}

// The equip and take-off answers: the room, seat and clothes only when the rule names them.
template <class Ack>
std::string EquipAnswer(const Fields& f, const Frame&) {
    Ack m;
    SetAck(m, f);
    // Presence is tested instead of using a default, since 0 is a possible value: "NSeatID=0"
    // sends a zero, while a rule without the key leaves the field out of the message.
    if (Has(f, "NRoomID")) m.set_nroomid(static_cast<int32_t>(Num(f, "NRoomID")));
    if (Has(f, "NSeatID")) m.set_nseatid(static_cast<int32_t>(Num(f, "NSeatID")));
    if (Has(f, "NClosthID")) m.set_nclosthid(static_cast<int32_t>(Num(f, "NClosthID")));
    return m.SerializePartialAsString();
}

// Answers with a result code and a gem amount.
template <class Ack>
std::string GemAnswer(const Fields& f, const Frame&) {
    Ack m;
    SetAck(m, f);
    m.set_ngem(static_cast<int32_t>(Num(f, "NGem", 10)));
    return m.SerializePartialAsString();
}

// Narrows to 32 bits after reading 64, so a larger number keeps only its low half: 4294967297
// becomes 1.
int32_t Int(const Fields& f, const char* key, long long def) { return static_cast<int32_t>(Num(f, key, def)); }

// Keys are answer ids, each one above the request it belongs to in the default script. Assignment
// through the index means that adding an id twice silently replaces the earlier builder.
void AddEconomyAnswers(std::map<uint32_t, Builder>& t) {
    t[1047] = EquipAnswer<game::ProtocolPlayerEquipItemAckPacket_1047>;
    t[1049] = EquipAnswer<game::ProtocolPlayerTakeOffEquipItemAckPacket_1049>;
    t[1051] = GemAnswer<game::ProtocolPlayerSaleItemAckPacket_1051>;
    t[5007] = GemAnswer<game::ProtocolGetBillBoardGiftPacketAck_5007>;
    t[7003] = GemAnswer<game::ProtocolPlayerGameCodeAck_7003>;
    // With NHeroID=7 in the rule and hero 3 in the request the answer says 7; without the key it
    // says 3. The other echo entries choose in the same way.
    t[1067] = EchoAnswer<game::ProtocolPlayerEquipHeroPacket_1066, game::ProtocolPlayerEquipHeroPacketAck_1067>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nheroid(Int(f, "NHeroID", r.nheroid())); });
    t[2001] = EchoAnswer<game::ProtocolBuyProduct_2000, game::ProtocolBuyProductAck_2001>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nproductid(Int(f, "NProductID", r.nproductid())); });
    // The two messages name the copied field differently: the request's product id fills the
    // answer's platform id unless the rule gives NPlatformID.
    t[2003] = EchoAnswer<game::ProtocolChongzhi_2002, game::ProtocolChongzhiAck_2003>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nplatformid(Int(f, "NPlatformID", r.nproductid())); });
    t[2005] = EchoAnswer<game::ProtocolHeroRecruit_2004, game::ProtocolHeroRecruitAck_2005>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nheroid(Int(f, "NHeroID", r.nheroid())); });
    // Nothing is taken from the request here; the day, item, count and gems come from the rule,
    // and those it leaves out are sent as 0.
    t[2101] = [](const Fields& f, const Frame&) {
        game::ProtocolSignInAck_2101 m;
        SetAck(m, f);
        m.set_nsign(Int(f, "NSign", 0));
        m.set_nitemid(Int(f, "NItemID", 0));
        m.set_ncount(Int(f, "NCount", 0));
        m.set_ngem(Int(f, "NGem", 0));
        return m.SerializePartialAsString();
    };
    t[2103] = EchoAnswer<game::ProtocolGetWeekGift_2102, game::ProtocolGetWeekGiftAck_2103>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nid(Int(f, "NID", r.nid())); });
    t[2105] = ResultOnlyAnswer<game::ProtocolGetActiveGiftAck_2105>;
    t[2107] = EchoAnswer<game::ProtocolExchangeProduct_2106, game::ProtocolExchangeProductAck_2107>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nproductid(Int(f, "NProductID", r.nproductid())); });
    t[2111] = EchoAnswer<game::ProtocolBuyEveryDaySpacilProduct_2110, game::ProtocolBuyEveryDaySpacilProductAck_2111>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nproductid(Int(f, "NProductID", r.nproductid())); });
    t[7001] = EchoAnswer<game::ProtocolPlayerPayProduct_7000, game::ProtocolPlayerPayProductAck_7001>(
        [](auto& m, const auto& r, const Fields& f) {
            m.set_npayid(Int(f, "NPayID", r.npayid()));
            // Num is used instead of Int so that the player id is not cut to 32 bits before it
            // reaches the message.
            m.set_nnplayerid(Num(f, "NnPlayerID", 1001));
            m.set_strorderid(Text(f, "StrOrderID", "O-1"));
        });
    t[3101] = EchoAnswer<game::ProtocolOpenMailPacket_3100, game::ProtocolOpenMailPacketAck_3101>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nid(Int(f, "NID", r.nid())); });
    t[3103] = EchoAnswer<game::ProtocolDeleteMailPacket_3102, game::ProtocolDeleteMailPacketAck_3103>(
        [](auto& m, const auto& r, const Fields& f) { m.set_nid(Int(f, "NID", r.nid())); });
}


// "Ready=4,5": seats whose players are ready; "Seats=0,4,5": the occupied seats of the room.
std::vector<int> Ints(const Fields& f, const char* key, const std::string& def) {
    std::vector<int> out;
    // The default list applies only when the key is missing: "Seats=" gives an empty list. Empty
    // items are skipped, so "4,,5" gives 4 and 5, and an item that is not a number counts as 0.
    std::stringstream in(Text(f, key, def));
    for (std::string v; std::getline(in, v, ',');)
        if (!v.empty()) out.push_back(std::atoi(v.c_str()));
    return out;
}

// Most of these builders parse the request and copy its room, seat or mode into the answer, so
// that one fixed rule fits whatever room the client is in. Values the request cannot know come
// from the rule or a default.
void AddRoomAnswers(std::map<uint32_t, Builder>& t) {
    t[1024] = [](const Fields& f, const Frame& request) {  // Rooms=N listed rooms from RoomID, every third with a password
        game::ProtocolGetRoomListAck_1024 m;
        SetAck(m, f);
        m.set_roomtype(static_cast<int32_t>(Num(f, "RoomType")));
        const int first = static_cast<int>(Num(f, "RoomID", 100));
        // The friend-war and boss-war lists (room types 2 and 3) have no rooms here.
        const int32_t asked = Parsed<game::ProtocolGetRoomList_1023>(request).roomtype();
        const int rooms = asked == 2 || asked == 3 ? 0 : static_cast<int>(Num(f, "Rooms", 3));
        // By default this lists rooms 100, 101 and 102, of which only 102 asks for a password.
        // Every property follows from the index, so the same rule gives the same list each time.
        for (int i = 0; i < rooms; ++i) {
            auto* r = m.add_roomdata();
            r->set_roomid(first + i);
            r->set_roomtype(1);
            r->set_nplayermode(0);
            r->set_ntatolcount(8);
            // The count cycles from 1 to 7 and so stays below the total of 8: no listed room is
            // full.
            r->set_ncount(1 + i % 7);
            // Every fifth room gets status 2: with first room 100 these are 104, 109 and so on.
            r->set_nstatus(i % 5 == 4 ? 2 : 1);
            r->set_nneedpassword(i % 3 == 2 ? 1 : 0);
            r->set_npvpid(1 + i % 3);
            r->set_nroomgamemode(i % 2);
        }
        return m.SerializePartialAsString();
    };
    t[1011] = [](const Fields& f, const Frame& request) {  // the room asked for, when its password matches
        auto ask = Parsed<game::ProtocolUserEnterRoom_1010>(request);
        game::ProtocolUserEnterRoomAck_1011 m;
        // A rule without Password lets any request in. With "Password=abc" a request carrying
        // "abd" gets code 5, whatever AckFlag the rule names.
        const bool passwordOk = !Has(f, "Password") || ask.password() == Text(f, "Password");
        // SetAck is not used here, so this answer always carries a code: "AckFlag=absent" reads as
        // the number 0.
        m.set_ackflag(passwordOk ? static_cast<int32_t>(Num(f, "AckFlag")) : 5);
        m.set_ntype(0);
        m.set_nroomtype(static_cast<int32_t>(Num(f, "NRoomType", 1)));
        m.set_nroomnumber(ask.roomid());
        m.set_nroompvpid(static_cast<int32_t>(Num(f, "NRoomPvpID", 1)));
        m.set_nroomgamemode(0);
        return m.SerializePartialAsString();
    };
    t[1015] = [](const Fields& f, const Frame& request) {
        auto ask = Parsed<game::ProtocolUserCreateRoom_1014>(request);
        game::ProtocolUserCreateRoomAck_1015 m;
        SetAck(m, f);
        m.set_roomid(static_cast<int32_t>(Num(f, "RoomID", 40000)));
        m.set_ntype(ask.ntype());
        // Asking for presence keeps a room type of 0 that the client really sent; only a request
        // without the field gets 1.
        m.set_roomtype(ask.has_roomtype() ? ask.roomtype() : 1);
        m.set_playmode(ask.playmode());
        m.set_nroomgamemode(ask.nroomgamemode());
        return m.SerializePartialAsString();
    };
    t[5018] = [](const Fields& f, const Frame& request) {
        auto ask = Parsed<game::ProtocolPlayerQuickEnterRoom_5017>(request);
        game::ProtocolPlayerQuickEnterRoomAck_5018 m;
        SetAck(m, f);
        m.set_nroomid(static_cast<int32_t>(Num(f, "RoomID", 101)));
        m.set_nroomtype(0);
        m.set_nroommode(0);
        m.set_nroompvptype(1);
        m.set_nroompvpid(1);
        // Only mode 1 is passed through; any other asked mode is answered as 0.
        m.set_nroomgamemode(ask.nroomgamemode() == 1 ? 1 : 0);
        return m.SerializePartialAsString();
    };
    t[1027] = [](const Fields& f, const Frame& request) {  // the own player on Own, others on Seats
        auto ask = Parsed<game::ProtocolGetRoomPlayerInfo_1026>(request);
        game::ProtocolGetRoomPlayerInfoAck_1027 m;
        SetAck(m, f);
        m.set_roomid(ask.roomid());
        m.set_roomtype(1);
        const int own = static_cast<int>(Num(f, "Own", 0));
        // The own seat is the master's unless the rule says otherwise, so a rule with only "Own=3"
        // describes a player who owns the room from seat 3.
        m.set_ismaster(static_cast<int32_t>(Num(f, "Master", own)));
        const std::vector<int> ready = Ints(f, "Ready", "");
        // Without Seats the room holds just the own player. When Seats is given it must include
        // the own seat, or the own player is not listed: "Own=0 Seats=4,5" yields two others.
        for (int seat : Ints(f, "Seats", std::to_string(own))) {
            auto* p = m.add_playerdata();
            // Other players are derived from their seat: seat 4 is player 2004 named Peer4.
            // RoomPush uses the same scheme, so a later push about seat 4 speaks of the same
            // player.
            p->set_playerid(seat == own ? Num(f, "PlayerID", 1001) : 2000 + seat);
            p->set_nseatid(seat);
            p->set_nheroid(static_cast<int32_t>(Num(f, "HeroID", 1)));
            p->set_rolename(seat == own ? Text(f, "RoleName", "PeerTank") : "Peer" + std::to_string(seat));
            // A seat in Ready that is not also in Seats has no effect, because only occupied seats
            // are visited.
            p->set_nreadstatus(std::count(ready.begin(), ready.end(), seat) ? 1 : 0);
            // These figures are computed from the seat so that a test can predict them: seat 5
            // gets level 15, VIP level 2, sex 1, ten wins and five losses.
            p->set_nlevel(10 + seat);
            p->set_nviplevel(seat % 3);
            p->set_nsex(seat % 2);
            p->set_nwin(seat * 2);
            p->set_nlose(seat);
            p->set_nspeed(0.4f);
            p->set_npostion(0);
            p->set_udpport(0);
            p->set_ipaddress(0);
            p->set_nweaponid(0);
            p->set_nskillid1(0);
            p->set_nskillid2(0);
            p->set_nitemid1(0);
            p->set_nitemid2(0);
            p->set_nitemid3(0);
            p->set_nitemid4(0);
            p->set_nclothesid(0);
        }
        // The list has eight entries whatever seats are occupied.
        for (int i = 0; i < 8; ++i) m.add_tablestatus(0);
        return m.SerializePartialAsString();
    };
    t[1013] = [](const Fields& f, const Frame& request) {
        // The seat and room asked, unless the rule names them (a follow-up of another request).
        auto ask = Parsed<game::ProtocolUserExitRoom_1012>(request);
        game::ProtocolUserExitRoomAck_1013 m;
        SetAck(m, f);
        m.set_roomid(static_cast<int32_t>(Num(f, "RoomID", ask.roomid())));
        m.set_seatid(static_cast<int32_t>(Num(f, "SeatID", ask.seatid())));
        // Seat 0 is a real seat, so zero cannot stand for "no new master"; the field is left out
        // unless the rule names one.
        if (Has(f, "MasterSeatID")) m.set_masterseatid(static_cast<int32_t>(Num(f, "MasterSeatID")));
        return m.SerializePartialAsString();
    };
    // The rule's fields are not read at all: the answer is the request's room, seat and status,
    // and an AckFlag in the script changes nothing.
    t[2523] = [](const Fields&, const Frame& request) {
        auto ask = Parsed<game::ProtocolCreateRoomHeroReady_2522>(request);
        game::ProtocolCreateRoomHeroReadyAck_2523 m;
        m.set_nroomid(ask.nroomid());
        m.set_nseatid(ask.nseatid());
        m.set_nstatus(ask.nstatus());
        return m.SerializePartialAsString();
    };
    // The lock state asked for is returned as granted even when AckFlag names a failure, so a test
    // of a refusal sees the refused values beside the code.
    t[1201] = [](const Fields& f, const Frame& request) {
        auto ask = Parsed<game::ProtocolArenaSeatLock_1200>(request);
        game::ProtocolArenaSeatLockAck_1201 m;
        SetAck(m, f);
        m.set_nseatid(ask.nseatid());
        m.set_nstatus(ask.nstatus());
        m.set_nroomid(ask.nroomid());
        return m.SerializePartialAsString();
    };
    t[1069] = [](const Fields& f, const Frame& request) {
        auto ask = Parsed<game::ProtocolPlayerSwitchRoomGameMode_1068>(request);
        game::ProtocolPlayerSwitchRoomGameModeAck_1069 m;
        SetAck(m, f);
        m.set_nroomid(ask.nroomid());
        m.set_ntype(ask.ntype());
        return m.SerializePartialAsString();
    };
    t[2530] = [](const Fields& f, const Frame& request) {
        auto ask = Parsed<game::ProtocolPlayerPvpSelectMap_2529>(request);
        game::ProtocolPlayerPvpSelectMapAck_2530 m;
        SetAck(m, f);
        m.set_npvpid(ask.npvpid());
        return m.SerializePartialAsString();
    };
    t[1115] = [](const Fields& f, const Frame&) {
        game::ProtocolMatchRoomRequestAck_1115 m;
        SetAck(m, f);
        return m.SerializePartialAsString();
    };
    t[5009] = [](const Fields& f, const Frame& request) {  // the kick, told to the room
        auto ask = Parsed<game::ProtocolRoomKickPlayerOutPacket_5008>(request);
        game::ProtocolRoomKickPlayerOutPacketAck_5009 m;
        SetAck(m, f);
        // The request's room is only the fallback, since this builder can also serve as a
        // follow-up to a request that has no such field.
        m.set_nroomid(static_cast<int32_t>(Num(f, "RoomID", ask.nroomid())));
        m.set_nseatid(static_cast<int32_t>(Num(f, "SeatID", ask.nseatid())));
        return m.SerializePartialAsString();
    };
}

// Pushes the room hears without asking: a seat left (1013), new figures (1030), a new room type
// (1032), a kick (5009), a challenge (5014) and a challenge room (5016).
std::string RoomPush(uint32_t id, const Fields& f) {
    // No request exists for a push, so ids a normal answer would copy must be named by the caller;
    // a missing RoomID or SeatID is mostly sent as 0. An id without a case gives an empty string,
    // which Push reports as a failure.
    switch (id) {
        case 1013: {
            game::ProtocolUserExitRoomAck_1013 m;
            SetAck(m, f);
            m.set_roomid(static_cast<int32_t>(Num(f, "RoomID")));
            m.set_seatid(static_cast<int32_t>(Num(f, "SeatID")));
            if (Has(f, "MasterSeatID")) m.set_masterseatid(static_cast<int32_t>(Num(f, "MasterSeatID")));
            return m.SerializePartialAsString();
        }
        case 1030: {
            game::ProtocolNotifyRoomDataInfoPacket_1030 m;
            m.set_roomid(static_cast<int32_t>(Num(f, "RoomID")));
            // Without Seats the notice names the room but carries no players.
            for (int seat : Ints(f, "Seats", "")) {
                auto* p = m.add_playerdata();
                p->set_playerid(2000 + seat);
                p->set_heroid(1);
                p->set_seatid(seat);
                p->set_rolename("Peer" + std::to_string(seat));
            }
            return m.SerializePartialAsString();
        }
        case 1032: {
            game::ProtocolChangeRoomTypeAck_1032 m;
            SetAck(m, f);
            m.set_roomid(static_cast<int32_t>(Num(f, "RoomID")));
            m.set_roomtype(static_cast<int32_t>(Num(f, "RoomType")));
            return m.SerializePartialAsString();
        }
        case 5009: {
            game::ProtocolRoomKickPlayerOutPacketAck_5009 m;
            SetAck(m, f);
            m.set_nroomid(static_cast<int32_t>(Num(f, "RoomID")));
            m.set_nseatid(static_cast<int32_t>(Num(f, "SeatID")));
            return m.SerializePartialAsString();
        }
        case 5014: {
            game::ProtocolPlayerChallengePacketAck_5014 m;
            SetAck(m, f);
            m.set_nchallengeplayer(Num(f, "NChallengePlayer", 2001));
            m.set_nbechallengeplayer(Num(f, "NBeChallengePlayer", 1001));
            m.set_strchallengeplayername(Text(f, "Name", "PeerRival"));
            return m.SerializePartialAsString();
        }
        case 5016: {
            game::ProtocolPlayerChallengeFightPacket_5016 m;
            SetAck(m, f);
            // Room 300 is the default here, outside the numbers the default room list and room
            // creation hand out, so a challenge room is told apart easily.
            m.set_nroomid(static_cast<int32_t>(Num(f, "RoomID", 300)));
            m.set_nroomtype(1);
            m.set_nmode(0);
            m.set_nchallengeplayer(Num(f, "NChallengePlayer", 2001));
            m.set_nbechallengeplayer(Num(f, "NBeChallengePlayer", 1001));
            m.set_nroompvpid(static_cast<int32_t>(Num(f, "NRoomPvpID", 1)));
            return m.SerializePartialAsString();
        }
        default: return {};
    }
}

// ---- the game server's player-record answers and pushes

// "a,b,c" as integers; absent: def.
std::vector<long long> Numbers(const Fields& f, const char* key, const std::string& def = "") {
    // The 64-bit counterpart of Ints, with the same handling of empty items and of a key that is
    // present but empty.
    std::vector<long long> out;
    std::stringstream in(Text(f, key, def));
    for (std::string a; std::getline(in, a, ',');)
        if (!a.empty()) out.push_back(std::strtoll(a.c_str(), nullptr, 10));
    return out;
}

// "HeroData=100001,100003": the ids as little-endian int32, as the owned-hero block holds them.
std::string HeroBlock(const Fields& f, const std::string& def) {
    std::string out;
    // Each id becomes four bytes, lowest first, whatever the host's byte order: 100001 is 0x186A1
    // and is written as A1 86 01 00. Bits above the lowest 32 are dropped.
    for (long long id : Numbers(f, "HeroData", def))
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((static_cast<uint64_t>(id) >> (8 * b)) & 0xFF));
    return out;
}

// The fields 1002 and 1004 share; their time fields are named apart and set by the caller.
template <class M>
void FillPlayerRecord(M& m, const Fields& f, const std::string& roleName, int heroId) {
    SetAck(m, f);
    m.set_playerid(Num(f, "PlayerID", 1001));
    m.set_rolename(Text(f, "RoleName", roleName));
    m.set_heroid(static_cast<int32_t>(Num(f, "HeroID", heroId)));
    // Without HeroData the owned heroes are just the current one, so "HeroID=5" alone gives a
    // block of 05 00 00 00. A rule that lists HeroData should include the current hero itself, as
    // nothing adds it.
    m.set_herodata(HeroBlock(f, std::to_string(Num(f, "HeroID", heroId))));
    for (long long a : Numbers(f, "Attr", "1,0")) m.add_attr(static_cast<int32_t>(a));
    m.set_clientctrltype(static_cast<int32_t>(Num(f, "ClientCtrlType")));
    m.set_clientrestockusec(static_cast<int32_t>(Num(f, "ClientRestockUsec")));
    m.set_nuseudpprotocol(static_cast<int32_t>(Num(f, "NUseUdpProtocol")));
    if (Has(f, "UpgradeURL")) m.set_upgradeurl(Text(f, "UpgradeURL"));
}

// The main menu's attributes of the login answer, each named by its index (Attr45=...): the current
// task 39, the saved settings word 45, the tutorial step 46, and the prompt words 48 (show) and 49
// (done). The list is padded with zeros up to the highest index named.
void SetMenuAttributes(game::ProtocolUserLoginAck_1004& m, const Fields& f) {
    // Only the named indexes are touched. With the default two attributes, "Attr45=3" grows the
    // list to 46 entries, with 2 to 44 zero and the last one 3.
    for (int index : {39, 45, 46, 48, 49}) {
        const std::string key = "Attr" + std::to_string(index);
        if (!Has(f, key.c_str())) continue;
        while (m.attr_size() <= index) m.add_attr(0);
        m.set_attr(index, static_cast<int32_t>(Num(f, key.c_str())));
    }
}

std::string GameLoginAnswer(const Fields& f, const Frame&) {
    game::ProtocolUserLoginAck_1004 m;
    FillPlayerRecord(m, f, "PeerTank", 1);
    // This has to follow FillPlayerRecord: that call appends the Attr values, and on an already
    // padded list they would land behind the padding instead of at index 0.
    SetMenuAttributes(m, f);
    // Login and logout time share one default, so the gap between them is zero unless the rule
    // sets one of them.
    m.set_logintime(static_cast<int32_t>(Num(f, "LoginTime", 1700000000)));
    m.set_logouttime(static_cast<int32_t>(Num(f, "LogOutTime", 1700000000)));
    if (Has(f, "IsServerFull")) m.set_isserverfull(Text(f, "IsServerFull"));
    return m.SerializePartialAsString();
}

// The new role answers with the name and hero the request asked for, unless the rule names them.
std::string RoleCreatedAnswer(const Fields& f, const Frame& request) {
    game::ProtocolUserRegister_1001 asked;
    asked.ParsePartialFromString(request.body);
    game::ProtocolUserRegisterAck_1002 m;
    // The asked name and hero are passed as defaults. The default script's rule for 1002 names
    // neither, so the player gets back what was typed and chosen.
    FillPlayerRecord(m, f, asked.rolename(), asked.heroid());
    m.set_sex(static_cast<int32_t>(Num(f, "Sex", asked.sex())));
    m.set_ttlogintime(static_cast<int32_t>(Num(f, "LoginTime", 1700000000)));
    m.set_ttlogouttime(static_cast<int32_t>(Num(f, "LogOutTime", 1700000000)));
    return m.SerializePartialAsString();
}

// The syncs: AttrMask words, and one value per set bit (1043: AttrValue in order; the others one
// record, from the rule's fields, repeated for every set bit).
int SetBits(const std::vector<long long>& masks) {
    int n = 0;
    // The cast keeps the low 32 bits, so a mask written as -1 counts 32. Masks "5,1" count 2 and
    // 1, together 3.
    for (long long w : masks) n += __builtin_popcount(static_cast<uint32_t>(w));
    return n;
}

template <class M, class Fill>
std::string SyncAnswer(const Fields& f, bool withAck, Fill fill) {
    M m;
    if (withAck) SetAck(m, f);
    const std::vector<long long> masks = Numbers(f, "AttrMask", "1");
    for (long long w : masks) m.add_attrmask(static_cast<int32_t>(w));
    // The number of records is taken from the mask, so the two cannot disagree: "AttrMask=3" sends
    // two equal records and "AttrMask=0" sends none.
    for (int i = 0; i < SetBits(masks); ++i) fill(*m.add_attrvalue());
    return m.SerializePartialAsString();
}

std::string AttrSync(const Fields& f, const Frame&) {
    game::ProtocolPlayerBaseAttrSyncPacket_1043 m;
    // Unlike in the other answers, a rule that does not mention AckFlag sends no code here, so the
    // sync can be pushed as a plain notice.
    if (Has(f, "AckFlag")) SetAck(m, f);
    for (long long w : Numbers(f, "AttrMask", "1")) m.add_attrmask(static_cast<int32_t>(w));
    // Nothing matches the values against the mask; the rule has to do that. "AttrMask=5" has two
    // bits set and needs two values, such as "AttrValue=10,20".
    for (long long v : Numbers(f, "AttrValue", "1")) m.add_attrvalue(static_cast<int32_t>(v));
    return m.SerializePartialAsString();
}

std::string MailSync(const Fields& f, const Frame&) {
    // The lambda may hold the fields by reference because SyncAnswer calls it before returning. As
    // in AttrSync, the code is sent only when the rule names it.
    return SyncAnswer<game::ProtocolPlayerMailDataSyncPacket_1044>(f, Has(f, "AckFlag"), [&](auto& v) {
        v.set_tttime(static_cast<int32_t>(Num(f, "Time", 1700000000)));
        v.set_title(Text(f, "Title", "peer mail"));
        v.set_nitemtype(static_cast<int32_t>(Num(f, "ItemType")));
        v.set_nitemid(static_cast<int32_t>(Num(f, "ItemID")));
        v.set_ncount(static_cast<int32_t>(Num(f, "Count")));
        v.set_ntype(static_cast<int32_t>(Num(f, "Type")));
        v.set_nstatus(static_cast<int32_t>(Num(f, "Status")));
        v.set_contenttext(Text(f, "Content", "hello"));
        v.set_strname(Text(f, "Sender", "peer"));
    });
}

std::string ProductSync(const Fields& f, const Frame&) {
    // Passing true means a result code goes out even when the rule has none, as 0;
    // "AckFlag=absent" still removes it.
    return SyncAnswer<game::ProtocolPlayerProductDataSyncPacket_1045>(f, true, [&](auto& v) {
        v.set_nid(static_cast<int32_t>(Num(f, "ID", 1)));
        v.set_ntype(static_cast<int32_t>(Num(f, "Type", 1)));
        v.set_ncount(static_cast<int32_t>(Num(f, "Count", 1)));
        v.set_noverlaycount(static_cast<int32_t>(Num(f, "Overlay", 1)));
        v.set_nexpiretime(static_cast<int32_t>(Num(f, "Expire")));
        v.set_nstatus(static_cast<int32_t>(Num(f, "Status")));
        v.set_nproductid(static_cast<int32_t>(Num(f, "ProductID", 1)));
    });
}

std::string FriendSync(const Fields& f, const Frame&) {
    return SyncAnswer<game::ProtocolPlayerFriendDataSyncPacket_1054>(f, true, [&](auto& v) {
        v.set_nplayerid(Num(f, "FriendID", 2002));
        v.set_nviplevel(static_cast<int32_t>(Num(f, "VipLevel")));
        v.set_nsex(static_cast<int32_t>(Num(f, "Sex")));
        v.set_nlevel(static_cast<int32_t>(Num(f, "Level", 1)));
        v.set_nheroid(static_cast<int32_t>(Num(f, "HeroID", 100001)));
        v.set_strplayername(Text(f, "Name", "PeerFriend"));
    });
}

std::string HeroSync(const Fields& f, const Frame&) {
    game::ProtocolPlayerHeroDataSyncPacket_1077 m;
    m.set_herodata(HeroBlock(f, "100001"));
    return m.SerializePartialAsString();
}

// The table is built once on first use, which the language makes safe between threads, and is
// constant afterwards. That is why LoadScript and Push can read it without the mutex while Loop is
// answering.
const std::map<uint32_t, Builder>& Builders() {
    static const std::map<uint32_t, Builder> table = [] {
        std::map<uint32_t, Builder> t = {
            {50001, OpenIdAnswer<login::ProtocolServerPlayerRegisterAck_50001>},
            {50003, OpenIdAnswer<login::ProtocolServerPlayerLoginAck_50003>},
            {50009,
             [](const Fields& f, const Frame&) {
                 login::ProtocolServerOneKeyRegisterAck_50009 m;
                 SetAck(m, f);
                 m.set_username(Text(f, "Username", "peer-user"));
                 m.set_userpass(Text(f, "Userpass", "peer-pass"));
                 return m.SerializePartialAsString();
             }},
            {1004, GameLoginAnswer},
            {1042, ResultOnlyAnswer<game::ProtocolCreateMapAck_1042>},
            {1002, RoleCreatedAnswer},
            {1043, AttrSync},
            {1044, MailSync},
            {1045, ProductSync},
            {1054, FriendSync},
            {1077, HeroSync},
            {5001,
             [](const Fields& f, const Frame& request) {
                 // Two paths reach this builder: a scripted rule that answers with 5001, and
                 // Loop's own battle start, which passes a fixed AckFlag of 0. Both need the
                 // request for its room id.
                 game::ProtocolGameStartPacket_5000 start;
                 start.ParsePartialFromString(request.body);
                 game::ProtocolGameStartPacketAck_5001 m;
                 SetAck(m, f);
                 m.set_nroomid(start.nroomid());
                 return m.SerializePartialAsString();
             }},
            {101,
             [](const Fields& f, const Frame& request) {
                 game::ProtocolPlayerHeartBeat_100 beat;
                 beat.ParsePartialFromString(request.body);
                 timeval now{};
                 gettimeofday(&now, nullptr);
                 game::ProtocolPlayerHeartBeatAck_101 m;
                 SetAck(m, f);
                 // The player, order id and send time go back unchanged, so the client can match
                 // the beat and measure the round trip on its own clock. The server's time is read
                 // when the answer is built.
                 m.set_nplayerid(beat.nplayerid());
                 m.set_norderid(beat.norderid());
                 m.set_ttnowsec(beat.ttnowsec());
                 m.set_ttnowusec(beat.ttnowusec());
                 m.set_ttservernowsec(static_cast<int32_t>(now.tv_sec));
                 m.set_ttservernowusec(static_cast<int32_t>(now.tv_usec));
                 m.set_ttdelayusec(static_cast<int32_t>(Num(f, "TtDelayUsec", 2500)));
                 return m.SerializePartialAsString();
             }},
        };
        AddRoomAnswers(t);
        AddSocialAnswers(t);
        AddEconomyAnswers(t);
        return t;
    }();
    return table;
}

int Listen(int port, int& chosen) { return ListenLoopback(port, chosen); }

// The kick answer goes to every game connection, as the room hears it.
constexpr uint32_t kToTheRoom = 5009;

// Writes all the bytes, each wait bounded; a connection that takes no more is given up.
void SendAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        // At most one second is spent on each wait, not on the whole message. The caller is Loop's
        // thread, so a client that stops reading delays every other connection for that long.
        pollfd w{fd, POLLOUT, 0};
        if (poll(&w, 1, 1000) <= 0) return;
        // A send may take only part of the bytes, so the loop goes on from done. The no-signal
        // flag turns a closed connection into an error return instead of a SIGPIPE that would end
        // the process.
        ssize_t s = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (s <= 0) return;
        done += static_cast<size_t>(s);
    }
}

}  // namespace

// Gives one line of text for a request: the id, and for a few ids the fields worth checking. A
// purchase of product 7 reads "request 2000 NProductID=7"; an id not handled below gives just
// "request" and its number.
std::string ScriptedPeer::Describe(const Received& r) {
    std::string out = "request " + std::to_string(r.frame.id);
    if (r.frame.id == 1041) {  // an uploaded map: its fields, the map text's line feeds as '|'
        game::ProtocolCreateMap_1041 m;
        m.ParsePartialFromString(r.frame.body);
        // Works on a copy, as the line feeds would break the description into several lines.
        std::string text = m.mapdate();
        for (char& c : text)
            if (c == '\n') c = '|';
        out += " SceneID=" + std::to_string(m.sceneid()) + " MapName=" + m.mapname() +
               " MapID=" + std::to_string(m.mapid()) + " MapDate=" + text;
    }
    // The goods a purchase names: the product bought or exchanged, the hero recruited, the offer ordered.
    auto named = [&out, &r](auto m, const char* field, auto get) {
        m.ParsePartialFromString(r.frame.body);
        out += std::string(" ") + field + "=" + std::to_string(get(m));
    };
    switch (r.frame.id) {
        case 2000: named(game::ProtocolBuyProduct_2000(), "NProductID", [](auto& m) { return m.nproductid(); }); break;
        case 2004: named(game::ProtocolHeroRecruit_2004(), "NHeroID", [](auto& m) { return m.nheroid(); }); break;
        case 2106:
            named(game::ProtocolExchangeProduct_2106(), "NProductID", [](auto& m) { return m.nproductid(); });
            break;
        case 7000: named(game::ProtocolPlayerPayProduct_7000(), "NPayID", [](auto& m) { return m.npayid(); }); break;
        case 2002: {  // a recharge confirmation, every field
            game::ProtocolChongzhi_2002 m;
            m.ParsePartialFromString(r.frame.body);
            out += " NProductID=" + std::to_string(m.nproductid()) + " StrProductID=" + m.strproductid() +
                   " NRmb=" + std::to_string(m.nrmb()) + " StrRecipt=" + m.strrecipt() + " StrOrderID=" + m.strorderid();
            break;
        }
        default: break;
    }
    return out;
}

// Every peer starts with the default rules. A script loaded later replaces only the requests it
// names, so a test writes just the lines that differ.
ScriptedPeer::ScriptedPeer() { LoadScript(DefaultScript()); }

// The loop thread uses this object's members, so it must be joined before they go; destroying a
// joinable thread would also end the process.
ScriptedPeer::~ScriptedPeer() { Stop(); }

std::string ScriptedPeer::DefaultScript() {
    // A line with no fields, like the one for 5004, leaves everything to the builder's defaults.
    // Request 5000 has no line here, because a rule for it would switch off Loop's waiting for the
    // whole room.
    return "# request answer fields\n"
           "50002 50003 AckFlag=0 OpenID=peer-open-1\n"
           "50000 50001 AckFlag=0 OpenID=peer-open-1\n"
           "50008 50009 AckFlag=0 Username=peer-user Userpass=peer-pass\n"
           "1003 1004 AckFlag=0 PlayerID=1001 RoleName=PeerTank HeroID=1 NUseUdpProtocol=0\n"
           "1001 1002 AckFlag=0 PlayerID=1001\n"
           "100 101 AckFlag=0 TtDelayUsec=2500\n"
           "5004 5005\n"
           "1055 1056 AckFlag=0\n"
           "1118 1119 AckFlag=0\n"
           "1023 1024 AckFlag=0 Rooms=3\n"
           "1010 1011 AckFlag=0\n"
           "1014 1015 AckFlag=0 RoomID=40000\n"
           "5017 5018 AckFlag=0\n"
           "1026 1027 AckFlag=0 Own=0 Seats=0\n"
           "1012 1013 AckFlag=0\n"
           "2522 2523\n"
           "1200 1201 AckFlag=0\n"
           "1068 1069 AckFlag=0\n"
           "2529 2530 AckFlag=0\n"
           "1114 1115 AckFlag=0\n"
           "5008 5009 AckFlag=0\n"
           "1041 1042 AckFlag=0\n"
           "1046 1047 AckFlag=0\n"
           "1048 1049 AckFlag=0\n"
           "1050 1051 AckFlag=0 NGem=10\n"
           "1066 1067 AckFlag=0\n"
           "2000 2001 AckFlag=0\n"
           "2002 2003 AckFlag=0\n"
           "2004 2005 AckFlag=0\n"
           "2100 2101 AckFlag=0 NSign=0\n"
           "2102 2103 AckFlag=0\n"
           "2104 2105 AckFlag=0\n"
           "2106 2107 AckFlag=0\n"
           "2110 2111 AckFlag=0\n"
           "5006 5007 AckFlag=0 NGem=10\n"
           "7000 7001 AckFlag=0 StrOrderID=O-1\n"
           "7002 7003 AckFlag=0 NGem=10\n"
           "3100 3101 AckFlag=0\n"
           "3102 3103 AckFlag=0\n";
}

// Reads the whole text before applying any of it, so a bad line leaves the current rules as they
// were. The error text, if a place for it is given, names the line by its number, with blank and
// comment lines counted.
bool ScriptedPeer::LoadScript(const std::string& text, std::string* error) {
    std::vector<Rule> parsed;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        Rule r;
        char* end = nullptr;
        r.request = static_cast<uint32_t>(std::strtoul(first.c_str(), &end, 10));
        std::string answer;
        // The whole word has to be a number: "50x" leaves end on the x and the line is refused.
        // The same holds for the answer below.
        bool ok = *end == 0 && static_cast<bool>(words >> answer);
        // "1012 +1043 AttrMask=1" sends 1043 in addition to the normal answer to 1012. A bare "+"
        // is refused, since no builder has id 0.
        if (ok && answer[0] == '+') {  // a follow-up sent after the answer
            r.followUp = true;
            answer.erase(0, 1);
        }
        if (ok) {
            r.answer = static_cast<uint32_t>(std::strtoul(answer.c_str(), &end, 10));
            // Ids without a builder are refused here, while the line can still be reported; later
            // the lookup in Answer would throw on the loop's thread.
            ok = *end == 0 && Builders().count(r.answer);
        }
        for (std::string kv; ok && words >> kv;) {
            // The split is at the first equals sign, so a value may contain more of them, but
            // words are cut at white space, so it cannot contain a space. "=x" is refused, "Key="
            // is accepted, and the last of two equal keys wins.
            size_t eq = kv.find('=');
            ok = eq != std::string::npos && eq > 0;
            if (ok) r.fields[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        if (!ok) {
            if (error) *error = "script line " + std::to_string(lineNo) + ": " + line;
            return false;
        }
        parsed.push_back(r);
    }
    // The mutex is taken for each rule separately, so a running peer may answer a request when
    // only part of the script is in force.
    for (const Rule& r : parsed) SetRule(r);
    return true;
}

void ScriptedPeer::SetRule(const Rule& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!r.followUp) {
        // A request has one main answer, and the newest rule for it wins. Its follow-ups are kept
        // apart and survive the change.
        rules_[r.request] = r;
        return;
    }
    std::vector<Rule>& list = followUps_[r.request];
    // A follow-up with the same answer id is replaced and moves to the end. Follow-ups with
    // different ids pile up and are sent in the order they were set.
    std::erase_if(list, [&](const Rule& p) { return p.answer == r.answer; });
    list.push_back(r);
}

// Joins the frames of all follow-ups into one byte string, empty if there are none. The caller
// must already hold mutex_; locking it here again would deadlock.
std::string ScriptedPeer::FollowUps(const Frame& request) const {
    std::string out;
    auto it = followUps_.find(request.id);
    if (it != followUps_.end())
        for (const Rule& p : it->second) out += Answer(p, request);
    return out;
}

std::string ScriptedPeer::Answer(const Rule& rule, const Frame& request) const {
    // The room word of a scripted answer is 0; a room number, where one is needed, travels in the
    // body. The answer id must have a builder, since at() throws for an unknown one.
    return EncodeFrame(rule.answer, 0, Builders().at(rule.answer)(rule.fields, request));
}

std::string ScriptedPeer::RoomAnswer(const Frame& request) {
    std::optional<Frame> relayed = RoomRelay(request);
    // Chat is tried only when the battle relay has no answer, so at most one relayed frame comes
    // back. An empty string tells Loop there is nothing to send to the room.
    if (!relayed) relayed = ChatRelay(request);
    return relayed ? EncodeFrame(relayed->id, relayed->room, relayed->body) : std::string();
}

// Port 0 lets the system pick, and a negative datagram port means no datagram socket. Rules and
// received frames from an earlier run are kept.
bool ScriptedPeer::Start(int loginPort, int gamePort, int datagramPort) {
    Stop();
    loginListen_ = Listen(loginPort, loginPort_);
    gameListen_ = Listen(gamePort, gamePort_);
    if (loginListen_ < 0 || gameListen_ < 0 || (datagramPort >= 0 && !datagrams_.Start(datagramPort))) {
        // One listener may be open while the other failed, so Stop is used to release whatever was
        // gained.
        Stop();
        return false;
    }
    // Set before the thread starts, as Loop would otherwise see false and return at once.
    running_ = true;
    thread_ = std::thread(&ScriptedPeer::Loop, this);
    return true;
}

void ScriptedPeer::Stop() {
    // The order matters: flag, join, then close. Loop notices the flag after its poll of at most
    // 20 ms and the work in hand; closing first would pull the descriptors away while it uses
    // them. Calling this on a stopped peer does nothing, which Start and the destructor rely on.
    running_ = false;
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&loginListen_, &gameListen_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    datagrams_.Stop();
}

// Each pass sends queued pushes, waits briefly for input, accepts new connections and then answers
// complete frames. Connections live in a local list, so only this thread touches them and they
// need no lock.
void ScriptedPeer::Loop() {
    struct Conn {
        int fd;
        bool login;
        // Holds bytes of a frame that has not fully arrived yet, carried over from pass to pass.
        std::string in;
        bool started = false;  // its 5000 waits for the room's other connections
    };
    std::vector<Conn> conns;
    // The room's battle starts when every game connection has asked: each gets 5001 then.
    auto startWhenAllAsked = [&](const Frame& request) {
        // The descriptor is checked because a connection closed earlier in the same pass stays in
        // the list until the pass ends.
        const auto game = [](const Conn& k) { return !k.login && k.fd >= 0; };
        for (const Conn& k : conns)
            if (game(k) && !k.started) return;
        // All connections get the same bytes, built from the last 5000 to arrive. With two
        // connections the first request gets no reply at once; the second one triggers the start
        // for both.
        const std::string start = EncodeFrame(5001, request.room, Builders().at(5001)({{"AckFlag", "0"}}, request));
        for (Conn& k : conns)
            if (game(k)) {
                SendAll(k.fd, start);
                // Cleared so that the next battle again waits for a request from every connection.
                k.started = false;
            }
    };
    while (running_) {
        std::vector<std::string> pushes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The queue is swapped out so that sending happens without the mutex; a slow client
            // would otherwise block every caller of Push and received.
            pushes.swap(pushes_);
        }
        // Pushes go to the game connections accepted so far. One queued when there are none is
        // dropped, so a test should wait for the connection first.
        for (const std::string& p : pushes)
            for (const Conn& c : conns)
                if (!c.login) SendAll(c.fd, p);
        // The positions matter below: 0 is the login listener, 1 the game listener, connections
        // start at 2 in list order, and the datagram socket, if open, comes last.
        std::vector<pollfd> fds = {{loginListen_, POLLIN, 0}, {gameListen_, POLLIN, 0}};
        for (auto& c : conns) fds.push_back({c.fd, POLLIN, 0});
        if (datagrams_.fd() >= 0) fds.push_back({datagrams_.fd(), POLLIN, 0});
        // The short timeout also bounds how long a new push or a Stop goes unnoticed when no
        // client is sending.
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (datagrams_.fd() >= 0) {
            if (fds.back().revents) datagrams_.Serve();
            datagramsRelayed_ = datagrams_.relayed();
            fds.pop_back();  // the rest line up with the connections
        }
        for (int l = 0; l < 2; ++l)
            if (fds[l].revents & POLLIN) {
                int fd = accept4(fds[l].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    // The list grows after fds was built, so the new connection has no entry in
                    // this pass and is first read in the next one.
                    conns.push_back({fd, l == 0, {}});
                    ++accepted_;
                }
            }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Conn& c = conns[i - 2];
            char buf[65536];
            ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            // End of stream and errors both end the connection. Hang-ups reported by poll come
            // this way too, since any event leads to the read.
            if (n <= 0) {
                close(c.fd);
                // Only marked here: removing the entry now would shift the later ones and break
                // their match with fds.
                c.fd = -1;
                continue;
            }
            c.in.append(buf, static_cast<size_t>(n));
            bool bad = false;
            // One read may bring several frames or part of one. If 30 bytes arrive and the first
            // frame takes 20, it is answered and the other 10 wait for the next read.
            while (auto f = TakeFrame(c.in, bad)) {
                std::string reply, followUps, friendSync;
                bool scripted = false, toRoom = false, cut = false;
                {
                    // The answer is built under the mutex, because a rule could be replaced
                    // meanwhile, but it is sent only after the lock is released.
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Recorded before any answer goes out, so a test that has seen the answer will
                    // find the request in received().
                    received_.push_back({c.login, *f});
                    auto it = rules_.find(f->id);
                    scripted = it != rules_.end();
                    if (scripted) {
                        reply = Answer(it->second, *f);
                        toRoom = it->second.answer == kToTheRoom && !c.login;
                        cut = Text(it->second.fields, "Cut") == "1";
                    }
                    // Looked up even when the request has no main rule, so a script can give a
                    // request follow-ups alone.
                    followUps = FollowUps(*f);
                    if (!c.login) {
                        // The outgoing frames are handed over before a removal is asked for, so
                        // that the removal works from what this answer has just told the client.
                        friends_.Note(reply + followUps);
                        // A removal the server agreed to is followed by the sync without the friend.
                        const bool agreed = scripted && Text(it->second.fields, "AckFlag") != "absent" &&
                                            Num(it->second.fields, "AckFlag") == 0;
                        // Agreed means a rule answered with code 0, written out or by default. A
                        // refusal, a missing code or an unscripted request gets no extra sync.
                        if (agreed) friendSync = friends_.Removal(*f);
                    }
                }
                if (toRoom) {
                    // The sender is among these connections and gets the answer once, like the
                    // others.
                    for (const Conn& other : conns)
                        if (!other.login && other.fd >= 0) SendAll(other.fd, reply);
                } else {
                    SendAll(c.fd, reply);
                }
                // The client receives the answer first, then the follow-ups, then the friend sync.
                // Any of them may be empty, and SendAll then sends nothing.
                SendAll(c.fd, followUps);
                SendAll(c.fd, friendSync);
                // A script rule for 5000 takes over completely: it answers the asking connection
                // at once and the wait for the others is skipped.
                if (!c.login && f->id == 5000 && !scripted) {
                    c.started = true;
                    startWhenAllAsked(*f);
                }
                // Relaying does not depend on the rules: a game request that has a scripted answer
                // can still be passed on to the room after it.
                if (const std::string room = c.login ? std::string() : RoomAnswer(*f); !room.empty())
                    for (const Conn& other : conns)
                        if (!other.login && other.fd >= 0) SendAll(other.fd, room);
                if (cut) {  // the rule drops the connection once its answers are out
                    // Shares the closing path with a stream whose frame length is over the limit.
                    // Frames already received behind this one are dropped unanswered.
                    bad = true;
                    break;
                }
            }
            if (bad) {
                close(c.fd);
                c.fd = -1;
            }
        }
        // Done at the end of the pass, when no index into fds is needed any more.
        std::erase_if(conns, [](const Conn& c) { return c.fd < 0; });
    }
    for (auto& c : conns) close(c.fd);
}

bool ScriptedPeer::Push(uint32_t id, const std::map<std::string, std::string>& fields) {
    // The body is built on the caller's thread, outside the mutex; only the finished frame is
    // queued for Loop to send.
    std::string body = IsSocialPush(id) ? Builders().at(id)(fields, Frame{}) : RoomPush(id, fields);
    // An empty body means RoomPush does not know the id, and nothing is queued. True means queued,
    // not yet sent or received by a client.
    if (body.empty() && !IsSocialPush(id)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    pushes_.push_back(EncodeFrame(id, 0, body));
    return true;
}

std::vector<Received> ScriptedPeer::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can walk it while Loop keeps adding frames.
    return received_;
}

// Searches from the oldest frame each time and removes nothing: a request received before the call
// counts, and a second call for the same id finds the same frame again. On a timeout out is left
// unchanged.
bool ScriptedPeer::WaitFor(uint32_t id, Received& out, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The list is checked before the clock, so even a timeout of 0 finds a frame that is already
    // there.
    do {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Received& r : received_)
                if (r.frame.id == id) {
                    out = r;
                    return true;
                }
        }
        // The sleep is outside the lock's scope, so Loop can record new frames between two looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace peer

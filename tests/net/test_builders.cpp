/*
 * Calls the request builders and compares the frame each one queues, field by field, with a table
 * written by hand. The fixture loads the shared player, room and settings globals with known
 * values, so a row pins down which fields come from globals and which from arguments. The main
 * test decodes frames with the independent wire reader, and two more run the same table with one
 * or both sockets closed. The remaining tests cover refused requests and bodies that depend on the
 * clock or the play mode. Frames are read straight from the send queue, so no connection is
 * needed.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <vector>

#include "Protocol/Game.pb.h"
#include "WireReader.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetHooks.h"

using namespace nettest;

namespace {

// Larger than 32 bits, so a builder that narrows the player id fails its row. The BillBoard row is
// the exception and expects the narrowing: the low half is 2351835259, which as a signed 32-bit
// number is -1943132037.
constexpr uint64_t kOwnId = 900000000123ULL;

// One expected value. bytes decides whether text or number is compared, and any asks only that the
// field is there. A repeated field takes several entries with the same num: the battle report
// lists field 4 three times, for 4, 5 and 6.
struct Expect {
    int num;
    bool bytes;
    int64_t number;
    std::string text;
    bool any;
};
// Negative values work as written: protobuf sends a negative int32 extended to 64 bits, and the
// reader hands it back signed, so -1 compares equal to -1.
Expect I(int num, int64_t v) { return {num, false, v, {}, false}; }
Expect S(int num, std::string v) { return {num, true, 0, std::move(v), false}; }
// For the heartbeat's clock fields, which no table can fix in advance; their ranges are checked in
// a test of their own.
Expect Any(int num) { return {num, false, 0, {}, true}; }

struct Row {
    const char* name;
    std::function<int(MessageCommand&)> call;
    // Tells which socket the request depends on: true for the login connection, false for the game
    // connection.
    bool login;
    uint32_t id;
    // The room word of the frame header, apart from any room id in the body. The two can differ:
    // ExitRoom puts 31 in the body and leaves the header at 0.
    uint32_t room;
    std::vector<Expect> fields;  // exactly these, in any order; repeated values in order
};

MessageCommand& Cmd() { return *Singleton<MessageCommand>::instance(); }

class NetBuilders : public ::testing::Test {
protected:
    // Must give the same state from any starting point, because the refusal test also calls it by
    // hand between its cases.
    void SetUp() override {
        ResetMessageQueues();
        CPlayerData.clear();
        CBattleRoom.clear();
        CPlayerData.nPlayerID = kOwnId;
        CPlayerData.nUnionID = 77;
        CPlayerData.nUnionStanding = 2;
        // These three counters come back as the repeated field 4 of the BattleReportPve row, in
        // index order.
        CPlayerData.nBattleCounter[0] = 4;
        CPlayerData.nBattleCounter[1] = 5;
        CPlayerData.nBattleCounter[2] = 6;
        SetFixedText(CPlayerData.strRoleName, "Tank");
        CBattleRoom.nRoomID = 12;
        // CreateRoom expects -1 in field 3 from this byte, so reading it as unsigned would give
        // 255 and fail.
        CBattleRoom.bRoomFlag = 0xFF;  // room type byte, signed: -1
        nHeroID = 5;
        nRoomMode = 3;
        GameServerID = 2;
        strOpenID = "open-1";
        strClientVersion = "1.0.3";
        // Kept different from strPlatformID so that rows can tell them apart: GameLogin expects
        // "desk", AccountLogin expects "plat", and the two RoleRegister rows expect one each.
        strClientPlatform = "desk";
        strPlatformID = "plat";
        strDeviceToken = "tok";
        strRoleName = "Newbie";
        nTimeCheckOrderID = 42;
        nKXGameDelayUsec = 1500;
        // Play mode 1 is the one in which the battle report carries the counters.
        GamePlayMode = 1;
        nJoyStickCtrl = 1;
        nJoyStickType = 1;
        nJoyStickSize = 80;
        fEffectSoundValue = 0.5f;
        // SaveConfig sends volumes as percentages, so 0.5 becomes 50 in bits 8 to 15 and 0.25
        // becomes 25 in the low eight bits. With size 80 and both other joystick settings at 1,
        // the packed word is 0x11503219, or 290468377.
        fBackgroundMusicSoundValue = 0.25f;
        // Both boards start empty, since filled boards from the same day make the BillBoard
        // builder refuse.
        strLilianBoard.clear();
        strZhanjiBoard.clear();
        // Only icon 3 exists, so CreateUnion with 3 is sent while the refusal test's icon 4 is
        // not.
        NetHooks().unionIconExists = [](int icon) { return icon == 3; };
        nConnSockfd = 1000;  // the builders only look at whether a socket is open
        nConnLoginSockfd = 1001;
    }
    // The queues, socket numbers and hook are process-wide, so they are put back for whatever test
    // runs next. The player, room and settings values are left as they are.
    void TearDown() override {
        ResetMessageQueues();
        nConnSockfd = -1;
        nConnLoginSockfd = -1;
        NetHooks().unionIconExists = nullptr;
    }
};

// Builds a fresh table on each call. A field listed with 0 must really be on the wire, as field 5
// of CreateRoom, while a field that is not listed must be absent. Pairs such as EquipNoRoom and
// EquipInRoom show this: a room of 0 leaves field 2 out, a room of 12 puts it in. TakeOffNoRoom
// does the same with -1.
std::vector<Row> Rows() {
    // Argument order and field order often differ, so each row needs reading against its call.
    // PlayGame takes 31, 1, 600, 2 and expects 600 in field 2, 1 in field 3, and the global room
    // mode 3 in field 4. Chat takes its union id 77 and room 12 from the globals, and room 12 also
    // goes into the header.
    return {
        {"ShowMonster", [](MessageCommand& c) { com::vurmelox::protocol::game::ProtocolMonsterShowEvent_2510 m;
             // This row and the next pass a message the caller has filled in, and the builder only
             // has to frame it. The room id stays in the body; the header's room word is 0.
             m.set_nroomid(9); return c.ProcessPlayerSendShowMonsterPacket(m); }, false, 2510, 0, {I(1, 9)}},
        {"StepMonster", [](MessageCommand& c) { com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500 m;
             m.set_nroomid(8); return c.ProcessStepMonsterActionPacket(m); }, false, 2500, 0, {I(1, 8)}},
        {"HeartBeat", [](MessageCommand& c) { return c.ProcessHeartBeatPacket(0); }, false, 100, 12,
         {I(1, kOwnId), Any(2), Any(3), I(4, 42), I(5, 1500), I(6, 12)}},
        {"CreateRoom", [](MessageCommand& c) { return c.ProcessCreateRoomPacket("r", "pw", 2); }, false, 1014, 0,
         {I(1, kOwnId), I(2, 2), I(3, -1), I(4, 3), I(5, 0), S(6, "r"), S(7, "pw")}},
        {"CloseRoom", [](MessageCommand& c) { return c.ProcessCloseRoomPacket(); }, false, 1016, 0, {I(1, 1231), I(2, 12)}},
        {"EnterRoom", [](MessageCommand& c) { return c.ProcessEneterRoomPacket(31, "pw"); }, false, 1010, 31,
         {I(1, 0), I(2, 31), I(3, 5), S(4, "pw")}},
        {"ExitRoom", [](MessageCommand& c) { return c.ProcessExitRoomPacket(31, 4); }, false, 1012, 0, {I(1, 4), I(2, 31)}},
        {"OneKeyRegister", [](MessageCommand& c) { return c.ProcessUserOneKeyRegisterPacket(); }, true, 50008, 0, {I(1, 1)}},
        {"AccountRegister", [](MessageCommand& c) { return c.ProcessUserRegisterPacket("u", "p", "e@x"); }, true, 50000, 0,
         {S(1, "u"), S(2, "p"), S(3, "e@x"), I(5, 0), I(6, 0)}},
        {"AccountLogin", [](MessageCommand& c) { return c.ProcessUserLoginPacket("u", "p"); }, true, 50002, 0,
         {S(1, "u"), S(2, "p"), S(3, "plat")}},
        {"GameLogin", [](MessageCommand& c) { return c.ProcessPlayerLoginPacket(); }, false, 1003, 0,
         {S(1, "open-1"), S(3, "1.0.3"), S(4, "desk"), I(5, 2), S(6, "tok")}},
        {"RoleRegister", [](MessageCommand& c) { return c.ProcessPlayerRegisterPacket(); }, false, 1001, 0,
         {S(1, "open-1"), S(3, "Newbie"), I(4, 5), I(5, 2), S(7, "1.0.3"), S(8, "desk"), S(11, "tok")}},
        {"RoleRegisterArgs", [](MessageCommand& c) { return c.ProcessPlayerRegisterPacket("Role", "x", 7, 1); }, false,
         1001, 0, {S(1, "open-1"), S(3, "Role"), I(4, 7), I(5, 2), I(6, 1), S(7, "1.0.3"), S(8, "plat"), S(11, "tok")}},
        {"RoleName", [](MessageCommand& c) { return c.ProcessPlayerGetRoleNamePacket(); }, false, 1021, 0, {S(1, "open-1")}},
        {"RoomList", [](MessageCommand& c) { return c.ProcessGetRoomListPacket(2, 1); }, false, 1023, 0,
         {I(1, kOwnId), I(2, 2), I(3, 1), I(4, 77)}},
        {"RoomPlayerData", [](MessageCommand& c) { return c.ProcessGetRoomPlayerDataPacket(31); }, false, 1026, 31, {I(1, 31)}},
        {"RoomPlayerInfo", [](MessageCommand& c) { return c.ProcessGetRoomPlayerInfoPacket(32); }, false, 1026, 32, {I(1, 32)}},
        {"ModifyRoomType", [](MessageCommand& c) { return c.ProcessModifyRoomTypePacket(31, 1); }, false, 1031, 31,
         {I(1, 31), I(2, 1)}},
        {"PVPStart", [](MessageCommand& c) { return c.ProcessPVPGameStartPacket(31, 2); }, false, 1064, 31, {I(1, 31), I(2, 2)}},
        {"PlayGame", [](MessageCommand& c) { return c.ProcessPlayerGamePacket(31, 1, 600, 2); }, false, 1037, 31,
         {I(1, 31), I(2, 600), I(3, 1), I(4, 3), I(5, 2)}},
        {"CreateMap", [](MessageCommand& c) { return c.ProcessPlayerCreateMapPacket(1, "m", 9, "1,2,\n"); }, false, 1041, 0,
         {I(1, 1), S(2, "m"), I(3, 9), S(4, "1,2,\n")}},
        {"BuyProduct", [](MessageCommand& c) { return c.ProcessPlayerBuyProductPacket(301); }, false, 2000, 0, {I(1, 301)}},
        {"EquipNoRoom", [](MessageCommand& c) { return c.ProcessPlayerEquPacket(3, 0); }, false, 1046, 0, {I(1, 3)}},
        {"EquipInRoom", [](MessageCommand& c) { return c.ProcessPlayerEquPacket(3, 12); }, false, 1046, 0, {I(1, 3), I(2, 12)}},
        {"EquipHero", [](MessageCommand& c) { return c.ProcessPlayerEquHeroPacket(6); }, false, 1066, 0, {I(1, 6)}},
        {"TakeOffNoRoom", [](MessageCommand& c) { return c.ProcessPlayerTakeOffEquPacket(2, -1); }, false, 1048, 0, {I(1, 2)}},
        {"TakeOffInRoom", [](MessageCommand& c) { return c.ProcessPlayerTakeOffEquPacket(2, 5); }, false, 1048, 0,
         {I(1, 2), I(2, 5)}},
        {"SaleItem", [](MessageCommand& c) { return c.ProcessPlayerSaleItemPacket(7); }, false, 1050, 0, {I(1, 7)}},
        {"PayCheck", [](MessageCommand& c) { return c.ProcessPlayerPayCheckPacket(4, "code", 30, "rcpt", "ord"); }, false,
         2002, 0, {I(1, 4), S(2, "code"), I(3, 30), S(4, "rcpt"), S(5, "ord")}},
        {"Chat", [](MessageCommand& c) { return c.ProcessPlayerChatPacket("hi", 2, 55, 0, "Tank", 66); }, false, 1070, 12,
         {I(1, 2), I(2, 77), I(3, 12), I(4, 55), I(5, 66), S(6, "Tank"), S(7, "hi")}},
        {"CreateUnion", [](MessageCommand& c) { return c.ProcessPlayerCreateUnionPacket("U", 3); }, false, 1080, 0,
         {S(1, "U"), I(2, 3)}},
        {"UnionList", [](MessageCommand& c) { return c.ProcessPlayerGetUnionListPacket(2); }, false, 1106, 0, {I(1, 2)}},
        {"UnionPlayers", [](MessageCommand& c) { return c.ProcessPlayerGetUnionPlayerListPacket(); }, false, 1104, 0,
         {I(1, kOwnId)}},
        {"SearchUnion", [](MessageCommand& c) { return c.ProcessPlayerSearchUnionPacket("U"); }, false, 1082, 0, {S(1, "U")}},
        {"JoinUnion", [](MessageCommand& c) { return c.ProcessPlayerJoinUnionPacket(8); }, false, 1084, 0, {I(1, 8)}},
        {"QuitUnion", [](MessageCommand& c) { return c.ProcessPlayerQuitUnionPacket(); }, false, 1086, 0, {I(1, 77)}},
        {"Appoint4", [](MessageCommand& c) { return c.ProcessPlayerUnionAppointPacket(55, 0, 8, 0); }, false, 1088, 0,
         {I(1, 8), I(2, 55)}},
        {"Appoint2", [](MessageCommand& c) { return c.ProcessPlayerUnionAppointPacket(56, 9); }, false, 1088, 0,
         {I(1, 9), I(2, 56)}},
        {"Relief3", [](MessageCommand& c) { return c.ProcessPlayerUnionReliefPostionPacket(55, 0, 8); }, false, 1090, 0,
         {I(1, 8), I(2, 55)}},
        {"Relief2", [](MessageCommand& c) { return c.ProcessPlayerUnionReliefPacket(56, 9); }, false, 1090, 0,
         {I(1, 9), I(2, 56)}},
        {"DeleteMember3", [](MessageCommand& c) { return c.ProcessPlayerUnionDeleteMemberPacket(55, 0, 8); }, false, 1092, 0,
         {I(1, 8), I(2, 55)}},
        {"Remove2", [](MessageCommand& c) { return c.ProcessPlayerUnionRemovePacket(56, 9); }, false, 1092, 0,
         {I(1, 9), I(2, 56)}},
        {"UnionJoinRequest", [](MessageCommand& c) { return c.ProcessPlayerUnionJoinRequestPacket(8); }, false, 1100, 0,
         {I(1, 8)}},
        {"UnionWarJoin", [](MessageCommand& c) { return c.ProcessPlayerUnionWarJionPacket(8, 3); }, false, 1100, 0,
         {I(1, 8), I(2, 3)}},
        {"UnionWarRequest", [](MessageCommand& c) { return c.ProcessPlayerUnionWarRequestPacket(8, 77); }, false, 1096, 0,
         {I(1, 8), I(2, 77)}},
        {"AddFriend", [](MessageCommand& c) { return c.ProcessPlayerAddNewFriendPacket(55, "F", 2, 10, 1, 4); }, false, 1112,
         0, {I(1, 55), S(2, "F"), I(3, 1), I(4, 2), I(5, 10), I(6, 4)}},
        {"HeroRecruit", [](MessageCommand& c) { return c.ProcessPlayerHeroRecruitPacket(6); }, false, 2004, 0, {I(1, 6)}},
        {"SignIn", [](MessageCommand& c) { return c.ProcessPlayerSignInPacket(3); }, false, 2100, 0, {I(1, 3)}},
        {"WeekGift", [](MessageCommand& c) { return c.ProcessPlayerLoginGiftPacket(2); }, false, 2102, 0, {I(1, 2)}},
        {"ActiveGift", [](MessageCommand& c) { return c.ProcessPlayerActiveGiftPacket(2); }, false, 2104, 0, {I(1, 2)}},
        {"Tejia", [](MessageCommand& c) { return c.ProcessPlayerTejiaPacket(5); }, false, 2110, 0, {I(1, 5)}},
        {"Exchange", [](MessageCommand& c) { return c.ProcessPlayerExchangePacket(5); }, false, 2106, 0, {I(1, 5)}},
        {"Question", [](MessageCommand& c) { return c.ProcessPlayerSubmitQuestionPacket("q?", "Tank", 55); }, false, 2112, 0,
         {I(1, 55), S(2, "Tank"), S(3, "q?")}},
        {"SeatLock", [](MessageCommand& c) { return c.ProcessPlayerArenaSeatLockPacket(3, 1, 31); }, false, 1200, 0,
         {I(1, 3), I(2, 1), I(3, 31)}},
        {"Match", [](MessageCommand& c) { return c.ProcessPlayerMatchPVPRoomPacket(31, 1); }, false, 1114, 0, {I(1, 31), I(2, 1)}},
        {"SaveConfig", [](MessageCommand& c) { return c.ProcessPlayerSaveConfigPacket(); }, false, 1210, 0,
         {I(1, 1 << 28 | 1 << 24 | 80 << 16 | 50 << 8 | 25)}},
        {"CloseMatch", [](MessageCommand& c) { return c.ProcessPlayerCloseMatchPVPRoomPacket(31, 1); }, false, 1116, 0,
         {I(1, 31), I(2, 1)}},
        {"DeleteFriend", [](MessageCommand& c) { return c.ProcessPlayerDeleteFriendPacket(55); }, false, 1118, 0, {I(1, 55)}},
        {"GiftFriend", [](MessageCommand& c) { return c.ProcessPlayerGiftFriendPacket(2, 55); }, false, 1055, 0,
         {I(1, 2), I(2, 55)}},
        {"UnionWork", [](MessageCommand& c) { return c.ProcessPlayerGetUnionWorkList(8); }, false, 1108, 0, {I(1, 8)}},
        {"DealUnionWork", [](MessageCommand& c) { return c.ProcessPlayerDealUnionWorkPacket(8, 1, 4); }, false, 1094, 0,
         {I(1, 8), I(2, 4), I(3, 1)}},
        {"UnionWars", [](MessageCommand& c) { return c.ProcessPlayerGetUnionWarList(8); }, false, 1110, 0, {I(1, 8)}},
        {"OpenMail", [](MessageCommand& c) { return c.ProcessPlayerOpenMailPacket(4); }, false, 3100, 0, {I(1, 4)}},
        {"DeleteMail", [](MessageCommand& c) { return c.ProcessPlayerDeleteMailPacket(4); }, false, 3102, 0, {I(1, 4)}},
        {"ChallengeFriend", [](MessageCommand& c) { return c.ProcessPlayerChallengeFriendPacket(55, 66); }, false, 1057, 0,
         {I(1, 55), S(2, "Tank"), I(3, 66)}},
        {"ChallengeAccept", [](MessageCommand& c) { return c.ProcessPlayerChallengeFriendAcceptPacket(55, 66, 1); }, false,
         1059, 0, {I(1, 1), I(2, 55), I(3, 66)}},
        {"SaveGuide", [](MessageCommand& c) { return c.ProcessPlayerSaveUserGuideIDPacket(7); }, false, 1076, 0, {I(1, 7)}},
        {"ChangeHero", [](MessageCommand& c) { return c.ProcessPlayerChangeHeroPacket(3, 6, 0); }, false, 2520, 0,
         {I(1, 12), I(2, 3), I(3, 6)}},
        {"HeroReady", [](MessageCommand& c) { return c.ProcessPlayerHeroReadyPacket(3, 31, 1); }, false, 2522, 0,
         {I(1, 31), I(2, 3), I(3, 1)}},
        {"BattleReportPve", [](MessageCommand& c) { return c.ProcessPlayerBattleReportPacket(1, 2, 31, -1, 1); }, false, 2524,
         0, {I(1, 1), I(2, 31), I(3, 2), I(4, 4), I(4, 5), I(4, 6), I(6, 1)}},
        {"BattleResult", [](MessageCommand& c) { return c.ProcessPlayerGetBattleResultReportPacket(31, 1, 2); }, false, 2524,
         0, {I(1, 1), I(2, 31), I(3, 2)}},
        {"GameChat", [](MessageCommand& c) { return c.ProcessPlayerGameChatMessager(31, 4, 2); }, false, 2526, 31,
         {I(1, 31), I(2, 4), I(3, 2)}},
        {"GameStart", [](MessageCommand& c) { return c.ProcessPlayerGameStartPacket(31); }, false, 5000, 0,
         {I(1, kOwnId), I(2, 31)}},
        {"BillBoard", [](MessageCommand& c) { return c.ProcessPlayerGetBillBoardPacket(); }, false, 5004, 0,
         {I(1, static_cast<int32_t>(kOwnId & 0xFFFFFFFFu))}},
        {"BillBoardGift", [](MessageCommand& c) { return c.ProcessPlayerGetBillBoardGiftPacket(1); }, false, 5006, 0,
         {I(1, 1)}},
        {"Kick", [](MessageCommand& c) { return c.ProcessPlayerKickOutFromRoomPacket(31, 3); }, false, 5008, 0,
         {I(1, 3), I(2, 31)}},
        {"ReduceHP", [](MessageCommand& c) { return c.ProcessPlayerPlayReduceHPPacket(2); }, false, 5010, 0, {I(1, 2)}},
        {"AddFriendByName", [](MessageCommand& c) { return c.ProcessPlayerAddNewFriendByPlayerNamePacket("F"); }, false, 5012,
         0, {S(1, "F")}},
        {"Challenge", [](MessageCommand& c) { return c.ProcessPlayerChallengePacket(66); }, false, 5013, 0,
         {I(1, kOwnId), I(2, 66)}},
        {"ChallengeEcho", [](MessageCommand& c) { return c.ProcessPlayerChallengeEchoServerPacket(66); }, false, 5015, 0,
         {I(1, 66), I(2, kOwnId)}},
        {"QuickEnter", [](MessageCommand& c) { return c.ProcessPlayerQuickEnterRoomPacket(1, 0); }, false, 5017, 0,
         {I(1, 1), I(2, 0)}},
        {"FindEnter", [](MessageCommand& c) { return c.ProcessPlayerFindEnterRoomPacket(31, "pw"); }, false, 5019, 0,
         {I(1, 31), S(2, "pw")}},
        {"PayProduct", [](MessageCommand& c) { return c.ProcessPlayerPayProductPacket(4); }, false, 7000, 0, {I(1, 4)}},
        {"SelectMap", [](MessageCommand& c) { return c.ProcessPlayerSelectMapPacket(5, 31); }, false, 2529, 0,
         {I(1, 5), I(2, 31)}},
        {"RoomHeartBeat", [](MessageCommand& c) { return c.ProcessPlayerRoomHeartBeatPacket(31); }, false, 2531, 0, {I(1, 31)}},
        {"GameCode", [](MessageCommand& c) { return c.ProcessPlayerGetGiftByGameCode("ABC"); }, false, 7002, 0, {S(1, "ABC")}},
        {"SwitchMode", [](MessageCommand& c) { return c.ProcessPlayerSwitchRoomGameMode(31, 1); }, false, 1068, 0,
         {I(1, 31), I(2, 1)}},
    };
}

TEST_F(NetBuilders, EveryBuilderFramesExactlyItsFields) {
    // The range-for keeps the temporary table alive for the whole loop, so the reference to the
    // row and the pointers taken from it below stay valid.
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.call(Cmd()), 0);
        // Exactly one frame per call; it is taken out on the next line, so each row starts from an
        // empty queue.
        ASSERT_EQ(game_send_queue_data.count(), 1);
        _MessageBuffer* m = game_send_queue_data.get();
        SplitFrame f = Split(m->body);
        // Split copies the body into its own string, so the record can go before the fields are
        // read.
        delete m;
        // True only if the length word in the header matches the bytes that follow it.
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.id, row.id);
        EXPECT_EQ(f.room, row.room);
        WireFields got;
        ASSERT_TRUE(ReadWire(f.body, got));
        std::map<int, std::vector<const Expect*>> want;
        // Grouping by field number frees the table from the order of different fields but keeps
        // the order of repeated values.
        for (const Expect& e : row.fields) want[e.num].push_back(&e);
        // Catches fields the table does not list. It has to come before the loop, because got[num]
        // adds an empty entry for a missing field and would change the size.
        EXPECT_EQ(got.size(), want.size());
        for (const auto& [num, list] : want) {
            SCOPED_TRACE(num);
            // Fatal, because the loop below indexes got[num] by the expected count. A missing
            // field shows up here as size 0.
            ASSERT_EQ(got[num].size(), list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                const Expect& e = *list[i];
                if (e.any) continue;
                // The wire type is compared first, so a number sent where text is expected fails
                // even if both values look empty.
                EXPECT_EQ(got[num][i].bytes, e.bytes);
                if (e.bytes) {
                    EXPECT_EQ(got[num][i].text, e.text);
                } else {
                    EXPECT_EQ(got[num][i].number, e.number);
                }
            }
        }
    }
}

TEST_F(NetBuilders, NothingQueuedWhileTheServersSocketIsClosed) {
    nConnSockfd = -1;
    nConnLoginSockfd = -1;
    // The table is reused so that a new row is checked here too. The count must stay 0 throughout,
    // as nothing empties the queue between rows.
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(Cmd()), -1);
        EXPECT_EQ(game_send_queue_data.count(), 0);
    }
}

TEST_F(NetBuilders, EachServersRequestsNeedOnlyThatServersSocket) {
    nConnSockfd = -1;  // login socket open only
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Only the three account rows, OneKeyRegister, AccountRegister and AccountLogin, may
        // succeed here; the game server's rows must return -1 although a socket is open.
        EXPECT_EQ(row.call(Cmd()), row.login ? 0 : -1);
    }
    // The accepted requests are still queued and hold nothing the second half needs.
    ResetMessageQueues();
    nConnSockfd = 1000;
    nConnLoginSockfd = -1;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(Cmd()), row.login ? -1 : 0);
    }
}

TEST_F(NetBuilders, HeartBeatCarriesNowAndTheRoomInBodyAndHeader) {
    // Without a room both places must say 0, and field 6 must still be sent, unlike the optional
    // room of the equip requests. The table row covers the other case with room 12.
    CBattleRoom.clear();
    // Taken before the call, so the time in the frame must lie between this reading and the one
    // made after it.
    time_t before = time(nullptr);
    ASSERT_EQ(Cmd().ProcessHeartBeatPacket(0), 0);
    _MessageBuffer* m = game_send_queue_data.get();
    SplitFrame f = Split(m->body);
    delete m;
    WireFields got;
    ASSERT_TRUE(ReadWire(f.body, got));
    EXPECT_EQ(f.room, 0u);
    EXPECT_EQ(got[6][0].number, 0);
    EXPECT_GE(got[2][0].number, before);
    EXPECT_LE(got[2][0].number, time(nullptr));
    EXPECT_GE(got[3][0].number, 0);
    // Field 3 is the part of a second in microseconds, so 999999 is the largest value it may hold.
    EXPECT_LT(got[3][0].number, 1000000);
}

// Builders that refuse their arguments or the player's state send nothing.
TEST_F(NetBuilders, RefusedRequestsSendNothing) {
    // prepare spoils one condition of an otherwise accepted request; sockets stay open, so a -1
    // must come from the builder's own check.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<int(MessageCommand&)> call;
    } cases[] = {
        {"union icon without a record", [] {}, [](MessageCommand& c) { return c.ProcessPlayerCreateUnionPacket("U", 4); }},
        {"no union icon table", [] { NetHooks().unionIconExists = nullptr; },
         [](MessageCommand& c) { return c.ProcessPlayerCreateUnionPacket("U", 3); }},
        {"quit without standing", [] { CPlayerData.nUnionStanding = 0; },
         [](MessageCommand& c) { return c.ProcessPlayerQuitUnionPacket(); }},
        {"war on the own union", [] {}, [](MessageCommand& c) { return c.ProcessPlayerUnionWarRequestPacket(77, 77); }},
        {"befriend oneself", [] {},
         [](MessageCommand& c) { return c.ProcessPlayerAddNewFriendPacket(kOwnId, "me", 0, 1, 0, 1); }},
        {"boards cached today",
         [] {
             strLilianBoard = "a,1\n";
             strZhanjiBoard = "b,2\n";
             // With zone 0 the day number is simply the clock divided by 86400, so a clock of
             // 200000 seconds would be day 2.
             nSystemTimeZone = 0;
             nLoginDay = static_cast<int>(time(nullptr) / 86400);
         },
         [](MessageCommand& c) { return c.ProcessPlayerGetBillBoardPacket(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per case. Without this call a removed icon
        // hook or a standing of 0 would carry over and could be the real reason for a later
        // refusal.
        SetUp();
        c.prepare();
        EXPECT_EQ(c.call(Cmd()), -1);
        EXPECT_EQ(game_send_queue_data.count(), 0);
    }
    // Either board empty: the board is asked for again.
    strLilianBoard = "a,1\n";
    // The last case left nLoginDay at today, so the day still matches and only the empty board can
    // let this request through.
    strZhanjiBoard.clear();
    EXPECT_EQ(Cmd().ProcessPlayerGetBillBoardPacket(), 0);
}

TEST_F(NetBuilders, BattleReportOutsidePveCarriesNoCounters) {
    GamePlayMode = 2;
    // The 500 must arrive as field 5, and the final -1 means field 6 is left out. The
    // BattleReportPve row has it the other way round, with -1 for the fourth argument and 1 for
    // the fifth.
    ASSERT_EQ(Cmd().ProcessPlayerBattleReportPacket(2, 3, 31, 500, -1), 0);
    _MessageBuffer* m = game_send_queue_data.get();
    WireFields got;
    // The reader copies text into the map, so got stays valid after the split frame and the record
    // are gone.
    ASSERT_TRUE(ReadWire(Split(m->body).body, got));
    delete m;
    // Uses count because indexing the map would create the very entry whose absence is being
    // checked.
    EXPECT_EQ(got.count(4), 0u);
    EXPECT_EQ(got.count(6), 0u);
    // Fatal, so that the index on the next line is reached only when the field exists.
    ASSERT_EQ(got.count(5), 1u);
    EXPECT_EQ(got[5][0].number, 500);
}

}  // namespace

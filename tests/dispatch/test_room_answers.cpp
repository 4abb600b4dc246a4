// The room family of answers through the dispatcher: each row is a message arriving with some
// screens up and a room record before it, and what it must leave behind: the record, the calls on
// the room screen (tag 9) or the room list (tag 19), the scene it loads and the text it shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "battle/BattleGlobals.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/RoomScreens.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/WireReader.h"
#include "net/dispatch/PacketDispatcher.h"
#include "startflow/TransitionLoadingLayer.h"
#include "support/packaged_tables.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Both ids need more than 32 bits; cut to 32, this one would read 2705032705 and the comparisons
// with it would fail.
constexpr uint64_t kMe = 7000000001ULL;
constexpr uint64_t kOther = 7000000002ULL;

class Recorder {
protected:
    void note(const std::string& s) { log->push_back(s); }

public:
    std::vector<std::string>* log = nullptr;
};

// Writes to the same list as the screens, which lets a row require that the backpack is refreshed
// before the room's ChangeHero.
class StandInBackpack : public BackpackView {
public:
    explicit StandInBackpack(std::vector<std::string>* l) : log(l) {}
    void RefreshAllData() override { log->push_back("backpack RefreshAllData"); }
    void RefreshHero() override { log->push_back("backpack RefreshHero"); }
    std::vector<std::string>* log;
};

// Notes the calls the dispatcher makes and changes no room record itself. That is why rows for
// answers that store their value through the screen, such as a seat lock, check the call and not
// CBattleRoom.
class StandInRoom : public eng::Layer, public RoomScreen, public Recorder {
public:
    static StandInRoom* create(std::vector<std::string>* l) {
        auto* r = eng::makeRef<StandInRoom>();
        r->log = l;
        return r;
    }
    void MessageDialog(const std::string& t) override { note("room MessageDialog " + t); }
    void RemoveWaitingDialog() override { note("room RemoveWaitingDialog"); }
    void RevmoveSeatHero(int s) override { note("RevmoveSeatHero " + std::to_string(s)); }
    void ClearSeatHeroData() override { note("ClearSeatHeroData"); }
    void SetSeatHeroData(int s, int hero, const char* name, uint64_t id) override {
        note("SetSeatHeroData " + std::to_string(s) + " " + std::to_string(hero) + " " + name + " " + std::to_string(id));
    }
    void RefreshHeroStatus() override { note("RefreshHeroStatus"); }
    void SetRoomType(int t) override { note("SetRoomType " + std::to_string(t)); }
    void ShowRoomGameMode() override { note("ShowRoomGameMode"); }
    void setselectMapSprite(int m) override { note("setselectMapSprite " + std::to_string(m)); }
    void ShowRoomWaitingForMatch() override { note("ShowRoomWaitingForMatch"); }
    void SetSeatStatus(int s, int l) override { note("SetSeatStatus " + std::to_string(s) + " " + std::to_string(l)); }
    void SetHeroStatus(int s, int r) override { note("SetHeroStatus " + std::to_string(s) + " " + std::to_string(r)); }
    void ChangeHero(int s, int h) override { note("ChangeHero " + std::to_string(s) + " " + std::to_string(h)); }
    // Not noted, as it is a mere lookup. It returns null until Run() sets the pointer, so a test
    // that only calls Build() has a room without a backpack.
    BackpackView* GetBackpackView() override { return backpack; }
    void RemovePlayerInfoDialogLayer() override { note("RemovePlayerInfoDialogLayer"); }
    BackpackView* backpack = nullptr;
};

// Keeps the list entries it is given as well as noting calls, because the list test compares their
// fields.
class StandInArena : public eng::Layer, public ArenaScreen, public Recorder {
public:
    static StandInArena* create(std::vector<std::string>* l) {
        auto* a = eng::makeRef<StandInArena>();
        a->log = l;
        return a;
    }
    void MessageDialog(const std::string& t) override { note("arena MessageDialog " + t); }
    void RemoveWaitingDialog() override { note("arena RemoveWaitingDialog"); }
    void ClearRoomArray() override {
        rooms.clear();
        note("ClearRoomArray");
    }
    // Stored without a note; the number of entries shows up in the RefreashRoomInfo note instead.
    void SetRoomInfo(const _pvp_room_info& info, int) override { rooms.push_back(info); }
    void RefreashRoomInfo() override { note("RefreashRoomInfo " + std::to_string(rooms.size())); }
    std::vector<_pvp_room_info> rooms;
};

// Bits, tested one by one in Build(), so the two screens could also be up together.
enum Screens { kNone = 0, kRoom = 1, kArena = 2 };

// One answer and its expected outcome, played by Run(). The functions before and check may be null
// and are then skipped, but body is called unconditionally. With loads left at 0 the row requires
// that the running scene stays.
struct Row {
    const char* name;
    int screens;     // which stand-ins are up
    int sceneTag;    // nPlayerInPlayerTag
    std::function<void()> before;
    int id;
    std::function<std::string()> body;
    std::function<void()> check;   // the record afterwards
    std::vector<std::string> calls;  // on the screens, in order
    int loads = 0;                 // the loading target, 0 none
};

// Wraps a fill function into one that builds and serializes a new message at each call, so the
// same answer can be delivered twice. Partial serialization lets a row leave out fields, even
// required ones, to show how an absent field is handled.
template <class M>
std::function<std::string()> Body(std::function<void(M&)> fill) {
    return [fill] {
        M m;
        fill(m);
        return m.SerializePartialAsString();
    };
}

// Adds one player entry with fixed values for the fields a row does not choose, such as 4 wins, 5
// losses and port 5333, which the checks then look for in the seat. The returned entry still
// belongs to the message m.
game::ProtocolPlayGamPlayerInfo* Player(game::ProtocolGetRoomPlayerInfoAck_1027& m, int seat, uint64_t id, int hero,
                                         const std::string& name, int ready = 0) {
    auto* p = m.add_playerdata();
    p->set_playerid(static_cast<int64_t>(id));
    p->set_nseatid(seat);
    p->set_nheroid(hero);
    p->set_rolename(name);
    p->set_nreadstatus(ready);
    p->set_nlevel(12);
    p->set_nviplevel(3);
    p->set_nsex(1);
    p->set_nwin(4);
    p->set_nlose(5);
    p->set_udpport(5333);
    p->set_ipaddress(0x0100007F);
    return p;
}

// Writes straight into the record, past the dispatcher, to set up what an answer finds. The index
// is not checked and must be 0 to 7.
void Seat(int s, uint64_t id, const char* name = "x", int master = 0, int ready = 0) {
    CBattleRoom.seats[s].nPlayerID = id;
    SetFixedText(CBattleRoom.seats[s].strPlayerName, name);
    CBattleRoom.seats[s].bRoomMaster = static_cast<uint8_t>(master);
    CBattleRoom.seats[s].nSeatStatus = static_cast<uint8_t>(ready);
}

// 61 letters and one three-byte UTF-8 character. Wherever it is copied to a name field the checks
// expect the 61 letters alone, not 63 bytes ending in a broken character.
const std::string kLongName = std::string(61, 'a') + "\xE5\xA4\xA7";  // 64 bytes, the last character cut whole

class RoomAnswers : public ::testing::Test {
protected:
    // Once for the whole suite, as the packaged tables are the same for every test here.
    static void SetUpTestSuite() {
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
    }
    void SetUp() override {
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        ResetGlobalData();
        ResetBattleGlobals();
        ResetLobbyGlobals();
        CPlayerData.clear();
        // The handlers tell the own seat from another player's by this id.
        CPlayerData.nPlayerID = kMe;
        nHaveChallengeMessage = 0;
        strChallengePlayerName.clear();
        nChallengePlayerID = 0;
        // Looks like an open connection, so that a request is queued, where Sent() can find it.
        nConnSockfd = 1000;
    }
    void TearDown() override {
        nConnSockfd = -1;
        ResetMessageQueues();
        // Lets go of the scene after the test; the fixture's pointers to it and its screens are
        // plain ones and must not be used from here on.
        eng::Director::getInstance()->reset();
    }
    void Build(int screens, int sceneTag) {
        auto* d = eng::Director::getInstance();
        d->reset();
        scene = eng::Scene::create();
        EventLayer::AddTo(scene);
        // The tags are what the answers look the screens up by: 9 for the room, 19 for the list
        // below.
        if (screens & kRoom) scene->addChild(room = StandInRoom::create(&log), 2, 9);
        if (screens & kArena) scene->addChild(arena = StandInArena::create(&log), 2, 19);
        d->runWithScene(scene);
        nPlayerInPlayerTag = sceneTag;
    }
    // Passes the answer directly to the event layer, without the receive queue or a frame, so its
    // effects are complete on return. Build() must have run, since the layer found by its tag is
    // used without a null check.
    void Deliver(int id, const std::string& body) {
        _MessageBuffer m{kMessageFrame, id, 0, body};
        dynamic_cast<EventLayer*>(scene->getChildByTag(EventLayer::kTag))->ProcessPacket(&m);
    }
    // The loading target the answer switched to, 0 when the scene stayed.
    int LoadedTarget() {
        // A scene switch takes effect with the next frame, so one is stepped before looking.
        eng::Director::getInstance()->stepFrames(1);
        eng::Scene* now = eng::Director::getInstance()->getRunningScene();
        // Compares addresses only; after a switch the old scene may already be gone.
        if (now == scene) return 0;
        TransitionLoadingLayer* l = TransitionLoadingLayer::Find(now);
        // A switch to something other than the loading screen gives -1, which no row expects.
        return l ? l->GetTargetScreen() : -1;
    }
    // The requests queued since the answer, as (id, room word, body).
    std::vector<nettest::SplitFrame> Sent() {
        std::vector<nettest::SplitFrame> out;
        // Each message taken from the queue is owned here, so it is split first and deleted after.
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            out.push_back(nettest::Split(m->body));
            delete m;
        }
        return out;
    }
    // Plays one row: clear, build, prepare, deliver, compare. The room record and the own hero are
    // emptied for each row, but other globals such as GamePlayMode carry over, so a row that
    // expects one to stay unchanged sets it in before.
    void Run(const Row& r) {
        SCOPED_TRACE(r.name);
        log.clear();
        CBattleRoom.clear();
        CPlayerData.nHeroID = 0;
        room = nullptr;
        arena = nullptr;
        Build(r.screens, r.sceneTag);
        // Each Build() makes a new room, which has to be given the fixture's backpack again.
        if (room) room->backpack = &backpack;
        // After Build() and the clearing above, or the prepared seats would be wiped.
        if (r.before) r.before();
        Deliver(r.id, r.body());
        // Compared before LoadedTarget() steps a frame, so only calls made while the answer was
        // handled count.
        EXPECT_EQ(log, r.calls);
        if (r.check) r.check();
        EXPECT_EQ(LoadedTarget(), r.loads);
    }

    eng::Scene* scene = nullptr;
    StandInRoom* room = nullptr;
    StandInArena* arena = nullptr;
    std::vector<std::string> log;
    StandInBackpack backpack{&log};
};

// Many answers close the waiting box before anything else, even refused ones or those for another
// room. Rows without this entry are answers that leave the box alone or have no screen to close it
// on.
const std::string kRoomWait = "room RemoveWaitingDialog";
const std::string kArenaWait = "arena RemoveWaitingDialog";

// Covers the answers that put the player into a room. Accepted ones fill the record and load
// target 9, refused ones leave the scene. The kind in the answer selects GamePlayMode, and only
// some kinds take over the PVP id, so the rows vary both.
TEST_F(RoomAnswers, EnterCreateAndFoundRoomsSetTheRecordAndLoadTheRoom) {
    const Row rows[] = {
        {"1011 kind 3 is the boss battle and keeps the PVP id", kArena, 19,
         [] { CBattleRoom.nRoomPvpID = 6; GamePlayMode = 2; }, 1011,
         Body<game::ProtocolUserEnterRoomAck_1011>([](auto& m) {
             // 0x103 has the low byte 3, and the kind is judged by that byte alone: it must give
             // match parameter 3 and game mode 5, not be taken for an unknown kind 259.
             m.set_ackflag(0); m.set_ntype(0x103); m.set_nroomtype(0); m.set_nroomnumber(40000);
             // None of these three may arrive in the record: the PVP id stays 6, and play mode and
             // zone are ignored for room type 0.
             m.set_nroompvpid(9); m.set_playmode(4); m.set_zoneid(5);
             // Ten values for eight seats, so the last two have no seat to go to. The third,
             // 0x101, must end up as lock 1 for seat 2.
             for (int v : {1, 0, 0x101, 0, 0, 0, 0, 0, 1, 1}) m.add_status(v);
         }),
         [] {
             EXPECT_EQ(GamePlayMode, 5);
             EXPECT_EQ(CBattleRoom.nRoomPvpID, 6);
             EXPECT_EQ(CBattleRoom.nMatchParam, 3) << "the low byte of the kind";
             EXPECT_EQ(CBattleRoom.nRoomID, 40000) << "above 32767 kept as it came";
             EXPECT_EQ(CBattleRoom.nRoomKeptByte[0], 0) << "room type 0 leaves play mode";
             EXPECT_EQ(CBattleRoom.seats[0].bSeatLock, 1);
             EXPECT_EQ(CBattleRoom.seats[2].bSeatLock, 1);
             EXPECT_EQ(CBattleRoom.seats[1].bSeatLock, 0);
         },
         {kArenaWait}, 9},
        {"1011 kind 7 leaves the game mode, room type 1 takes play mode and zone", kArena, 19,
         [] { GamePlayMode = 3; }, 1011,
         Body<game::ProtocolUserEnterRoomAck_1011>([](auto& m) {
             // Kind 7 selects no game mode, so the 3 set beforehand has to survive. Room type 1 is
             // what makes play mode 4 and zone 5 count here.
             m.set_ackflag(0); m.set_ntype(7); m.set_nroomtype(1); m.set_nroomnumber(5);
             m.set_nroompvpid(9); m.set_playmode(4); m.set_zoneid(5); m.set_nroomgamemode(1);
         }),
         [] {
             EXPECT_EQ(GamePlayMode, 3);
             EXPECT_EQ(CBattleRoom.nRoomKeptByte[0], 4);
             EXPECT_EQ(CBattleRoom.nRoomKeptByte[1], 5);
             EXPECT_EQ(CBattleRoom.nBombMode, 1);
         },
         {kArenaWait}, 9},
        {"1011 refused stays", kArena, 19, nullptr, 1011,
         Body<game::ProtocolUserEnterRoomAck_1011>([](auto& m) { m.set_ackflag(3); m.set_nroomnumber(5); }),
         [] { EXPECT_EQ(CBattleRoom.nRoomID, 0); }, {kArenaWait}, 0},
        {"1015 PVP seats the player as master with the name cut on a character", kArena, 19,
         [] {
             // The creator's seat is filled from the own player data, not from the answer, which
             // carries no player. The first two attributes are expected back as level 21 and VIP
             // level 2.
             SetFixedText(CPlayerData.strRoleName, kLongName);
             CPlayerData.nAttr[0] = 21; CPlayerData.nAttr[1] = 2; CPlayerData.nSex = 1;
             // A leftover from an earlier room; creating a PVP room has to set it back to 0.
             CBattleRoom.nRoomPvpID = 4;
         }, 1015,
         Body<game::ProtocolUserCreateRoomAck_1015>([](auto& m) {
             // 65535 is the largest 16-bit room id and would turn into -1 in a signed field. Room
             // type 1 becomes bRoomFlag.
             m.set_ackflag(0); m.set_roomid(65535); m.set_ntype(0); m.set_roomtype(1); m.set_playmode(2);
             m.set_nroomgamemode(1);
         }),
         [] {
             const _RoomPlayerInfo& s = CBattleRoom.seats[0];
             EXPECT_EQ(s.nPlayerID, kMe);
             EXPECT_EQ(s.bRoomMaster, 1);
             EXPECT_EQ(std::string(s.strPlayerName), std::string(61, 'a'));
             EXPECT_EQ(s.nPlayerLevel, 21);
             EXPECT_EQ(s.nVipLevel, 2);
             EXPECT_EQ(s.nSex, 1);
             EXPECT_EQ(GamePlayMode, 2);
             EXPECT_EQ(CBattleRoom.nRoomPvpID, 0);
             EXPECT_EQ(CBattleRoom.bRoomFlag, 1);
             EXPECT_EQ(CBattleRoom.nBombMode, 1);
             EXPECT_EQ(CBattleRoom.nRoomID, 65535);
         },
         {kArenaWait}, 9},
        {"1015 refused says so", kArena, 19, nullptr, 1015,
         Body<game::ProtocolUserCreateRoomAck_1015>([](auto& m) { m.set_ackflag(1); }),
         [] { EXPECT_EQ(CBattleRoom.seats[0].nPlayerID, 0u); },
         {kArenaWait, "arena MessageDialog 操作失败"}, 0},
        {"5018 empties every seat before entering", kArena, 19,
         [] { for (int i = 0; i < 8; ++i) Seat(i, 100 + i); }, 5018,
         Body<game::ProtocolPlayerQuickEnterRoomAck_5018>([](auto& m) {
             // 0x200 has the low byte 0, which is the PVP kind, so game mode 2 is expected and PVP
             // id 8 is taken over.
             m.set_ackflag(0); m.set_nroomid(33); m.set_nroomtype(0x200); m.set_nroompvptype(1); m.set_nroompvpid(8);
         }),
         [] {
             // All eight seats were occupied before; a remaining one would show a player of the
             // former room in the new one.
             for (const _RoomPlayerInfo& s : CBattleRoom.seats) EXPECT_EQ(s.nPlayerID, 0u);
             EXPECT_EQ(CBattleRoom.nRoomID, 33);
             EXPECT_EQ(CBattleRoom.bRoomFlag, 1);
             EXPECT_EQ(GamePlayMode, 2);
             EXPECT_EQ(CBattleRoom.nRoomPvpID, 8);
         },
         {kArenaWait}, 9},
        {"5020 as 5018, co-op kind", kArena, 19, [] { Seat(3, 9); }, 5020,
         Body<game::ProtocolPlayerFindEnterRoomAck_5020>([](auto& m) {
             // For the co-op kind the PVP id 8 in the answer is not stored; the record has to show
             // 0.
             m.set_ackflag(0); m.set_nroomid(34); m.set_nroomtype(2); m.set_nroompvpid(8); m.set_nroomgamemode(1);
         }),
         [] {
             EXPECT_EQ(CBattleRoom.seats[3].nPlayerID, 0u);
             EXPECT_EQ(GamePlayMode, 3);
             EXPECT_EQ(CBattleRoom.nRoomPvpID, 0);
             EXPECT_EQ(CBattleRoom.nBombMode, 1);
         },
         {kArenaWait}, 9},
        {"5020 refused keeps the box and the record", kArena, 19, [] { Seat(3, 9); }, 5020,
         Body<game::ProtocolPlayerFindEnterRoomAck_5020>([](auto& m) { m.set_ackflag(2); }),
         [] { EXPECT_EQ(CBattleRoom.seats[3].nPlayerID, 9u); }, {}, 0},
        {"5016 challenge room is PVP", kNone, 5, [] { Seat(1, 9); GamePlayMode = 0; }, 5016,
         Body<game::ProtocolPlayerChallengeFightPacket_5016>([](auto& m) {
             // This answer names no kind, so the mode must come from the handler itself: 2,
             // replacing the 0 set before, with match parameter 0.
             m.set_ackflag(0); m.set_nroomid(41); m.set_nroomtype(1); m.set_nroompvpid(2);
         }),
         [] {
             EXPECT_EQ(CBattleRoom.seats[1].nPlayerID, 0u);
             EXPECT_EQ(GamePlayMode, 2);
             EXPECT_EQ(CBattleRoom.nRoomPvpID, 2);
             EXPECT_EQ(CBattleRoom.nMatchParam, 0);
         },
         {}, 9},
        {"1101 union war room: one master", kNone, 5, [] { Seat(0, 9, "a", 1); }, 1101,
         Body<game::ProtocolPlayerUnionWarJoinAck_1101>([](auto& m) { m.set_ackflag(0); m.set_nroomid(50); m.set_nmaster(4); }),
         [] {
             // The mark moves to seat 4 although the answer holds no player for it, and the
             // earlier mark on seat 0 has to go, as a room has one master.
             EXPECT_EQ(CBattleRoom.seats[0].bRoomMaster, 0);
             EXPECT_EQ(CBattleRoom.seats[4].bRoomMaster, 1);
             EXPECT_EQ(GamePlayMode, 4);
             EXPECT_EQ(CBattleRoom.nMatchParam, 1);
         },
         {}, 9},
    };
    for (const Row& r : rows) Run(r);
}

// Checks the answers with player entries. The expected calls follow the order of the entries in
// the answer, not the seat order: the screen is cleared first, then filled entry by entry, then
// refreshed.
TEST_F(RoomAnswers, SeatDataFillsSeatsLocksOneMasterAndCutsLongNames) {
    const Row rows[] = {
        {"1027 ten lock values, a seat 9 entry, the master named by the answer", kRoom, 9,
         [] { Seat(0, kOther, "old", 1); Seat(1, 55, "before"); }, 1027,
         Body<game::ProtocolGetRoomPlayerInfoAck_1027>([](auto& m) {
             // The old master sits in seat 0 and the new one, the own player, in seat 4, so both
             // removing and setting the mark are tested.
             m.set_ackflag(0); m.set_ismaster(4);
             // The fourth and eighth values lock seats 3 and 7. The ninth and tenth are set too
             // but lie past the last seat.
             for (int v : {0, 0, 0, 1, 0, 0, 0, 1, 1, 1}) m.add_tablestatus(v);
             Player(m, 4, kMe, 2, "me", 0);
             Player(m, 5, 99, 3, "five", 1);
             // The seat already holds the name "before", so a copy that fails on the long name and
             // leaves the old text would be noticed.
             Player(m, 1, 55, 3, kLongName, 0);
             // Seat 9 does not exist. The entry is skipped without a call to the screen, and the
             // entries around it still count.
             Player(m, 9, 77, 3, "nine", 1);
         }),
         [] {
             EXPECT_EQ(CBattleRoom.seats[3].bSeatLock, 1);
             EXPECT_EQ(CBattleRoom.seats[7].bSeatLock, 1);
             EXPECT_EQ(CBattleRoom.seats[6].bSeatLock, 0);
             EXPECT_EQ(CBattleRoom.seats[0].bRoomMaster, 0) << "the old mark goes";
             EXPECT_EQ(CBattleRoom.seats[4].bRoomMaster, 1);
             EXPECT_EQ(CBattleRoom.seats[5].nSeatStatus, 1);
             EXPECT_EQ(CBattleRoom.seats[5].nWins, 4);
             EXPECT_EQ(CBattleRoom.seats[5].nLosses, 5);
             EXPECT_EQ(CBattleRoom.seats[5].nPeerPort, 5333);
             EXPECT_EQ(std::string(CBattleRoom.seats[1].strPlayerName), std::string(61, 'a'))
                 << "never the seat's earlier name";
         },
         {kRoomWait, "ClearSeatHeroData", "SetSeatHeroData 4 2 me " + std::to_string(kMe), "SetSeatHeroData 5 3 five 99",
          "SetSeatHeroData 1 3 " + std::string(61, 'a') + " 55", "RefreshHeroStatus"}},
        {"1027 whose master seat is not among its players leaves the marks", kRoom, 9,
         [] { Seat(0, kOther, "old", 1); }, 1027,
         Body<game::ProtocolGetRoomPlayerInfoAck_1027>([](auto& m) {
             // Seat 6 has no entry in this answer, so there is nobody to give the mark to and seat
             // 0 keeps it. The result flag is left out and reads as 0, accepted.
             m.set_ismaster(6);
             Player(m, 1, kMe, 2, "me");
         }),
         [] {
             EXPECT_EQ(CBattleRoom.seats[0].bRoomMaster, 1);
             EXPECT_EQ(CBattleRoom.seats[1].bRoomMaster, 0);
         },
         {kRoomWait, "ClearSeatHeroData", "SetSeatHeroData 1 2 me " + std::to_string(kMe), "RefreshHeroStatus"}},
        {"1027 without the room screen writes nothing", kArena, 19, nullptr, 1027,
         Body<game::ProtocolGetRoomPlayerInfoAck_1027>([](auto& m) { Player(m, 1, kMe, 2, "me"); }),
         [] { EXPECT_EQ(CBattleRoom.seats[1].nPlayerID, 0u); }, {kArenaWait}},
        {"1030 redraws the figures only", kRoom, 9, [] { Seat(2, 5, "kept", 1); }, 1030,
         Body<game::ProtocolNotifyRoomDataInfoPacket_1030>([](auto& m) {
             // The new hero and name go to the screen only. The record keeps its own name, and no
             // RefreshHeroStatus follows.
             auto* p = m.add_playerdata();
             p->set_playerid(5); p->set_heroid(8); p->set_seatid(2); p->set_rolename("new");
         }),
         [] { EXPECT_STREQ(CBattleRoom.seats[2].strPlayerName, "kept"); },
         {kRoomWait, "ClearSeatHeroData", "SetSeatHeroData 2 8 new 5"}},
    };
    for (const Row& r : rows) Run(r);
}

// Checks answers about single seats of a room the player is already in. They carry a room id, a
// seat or both, and must have no effect on the record when the room differs or the seat is outside
// 0 to 7.
TEST_F(RoomAnswers, SeatChangesFollowTheRoomAndIgnoreOtherRooms) {
    // The common starting point: another player is master in seat 0, the own player sits in seat 3
    // and a third one in seat 5.
    auto inRoom40000 = [] {
        // Above the signed 16-bit range on purpose. Cut to 16 bits it would read -25536, the very
        // id one row sends as a different room, so the ids have to be compared at full width.
        CBattleRoom.nRoomID = 40000;
        Seat(0, kOther, "m", 1);
        Seat(3, kMe, "me");
        Seat(5, 99, "five");
        // Different values, so that the own-seat kick shows which counter goes down: this one from
        // 2 to 1, while the other stays 1.
        CBattleRoom.nSide1Heroes = 2;
        CBattleRoom.nSide0Heroes = 1;
    };
    // Seat 3 or 5 decides between own and foreign effects: a kick from 5 only closes the player
    // card, one from 3 also empties the seat and leads to the list, target 19. A hero change for 3
    // also updates the own hero id and the backpack. Rows with a scene tag other than 9 have the
    // room screen up all the same, which shows that the tag is checked and not just the screen's
    // presence.
    const Row rows[] = {
        {"1013 without master seat clears the seat only", kRoom, 9, inRoom40000, 1013,
         Body<game::ProtocolUserExitRoomAck_1013>([](auto& m) { m.set_ackflag(0); m.set_roomid(40000); m.set_seatid(5); }),
         [] {
             EXPECT_EQ(CBattleRoom.seats[5].nPlayerID, 0u);
             EXPECT_EQ(CBattleRoom.seats[0].bRoomMaster, 1);
         },
         {kRoomWait, "RevmoveSeatHero 5"}},
        {"1013 with master seat moves the mark", kRoom, 9, inRoom40000, 1013,
         Body<game::ProtocolUserExitRoomAck_1013>([](auto& m) {
             // The leaving player is the master in seat 0, so the answer names seat 3 as
             // successor. The seat is emptied and the mark set by the same answer.
             m.set_ackflag(0); m.set_roomid(40000); m.set_seatid(0); m.set_masterseatid(3);
         }),
         [] {
             EXPECT_EQ(CBattleRoom.seats[0].nPlayerID, 0u);
             EXPECT_EQ(CBattleRoom.seats[3].bRoomMaster, 1);
         },
         {kRoomWait, "RevmoveSeatHero 0"}},
        {"1013 of room -25536 is another room", kRoom, 9, inRoom40000, 1013,
         Body<game::ProtocolUserExitRoomAck_1013>([](auto& m) { m.set_ackflag(0); m.set_roomid(-25536); m.set_seatid(5); }),
         [] { EXPECT_EQ(CBattleRoom.seats[5].nPlayerID, 99u); }, {kRoomWait}},
        {"1013 seat 8 writes nothing", kRoom, 9, inRoom40000, 1013,
         Body<game::ProtocolUserExitRoomAck_1013>([](auto& m) { m.set_ackflag(0); m.set_roomid(40000); m.set_seatid(8); }),
         nullptr, {kRoomWait}},
        {"5009 of another's seat only closes the card", kRoom, 9, inRoom40000, 5009,
         Body<game::ProtocolRoomKickPlayerOutPacketAck_5009>([](auto& m) { m.set_ackflag(0); m.set_nroomid(40000); m.set_nseatid(5); }),
         [] { EXPECT_EQ(CBattleRoom.seats[5].nPlayerID, 99u); }, {"RemovePlayerInfoDialogLayer"}},
        {"5009 of the own seat leaves for the list", kRoom, 9, inRoom40000, 5009,
         Body<game::ProtocolRoomKickPlayerOutPacketAck_5009>([](auto& m) { m.set_ackflag(0); m.set_nroomid(40000); m.set_nseatid(3); }),
         [] {
             // The own seat is emptied here in addition to the switch to the list, so no stale
             // entry stays in the record.
             EXPECT_EQ(CBattleRoom.seats[3].nPlayerID, 0u);
             EXPECT_EQ(CBattleRoom.nSide1Heroes, 1) << "the first side counter lowered";
             EXPECT_EQ(CBattleRoom.nSide0Heroes, 1);
         },
         {"RemovePlayerInfoDialogLayer"}, 19},
        {"5009 of another room does nothing", kRoom, 9, inRoom40000, 5009,
         Body<game::ProtocolRoomKickPlayerOutPacketAck_5009>([](auto& m) { m.set_ackflag(0); m.set_nroomid(7); m.set_nseatid(3); }),
         [] { EXPECT_EQ(CBattleRoom.seats[3].nPlayerID, kMe); }, {}},
        {"1201 stores the lock through the screen", kRoom, 9, inRoom40000, 1201,
         Body<game::ProtocolArenaSeatLockAck_1201>([](auto& m) {
             m.set_ackflag(0); m.set_nroomid(40000); m.set_nseatid(6); m.set_nstatus(1);
         }),
         nullptr, {kRoomWait, "SetSeatStatus 6 1"}},
        {"1201 of another room", kRoom, 9, inRoom40000, 1201,
         Body<game::ProtocolArenaSeatLockAck_1201>([](auto& m) { m.set_ackflag(0); m.set_nroomid(1); m.set_nseatid(6); }),
         nullptr, {kRoomWait}},
        // The composed failure text goes to the main menu, login and role hosts only.
        {"1201 refused", kRoom, 9, inRoom40000, 1201,
         Body<game::ProtocolArenaSeatLockAck_1201>([](auto& m) { m.set_ackflag(12); m.set_nroomid(40000); }),
         [] { EXPECT_EQ(CBattleRoom.seats[6].bSeatLock, 0); }, {kRoomWait}},
        {"2521 own seat changes the player's hero and the backpack", kRoom, 9, inRoom40000, 2521,
         Body<game::ProtocolCreateRoomChangeHeroAck_2521>([](auto& m) { m.set_nseatid(3); m.set_nheroid(14); }),
         [] { EXPECT_EQ(CPlayerData.nHeroID, 14); }, {kRoomWait, "backpack RefreshHero", "ChangeHero 3 14"}},
        {"2521 outside the room scene", kRoom, 19, inRoom40000, 2521,
         Body<game::ProtocolCreateRoomChangeHeroAck_2521>([](auto& m) { m.set_nseatid(3); m.set_nheroid(14); }),
         [] { EXPECT_EQ(CPlayerData.nHeroID, 0); }, {kRoomWait}},
        {"2523 ready", kRoom, 9, inRoom40000, 2523,
         Body<game::ProtocolCreateRoomHeroReadyAck_2523>([](auto& m) { m.set_nseatid(5); m.set_nstatus(1); }),
         nullptr, {kRoomWait, "SetHeroStatus 5 1"}},
        {"2523 seat -1", kRoom, 9, inRoom40000, 2523,
         Body<game::ProtocolCreateRoomHeroReadyAck_2523>([](auto& m) { m.set_nseatid(-1); m.set_nstatus(1); }),
         nullptr, {kRoomWait}},
        {"1032 room type", kRoom, 9, inRoom40000, 1032,
         Body<game::ProtocolChangeRoomTypeAck_1032>([](auto& m) { m.set_ackflag(0); m.set_roomid(40000); m.set_roomtype(0); }),
         nullptr, {kRoomWait, "SetRoomType 0"}},
        {"1032 outside the room scene", kRoom, 1, inRoom40000, 1032,
         Body<game::ProtocolChangeRoomTypeAck_1032>([](auto& m) { m.set_ackflag(0); m.set_roomid(40000); m.set_roomtype(0); }),
         nullptr, {kRoomWait}},
    };
    for (const Row& r : rows) Run(r);
    room = nullptr;
}

// Looks at the request a kick sends out, which the table rows do not read. It therefore builds and
// delivers by hand and drains the queue without stepping a frame.
TEST_F(RoomAnswers, TheKickedPlayerSendsTheExitWithTheRoomIdAboveSignedRange) {
    Build(kRoom, 9);
    CBattleRoom.nRoomID = 40000;
    Seat(3, kMe, "me");
    // The trailing call runs the builder at once, since Deliver() wants the bytes and not the
    // function.
    Deliver(5009, Body<game::ProtocolRoomKickPlayerOutPacketAck_5009>([](auto& m) {
                      m.set_ackflag(0); m.set_nroomid(40000); m.set_nseatid(3);
                  })());
    std::vector<nettest::SplitFrame> sent = Sent();
    // Stops the test when nothing was sent, as the lines below index the first request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 1012u);
    game::ProtocolUserExitRoom_1012 exit;
    ASSERT_TRUE(exit.ParseFromString(sent[0].body));
    EXPECT_EQ(exit.roomid(), 40000) << "out unchanged";
    // The same answer empties seat 3 in the record, yet the request still has to name it.
    EXPECT_EQ(exit.seatid(), 3);
}

// Three groups: room settings as table rows, the room list, and the challenge message. The last
// two deliver twice into one scene, which Run() cannot do.
TEST_F(RoomAnswers, SettingsListAndChallenge) {
    // In the unknown-map row 0x1FFFF keeps its low 16 bits, 0xFFFF, which is -1 as a signed value.
    // No map belongs to that id, so the preview falls back to 0 instead of keeping an earlier
    // picture.
    const Row rows[] = {
        {"1069 stores the game mode and resets the preview", kRoom, 9, nullptr, 1069,
         Body<game::ProtocolPlayerSwitchRoomGameModeAck_1069>([](auto& m) { m.set_ackflag(0); m.set_ntype(1); }),
         [] { EXPECT_EQ(CBattleRoom.nBombMode, 1); }, {kRoomWait, "ShowRoomGameMode", "setselectMapSprite 0"}},
        {"2530 known PVP map shows its map", kRoom, 9, nullptr, 2530,
         Body<game::ProtocolPlayerPvpSelectMapAck_2530>([](auto& m) { m.set_ackflag(0); m.set_npvpid(1); }),
         [] {
             // The PVP id is kept twice, in this global and in the room record, and the map id
             // 3001 is looked up from it. All three have to agree with the preview shown.
             EXPECT_EQ(nPlayPvpID, 1);
             EXPECT_EQ(nCreateMapID, 3001);
             EXPECT_EQ(CBattleRoom.nRoomPvpID, 1);
         },
         {kRoomWait, "setselectMapSprite 3001"}},
        {"2530 unknown PVP id shows map 0", kRoom, 9, nullptr, 2530,
         Body<game::ProtocolPlayerPvpSelectMapAck_2530>([](auto& m) { m.set_ackflag(0); m.set_npvpid(0x1FFFF); }),
         [] { EXPECT_EQ(nPlayPvpID, -1) << "the low 16 bits, signed"; }, {kRoomWait, "setselectMapSprite 0"}},
        {"1115 starts the match wait, keeping the box", kRoom, 9, nullptr, 1115,
         Body<game::ProtocolMatchRoomRequestAck_1115>([](auto& m) { m.set_ackflag(0); }), nullptr,
         {"ShowRoomWaitingForMatch"}},
        {"1042 map upload", kRoom, 21, nullptr, 1042,
         Body<game::ProtocolCreateMapAck_1042>([](auto& m) { m.set_ackflag(0); }), nullptr,
         {kRoomWait, "room MessageDialog 操作成功"}},
        {"1024 of room type 1 changes nothing", kArena, 19, nullptr, 1024,
         Body<game::ProtocolGetRoomListAck_1024>([](auto& m) {
             // The answer does contain a room, so the missing ClearRoomArray call shows that the
             // type alone stops it and the present list survives.
             m.set_ackflag(0); m.set_roomtype(1); m.add_roomdata()->set_roomid(3);
         }),
         nullptr, {kArenaWait}},
    };
    for (const Row& r : rows) Run(r);

    // The list: field order, an absent game mode as 0, a second answer replaces the first.
    Build(kArena, 19);
    auto list = Body<game::ProtocolGetRoomListAck_1024>([](auto& m) {
        m.set_ackflag(0);
        // The type of the answer as a whole, 0 here so that it is accepted. It is separate from
        // the type of each room, which is 1 for the first entry.
        m.set_roomtype(0);
        auto* r = m.add_roomdata();
        r->set_nplayermode(1); r->set_roomid(40000); r->set_ntatolcount(8); r->set_ncount(3); r->set_roomtype(1);
        r->set_nstatus(2); r->set_nneedpassword(1); r->set_npvpid(2);
        // Every other field is left out, so the second room checks the game mode without the first
        // one's values near it.
        m.add_roomdata()->set_nroomgamemode(1);
    });
    Deliver(1024, list());
    // Two rooms per answer: without clearing in between, the arena would hold four.
    Deliver(1024, list());
    ASSERT_EQ(arena->rooms.size(), 2u);
    const _pvp_room_info& a = arena->rooms[0];
    // Compared as one list, so a failure prints all the fields together. The seventh value,
    // nListed, is 1 though the answer sets nothing for it; the handler supplies it. The last is
    // the absent game mode, read as 0.
    EXPECT_EQ((std::vector<int>{a.nPlayerMode, a.nRoomID, a.nSeatCount, a.nPlayerCount, a.nRoomType, a.nStatus, a.nListed,
                                a.nNeedPassword, a.nPvpID, a.nRoomGameMode}),
              (std::vector<int>{1, 40000, 8, 3, 1, 2, 1, 1, 2, 0}));
    EXPECT_EQ(arena->rooms[1].nRoomGameMode, 1);

    // A second challenge while one is pending is dropped.
    Build(kNone, 5);
    // Returns the finished bytes, so each call below can be passed straight to Deliver().
    auto challenge = [](int64_t who, const char* name) {
        return Body<game::ProtocolPlayerChallengePacketAck_5014>([who, name](auto& m) {
            m.set_ackflag(0); m.set_nchallengeplayer(who); m.set_strchallengeplayername(name);
        })();
    };
    Deliver(5014, challenge(11, "first"));
    // No frame runs between the two, so the first challenge is still pending when this one
    // arrives.
    Deliver(5014, challenge(12, "second"));
    EXPECT_EQ(nHaveChallengeMessage, 1);
    EXPECT_EQ(strChallengePlayerName, "first");
    EXPECT_EQ(nChallengePlayerID, 11u);
    // The countdown is lowered by frames, and none was stepped, so it still has its full length.
    EXPECT_EQ(dynamic_cast<EventLayer*>(scene->getChildByTag(0))->GetChallengeCountdown(), EventLayer::kChallengeFrames);
}

}  // namespace

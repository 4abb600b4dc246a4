// Answers of the room family: entering, creating and finding rooms, the room list, the seat data
// and seat changes, the room's settings and match-making. They keep the room record in step with
// the server and tell the room screen (tag 9) or the room list (tag 19) when one is up.
#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/RoomRules.h"
#include "lobby/RoomScreens.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "net/dispatch/AnswerSupport.h"
#include "startflow/ScreenId.h"

namespace game = com::vurmelox::protocol::game;

namespace dispatch {

namespace {

// Applies room answers to CBattleRoom and shows the outcome on the running screen. A typical
// handler parses the message, takes down the waiting box, checks the result code, room id or seat,
// writes the record and then refreshes a screen or loads one. Screens are looked up by tag in the
// running scene on each call, and a null result means that step is skipped. Handlers that lead
// into a room write the room id and settings before LoadScreen, so the new scene finds them set.
// FillSeatRecord, at the end, copies the seat fields for the 1027 answer.
template <class T>
T* RunningChild(int tag) {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<T*>(s->getChildByTag(tag)) : nullptr;
}
RoomScreen* Room() { return RunningChild<RoomScreen>(kScreenRoom); }
ArenaScreen* Arena() { return RunningChild<ArenaScreen>(kScreenArena); }
// Tests the player's recorded place, while Room() looks for the screen itself, so handlers that
// need both ask both.
bool InRoomScene() { return nPlayerInPlayerTag == kScreenRoom; }

// The game mode of the coming battle from the room kind; kind 0 also takes the PVP id.
void ChooseGameMode(int kind, int pvpId) {
    // A negative mode marks a kind that has no game mode; GamePlayMode and the PVP id then stay as
    // they were.
    const int mode = lobby::GameModeOfRoomKind(kind);
    if (mode < 0) return;
    GamePlayMode = mode;
    if (kind == 0) CBattleRoom.nRoomPvpID = static_cast<int16_t>(pvpId);
}

// All marks are cleared before one is set, so at most one seat holds the mark afterwards. A number
// that is not a seat leaves none.
void SetMaster(int seat) {
    for (_RoomPlayerInfo& s : CBattleRoom.seats) s.bRoomMaster = 0;
    if (lobby::IsSeat(seat)) CBattleRoom.seats[seat].bRoomMaster = 1;
}

void SetLocks(const google::protobuf::RepeatedField<int32_t>& status) {
    // Both limits count: extra entries are ignored, and a short list leaves the locks of the
    // remaining seats as they were. Only the low byte is kept, so 257 is stored as 1.
    for (int i = 0; i < status.size() && i < lobby::kSeatCount; ++i)
        CBattleRoom.seats[i].bSeatLock = static_cast<uint8_t>(status.Get(i) & 0xFF);
}

// The entries of 5018 and 5020 share their fields.
template <class M>
void EnterFoundRoom(const M& ack) {
    if (ResultCode(ack) != 0) return;
    // Empties the record left by the previous room. It has to run before the writes below, which
    // it would otherwise wipe out.
    CBattleRoom.clear();
    EventLayer::RemoveWaitDialog();
    CBattleRoom.nRoomID = wire::roomIdFromWire(ack.nroomid());
    // The fields are crossed against 1011: here nroomtype goes to nMatchParam and nroompvptype to
    // bRoomFlag, while there ntype goes to nMatchParam and nroomtype to bRoomFlag.
    CBattleRoom.bRoomFlag = static_cast<uint8_t>(ack.nroompvptype());
    CBattleRoom.nMatchParam = static_cast<uint8_t>(ack.nroomtype() & 0xFF);
    if (ack.has_nroomgamemode()) CBattleRoom.nBombMode = ack.nroomgamemode();
    ChooseGameMode(CBattleRoom.nMatchParam, ack.nroompvpid());
    LoadScreen(kScreenRoom);
}

}  // namespace

void OnEnterRoomAck(EventLayer&, const _MessageBuffer& record) {  // 1011
    game::ProtocolUserEnterRoomAck_1011 ack;
    if (!ParseAnswer(record, ack)) return;
    // Comes before the result check, so a refusal also takes the waiting box down.
    EventLayer::RemoveWaitDialog();
    if (ResultCode(ack) != 0) return;
    CBattleRoom.nRoomID = wire::roomIdFromWire(ack.nroomnumber());
    CBattleRoom.nMatchParam = static_cast<uint8_t>(ack.ntype() & 0xFF);
    CBattleRoom.bRoomFlag = static_cast<uint8_t>(ack.nroomtype() & 0xFF);
    // The field is optional. Without it the old nBombMode stays, as this handler does not clear
    // the record first.
    if (ack.has_nroomgamemode()) CBattleRoom.nBombMode = ack.nroomgamemode();
    ChooseGameMode(CBattleRoom.nMatchParam, ack.nroompvpid());
    if (CBattleRoom.bRoomFlag == 1) {
        CBattleRoom.nRoomKeptByte[0] = static_cast<uint8_t>(ack.playmode());
        CBattleRoom.nRoomKeptByte[1] = static_cast<uint8_t>(ack.zoneid());
    }
    SetLocks(ack.status());
    LoadScreen(kScreenRoom);
}

void OnExitRoomAck(EventLayer&, const _MessageBuffer& record) {  // 1013
    game::ProtocolUserExitRoomAck_1013 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    const int seat = ack.seatid();
    // A refusal, an answer about another room or a bad seat number stops here, before seat is used
    // as an index.
    if (ResultCode(ack) != 0 || !wire::isCurrentRoom(CBattleRoom.nRoomID, ack.roomid()) || !lobby::IsSeat(seat))
        return;
    CBattleRoom.seats[seat].clear();
    // The master changes only when the answer names a valid seat; otherwise the other seats keep
    // their marks.
    if (ack.has_masterseatid() && lobby::IsSeat(ack.masterseatid())) SetMaster(ack.masterseatid());
    // The player may still be in the room or already in battle, so the hero is taken off whichever
    // screen is current.
    if (nPlayerInPlayerTag == kScreenBattle) {
        if (GamePalyLayer* battle = GetRunningGamePalyLayer()) battle->RevmoveSeatHero(seat);
    } else if (InRoomScene()) {
        if (RoomScreen* room = Room()) room->RevmoveSeatHero(seat);
    }
}

void OnCreateRoomAck(EventLayer&, const _MessageBuffer& record) {  // 1015
    game::ProtocolUserCreateRoomAck_1015 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (ResultCode(ack) != 0) {
        EventLayer::ShowMessageDialog(GetLanguageValue("OperationFailed"));
        return;
    }
    CBattleRoom.nRoomID = wire::roomIdFromWire(ack.roomid());
    const int kind = ack.ntype() & 0xFF;
    CBattleRoom.nMatchParam = static_cast<uint8_t>(kind);
    // For a kind without a game mode only the room id and nMatchParam are taken from the answer.
    if (lobby::GameModeOfRoomKind(kind) >= 0) {
        CBattleRoom.bRoomFlag = static_cast<uint8_t>(ack.roomtype());
        if (kind == 0) {
            // Stays 0 until OnSelectMapAck or another room answer stores an id.
            CBattleRoom.nRoomPvpID = 0;
            CBattleRoom.nRoomKeptByte[0] = static_cast<uint8_t>(ack.playmode());
            GamePlayMode = 2;
            if (ack.has_nroomgamemode()) CBattleRoom.nBombMode = ack.nroomgamemode();
        } else {
            ChooseGameMode(kind, 0);
        }
    }
    // The creator takes seat 0 as master. Name, levels and sex come from the local player record,
    // so the seat is filled without waiting for a 1027 answer.
    _RoomPlayerInfo& own = CBattleRoom.seats[0];
    own.bRoomMaster = 1;
    own.nPlayerID = CPlayerData.nPlayerID;
    SetFixedText(own.strPlayerName, lobby::SeatName(CPlayerData.strRoleName));
    own.nPlayerLevel = CPlayerData.nAttr[0];
    own.nVipLevel = CPlayerData.nAttr[1];
    own.nSex = CPlayerData.nSex;
    LoadScreen(kScreenRoom);
}

void OnRoomListAck(EventLayer&, const _MessageBuffer& record) {  // 1024
    game::ProtocolGetRoomListAck_1024 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    ArenaScreen* arena = Arena();
    // Checked before ClearRoomArray, so a failed answer or a list of another type leaves the shown
    // rooms alone.
    if (ack.roomtype() != 0 || !arena || ResultCode(ack) != 0) return;
    arena->ClearRoomArray();
    int i = 0;
    for (const game::ProtocolRoomDataInfo& r : ack.roomdata()) {
        // Filled by position, so the order must match the struct. An entry without nroomgamemode
        // gets 0 as its last value.
        const _pvp_room_info info{r.nplayermode(), r.roomid(),        r.ntatolcount(), r.ncount(),
                                  r.roomtype(),    r.nstatus(),       1,               r.nneedpassword(),
                                  r.npvpid(),      r.has_nroomgamemode() ? r.nroomgamemode() : 0};
        arena->SetRoomInfo(info, i++);
    }
    arena->RefreashRoomInfo();
}

void OnRoomPlayerInfoAck(EventLayer&, const _MessageBuffer& record) {  // 1027
    game::ProtocolGetRoomPlayerInfoAck_1027 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    RoomScreen* room = Room();
    // Without the room screen nothing is stored either; the seats are taken in only while it is
    // up.
    if (!room) return;
    room->ClearSeatHeroData();
    SetLocks(ack.tablestatus());
    // One master: when the answer names the master's seat among its players, that seat alone
    // keeps the mark, so two clients never both decide a battle's outcomes.
    for (const game::ProtocolPlayGamPlayerInfo& p : ack.playerdata())
        if (p.nseatid() == ack.ismaster() && lobby::IsSeat(p.nseatid())) {
            SetMaster(ack.ismaster());
            break;
        }
    for (const game::ProtocolPlayGamPlayerInfo& p : ack.playerdata()) {
        const int s = p.nseatid();
        // The seat number indexes the array below, so a player with a bad one is skipped.
        if (!lobby::IsSeat(s)) continue;
        _RoomPlayerInfo& seat = CBattleRoom.seats[s];
        SetFixedText(seat.strPlayerName, lobby::SeatName(p.rolename()));
        if (s == ack.ismaster()) seat.bRoomMaster = 1;
        // Leaves name, sex, wins and losses alone, which is why they are set here. It does store
        // nPlayerID, so it must run before that id is passed to SetSeatHeroData.
        FillSeatRecord(p, seat);
        seat.nSex = p.nsex();
        seat.nWins = p.nwin();
        seat.nLosses = p.nlose();
        room->SetSeatHeroData(s, p.nheroid(), seat.strPlayerName, seat.nPlayerID);
    }
    room->RefreshHeroStatus();
}

// Updates the screen only; the seats in CBattleRoom are not touched.
void OnRoomFiguresPacket(EventLayer&, const _MessageBuffer& record) {  // 1030
    game::ProtocolNotifyRoomDataInfoPacket_1030 m;
    if (!ParseAnswer(record, m)) return;
    EventLayer::RemoveWaitDialog();
    RoomScreen* room = Room();
    if (!room) return;
    room->ClearSeatHeroData();
    for (const game::ProtocolRoomPlayerMessage& p : m.playerdata())
        room->SetSeatHeroData(p.seatid(), p.heroid(), p.rolename().c_str(), static_cast<uint64_t>(p.playerid()));
}

void OnChangeRoomTypeAck(EventLayer&, const _MessageBuffer& record) {  // 1032
    game::ProtocolChangeRoomTypeAck_1032 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (ResultCode(ack) != 0 || !wire::isCurrentRoom(CBattleRoom.nRoomID, ack.roomid()) || !InRoomScene()) return;
    if (RoomScreen* room = Room()) room->SetRoomType(ack.roomtype());
}

void OnCreateMapAck(EventLayer&, const _MessageBuffer& record) {  // 1042
    game::ProtocolCreateMapAck_1042 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    EventLayer::ShowMessageDialog(GetLanguageValue(ResultCode(ack) == 0 ? "SuccessfulOperation" : "OperationFailed"));
}

void OnSwitchRoomGameModeAck(EventLayer&, const _MessageBuffer& record) {  // 1069
    game::ProtocolPlayerSwitchRoomGameModeAck_1069 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (ResultCode(ack) != 0) return;
    CBattleRoom.nBombMode = ack.ntype();
    if (RoomScreen* room = Room()) {
        room->ShowRoomGameMode();
        // The same 0 that OnSelectMapAck passes when the PVP id has no table entry.
        room->setselectMapSprite(0);
    }
}

void OnUnionWarJoinAck(EventLayer&, const _MessageBuffer& record) {  // 1101
    game::ProtocolPlayerUnionWarJoinAck_1101 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (const int code = ResultCode(ack); code != 0) {
        ShowFailureCode("Wrong", code);
        return;
    }
    CBattleRoom.nRoomID = wire::roomIdFromWire(ack.nroomid());
    // These three are fixed for a union war and do not come from the answer.
    GamePlayMode = 4;
    CBattleRoom.bRoomFlag = 1;
    CBattleRoom.nMatchParam = 1;
    SetMaster(ack.nmaster());
    LoadScreen(kScreenRoom);
}

void OnMatchRoomAck(EventLayer&, const _MessageBuffer& record) {  // 1115; the waiting box stays
    game::ProtocolMatchRoomRequestAck_1115 ack;
    if (!ParseAnswer(record, ack) || ResultCode(ack) != 0 || !InRoomScene()) return;
    if (RoomScreen* room = Room()) room->ShowRoomWaitingForMatch();
}

void OnSeatLockAck(EventLayer&, const _MessageBuffer& record) {  // 1201
    game::ProtocolArenaSeatLockAck_1201 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (const int code = ResultCode(ack); code != 0) {
        ShowFailureCode("OperationFailed", code);
        return;
    }
    RoomScreen* room = Room();
    if (room && wire::isCurrentRoom(CBattleRoom.nRoomID, ack.nroomid())) room->SetSeatStatus(ack.nseatid(), ack.nstatus());
}

void OnChangeHeroAck(EventLayer&, const _MessageBuffer& record) {  // 2521
    game::ProtocolCreateRoomChangeHeroAck_2521 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    const int seat = ack.nseatid();
    if (!InRoomScene() || !lobby::IsSeat(seat)) return;
    // The seat may belong to another player; only the player's own seat changes the hero in the
    // player record. This comes before RefreshHero, so the backpack is refreshed after the new id
    // is stored.
    if (CBattleRoom.seats[seat].nPlayerID == CPlayerData.nPlayerID) CPlayerData.nHeroID = ack.nheroid();
    if (RoomScreen* room = Room()) {
        if (BackpackView* backpack = room->GetBackpackView()) backpack->RefreshHero();
        room->ChangeHero(seat, ack.nheroid());
    }
}

void OnHeroReadyAck(EventLayer&, const _MessageBuffer& record) {  // 2523
    game::ProtocolCreateRoomHeroReadyAck_2523 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (!InRoomScene() || !lobby::IsSeat(ack.nseatid())) return;
    if (RoomScreen* room = Room()) room->SetHeroStatus(ack.nseatid(), ack.nstatus());
}

void OnSelectMapAck(EventLayer&, const _MessageBuffer& record) {  // 2530
    game::ProtocolPlayerPvpSelectMapAck_2530 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    if (ResultCode(ack) != 0) return;
    // Keeps the low 16 bits as a signed number: 65,535 is stored as -1 and 70,000 as 4,464.
    CBattleRoom.nRoomPvpID = static_cast<int16_t>(ack.npvpid() & 0xFFFF);
    nPlayPvpID = wire::signedLowHalf(ack.npvpid());
    RoomScreen* room = Room();
    if (!room) return;
    if (const _pvp_data_Info* pvp = Singleton<TablesManager>::instance()->GetMapPVPDataInfo(nPlayPvpID)) {
        nCreateMapID = pvp->nCol3;
        room->setselectMapSprite(nCreateMapID);
    } else {
        room->setselectMapSprite(0);
    }
}

void OnKickPlayerAck(EventLayer&, const _MessageBuffer& record) {  // 5009; the waiting box stays
    game::ProtocolRoomKickPlayerOutPacketAck_5009 ack;
    if (!ParseAnswer(record, ack)) return;
    if (ResultCode(ack) != 0 || !wire::isCurrentRoom(CBattleRoom.nRoomID, ack.nroomid())) return;
    const int seat = ack.nseatid();
    // The zero test keeps a player without an id from matching a seat whose id is 0 as well.
    if (lobby::IsSeat(seat) && CPlayerData.nPlayerID != 0 && CBattleRoom.seats[seat].nPlayerID == CPlayerData.nPlayerID) {
        Singleton<MessageCommand>::instance()->ProcessExitRoomPacket(CBattleRoom.nRoomID, seat);
        CBattleRoom.seats[seat].clear();
        // Seats 0 to 3 count for side 1, the rest for side 0: leaving seat 2 turns nSide1Heroes
        // from 3 into 2, and a count of 0 stays 0.
        int32_t& side = seat < 4 ? CBattleRoom.nSide1Heroes : CBattleRoom.nSide0Heroes;
        if (side > 0) --side;
        LoadScreen(kScreenArena);
    }
    if (RoomScreen* room = Room()) room->RemovePlayerInfoDialogLayer();
}

void OnChallengeAck(EventLayer& layer, const _MessageBuffer& record) {  // 5014; the waiting box stays
    game::ProtocolPlayerChallengePacketAck_5014 ack;
    // One challenge at a time: while nHaveChallengeMessage is set, a new one is dropped and the
    // name and id of the first stay.
    if (!ParseAnswer(record, ack) || ResultCode(ack) != 0 || nHaveChallengeMessage != 0) return;
    strChallengePlayerName = ack.strchallengeplayername();
    nChallengePlayerID = static_cast<uint64_t>(ack.nchallengeplayer());
    layer.SetChallengeCountdown(EventLayer::kChallengeFrames);
    // Raised last, once name, id and countdown are in place.
    nHaveChallengeMessage = 1;
}

void OnChallengeFightPacket(EventLayer&, const _MessageBuffer& record) {  // 5016
    game::ProtocolPlayerChallengeFightPacket_5016 m;
    if (!ParseAnswer(record, m) || ResultCode(m) != 0) return;
    CBattleRoom.clear();
    EventLayer::RemoveWaitDialog();
    CBattleRoom.nRoomID = wire::roomIdFromWire(m.nroomid());
    CBattleRoom.bRoomFlag = static_cast<uint8_t>(m.nroomtype());
    // Fixed to kind 0 and mode 2, the pairing OnCreateRoomAck uses for kind 0.
    CBattleRoom.nMatchParam = 0;
    GamePlayMode = 2;
    CBattleRoom.nRoomPvpID = static_cast<int16_t>(m.nroompvpid());
    LoadScreen(kScreenRoom);
}

void OnQuickEnterRoomAck(EventLayer&, const _MessageBuffer& record) {  // 5018
    game::ProtocolPlayerQuickEnterRoomAck_5018 ack;
    if (ParseAnswer(record, ack)) EnterFoundRoom(ack);
}

void OnFindEnterRoomAck(EventLayer&, const _MessageBuffer& record) {  // 5020
    game::ProtocolPlayerFindEnterRoomAck_5020 ack;
    if (ParseAnswer(record, ack)) EnterFoundRoom(ack);
}

}  // namespace dispatch

namespace dispatch {

// The caller must have checked the seat number, since the reference already points at the chosen
// seat. The master mark and the lock are left as they are. nSeatStatus keeps only the low byte, so
// 256 becomes 0.
void FillSeatRecord(const game::ProtocolPlayGamPlayerInfo& p, _RoomPlayerInfo& seat) {
    seat.nPlayerID = static_cast<uint64_t>(p.playerid());
    seat.nHeroID = p.nheroid();
    seat.nSeatIndex = p.nseatid();
    seat.nStartCell = p.npostion();
    seat.fSpeed = p.nspeed();
    seat.nPeerPort = p.udpport();
    seat.nPeerAddr = p.ipaddress();
    seat.nWeaponID = p.nweaponid();
    seat.nSkillID = p.nskillid1();
    seat.nItemID[0] = p.nitemid1();
    seat.nItemID[1] = p.nitemid2();
    seat.nItemID[2] = p.nitemid3();
    seat.nClothesItemID = p.nclothesid();
    seat.nVipLevel = p.nviplevel();
    seat.nPlayerLevel = p.nlevel();
    seat.nSeatStatus = static_cast<uint8_t>(p.nreadstatus() & 0xFF);
}

}  // namespace dispatch

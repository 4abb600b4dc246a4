// Answers of the battle family: the start of a room battle, then what the server relays while it
// runs (other players' control events and positions, the monsters' steps and appearances, quick
// chat) and the report that closes it. The battle layer does the work; these only unpack.
#include <cstring>

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "net/dispatch/AnswerSupport.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

namespace game = com::vurmelox::protocol::game;

namespace dispatch {

namespace {

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// The battle layer while the battle scene runs, else null.
GamePalyLayer* RunningBattle() { return nPlayerInPlayerTag == kScreenBattle ? GetRunningGamePalyLayer() : nullptr; }

// The map of the room's battle by the game mode; false when the mode's table lacks the record.
bool ChooseRoomMap(int mapId) {
    // Both ids are stored before the lookup, so they name the requested map even when the function
    // then returns false.
    nGamePlayPVPID = nPlayPvpID = mapId;
    int map = -1;
    switch (GamePlayMode) {
        case 2:
            if (auto* r = tables()->GetMapPVPDataInfo(mapId)) map = r->nCol3;
            CBattleRoom.bRoomFlag = 1;  // the room type
            break;
        case 3:
            if (auto* r = tables()->GetMapPPVEDataInfo(mapId)) map = r->nCol4;
            break;
        case 4:
            if (auto* r = tables()->GetMapUnionPVPDataInfo(mapId)) map = r->nCol3;
            break;
        case 5:
            if (auto* r = tables()->GetMapBossBattleDataInfo(mapId)) map = r->MapID();
            break;
        case 6:
            if (auto* r = tables()->GetMapUnionPveDataInfo(mapId)) map = r->MapID();
            break;
        // The other modes look nothing up here: nPlayMapID keeps its value and the call still
        // counts as a success.
        default: return true;
    }
    // The -1 survives when the mode's table has no record. For example, mode 3 with an id missing
    // from its table returns false here and leaves nPlayMapID as it was.
    if (map < 0) return false;
    nPlayMapID = map;
    return true;
}

// Writes one player into the seat slot that the message names. The seat id is used as an index
// unchecked, so the caller must have limited it to 0 through wire::kMaxSeat.
void FillSeat(const game::ProtocolPlayGamPlayerInfo& p, int masterSeat) {
    const int s = p.nseatid();
    _RoomPlayerInfo& seat = CBattleRoom.seats[s];
    seat.bRoomMaster = s == masterSeat ? 1 : 0;
    // The strict comparison keeps one byte for the closing zero: an array of 32 bytes would take a
    // name of at most 31. Clearing the whole array first supplies that zero and wipes the tail of
    // a longer earlier name.
    if (p.rolename().size() < sizeof seat.strPlayerName) {
        std::memset(seat.strPlayerName, 0, sizeof seat.strPlayerName);
        std::memcpy(seat.strPlayerName, p.rolename().data(), p.rolename().size());
    }
    // The shared filler runs first, so the assignments below have the last word on the fields they
    // touch.
    FillSeatRecord(p, seat);
    seat.nSkillID2 = p.nskillid2();
    seat.nItemID[3] = p.nitemid4();
    seat.nMoveState = 0;
}

}  // namespace

// Moves the client from the room into battle: the room record is filled first, then the screen tag
// changes, and the loading screen starts last.
void OnPlayGameAck(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayGameAck_1038 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    // An answer without a result code arrives here as -1 and is shown as a failure.
    if (const int code = ResultCode(ack); code != 0) {
        ShowFailureCode("Wrong", code);
        return;
    }
    nRoomMode = ack.nmode();
    // Only the room screen goes on to battle. Since the tag becomes kScreenBattle below, a
    // repeated answer stops here and cannot refill the seats or reset the counters during the
    // fight.
    if (nPlayerInPlayerTag != kScreenRoom) return;
    CBattleRoom.nRoomID = wire::roomIdFromWire(ack.roomid());
    if (!ChooseRoomMap(ack.mapid())) EventLayer::ShowMessageDialog(GetLanguageValue("OperationFailed"));
    // Entries with a seat outside the range are skipped one by one. Seats that the answer does not
    // mention keep their earlier contents.
    for (const game::ProtocolPlayGamPlayerInfo& p : ack.playerdata())
        if (p.nseatid() >= 0 && p.nseatid() <= wire::kMaxSeat) FillSeat(p, ack.masterseatid());
    CBattleRoom.nSide1Heroes = CBattleRoom.nSide1Killed = CBattleRoom.nSide0Heroes = CBattleRoom.nSide0Killed = 0;
    // RunningBattle() tests this tag, so the relay handlers that use it ignore their packets until
    // it is set.
    nPlayerInPlayerTag = kScreenBattle;
    LoadScreen(kScreenBattle);
}

void OnCtrlEventAck(EventLayer&, const _MessageBuffer& record) {
    GamePalyLayer* battle = RunningBattle();
    if (!battle) return;
    game::ProtocolUserCtrlEventAck_1040 ack;
    // A position word of zero carries no event and is dropped, just as OnDataStepSync skips zero
    // words.
    if (!ParseAnswer(record, ack) || ack.npostion() == 0) return;
    battle->ReceiveRoomEvent(wire::readControlEvent(ack), roomsync::Path::kStream);
}

void OnDataStepSync(EventLayer&, const _MessageBuffer& record) {
    GamePalyLayer* battle = RunningBattle();
    if (!battle) return;
    game::ProtocolPlayerDataStepSyncPacket_1052 m;
    if (!ParseAnswer(record, m)) return;
    // Each word packs the type, seat and coordinates of one position, so a single packet can move
    // several seats.
    for (int32_t word : m.npostion()) {
        if (word == 0) continue;
        const wire::ControlWord w = wire::unpackControlWord(word);
        battle->SetPlayerSeatPostion(w.type, w.seat, {float(w.x), float(w.y)});
    }
}

void OnPVPStartAck(EventLayer&, const _MessageBuffer& record) {
    if (!RunningBattle()) return;
    game::ProtocolPVPStartPacketAck_1065 ack;
    // A missing code reads as -1, so only an explicit 0 changes the room state.
    if (ParseAnswer(record, ack) && ResultCode(ack) == 0) CBattleRoom.nRoomState = 2;
}

void OnMonsterCtrlEventAck(EventLayer&, const _MessageBuffer& record) {
    GamePalyLayer* battle = RunningBattle();
    if (!battle) return;
    game::ProtocolMonsterCtrlEventAck_2501 ack;
    if (ParseAnswer(record, ack)) battle->GameMonsterStepSyncAction(ack);
}

void OnMonsterShowEventAck(EventLayer&, const _MessageBuffer& record) {
    GamePalyLayer* battle = RunningBattle();
    if (!battle) return;
    game::ProtocolMonsterShowEventAck_2511 ack;
    if (!ParseAnswer(record, ack)) return;
    for (const game::ProtocolMonsterShowEventInfo& e : ack.eventinfo()) {
        const wire::MonsterShow show = wire::unpackMonsterShow(e.nmonsterid());
        battle->ShowStepMonsterData(show.position, show.door);
    }
    // These two calls follow the loop, once per packet, and also run when the event list is empty.
    battle->ClearMonsterCopyCount();
    battle->SetMonsterArrayIndex(ack.nendid());
}

void OnBattleReportAck(EventLayer&, const _MessageBuffer& record) {
    // Only the screen tag is tested here, because the results go into CBattleRoom and are kept
    // even if no battle layer is found at the end.
    if (nPlayerInPlayerTag != kScreenBattle) return;
    game::ProtocolBattleReportAck_2525 ack;
    if (!ParseAnswer(record, ack) || !ack.has_ackflag() || ack.ackflag() != 0) return;
    for (const game::ProtocolBattleReportInfo& r : ack.reportdata()) {
        if (r.nseatid() < 0 || r.nseatid() > wire::kMaxSeat) continue;
        _RoomPlayerInfo& seat = CBattleRoom.seats[r.nseatid()];
        seat.nScore = r.nscore();
        seat.nHeroKill = r.nherokill();
        seat.nMonsterKill = r.nmonsterkill();
        seat.nJustice = r.njustice();
        seat.nExp = r.nexp();
        seat.nResult = r.nresult();
        seat.nUpgrade = r.nupgrade();
        seat.nOrgLevel = r.norglevel();
        seat.nOrgExp = r.norgexp();
        seat.nOrgJustice = r.norgjustice();
        seat.nOrgHonor = r.norghonor();
    }
    // The layer is told last, when every valid entry is already in its seat.
    if (GamePalyLayer* battle = GetRunningGamePalyLayer()) battle->ShowNetGameReport();
}

void OnGameChatAck(EventLayer&, const _MessageBuffer& record) {
    GamePalyLayer* battle = GetRunningGamePalyLayer();
    if (!battle) return;
    game::ProtocolGameChatAck_2527 ack;
    if (ParseAnswer(record, ack)) battle->ShowPlayerTalkMessage(ack.nseatid(), ack.nroomid(), ack.nchatid());
}

void OnGameStartAck(EventLayer&, const _MessageBuffer& record) {
    GamePalyLayer* battle = GetRunningGamePalyLayer();
    if (!battle) return;
    game::ProtocolGameStartPacketAck_5001 ack;
    if (ParseAnswer(record, ack) && ResultCode(ack) == 0) battle->SetGamePlayerStart();
}

}  // namespace dispatch

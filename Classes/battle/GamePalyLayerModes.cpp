// The end of a battle by its mode: the decision of the end rules carried out on the layer, the
// HUD and the game server.
#include "battle/BattleEnd.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/RoomReports.h"
#include "battle/units/TankSprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/EconomyTables.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
constexpr int kTaskAttr = 39;  // the player's current main task id
}  // namespace

void GamePalyLayer::ShowBattlefieldReport() {
    if (InputLayer* hud = GetRunningInputLayer()) hud->ShowBattlefieldReport(nBattleResult);
}

void GamePalyLayer::ShowPlayerTalkMessage(int seat, int roomId, int talkId) {
    if (roomId != CBattleRoom.nRoomID) return;  // a line of another room
    for (const auto& hero : vecHeroList)
        if (hero && hero->GetSeatID() == seat) {
            hero->ShowChatMessage(talkId);
            return;
        }
}

namespace {
// A zero result code or a false flag in the decision leaves the current value as it is, so a later
// decision can add to an earlier one but cannot clear it here.
void applyDecision(GamePalyLayer& layer, const BattleEndDecision& d) {
    if (d.gameFinished) bGameFinished = 1;
    if (d.gameBattleResult) nGameBattleResult = d.gameBattleResult;
    // Stored before the banner is shown, since ShowBattlefieldReport reads nBattleResult from the
    // layer.
    if (d.battleResult) layer.nBattleResult = d.battleResult;
    if (d.resultDecided) layer.bResultDecided = true;
    if (d.showBanner) layer.ShowBattlefieldReport();
    if (d.gameOver) layer.bGameOver = true;
    if (d.showResult)
        if (InputLayer* hud = GetRunningInputLayer()) hud->ShowGameResult();
    if (d.battleOver) layer.bBattleOver = true;
    if (d.showDoor) layer.bLiLianDoorShown = true;
    for (int sound : d.sounds) PlaySoundsEffect(sound, false);
    for (const BattleReportArgs& r : d.reports)
        RoomReports::Get().BattleReport(r.battleType, r.id, r.roomId, r.score, r.result);
}
}  // namespace

void GamePalyLayer::CheckGameFinshed() {
    // The queue is flushed before the snapshot is filled, so the decision works on the state that
    // the flush leaves behind.
    FlushRemovalQueue();
    BattleEndState s;
    s.mode = GamePlayMode;
    // The room master is asked for only from mode 2 up; in modes 0 and 1 this stays false without
    // the call.
    s.master = GamePlayMode >= 2 && isRoomMaster();
    s.localSide = nColor;
    s.resultDecided = bResultDecided;
    s.gameOver = bGameOver;
    s.lowTowerDestroyed = bLowTowerDestroyed;
    s.highTowerDestroyed = bHighTowerDestroyed;
    s.side1Heroes = CBattleRoom.nSide1Heroes, s.side1Killed = CBattleRoom.nSide1Killed;
    s.side0Heroes = CBattleRoom.nSide0Heroes, s.side0Killed = CBattleRoom.nSide0Killed;
    s.monsterTotal = CBattleRoom.nMonsterTotal, s.monsterKilled = CBattleRoom.nMonsterKilled;
    s.taskId = CurrentMainTaskID(CPlayerData.nAttr[kTaskAttr], tables()->GetVecTaskDataInfo(0));
    const _task_data_info* task = tables()->GetMapTaskDataInfo(s.taskId);
    // An unknown task id gives no record, and the flag is then false.
    s.taskOnThisCopy = task && task->nPveID == nGamePlayPVEID;
    s.pvpId = nPlayPvpID;
    s.roomId = CBattleRoom.nRoomID;
    s.doorShown = bLiLianDoorShown;
    applyDecision(*this, DecideBattleEnd(s));
}

void GamePalyLayer::CheckPVPGameFinshed() {
    // Heroes still in the list are counted by colour, and empty entries or colours other than 0
    // and 1 are left out. Heroes of colours 0, 1 and 1 give left = {1, 2}, handed on as 2 for side
    // 1 and then 1 for side 0.
    int left[2] = {0, 0};
    for (const auto& h : vecHeroList)
        if (h && (h->nHeroColor == 0 || h->nHeroColor == 1)) ++left[h->nHeroColor];
    applyDecision(*this, DecideSideCount(nColor, left[1], left[0], GetRunningInputLayer() != nullptr));
}

void GamePalyLayer::ShowNetGameReport() {
    // Stays -1 when no seat holds the local player; a seat with player id 0 counts as empty and
    // never matches.
    int seat = -1;
    for (int i = 0; i < 8; ++i)
        if (CBattleRoom.seats[i].nPlayerID != 0 && CBattleRoom.seats[i].nPlayerID == CPlayerData.nPlayerID) seat = i;
    // Modes 0 and 1 use seat 0 whatever the search found, so only the room modes can report a
    // missing seat.
    if (GamePlayMode <= 1) seat = 0;
    // The seat is tested before it is used as an index; without one, the result passed is 0.
    applyDecision(*this, DecideServerReport(GamePlayMode, seat < 0, seat < 0 ? 0 : CBattleRoom.seats[seat].nResult));
}

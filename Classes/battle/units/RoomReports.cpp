/*
 * Passes each report, with its arguments in the same order, to the MessageCommand singleton.
 * Callers reach it through Get, so installing another object redirects later reports without any
 * change to them.
 */
#include "battle/units/RoomReports.h"

#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"

namespace {
RoomReports gSending;
// Borrowed pointer: whoever installs a recorder must install null before destroying it, or Get
// would return a dangling reference.
RoomReports* gInstalled = nullptr;
MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }
}  // namespace

void RoomReports::HeroAttrStep(int kind, int value1, int value2, int target, int sender, int x, int y) {
    requests()->ProcessPlayerHeroAttrStepPacket(kind, value1, value2, target, sender, x, y);
}

void RoomReports::DestroyHero(int seat, int sender, int killer) {
    requests()->ProcessPlayerDestoryHeroPacket(seat, sender, killer);
}

void RoomReports::DestroyMonster(int monsterId, int sender, int killer) {
    requests()->ProcessPlayerDestoryMonsterPacket(monsterId, sender, killer);
}

void RoomReports::BattleReport(int battleType, int id, int roomId, int score, int result) {
    requests()->ProcessPlayerBattleReportPacket(battleType, id, roomId, score, result);
}

void RoomReports::PickItem(int itemId, int dropIndex, int seat, int cellWord) {
    requests()->ProcessPlayerGamePickItemPacket(itemId, dropIndex, seat, cellWord);
}

RoomReports& RoomReports::Get() { return gInstalled ? *gInstalled : gSending; }

void RoomReports::Install(RoomReports* reports) { gInstalled = reports; }

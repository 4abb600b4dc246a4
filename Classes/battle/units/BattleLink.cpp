/*
 * Resolves which link the units talk through, and forwards the base class's room reports to the
 * MessageCommand singleton with their arguments unchanged. Both link pointers start null, so units
 * can report before anything is registered.
 */
#include "battle/units/BattleLink.h"

#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"

namespace {
BattleLink gPlainLink;
BattleLink* gRegistered = nullptr;
BattleLink* gInstalled = nullptr;
MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }
}  // namespace

void BattleLink::HeroAttrStep(int kind, int value1, int value2, int target, int sender, int x, int y) {
    requests()->ProcessPlayerHeroAttrStepPacket(kind, value1, value2, target, sender, x, y);
}

void BattleLink::DestroyHero(int seat, int sender, int killer) {
    requests()->ProcessPlayerDestoryHeroPacket(seat, sender, killer);
}

void BattleLink::DestroyMonster(int monsterId, int sender, int killer) {
    requests()->ProcessPlayerDestoryMonsterPacket(monsterId, sender, killer);
}

void BattleLink::BattleReport(int battleType, int id, int roomId, int score, int result) {
    requests()->ProcessPlayerBattleReportPacket(battleType, id, roomId, score, result);
}

void BattleLink::PickItem(int itemId, int dropIndex, int seat, int cellWord) {
    requests()->ProcessPlayerGamePickItemPacket(itemId, dropIndex, seat, cellWord);
}

// An installed link hides the registered one without clearing it, so Install(nullptr) uncovers
// whatever Register stored last. Nothing here keeps a link alive: unset it before destroying it,
// or this returns a dangling reference.
BattleLink& BattleLink::Get() { return gInstalled ? *gInstalled : gRegistered ? *gRegistered : gPlainLink; }

void BattleLink::Install(BattleLink* link) { gInstalled = link; }

void BattleLink::Register(BattleLink* link) { gRegistered = link; }

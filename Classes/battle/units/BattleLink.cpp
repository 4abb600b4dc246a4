#include "battle/units/BattleLink.h"

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/TankSprite.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"

namespace {
BattleLink gDefaultLink;
BattleLink* gLink = nullptr;
MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }
}  // namespace

bool BattleLink::BattleFinished() { return bGameFinished != 0; }

bool BattleLink::LayerGameOver() {
    GamePalyLayer* layer = GetRunningGamePalyLayer();
    return layer && layer->GetGameOverStatus();
}

bool BattleLink::QueueRemoval(TankSprite* unit) {
    GamePalyLayer* layer = GetRunningGamePalyLayer();
    if (!layer) return false;
    layer->DeleteHeroAddArray(unit);
    return true;
}

void BattleLink::SkillRangeDrop(int, TankSprite*, int, int, int, const eng::Vec2&) {}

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

BattleLink& BattleLink::Get() { return gLink ? *gLink : gDefaultLink; }

void BattleLink::Install(BattleLink* link) { gLink = link; }

// The one way a battle object leaves the field, and what its leaving means for the battle:
// the dead counted for the end rules, the local hero let go, effects, sounds and block drops.
#include <algorithm>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

template <class T, class U>
void eraseFrom(NodeVector<T>& list, U* node) {
    list.erase(std::remove_if(list.begin(), list.end(), [node](const eng::RefPtr<T>& p) { return p.get() == node; }),
               list.end());
}

void stopSound(int handle) {
    if (handle > 0) eng::Audio::get().stopEffect(unsigned(handle));
}

// Takes a node off the field and gives back the reference its factory handed out.
void removeNode(eng::Node* node) {
    node->retain();
    node->stopAllActions();
    node->removeAllChildrenWithCleanup(true);
    node->removeFromParentAndCleanup(true);
    node->release();
    node->release();
}
}  // namespace

bool GamePalyLayer::BattleFinished() const { return bGameFinished != 0; }

// A unit's status step runs inside a pass over a unit list: the unit leaves once the passes are
// done, before the end rules count the dead.
void GamePalyLayer::QueueRemoval(TankSprite* unit) {
    if (unit) vecRemovalQueue.emplace_back(unit);
}

// A dying unit's rising effect: up on the blue side, down and turned on the red side.
static void risingEffect(GamePalyLayer& layer, int effectId, const eng::Vec2& at) {
    EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true);
    if (!e) return;
    e->setPosition(at);
    const float rise = 1.5f * GamePalyLayer::TileSize();
    if (layer.nColor == 0) e->setRotation(180);
    layer.addChild(e, 100);
    e->runAction(eng::MoveBy::create(1.0f, {0, layer.nColor == 0 ? -rise : rise}));
}

void GamePalyLayer::DeleteHeroAddArray(eng::Node* node) {
    if (!node) return;
    if (nUnitPassDepth > 0) {
        vecRemovalQueue.emplace_back(node);
        return;
    }
    release_sprite(node);
}

void GamePalyLayer::FlushRemovalQueue() {
    std::vector<eng::RefPtr<eng::Node>> queued;
    queued.swap(vecRemovalQueue);
    for (const auto& n : queued) release_sprite(n.get());
}

namespace {
// The effects and sounds of a removal (effect.csv / sounds.csv ids).
constexpr int kEffectHeroDeath = 720;     // a side hero's soul rising off the field
constexpr int kEffectMonsterDeath = 774;  // a monster's soul rising
constexpr int kEffectBossDeath = 818;     // a boss (hero type 5) going down in place
constexpr int kEffectBlockBreak = 601;    // a block breaking
constexpr int kSoundHeroDeath = 9065;
constexpr int kSoundHeroDeathCry = 9051;  // after the rising effect starts
constexpr int kSoundMonsterDeath = 9066;
constexpr int kBossHeroType = 5;
constexpr int kTowerBlockKind = 7;
constexpr int kPickItemSlots = 50;        // CBattleRoom.nPickItemList
constexpr float kDropStaySeconds = 7.0f;  // a dropped item lies still, then blinks out
constexpr float kDropBlinkSeconds = 3.0f;
constexpr int kDropBlinks = 7;
}  // namespace

// One function per kind of object, found by its node tag; a kind without one stays on the field.
void GamePalyLayer::release_sprite(eng::Node* node) {
    if (!node) return;
    switch (node->getTag()) {
        case BattleNodeTag::Hero: releaseUnit(node); break;
        case BattleNodeTag::WeaponBullet: releaseWeaponBullet(node); break;
        case BattleNodeTag::Block: releaseBlock(node); break;
        case BattleNodeTag::DroppedItem: releaseDroppedItem(node); break;
        case BattleNodeTag::SkillShot:
        case BattleNodeTag::BombShot:
        case BattleNodeTag::ExpandShot:
        case BattleNodeTag::ItemShot: releaseSkillShot(node); break;
        case BattleNodeTag::BlockShot: releaseBlockShot(node); break;
        default: break;
    }
}

// Heroes and monsters share the hero tag; the colour tells them apart.
void GamePalyLayer::releaseUnit(eng::Node* node) {
    auto* unit = dynamic_cast<TankSprite*>(node);
    if (!unit || unit->bReleased) return;
    if (bGameOver && GamePlayMode != 1) return;
    unit->bReleased = 1;
    unit->setVisible(false);
    if (unit->nHeroColor == 0 || unit->nHeroColor == 1) releaseSideHero(unit);
    else releaseMonster(unit);
}

void GamePalyLayer::releaseSideHero(TankSprite* unit) {
    const eng::Vec2 at = unit->getPosition();
    if (unit->bEffectFlags.bHasCompanion) {
        releaseCompanionOf(unit);
        ++CBattleRoom.nHeroKilled;
    } else if (GamePlayMode > 1) {
        if (unit == pThirdHero) {
            pThirdHero = nullptr;
            DoFirstPerson();
        }
        if (unit == pMyHero) {
            setPosition(ptCamera);
            pMyHero = nullptr;
            pThirdHero = nullptr;
            DoFirstPerson();
        }
        unit->bRemovedFromRoom = 1;
    }
    // The device modes let the local hero go too, so nothing keeps a removed unit.
    if (unit == pMyHero) pMyHero = nullptr;
    if (InputLayer* hud = GetRunningInputLayer()) hud->SetHeroBloodValue(unit->nPlayerID, 0);
    if (unit->nHeroColor == 1) ++CBattleRoom.nSide1Killed;
    else ++CBattleRoom.nSide0Killed;
    unit->ClearEffectData();
    unit->DropHandles();
    eraseFrom(vecHeroList, unit);
    removeNode(unit);
    PlaySoundsEffect(kSoundHeroDeath, false);
    risingEffect(*this, kEffectHeroDeath, at);
    PlaySoundsEffect(kSoundHeroDeathCry, false);
}

// A possessed monster leaves with the hero that held it and counts as killed.
void GamePalyLayer::releaseCompanionOf(TankSprite* unit) {
    if (TankSprite* companion = unit->pCompanion.get(); companion && !companion->bReleased) {
        companion->bReleased = 1;
        companion->bEffectFlags.bHasCompanion = 0;
        companion->pPossessor = nullptr;
        companion->ClearEffectData();
        companion->DropHandles();
        eraseFrom(vecMonsterList, companion);
        removeNode(companion);
        ++CBattleRoom.nMonsterKilled;
        ShowMonsterDeadInfo();
    }
    unit->bEffectFlags.bCompanionLost = 1;
    unit->pCompanion = nullptr;
    unit->bEffectFlags.bHasCompanion = 0;
}

void GamePalyLayer::releaseMonster(TankSprite* unit) {
    const eng::Vec2 at = unit->getPosition();
    if (unit->nHeroType == kBossHeroType) {
        ShowGameEffect(kEffectBossDeath, at, 0, 100);
    } else {
        risingEffect(*this, kEffectMonsterDeath, at);
    }
    PlaySoundsEffect(kSoundMonsterDeath, false);
    if (const _heroInfo* rec = tables()->GetHeroInfo(unit->nHeroID)) nLilianScore += rec->Score();
    unit->ClearEffectData();
    unit->DropHandles();
    eraseFrom(vecMonsterList, unit);
    removeNode(unit);
    ++CBattleRoom.nMonsterKilled;
    ShowMonsterDeadInfo();
}

void GamePalyLayer::releaseWeaponBullet(eng::Node* node) {
    auto* bullet = dynamic_cast<BulletSprite*>(node);
    if (!bullet || bullet->bReleased) return;
    bullet->bReleased = true;
    bullet->setVisible(false);
    stopSound(bullet->nSoundHandle);
    _weapon_data_Info* w = tables()->GetMapWeaponDataInfo(bullet->nWeaponID);
    const bool flying = w && w->nWeaponKind == 0;
    eng::RefPtr<BulletSprite> keep(bullet);
    removeNode(bullet);
    if (flying) eraseFrom(vecBulletThrow, bullet);
    eraseFrom(vecBulletList, bullet);
}

void GamePalyLayer::releaseBlock(eng::Node* node) {
    auto* block = dynamic_cast<BlockSprite*>(node);
    if (!block || block->bReleased) return;
    block->bReleased = 1;
    if (block->nBlockKind == kTowerBlockKind) (block->nTowerHalf == 1 ? bLowTowerDestroyed : bHighTowerDestroyed) = true;
    const eng::Vec2 at = block->getPosition();
    const int row = block->nRow, column = block->nColumn, dropIndex = block->nDropIndex;
    const int z = block->getLocalZOrder();
    block->setVisible(false);
    block->DropHandles();
    eraseFrom(vecBlocks, block);
    ShowGameEffect(kEffectBlockBreak, at, 0, 100);
    for (auto it = mapBlockSprites.begin(); it != mapBlockSprites.end();)
        it = it->second == block ? mapBlockSprites.erase(it) : std::next(it);
    removeNode(block);
    dropBlockItem(dropIndex, column, row, at, z);
}

// The item a broken block held, from the room's pick list, lies where the block stood.
void GamePalyLayer::dropBlockItem(int dropIndex, int column, int row, const eng::Vec2& at, int z) {
    if (dropIndex < 0 || dropIndex >= nPickItemCount || dropIndex >= kPickItemSlots) return;
    const int itemId = CBattleRoom.nPickItemList[dropIndex];
    CBattleRoom.nPickItemList[dropIndex] = 0;
    if (itemId == 0) return;
    BulletSprite* drop = BulletSprite::initItemType(itemId);
    if (!drop) return;
    drop->setTag(BattleNodeTag::DroppedItem);
    drop->nItemID = itemId;
    drop->nDirection = CellKey(column, row);
    drop->nFlyDirection = dropIndex;
    drop->setPosition(at);
    if (nColor == 0) drop->setRotation(180);
    addChild(drop, z);
    vecDropItems.emplace_back(drop);
    drop->runAction(eng::Sequence::create(eng::DelayTime::create(kDropStaySeconds),
                                          eng::Blink::create(kDropBlinkSeconds, kDropBlinks),
                                          eng::CallFuncN::create([this](eng::Node* n) { release_sprite(n); })));
}

void GamePalyLayer::releaseDroppedItem(eng::Node* node) {
    auto* item = dynamic_cast<BulletSprite*>(node);
    if (!item || item->bReleased) return;
    item->stopAllActions();
    eng::RefPtr<BulletSprite> keep(item);
    eraseFrom(vecDropItems, item);
    item->bReleased = true;
    item->setVisible(false);
    stopSound(item->nSoundHandle);
    removeNode(item);
}

void GamePalyLayer::releaseSkillShot(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot || shot->bReleased) return;
    shot->bReleased = true;
    eng::RefPtr<SkillBulletSprite> keep(shot);
    if (shot->getTag() == BattleNodeTag::BombShot) {
        shot->RemoveBombEffect();
        // Neither map keeps a removed bomb or centre, whatever its item's effect kind.
        mapCrossBombs.erase(shot);
        mapCrossBombFlames.erase(shot);
        if (TankSprite* owner = shot->pShooter.get(); owner && shot->nShotID == kCrossBombItem && owner->nBombsPlaced > 0)
            --owner->nBombsPlaced;
    }
    shot->setVisible(false);
    stopSound(shot->nFlySoundID);
    shotRemovalFollowUp(*shot);
    removeNode(shot);
    ShotRemoved(shot);
}

void GamePalyLayer::ShotRemoved(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot) return;
    eraseFrom(vecItemThrow, shot);
    eraseFrom(vecFieldShots, shot);
}

void GamePalyLayer::releaseBlockShot(eng::Node* node) {
    auto* shot = dynamic_cast<BlockAttackBullet*>(node);
    if (!shot || shot->bDestoryFlag) return;
    shot->bDestoryFlag = true;
    eng::RefPtr<BlockAttackBullet> keep(shot);
    shot->setVisible(false);
    removeNode(shot);
    eraseFrom(vecBlockShots, shot);
}

// The one way a battle object leaves the field, and what its leaving means for the battle:
// the dead counted for the end rules, the local hero let go, effects, sounds and block drops.
#include <algorithm>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/LayerLink.h"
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

bool LayerLink::BattleFinished() { return bGameFinished != 0; }

bool LayerLink::LayerGameOver() {
    GamePalyLayer* layer = GetRunningGamePalyLayer();
    return layer && layer->GetGameOverStatus();
}

// A unit's status step runs inside a pass over a unit list: the unit leaves once the passes are
// done, before the end rules count the dead.
bool LayerLink::QueueRemoval(TankSprite* unit) {
    GamePalyLayer* layer = GetRunningGamePalyLayer();
    if (!layer) return false;
    if (unit) layer->vecRemovalQueue.emplace_back(unit);
    return true;
}

void LayerLink::SkillRangeDrop(int kind, TankSprite* caster, int skillId, int facing, int offset,
                               const eng::Vec2& centre) {
    if (GamePalyLayer* layer = GetRunningGamePalyLayer()) layer->HeroSkillRangeDrop(kind, caster, skillId, facing, offset, centre);
}

namespace {
LayerLink gLayerLink;
// The removal is linked into every program that runs a battle, so its link is there too.
[[maybe_unused]] const bool gLayerLinkRegistered = (BattleLink::Register(&gLayerLink), true);
}  // namespace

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

void GamePalyLayer::release_sprite(eng::Node* node) {
    if (!node) return;
    const eng::Vec2 at = node->getPosition();
    switch (node->getTag()) {
        case BattleNodeTag::Hero: {
            auto* unit = dynamic_cast<TankSprite*>(node);
            if (!unit || unit->bReleased) return;
            if (bGameOver && GamePlayMode != 1) return;
            unit->bReleased = 1;
            unit->setVisible(false);
            if (unit->nHeroColor == 0 || unit->nHeroColor == 1) {
                if (unit->bEffectFlags.bHasCompanion) {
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
                PlaySoundsEffect(9065, false);
                risingEffect(*this, 720, at);
                PlaySoundsEffect(9051, false);
            } else {
                if (unit->nHeroType == 5) {
                    ShowGameEffect(818, at, 0, 100);
                } else {
                    risingEffect(*this, 774, at);
                }
                PlaySoundsEffect(9066, false);
                if (const _heroInfo* rec = tables()->GetHeroInfo(unit->nHeroID)) nLilianScore += rec->Score();
                unit->ClearEffectData();
                unit->DropHandles();
                eraseFrom(vecMonsterList, unit);
                removeNode(unit);
                ++CBattleRoom.nMonsterKilled;
                ShowMonsterDeadInfo();
            }
            return;
        }
        case BattleNodeTag::WeaponBullet: {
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
            return;
        }
        case BattleNodeTag::Block: {
            auto* block = dynamic_cast<BlockSprite*>(node);
            if (!block || block->bReleased) return;
            block->bReleased = 1;
            if (block->nBlockKind == 7) (block->nTowerHalf == 1 ? bLowTowerDestroyed : bHighTowerDestroyed) = true;
            const int row = block->nRow, column = block->nColumn, dropIndex = block->nDropIndex;
            const int z = block->getLocalZOrder();
            block->setVisible(false);
            block->DropHandles();
            eraseFrom(vecBlocks, block);
            ShowGameEffect(601, at, 0, 100);
            for (auto it = mapBlockSprites.begin(); it != mapBlockSprites.end();)
                it = it->second == block ? mapBlockSprites.erase(it) : std::next(it);
            removeNode(block);
            if (dropIndex < 0 || dropIndex >= nPickItemCount || dropIndex >= 50) return;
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
            // a dropped item blinks out after 7 s and 3 s of blinking
            drop->runAction(eng::Sequence::create(eng::DelayTime::create(7.0f), eng::Blink::create(3.0f, 7),
                                                  eng::CallFuncN::create([this](eng::Node* n) { release_sprite(n); })));
            return;
        }
        case BattleNodeTag::DroppedItem: {
            auto* item = dynamic_cast<BulletSprite*>(node);
            if (!item || item->bReleased) return;
            item->stopAllActions();
            eng::RefPtr<BulletSprite> keep(item);
            eraseFrom(vecDropItems, item);
            item->bReleased = true;
            item->setVisible(false);
            stopSound(item->nSoundHandle);
            removeNode(item);
            return;
        }
        case BattleNodeTag::SkillShot:
        case BattleNodeTag::BombShot:
        case BattleNodeTag::ExpandShot:
        case BattleNodeTag::ItemShot: {
            auto* shot = dynamic_cast<SkillBulletSprite*>(node);
            if (!shot || shot->bReleased) return;
            shot->bReleased = true;
            shot->setVisible(false);
            eng::RefPtr<SkillBulletSprite> keep(shot);
            removeNode(shot);
            eraseFrom(vecItemThrow, shot);
            return;
        }
        case BattleNodeTag::BlockShot: {
            auto* shot = dynamic_cast<BlockAttackBullet*>(node);
            if (!shot || shot->bDestoryFlag) return;
            shot->bDestoryFlag = true;
            shot->setVisible(false);
            removeNode(shot);
            return;
        }
        default:
            return;
    }
}

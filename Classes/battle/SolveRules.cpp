// The pre-solve and separation rules: what a contact does while it lasts and when it ends.
#include "battle/SolveRules.h"

#include <cmath>
#include <typeinfo>

#include "Protocol/Packing.h"
#include "battle/BattleGlobals.h"
#include "battle/ContactRules.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/RoomReports.h"
#include "battle/units/BattleTypes.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

namespace {
using R = ContactResult;
using Tag = BattleNodeTag;

constexpr int kHidingBlock = 3, kTrialDoor = 6;
constexpr int kSoundHiding = 9125;  // the grass rustles as a unit goes in or out
constexpr int kFirstSlotAttr = 20;  // CPlayerData attribute words 20..22 are the item slots
constexpr int kSlots = 3;

bool deviceGame(int mode) { return mode == 0 || mode == 1; }

int hidingBlock(BattleField& field, TankSprite& unit, BlockSprite& block) {
    if (Centred(unit.getPosition(), block.getPosition(), GamePalyLayer::TileSize())) {
        if (unit.isVisible()) {
            PlaySoundsEffect(kSoundHiding, false);
            block.MoveAction();
            unit.setVisible(false);
            unit.setPosition(block.getPosition());
        }
        unit.bHidingCentred = 1;
        unit.bHidingInBlock = 1;
        unit.setVisible(false);
        return R::Ignore;
    }
    if (!unit.isVisible()) {
        PlaySoundsEffect(kSoundHiding, false);
        block.MoveAction();
    }
    unit.bHidingCentred = 0;
    unit.bHidingInBlock = 0;
    // A cloaked enemy stays unseen.
    if (!(unit.bEffectFlags.bInvisible && unit.nHeroColor != field.GetColor())) unit.setVisible(true);
    return R::Ignore;
}

// The trial's exit: once every monster is down, the unit on the door's centre starts the next
// level with the local hero's hp and defence.
int trialDoor(BattleField& field, TankSprite& unit, BlockSprite& door) {
    if (GamePlayMode != 1 || CBattleRoom.nMonsterKilled != CBattleRoom.nMonsterTotal) return R::Ignore;
    if (!Centred(unit.getPosition(), door.getPosition(), GamePalyLayer::TileSize())) return R::Ignore;
    // The change happens at the frame's end; a second step on the door must not skip a level.
    if (field.LoadingScreenRequested()) return R::Ignore;
    ++nPVELiLianID;
    if (TankSprite* hero = field.GetMyHero()) {
        nPVELilianBloodValue = hero->nHeroBlood;
        nPVELilianDefValue = hero->nHeroDefense;
    }
    GamePlayMode = 1;
    field.RequestLoadingScreen(1);
    return R::Ignore;
}

// One pick-up report per contact, from the picking player's own device.
void reportPick(const BulletSprite& drop, TankSprite& unit) {
    if (!unit.IsLocalHero() || unit.bPickPending) return;
    unit.bPickPending = 1;
    RoomReports::Get().PickItem(drop.nItemID, drop.nFlyDirection, unit.nSeatID, drop.nDirection);
}

// Fills a slot of the local player with the item: first one holding it below its maximum, then
// an empty one. Room games only report and wait for the room's answer.
int fillSlot(BattleField& field, const BulletSprite& drop, TankSprite& unit, int most) {
    const bool device = deviceGame(GamePlayMode);
    for (int k = 0; k < kSlots; ++k) {
        int32_t& word = CPlayerData.nAttr[kFirstSlotAttr + k];
        const wire::ItemWord slot = wire::unpackItemWord(word);
        if (word == 0 || slot.itemId != drop.nItemID || slot.count >= most) continue;
        if (!device) {
            reportPick(drop, unit);
            continue;
        }
        word = wire::packItemWord({slot.itemId, slot.count + 1});
        field.ShowItemButtonStatus();
        return R::RemoveFirst;
    }
    for (int k = 0; k < kSlots; ++k) {
        int32_t& word = CPlayerData.nAttr[kFirstSlotAttr + k];
        if (word != 0) continue;
        if (!device) {
            reportPick(drop, unit);
            continue;
        }
        word = drop.nItemID * 65536 + 257;  // a new slot: count 1 and its new-mark bit
        field.SetItemButtonIcon(k, drop.nItemID);
        return R::RemoveFirst;
    }
    return R::Ignore;
}
}  // namespace

TankSprite* UnitOf(eng::Node* node) {
    if (!node) return nullptr;
    // A flying shot touches blocks and the map's edges (plain nodes) for most of its way; their
    // exact types say "no unit" at the price of a type compare, not of a failing cast.
    const std::type_info& type = typeid(*node);
    if (type == typeid(BlockSprite) || type == typeid(eng::Node)) return nullptr;
    return dynamic_cast<TankSprite*>(node);
}

bool Centred(const eng::Vec2& a, const eng::Vec2& b, float tile) {
    const int half = int(tile * 0.5f);
    return int(std::fabs(a.x - b.x)) < half && int(std::fabs(a.y - b.y)) < half;
}

int UnitSolveBlock(BattleField& field, TankSprite& unit, BlockSprite& block) {
    if (unit.bEffectFlags.bFlyBombMode) return R::Ignore;
    switch (block.nBlockKind) {
        case kHidingBlock: return hidingBlock(field, unit, block);
        case kTrialDoor: return trialDoor(field, unit, block);
        default: return R::Collide;
    }
}

int BombSolveUnit(const SkillBulletSprite& bomb, const TankSprite& unit) {
    return bomb.nPassMode == 1 && bomb.FindContactPlayer(unit.nPlayerID) ? R::Ignore : R::Collide;
}

int DropSolveUnit(BattleField& field, const BulletSprite& drop, TankSprite& unit) {
    if (unit.nHeroColor == 2) return R::Ignore;
    if (!Centred(unit.getPosition(), drop.getPosition(), GamePalyLayer::TileSize())) return R::Ignore;
    _item_data_Info* item = Singleton<TablesManager>::instance()->GetMapItemDataInfo(drop.nItemID);
    if (!item) return R::Ignore;
    if (CBattleRoom.nBombMode == 1) {
        reportPick(drop, unit);
        return R::Ignore;
    }
    // In a room the item stays until the room's answer takes it and fills the slot.
    return fillSlot(field, drop, unit, item->nCol23);
}

int BeginSolveRule(BattleField& field, eng::Node* first, eng::Node* second) {
    if (!first || !second) return R::NotHandled;
    switch (first->getTag()) {
        case Tag::Hero: {
            if (second->getTag() != Tag::Block) return R::NotHandled;
            auto* block = dynamic_cast<BlockSprite*>(second);
            auto* hero = block ? dynamic_cast<TankSprite*>(first) : nullptr;
            if (!hero) return R::NotHandled;
            return UnitSolveBlock(field, *hero, *block);
        }
        case Tag::BombShot:
            if (TankSprite* unit = UnitOf(second))
                if (auto* bomb = dynamic_cast<SkillBulletSprite*>(first)) return BombSolveUnit(*bomb, *unit);
            return R::NotHandled;
        case Tag::DroppedItem:
            if (TankSprite* unit = UnitOf(second))
                if (auto* drop = dynamic_cast<BulletSprite*>(first)) return DropSolveUnit(field, *drop, *unit);
            return R::NotHandled;
        default:
            return R::NotHandled;
    }
}

int BeginSeparateRule(eng::Node* first, eng::Node* second) {
    if (!first || !second) return 1;
    Cast<TankSprite> unit(second);  // only two kinds read it
    switch (first->getTag()) {
        case Tag::Hero: {
            // The block first: a hero parts from shots and units far more often than from blocks.
            auto* block = dynamic_cast<BlockSprite*>(second);
            auto* hero = block ? dynamic_cast<TankSprite*>(first) : nullptr;
            if (!hero || !block) return 1;
            if (hero->bEffectFlags.bFlyBombMode) return 0;
            if (block->nBlockKind == kHidingBlock) {
                if (!hero->bEffectFlags.bInvisible) hero->setVisible(true);
                hero->bHidingInBlock = 0;
                return 0;
            }
            return block->nBlockKind == 5 || block->nBlockKind == kTrialDoor || block->nBlockKind == 8 ? 0 : 1;
        }
        case Tag::BombShot:
            if (auto* bomb = dynamic_cast<SkillBulletSprite*>(first); bomb && unit()) {
                if (bomb->nPassMode == 1) bomb->DelContactPlayer(unit()->nPlayerID);
                return 0;
            }
            return 1;
        case Tag::DroppedItem:
            if (unit()) {
                unit()->bPickPending = 0;
                return 0;
            }
            return 1;
        default:
            return 1;
    }
}

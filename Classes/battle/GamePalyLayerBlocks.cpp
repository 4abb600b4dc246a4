// Blocks that act on their own, on a beat of at most once every two seconds: every block counts
// its protection down, plain blocks now and then replay their animation, and attacking blocks
// (kind 4) fire by their obstacle record's pattern when their counter reaches its cool-down.
// Every device runs the beat by itself; nothing of it goes to the room.
#include <cmath>

#include "battle/BlockBeat.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

constexpr float kParked = -4096;
constexpr int kReplayChance = 48;  // lrand48 % 100 at most this: a plain block counts on
constexpr float kLightningLift = 100;
constexpr float kBlastSeconds = 0.2f;
constexpr float kShotSeconds = 1.0f;
constexpr const char* kLightningBar = "effect_electric_fashe.png";
constexpr const char* kLightningLayers[3] = {"effect_electric_fashe_0.png", "effect_electric_fashe_1.png",
                                             "effect_electric_fashe_2.png"};

bool acting(const BlockSprite* block) { return !block->bReleased && !block->bRoomRemoved; }

EffectSprite* effect(int id) { return EffectSprite::initEffectType(1, id, 0, true); }

// A projectile of the block's obstacle; null when its picture cannot be made.
BlockAttackBullet* projectile(GamePalyLayer& layer, const BlockSprite& block, const _pyItemInfo& rec, int direction) {
    BlockAttackBullet* shot = layer.MakeBlockShot(rec.strAttackPicture, direction);
    if (!shot) return nullptr;
    shot->setTag(BattleNodeTag::BlockShot);
    shot->nPyItemID = block.nPyItemID;
    return shot;
}

void after(GamePalyLayer& layer, eng::Node* node, float seconds, void (GamePalyLayer::*then)(eng::Node*)) {
    node->runAction(eng::delayThenCall(seconds, [&layer, then](eng::Node* n) { (layer.*then)(n); }));
}

float rotationOf(int d) { return d == 2 ? 180 : d == 3 ? 90 : d == 4 ? -90 : 0; }

// Pattern 0: four shots along the axes to the block's range in a second.
void fourShots(GamePalyLayer& layer, const BlockSprite& block, const _pyItemInfo& rec) {
    const float T = GamePalyLayer::TileSize(), Rg = rec.nAttackRange * T;
    const eng::Vec2 P = block.getPosition();
    for (int d = 1; d <= 4; ++d) {
        BlockAttackBullet* shot = projectile(layer, block, rec, d);
        if (!shot) continue;
        layer.addChild(shot, 1);
        shot->nDirection = d;
        eng::Vec2 start, end;
        switch (d) {
            case 1: start = {P.x - T, P.y + 28}, end = {P.x - Rg, P.y + 28}; break;
            case 2: start = {P.x + T, P.y + 28}, end = {P.x + Rg, P.y + 28}; break;
            case 3: start = {P.x, P.y + T}, end = {P.x, P.y + Rg}; break;
            default: start = {P.x, P.y - T}, end = {P.x, P.y - Rg}; break;
        }
        shot->setPosition(start);
        if (d != 1) shot->setRotation(rotationOf(d));
        if (EffectSprite* e = effect(rec.nSendEffectID)) {
            e->setPosition(shot->fBulletWidth / 2, shot->fBulletHeight / 2);
            shot->addChild(e, 30);
        }
        shot->setLocalZOrder(29);
        shot->runAction(eng::Sequence::create(
            eng::MoveTo::create(kShotSeconds, end),
            eng::CallFuncN::create([&layer](eng::Node* n) { layer.doWeaponShootEnd(n); })));
    }
}

// Where a charge's effect stands, from the block's point and the projectile picture's width and
// height; false leaves the effect where it was made (a direction outside 1..4).
using ChargeSpot = bool (*)(int d, const eng::Vec2& P, float w, float h, eng::Vec2& out);

// A parked charge of direction d with its effect; a charge whose effect cannot be made still
// fires, from the spot the table gives.
void charge(GamePalyLayer& layer, const BlockSprite& block, const _pyItemInfo& rec, int d, int effectId, int chargeDepth,
            ChargeSpot spotOf, bool turned, void (GamePalyLayer::*then)(eng::Node*)) {
    BlockAttackBullet* shot = projectile(layer, block, rec, d);
    if (!shot) return;
    if (then == &GamePalyLayer::doMonsterPutWeaponShootLockPut) shot->ptStart = block.getPosition();
    layer.addChild(shot, chargeDepth);
    shot->setPosition({kParked, kParked});
    shot->nDirection = d;
    eng::Vec2 at;
    const bool placed = spotOf(d, block.getPosition(), shot->fBulletWidth * nScaleUIPercent, shot->fBulletHeight, at);
    if (EffectSprite* e = effect(effectId)) {
        if (placed) e->setPosition(at);
        if (turned && d != 1) e->setRotation(rotationOf(d));
        layer.addChild(e, 29);
        at = e->getPosition();
    }
    shot->ptSpawn = at;
    after(layer, shot, rec.nAttackDelay / 100.0f, then);
}

bool oneChargeSpot(int d, const eng::Vec2& P, float w, float, eng::Vec2& out) {
    const float T = GamePalyLayer::TileSize();
    switch (d) {
        case 1: out = {P.x - w / 2 - T / 2, P.y}; return true;
        case 2: out = {P.x + w / 2 + T / 2, P.y}; return true;
        case 3: out = {P.x, P.y + w / 2 + T / 2}; return true;
        case 4: out = {P.x, P.y - w / 2 - T / 2}; return true;
        default: return false;
    }
}

bool fourChargeSpot(int d, const eng::Vec2& P, float w, float, eng::Vec2& out) {
    const float s = nScaleUIPercent;
    switch (d) {
        case 1: out = {P.x - w / 2 - 80 * s, P.y + 28 * s}; return true;
        case 2: out = {P.x + w / 2 + 80 * s, P.y + 28 * s}; return true;
        case 3: out = {P.x, P.y + w / 2 + 96 * s}; return true;
        case 4: out = {P.x, P.y - w / 2 - 42 * s}; return true;
        default: return false;
    }
}

bool lockedChargeSpot(int d, const eng::Vec2& P, float w, float h, eng::Vec2& out) {
    const float T = GamePalyLayer::TileSize(), s = nScaleUIPercent;
    switch (d) {
        case 1: out = {P.x - w / 2 + T / 2, P.y + h / 2 * s}; return true;
        case 2: out = {P.x + w / 2 - T / 2, P.y + h / 2 * s}; return true;
        case 3: out = {P.x, P.y + w / 2 - T / 2}; return true;
        case 4: out = {P.x, P.y - w / 2 + T}; return true;
        default: return false;
    }
}

// Distance from Q with each offset truncated first.
double truncatedDistance(const eng::Vec2& a, const eng::Vec2& q) {
    const int dx = int(std::fabs(a.x - q.x)), dy = int(std::fabs(a.y - q.y));
    return std::sqrt(double(dx) * dx + double(dy) * dy);
}
}  // namespace

// The bar's turn and fill from Q toward a target; a target on Q gives no turn and an empty bar.
LightningAim AimLightning(const eng::Vec2& q, const eng::Vec2& target, float range) {
    const int dx = int(target.x - q.x), dy = int(target.y - q.y);
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (d == 0 || !(range > 0)) return {0, 0};
    double a = std::acos(dx / d);
    if (dy > 0) a = -a;
    return {float(a / M_PI * 180.0), int(d * 100 / range)};
}

namespace {
// Pattern 3: the first monster and the first hero within range of Q; with both, a coin decides.
void lightning(GamePalyLayer& layer, const BlockSprite& block, const _pyItemInfo& rec) {
    const eng::Vec2 P = block.getPosition(), Q(P.x, P.y + kLightningLift);
    const float Rg = rec.nAttackRange * GamePalyLayer::TileSize();
    auto firstInRange = [&](const NodeVector<TankSprite>& list) -> TankSprite* {
        for (const auto& unit : list)
            if (unit && !unit->bRemovedFromRoom && !unit->bReleased && truncatedDistance(unit->getPosition(), Q) < Rg)
                return unit.get();
        return nullptr;
    };
    TankSprite* monster = firstInRange(layer.vecMonsterList);
    TankSprite* hero = firstInRange(layer.vecHeroList);
    TankSprite* target = monster;
    if (hero) target = !monster || eng::platform::random() % 2 == 1 ? hero : monster;
    if (!target) return;
    const eng::Vec2 at = target->getPosition();
    const LightningAim aim = AimLightning(Q, at, Rg);
    ActionProcessSprite* bar = ActionProcessSprite::initProcessType(kLightningBar, 1);
    if (!bar) return;
    for (const char* picture : kLightningLayers) bar->AddProcessFile(picture, {0, 1}, {1, 0}, 0);
    bar->setAnchorPoint({0, 0.5f});
    bar->setRotation(aim.rotation);
    bar->setPosition(Q);
    bar->SetProcessValue(aim.percent);
    layer.addChild(bar, 100);
    bar->doFlashAction(100);
    after(layer, bar, kShotSeconds, &GamePalyLayer::doMonsterClecTowerEnd);
    BlockAttackBullet* blast = projectile(layer, block, rec, 0);
    if (!blast) return;
    blast->setPosition(at);
    layer.addChild(blast, 10);
    after(layer, blast, kShotSeconds, &GamePalyLayer::doWeaponShootEnd);
}

// Pattern 7: a pulse on the block itself.
void pulse(GamePalyLayer& layer, const BlockSprite& block, const _pyItemInfo& rec) {
    const eng::Vec2 P = block.getPosition();
    if (EffectSprite* e = effect(rec.nSendEffectID)) {
        e->setPosition(P);
        layer.addChild(e, 1);
    }
    BlockAttackBullet* shot = projectile(layer, block, rec, 0);
    if (!shot) return;
    shot->setPosition(P);
    layer.addChild(shot, 10);
    after(layer, shot, rec.nAttackDelay / 100.0f, &GamePalyLayer::doWeaponShootEnd);
}

void attack(GamePalyLayer& layer, BlockSprite& block) {
    const _pyItemInfo* rec = tables()->GetPyItemInfo(block.nPyItemID);
    if (!rec) return;
    switch (rec->nAttackType) {
        case 0: fourShots(layer, block, *rec); break;
        case 1:
            charge(layer, block, *rec, rec->nAttackDirection, rec->nHitEffectID, 1, oneChargeSpot, false,
                   &GamePalyLayer::doMonsterPutWeaponShootPut);
            break;
        case 2:
            for (int d = 1; d <= 4; ++d)
                charge(layer, block, *rec, d, rec->nSendEffectID, 1, fourChargeSpot, true,
                       &GamePalyLayer::doMonsterPutWeaponShootPut);
            break;
        case 3: lightning(layer, block, *rec); break;
        case 5:
            charge(layer, block, *rec, rec->nAttackDirection, rec->nSendEffectID, 0, lockedChargeSpot, false,
                   &GamePalyLayer::doMonsterPutWeaponShootLockPut);
            break;
        case 7: pulse(layer, block, *rec); break;
        default: break;  // the animation alone
    }
}
}  // namespace

void GamePalyLayer::CheckBlockAction() {
    const int now = int(eng::platform::now());
    if (now - ttBlockAction <= 1) return;
    ttBlockAction = now;
    // A block's attack may remove blocks; the pass walks a copy of the entries.
    std::vector<eng::RefPtr<BlockSprite>> blocks;
    blocks.reserve(mapBlockSprites.size());
    for (const auto& [key, block] : mapBlockSprites)
        if (block) blocks.emplace_back(block);
    for (const auto& held : blocks) {
        BlockSprite* block = held.get();
        block->CheckProtectStaus();
        switch (block->nBlockKind) {
            case 0:
            case 1:
            case 2:
                if (eng::platform::random() % 100 > kReplayChance || !acting(block)) break;
                block->AddBlockCD();
                if (block->nReplaySwitch && block->CheckBlockCDValue()) {
                    block->MoveAction();
                    block->ClearBlockCDValue();
                }
                break;
            case 4:
                if (!acting(block)) break;
                block->AddBlockCD();
                if (!block->CheckBlockCDValue()) break;
                block->MoveAction();
                block->ClearBlockCDValue();
                attack(*this, *block);
                break;
            default: break;
        }
    }
}

const GridCell* GamePalyLayer::GetPowerTower(int index) const {
    if (index < 0 || index >= int(vecPowerTowers.size())) return nullptr;
    return &vecPowerTowers[index];
}

void GamePalyLayer::doMonsterClecTowerEnd(eng::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeAllChildrenWithCleanup(true);
    node->removeFromParentAndCleanup(true);
}

// A block's charge turns into its blast at the charge's spot; the lock variant carries the
// charge's locked point and direction on.
static void blockBlast(GamePalyLayer& layer, eng::Node* node, bool locked) {
    auto* chargeShot = dynamic_cast<BlockAttackBullet*>(node);
    if (!chargeShot) return;
    eng::RefPtr<BlockAttackBullet> keep(chargeShot);
    const _pyItemInfo* rec = tables()->GetPyItemInfo(chargeShot->nPyItemID);
    if (rec) {
        const int d = chargeShot->nDirection;
        if (BlockAttackBullet* blast = layer.MakeBlockShot(rec->strAttackPicture, d)) {
            blast->setTag(BattleNodeTag::BlockShot);
            blast->SetBulletColor(chargeShot->GetBulletColor());
            blast->nPyItemID = chargeShot->nPyItemID;
            eng::Vec2 at = chargeShot->ptSpawn;
            if (d == 3 || d == 4) at.x += blast->fBulletWidth / 4;
            blast->setPosition(at);
            if (d == 2 || d == 3 || d == 4) blast->setRotation(rotationOf(d));
            if (locked) {
                blast->ptStart = chargeShot->ptStart;
                blast->nDirection = d;
            }
            layer.addChild(blast, chargeShot->getLocalZOrder());
            after(layer, blast, kBlastSeconds, &GamePalyLayer::doWeaponShootEnd);
        }
    }
    layer.release_sprite(chargeShot);
}

void GamePalyLayer::doMonsterPutWeaponShootPut(eng::Node* node) { blockBlast(*this, node, false); }

void GamePalyLayer::doMonsterPutWeaponShootLockPut(eng::Node* node) { blockBlast(*this, node, true); }

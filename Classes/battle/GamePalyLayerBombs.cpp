// Bomb mode: cross bombs dropped on a cell, their explosion into four flame arms that grow cell by
// cell each frame (stopped by blocks, breaking the destructible ones half a second later), the
// flame pieces the contact rules read, and the trap, rescue and death of a unit the flames caught.
// Every device runs the bombs and the flames by itself; the room master's contact rules decide
// the traps and deaths, which reach every device as status events.
#include <vector>

#include "battle/GamePalyLayer.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "Protocol/Packing.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// The centre's life before SendCorssBombEndEnd runs on it. It is longer than the longest delay of
// an arm piece, 0.6 - 0.045 = 0.555 seconds, but pieces are laid later than the centre.
constexpr float kCentreSeconds = 0.7f;
constexpr float kBlockBreakSeconds = 0.5f;
constexpr float kTrapShowSeconds = 0.1f;
constexpr int kBlockBreakDamage = 5000000;
// Both lie below children added at order 0 or above, and the centre one step above the arms, so it
// covers their inner ends.
constexpr int kArmLayer = -4, kCentreLayer = -3;
constexpr int kArmEndEffect = 1125, kRescueEffect = 1127;
// The first and last tag mark children of the unit, the middle one an action running on it. Rescue
// and death find what to remove through them.
constexpr int kHitEffectTag = 666, kTrapActionTag = 667, kTrapEffectTag = 668;
constexpr const char* kArmPicture = "bombbk.png";
constexpr const char* kArmLayers[3] = {"effect_shizizhadan_bian_0.png", "effect_shizizhadan_bian_1.png",
                                       "effect_shizizhadan_bian_2.png"};
// The order is shared: it indexes pBombEffect and nArmPieces and must match the rows of places in
// SendCorssBombEnd and offsets in crossFlamePiece.
enum Arm { kUp, kDown, kLeft, kRight };

// Percent of a full arm bar for a number of cells; the full bar stands for the longest arm.
int armPercent(int cells) { return nMaxBombModeBombLength > 0 ? cells * 100 / nMaxBombModeBombLength : 0; }

// Sets the bar to a whole number of cells, even if it had grown further, and bars it from laying
// pieces or growing in later frames. With a longest arm of 8 cells, stopping at 3 cells sets 300 /
// 8 = 37 percent.
void stopArm(ActionProcessSprite& bar, int percent) {
    bar.bStopped = true;
    bar.SetProcessValue(percent);
}

using Stage = void (GamePalyLayer::*)(eng::Node*);
// The lambda holds the layer by plain pointer, so the layer must outlive every action built here.
eng::CallFuncN* call(GamePalyLayer* layer, Stage stage) {
    return eng::CallFuncN::create([layer, stage](eng::Node* n) { (layer->*stage)(n); });
}

// The timer is an action of the node itself, so stopping the node's actions also cancels the
// stage.
void later(GamePalyLayer* layer, eng::Node* node, float seconds, Stage stage) {
    node->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), call(layer, stage)));
}

// The arms' hit and trap effects stand above the unit's middle.
eng::Vec2 overUnit(const TankSprite& unit) { return {unit.fHeroWidth * 0.5f, unit.fHeroHeight * 0.5f + 40}; }

// A cell of a point, the tile in double precision and each quotient truncated.
GridCell cellOf(double x, double y) {
    const double T = GamePalyLayer::TileSize();
    // Truncation goes toward zero: with a tile of 80, 159 gives cell 1, while -10 gives cell 0 and
    // not -1.
    return {int(x / T), int(y / T)};
}
}  // namespace

// ---------------------------------------------------------------- dropping and exploding

SkillBulletSprite* GamePalyLayer::ItemBombShot(_item_data_Info& item, int bodyShape, TankSprite* owner, int z,
                                               int shapeType, const eng::Vec2& at) {
    // Shared by dropped bombs, flame centres and arm pieces. The shot is already a child of the
    // layer when it is returned; null means nothing was added, and callers must check for it.
    SkillBulletSprite* shot = MakeShot(item.strShotPicture, 0, bodyShape);
    if (!shot) return nullptr;
    shot->pShooter = owner;
    shot->nShotID = item.nID;
    addChild(shot, z);
    shot->SetBulletTag(BattleNodeTag::BombShot);
    shot->SetShapeType(shapeType);
    shot->nBlockDamage = item.nAttack;
    shot->SetBlockType(1);
    shot->setPosition(at);
    return shot;
}

// The owner must not be null, since its colour and position are read here; SendCorssBomb checks
// its hero before calling.
SkillBulletSprite* GamePalyLayer::LayItemBomb(_item_data_Info& item, int bodyShape, TankSprite* owner, int z,
                                              const eng::Vec2& at) {
    SkillBulletSprite* bomb = ItemBombShot(item, bodyShape, owner, z, 2, at);
    if (!bomb) return nullptr;
    bomb->SetBulletColor(owner->nHeroColor);
    bomb->SetBulletDynamicType(false);
    bomb->bHitsBlocks = 1;
    if ((GamePlayMode == 2 || GamePlayMode == 4) && nColor != owner->nHeroColor) bomb->setRotation(180);
    bomb->addItemEffect(&item);
    bomb->ptOrigin = owner->getPosition();
    return bomb;
}

void GamePalyLayer::SendCorssBomb(TankSprite* hero, const eng::Vec2& position) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(kCrossBombItem);
    if (!hero || !item) return;
    const eng::Vec2 P = GetPostionGridPostion(position);
    SkillBulletSprite* bomb = LayItemBomb(*item, 2, hero, hero->getLocalZOrder() - 1, P);
    if (!bomb) return;
    // The length is copied when the bomb is dropped, so a later change to the hero's length does
    // not alter a bomb already lying there.
    bomb->nBombLength = hero->nBombLength;
    // The cell comes from the snapped point through the same cellOf as the lookups by point, so
    // FindCcrossBombAtSamePostion compares like with like.
    const GridCell cell = cellOf(P.x, P.y);
    bomb->nCellColumn = cell.first;
    bomb->nCellRow = cell.second;
    mapCrossBombs[bomb] = 1;
    ++hero->nBombsPlaced;
    // The table gives hundredths of a second: 250 burns for 2.5 seconds.
    later(this, bomb, float(item->nBurstDelay) / 100.0f, &GamePalyLayer::SendCorssBombEnd);
}

void GamePalyLayer::SendCorssBombEnd(eng::Node* node) {
    auto* bomb = dynamic_cast<SkillBulletSprite*>(node);
    // Two flame pieces may reach one bomb in the same step: it explodes once.
    if (!bomb || bomb->bReleased) return;
    // The bomb's cell and length are still read after release_sprite, so this reference has to
    // last to the end of the method.
    eng::RefPtr<SkillBulletSprite> keep(bomb);
    const eng::Vec2 P = bomb->getPosition();
    TankSprite* owner = bomb->pShooter.get();
    // Erased before the flames are made, so the cell stops counting as taken even when the flame
    // record or the centre is missing.
    mapCrossBombs.erase(bomb);
    release_sprite(bomb);
    _item_data_Info* flames = tables()->GetMapItemDataInfo(kCrossFlameItem);
    if (!flames) return;
    SkillBulletSprite* centre = ItemBombShot(*flames, 1, owner, kCentreLayer, 2, P);
    if (!centre) return;
    centre->nCellColumn = bomb->nCellColumn;
    centre->nCellRow = bomb->nCellRow;
    centre->nBombLength = bomb->nBombLength;
    centre->bHitsBlocks = 1;
    centre->addItemEffect(flames);

    const float s = nScaleUIPercent, T = TileSize();
    // The growth step in percent of the full bar, cut to a whole number: 15.2 becomes 15 at scale
    // 1, and 7.6 becomes 7 at scale 0.5.
    const int speed = int(double(s) * 76 * 6 / 30);
    // Each arm starts half a tile out, on the edge of the centre's cell, so cells along an arm are
    // counted without the centre's own.
    struct Place {
        eng::Vec2 at;
        float rotation;
        bool turned;
    } const places[4] = {{{P.x, P.y + T / 2}, -90, true},
                         {{P.x, P.y - T / 2}, 90, true},
                         {{P.x - T / 2, P.y}, 180, true},
                         {{P.x + T / 2, P.y}, 0, false}};
    for (int k = 0; k < 4; ++k) {
        ActionProcessSprite* bar = ActionProcessSprite::initProcessType(kArmPicture, 1);
        // An arm that cannot be made leaves its slot empty; growCrossArm skips it and the other
        // arms still burn.
        if (!bar) continue;
        for (const char* layer : kArmLayers) bar->AddProcessFile(layer, {1, 0}, {1, 0}, 0);
        bar->setScale(s);
        // Anchored at the middle of its left edge, the bar turns about its inner end and grows
        // outward from there.
        bar->setAnchorPoint({0, 0.5f});
        bar->AddRightEffect(kArmEndEffect);
        bar->SetProcessValue(0);
        bar->setVisible(true);
        if (places[k].turned) bar->setMyRotaion(places[k].rotation);
        bar->setPosition(places[k].at);
        bar->SetSpeedValue(speed);
        addChild(bar, kArmLayer);
        centre->pBombEffect[k] = bar;
    }
    mapCrossBombFlames[centre] = 1;
    later(this, centre, kCentreSeconds, &GamePalyLayer::SendCorssBombEndEnd);
}

// ---------------------------------------------------------------- the flame spread

void GamePalyLayer::UpdateCrossBombExplosion() {
    if (CBattleRoom.nBombMode != 1 || mapCrossBombFlames.empty()) return;
    _item_data_Info* flames = tables()->GetMapItemDataInfo(kCrossFlameItem);
    if (!flames) return;
    // A piece that cannot be made ends this frame's spread; the rest waits for the next frame.
    std::vector<eng::RefPtr<SkillBulletSprite>> centres;
    // The walk uses a copy that holds references, so the map may change while the arms grow.
    centres.reserve(mapCrossBombFlames.size());
    for (const auto& [centre, mark] : mapCrossBombFlames)
        if (centre) centres.emplace_back(centre);
    for (const auto& centre : centres)
        for (int k = kUp; k <= kRight; ++k)
            if (!growCrossArm(*centre, k, *flames)) return;
}

// One frame of one arm: measure the tip, test the cell there for a block, lay the piece due in
// that cell, then grow the bar. Each step looks at bStopped again because the one before may have
// set it. False means only that a piece could not be made; a missing or stopped arm returns true.
bool GamePalyLayer::growCrossArm(SkillBulletSprite& centre, int k, _item_data_Info& flames) {
    ActionProcessSprite* bar = centre.pBombEffect[k].get();
    if (!bar) return true;
    bar->update(0);
    const eng::Vec2 A = bar->getPosition();
    const double T = TileSize();
    // The lead of 10 scaled points lets a block be found shortly before the drawn tip touches it.
    const double L = double(bar->GetProcessXPostion()) + int(nScaleUIPercent * 10);
    // The cell under the tip. With a tile of 80 and the centre at x 120 in column 1, the right arm
    // starts at 160; a reach of 10 gives 170, column 2.
    GridCell probed;
    switch (k) {
        case kUp: probed = cellOf(A.x, A.y + L); break;
        case kDown: probed = cellOf(A.x, A.y - L); break;
        case kLeft: probed = cellOf(A.x - L, A.y); break;
        default: probed = cellOf(A.x + L, A.y); break;
    }
    // Whole tiles passed by the tip, so 0 means the first cell beyond the centre. A reach of 170
    // with a tile of 80 gives 2, the third cell out.
    const int n = int(L / T);
    const int length = centre.nBombLength;
    // Blocks are tested every frame, a stopped arm too: a block that appears in its way holds it.
    if (BlockSprite* block = GetPostionBlock(probed.first, probed.second)) {
        // Kinds 1 and 2 both cut the arm back to the cells before the block, but only kind 1
        // breaks, and only within the bomb's length: with length 2, a block at n = 2 stands in the
        // third cell and is spared.
        if (block->nBlockKind == 1 || block->nBlockKind == 2) stopArm(*bar, armPercent(n));
        if (block->nBlockKind == 1 && n < length) blockCrossBombDelay(block);
    }
    if (!bar->bStopped) {
        // From the longest arm onward the count becomes 100, which stops any arm whose length is
        // at most 100.
        const int m = n >= nMaxBombModeBombLength ? 100 : n;
        if (m >= length) stopArm(*bar, armPercent(length));
        // nArmPieces counts the pieces already laid on this arm. At m = 0 with none laid the first
        // is made and the count becomes 1, so later frames in the same cell add nothing.
        if (m == centre.nArmPieces[k] && m < length && !bar->bStopped &&
            !crossFlamePiece(centre, k, m, A, probed, flames))
            return false;
    }
    if (!bar->bStopped) {
        const int limit = armPercent(length);
        // The step is tested before it is taken, so the bar ends exactly on its limit. With a
        // limit of 40 and a step of 15, a bar at 30 would reach 45 and is set to 40 instead.
        if (bar->GetProcessValue() + bar->GetSpeedValue() > limit) {
            stopArm(*bar, limit);
        } else {
            bar->updateAddProcessValue();
            if (bar->GetProcessValue() == 100) bar->bStopped = true;
        }
    }
    return true;
}

bool GamePalyLayer::crossFlamePiece(SkillBulletSprite& centre, int k, int m, const eng::Vec2& A, const GridCell& probed,
                                    _item_data_Info& flames) {
    // The extra half tile puts the piece in the middle of its cell: with a tile of 80 and an arm
    // starting at 160, m = 0 gives 200, the middle of column 2.
    const float T = TileSize(), along = float(m) * T + T / 2;
    const eng::Vec2 offsets[4] = {{0, along}, {0, -along}, {-along, 0}, {along, 0}};
    const eng::Vec2 Q = A + offsets[k];
    SkillBulletSprite* piece = ItemBombShot(flames, 1, centre.pShooter.get(), GetZOrderValue(Q), 1, Q);
    if (!piece) return false;
    piece->nCellColumn = probed.first;
    piece->nCellRow = probed.second;
    if (k == kUp || k == kDown) piece->setRotation(90);
    piece->SetBulletTag(BattleNodeTag::BombShot);
    // Counted only once the piece exists, so a piece that failed is tried again in a later frame.
    const int j = ++centre.nArmPieces[k];
    // Outer pieces appear later and get shorter delays, which draws their ends together: the first
    // waits 0.555 seconds, the fourth 0.42.
    later(this, piece, 0.6f - 0.045f * float(j), &GamePalyLayer::SendCorssBombEndEnd);
    return true;
}

// ---------------------------------------------------------------- broken blocks

void GamePalyLayer::blockCrossBombDelay(BlockSprite* block) {
    // The mark allows one break per block. growCrossArm can come here every frame while the block
    // stands in the way, and several arms may reach it; without the mark each call would start
    // another timer.
    if (!block || block->bCrossBombHit) return;
    block->bCrossBombHit = 1;
    later(this, block, kBlockBreakSeconds, &GamePalyLayer::blockCrossBombDelayEnd);
}

void GamePalyLayer::blockCrossBombDelayEnd(eng::Node* node) {
    auto* block = dynamic_cast<BlockSprite*>(node);
    if (!block) return;
    // In a room the master's report removes it on every device; on one device it goes at once.
    if (block->ReduceBlood(kBlockBreakDamage) > 0) release_sprite(block);
}

// ---------------------------------------------------------------- bombs on cells

bool GamePalyLayer::FindCcrossBombSamePostion(int column, int row) const {
    for (const auto& [bomb, mark] : mapCrossBombs)
        if (bomb && bomb->nCellColumn == column && bomb->nCellRow == row) return true;
    return false;
}

bool GamePalyLayer::FindCcrossBombAtSamePostion(const eng::Vec2& point) const {
    const GridCell cell = cellOf(point.x, point.y);
    return FindCcrossBombSamePostion(cell.first, cell.second);
}

// False covers both a hero standing on a cell without a bomb and a player id that is not in the
// hero list.
bool GamePalyLayer::FindCcrossBombSamePostionAtHero(uint64_t playerId) const {
    for (const auto& hero : vecHeroList)
        if (hero && hero->nPlayerID == playerId) return FindCcrossBombAtSamePostion(hero->getPosition());
    return false;
}

// ---------------------------------------------------------------- trap, rescue and death

void GamePalyLayer::doCrossBombHitEvent(TankSprite* unit, const _Event_Data_Info& e) {
    _item_data_Info* flames = tables()->GetMapItemDataInfo(kCrossFlameItem);
    if (!unit || !flames) return;
    // The tag keeps a repeated hit from stacking a second effect on the unit.
    if (!unit->getChildByTag(kHitEffectTag))
        if (EffectSprite* hit = EffectSprite::initEffectType(1, flames->nSubEffectID, 1, false)) {
            hit->setPosition(overUnit(*unit));
            unit->addChild(hit, 100, kHitEffectTag);
        }
    const float s = nScaleUIPercent;
    // The event packs the unit's place into one number, x in the low half and y in the high half,
    // before scaling. Halves of 300 and 500 at scale 0.5 put the unit at (150, 250).
    const int B = e.nExtAttr[1];
    unit->setPosition(float(wire::lowHalf(B)) * s, float(wire::highHalf(B)) * s);
    unit->bBombTrapped = 1;
    if (unit->getActionByTag(kTrapActionTag)) return;  // a further trap only moves the unit
    // Must be set before the action starts, because ShowCorssBombEffect reads it from the unit
    // when the first delay ends.
    unit->nTrapEffectID = flames->nItemEffectID;
    // The countdown: the trap effect appears after 0.1 seconds, and after nBombModeHeroDeaDeley
    // more seconds the unit dies, unless a rescue or death event stops the action first.
    eng::Action* trap = eng::Sequence::create(
        eng::DelayTime::create(kTrapShowSeconds), call(this, &GamePalyLayer::ShowCorssBombEffect),
        eng::DelayTime::create(float(nBombModeHeroDeaDeley)), call(this, &GamePalyLayer::SendCorssBombDeleteHero));
    trap->setTag(kTrapActionTag);
    unit->runAction(trap);
}

void GamePalyLayer::doCrossBombRescueEvent(TankSprite* unit, const _Event_Data_Info&) {
    if (!unit || !tables()->GetMapItemDataInfo(kCrossFlameItem)) return;
    unit->removeChildByTag(kHitEffectTag, true);
    unit->removeChildByTag(kTrapEffectTag, true);
    // This is what saves the unit, as the last step of the action would kill it. It also keeps the
    // trap effect from appearing if the rescue comes within the first 0.1 seconds.
    unit->stopActionByTag(kTrapActionTag);
    unit->bBombTrapped = 0;
    crossBombRescueEffect(*unit);
}

// Ends the unit at once, without waiting for the countdown that doCrossBombHitEvent started.
void GamePalyLayer::doCrossBombDeathEvent(TankSprite* unit, const _Event_Data_Info&) {
    if (!unit || !tables()->GetMapItemDataInfo(kCrossFlameItem)) return;
    unit->stopActionByTag(kTrapActionTag);
    unit->removeChildByTag(kHitEffectTag, true);
    unit->bBombTrapped = 0;
    SendCorssBombDeleteHero(unit);
}

void GamePalyLayer::ShowCorssBombEffect(eng::Node* node) {
    auto* unit = dynamic_cast<TankSprite*>(node);
    if (!unit) return;
    EffectSprite* trap = EffectSprite::initEffectType(1, unit->nTrapEffectID, 1, false);
    if (!trap) return;
    trap->setPosition(overUnit(*unit));
    unit->addChild(trap, 100, kTrapEffectTag);
}

// Shown for a rescue and for a death alike. The effect is a child of the layer and not of the
// unit, so it does not depend on the unit staying.
void GamePalyLayer::crossBombRescueEffect(TankSprite& unit) {
    EffectSprite* e = EffectSprite::initEffectType(1, kRescueEffect, 0, true);
    if (!e) return;
    const float lift = 40 * nScaleUIPercent;
    e->setPosition(unit.getPosition() + eng::Vec2(0, nColor == 1 ? lift : -lift));
    addChild(e, unit.getLocalZOrder() + 1);
}

// Reached as the last step of the trap action or directly from a death event.
void GamePalyLayer::SendCorssBombDeleteHero(eng::Node* node) {
    auto* unit = dynamic_cast<TankSprite*>(node);
    if (!unit) return;
    // After a direct call the countdown must not run on and bring the unit here again.
    unit->stopActionByTag(kTrapActionTag);
    unit->removeChildByTag(kHitEffectTag, true);
    crossBombRescueEffect(*unit);
    // Blood and defence are cleared before the death check, which is given the seat of the last
    // attacker.
    unit->nHeroBlood = 0;
    unit->nHeroDefense = 0;
    unit->CheckHeroDeadStatus(unit->nLastAttackerSeat, false);
}

// ---------------------------------------------------------------- operations nothing calls

void GamePalyLayer::SendCorssBombShow(eng::Node* node) {
    if (!node) return;
    node->setVisible(true);
    later(this, node, 1.0f, &GamePalyLayer::SendCorssBombEndEnd);
}

void GamePalyLayer::RemoveAllBombCross() {
    std::vector<eng::RefPtr<SkillBulletSprite>> centres;
    for (const auto& [centre, mark] : mapCrossBombFlames)
        if (centre) centres.emplace_back(centre);
    // The references in centres keep the sprites alive once the map is empty. Bombs still waiting
    // in mapCrossBombs are not touched.
    mapCrossBombFlames.clear();
    for (const auto& centre : centres) {
        centre->RemoveBombEffect();  // the arms stand on the layer, not on the centre
        centre->removeFromParentAndCleanup(true);
    }
}

// Starts the attack action without laying a bomb itself; while the shooting flag is set, further
// calls do nothing.
void GamePalyLayer::dropMyHeroSpriteBomb() {
    if (!pMyHero || pMyHero->GetShooting()) return;
    pMyHero->SetShooting(true);
    pMyHero->doAttckAction();
}

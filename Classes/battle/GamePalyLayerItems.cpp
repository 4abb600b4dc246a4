// Using a battle item: throws, barrages, traps and pads, blinks, placed blasts and time bombs,
// decoys, disguises, mirror copies, cloaks and the flying-bomb form, and the effects an item puts
// on units.
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankNBodySprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "engine/physics/Physics.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "ui/EffectSprite.h"

// How each throwing kind is added, turned and marked.
struct ItemThrowRow {
    // Matched against an item's nEffectType by throwRow. A kind listed in kThrows is handled
    // before the switch in UseItemWeapon, so a case for the same kind there would not be reached.
    int kind;
    bool addedAt30;    // added at depth 30, else at z
    int finalDepth;    // 0 the rows depth, 30 always 30, 1 30 sideways and rows otherwise
    bool tileBelow;    // a downward throw starts one tile below, else 50 pixels
    int turn;          // 0 none, 1 in room modes against nColor, 2 sideways on the turned field
    bool shapeBox;     // shape set to 1
    // launch stores the throw point in ptLaunch, hitDirection stores the facing in nDirection, and
    // itemList registers the shot through AddItemThrowArray and sets nFlyDirection.
    bool launch, hitDirection, itemList;
};
namespace {
// The columns follow the field order of ItemThrowRow, so a new field must be added to every row.
// Kind 43, for example, is added at the row depth, ends at 30 when thrown sideways, starts one
// tile below when thrown down, and turns sideways on the turned field.
constexpr ItemThrowRow kThrows[] = {
    {0, false, 0, true, 0, true, true, true, true},    {9, false, 0, false, 1, false, true, false, false},
    {18, true, 0, true, 2, true, true, false, false},  {38, true, 30, true, 2, true, false, false, false},
    {40, false, 0, true, 2, true, true, true, false},  {41, true, 0, true, 2, true, false, false, false},
    {43, false, 1, true, 2, true, false, false, false}, {44, true, 30, true, 2, true, false, false, false},
};
}  // namespace

// The returned pointer refers to the static table and stays valid. Null means the kind is not a
// table throw and falls through to the switch in UseItemWeapon.
static const ItemThrowRow* throwRow(int kind) {
    for (const ItemThrowRow& r : kThrows)
        if (r.kind == kind) return &r;
    return nullptr;
}

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Makes the shot and stamps it with its shooter, item id, colour and tag. The caller still has to
// place it, add it to the layer and set nBlockDamage where the item hits blocks. Null means no
// shot could be made, and every caller checks for it.
SkillBulletSprite* itemShot(GamePalyLayer& layer, _item_data_Info& item, TankSprite* user, int facing, int shape,
                           int tag) {
    SkillBulletSprite* shot = layer.MakeShot(item.strShotPicture, facing, shape);
    if (!shot) return nullptr;
    shot->pShooter = user;
    shot->nShotID = item.nID;
    shot->SetBulletColor(user->GetHeroColor());
    shot->SetBulletTag(tag);
    return shot;
}

// The physics group of one barrage item's shots. Any two of them meet as Ignore and nothing else
// (bomb against bomb of one item, skill shot against skill shot), so they are kept from meeting at
// all, which spares the physics a test of every touching pair. The tag bit keeps it apart from the
// weapon bullets' side groups.
constexpr uintptr_t kBarrageGroupBit = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1);
// The id goes through uint32_t before it is widened, so a negative id cannot spread its sign into
// the upper bits of a 64-bit group. Item 7 gives the top bit plus 7 whoever fires it, so two users
// of one item share a group.
uintptr_t barrageGroup(const _item_data_Info& item) { return kBarrageGroupBit | uintptr_t(uint32_t(item.nID)); }

// Moves the shot to a point in layer coordinates and hands it to doWeaponShootEnd on arrival. The
// callback keeps a plain pointer to the layer, so the layer must outlive the move.
void removeAfterMove(GamePalyLayer* layer, eng::Node* shot, float seconds, const eng::Vec2& to) {
    shot->runAction(eng::moveThenCall(seconds, to, [layer](eng::Node* n) { layer->doWeaponShootEnd(n); }));
}
}  // namespace

// Passes no event, so a disguise used this way draws its own obstacle. A null unit is turned away
// by UseItemWeapon.
void GamePalyLayer::MonsterUseItem(TankSprite* unit, int, int itemId, const eng::Vec2& position) {
    UseItemWeapon(unit, 0, itemId, nullptr, position);
}

// Unlike MonsterUseItem, this refuses a unit that may not fire, is a sheep, is locked or is in
// stealth. It starts the item at the unit's own position and passes the event on, because a
// disguise reads its obstacle from it.
void GamePalyLayer::MonsterSendBulletItem(TankSprite* unit, int, int itemId, _Event_Data_Info* event) {
    if (!unit || unit->bEffectFlags.bNoFire || unit->bEffectFlags.bSheep || unit->GetHeroLocked() ||
        unit->bEffectFlags.bStealth)
        return;
    UseItemWeapon(unit, 0, itemId, event, unit->getPosition());
}

// Needs a user, a running InputLayer and a known item; otherwise nothing happens, not even the
// sound. Table throws go to throwItem, and the other kinds are handled in the switch or by a
// helper it calls. An unknown kind only plays its sound.
void GamePalyLayer::UseItemWeapon(TankSprite* user, int, int itemId, _Event_Data_Info* event, const eng::Vec2& at) {
    InputLayer* hud = GetRunningInputLayer();
    if (!user || !hud) return;
    _item_data_Info* item = tables()->GetMapItemDataInfo(itemId);
    if (!item) return;
    const int h = PlaySoundsEffect(item->nSoundID, item->nSoundLoop != 0);
    int f = user->nTankRotaion;
    // Facings 2, 3, 4 and 5 mean left, right, up and down in layer coordinates. For nColor 0 the
    // layer is turned by 180 degrees, so the lowest bit is flipped: 2 becomes 3 and 4 becomes 5,
    // and the reverse. Other values stay as they are.
    if (nColor == 0 && f >= 2 && f <= 5) f ^= 1;
    const int kind = item->nEffectType;
    if (const ItemThrowRow* row = throwRow(kind)) {
        throwItem(*item, *row, user, f, at);
        return;
    }
    switch (kind) {
        case 1:
            if (EffectSprite* e = EffectSprite::initEffectType(1, item->nUseEffectID, f, item->nShapeType != 0)) {
                e->setPosition(at);
                addChild(e, 20);
            }
            break;
        // Defence and blood are added even when the effect could not be made; the list entry then
        // holds a null effect. The effect is a child of the user, so its position is in the user's
        // own space and it moves along with the unit.
        case 2: {
            EffectSprite* e = EffectSprite::initEffectType(1, item->nItemEffectID, 0, true);
            if (e) {
                e->setPosition({user->getContentSize().width / 2, user->getContentSize().height / 2});
                user->addChild(e, 10);
            }
            user->AddDef(item->nAddDefense);
            user->AddBlood(item->nAddBlood);
            // The HUD shows the figures of pMyHero only, so other users leave it alone. Buff kind
            // 1 refreshes the attack figure and kind 3 the speed figure.
            if (user == pMyHero && item->nBuffKind == 1) hud->SetHeroAttckValue(1, user->GetHeroAttackValue());
            if (user == pMyHero && item->nBuffKind == 3) hud->SetHeroSpeedValue(1, user->nSpeedValue);
            user->AddItemAttkList(item, e);
            break;
        }
        case 3:
            for (const auto& hero : vecHeroList)
                if (hero && hero->GetHeroColor() != nColor) {
                    hero->ShowItemEffect(item);
                    hero->AddItemAttkList(item, nullptr);
                }
            break;
        // Kind 5 reaches all listed heroes of the user's colour and gives each a list entry. Kind
        // 52 shows the effect on the user alone and adds no entry.
        case 5: case 52:
            for (const auto& hero : vecHeroList)
                if (hero && (kind == 5 ? hero->GetHeroColor() == user->GetHeroColor() : hero.get() == user)) {
                    hero->ShowItemEffectToMe(item);
                    if (kind == 5) hero->AddItemAttkList(item, nullptr);
                }
            break;
        case 4: case 6: case 7:
            // Kinds 6 and 7 fire only with a range of at least 4 tiles, while kind 4 has no lower
            // limit. With nRange 3 a kind 6 item plays its sound and launches nothing.
            if (kind != 4 && item->nRange <= 3) break;
            barrage(*item, user, f, at, h);
            break;
        // A trap or pad stays where it is put: no move and no timed end is started here, unlike
        // the throws. Kind 11 lies at depth 1 with the skill tag, kind 39 at depth 0 with the bomb
        // tag.
        case 11: case 39: {
            SkillBulletSprite* shot = itemShot(*this, *item, user, f, item->nShapeType,
                                               kind == 11 ? BattleNodeTag::SkillShot : BattleNodeTag::BombShot);
            if (!shot) break;
            shot->nBlockDamage = item->nAttack;
            shot->setPosition(at);
            addChild(shot, kind == 11 ? 1 : 0);
            shot->addItemEffect(item);
            if (kind == 11) shot->nFlySoundID = PlaySoundsEffect(item->nSoundID, item->nSoundLoop != 0);
            if (kind == 39) {
                shot->nDirection = f;
                // In modes 2 and 4 a shot of the side other than nColor is drawn turned around.
                if ((GamePlayMode == 2 || GamePlayMode == 4) && shot->GetBulletColor() != nColor) shot->setRotation(180);
            }
            break;
        }
        case 8: decoy(*item, user); break;
        // An event brings the obstacle id with it; a draw is made only without one. An id of 0
        // from either source makes disguise return without effect.
        case 10: disguise(*item, user, event ? event->nExtAttr[0] : DisguiseObstacleId(), at); break;
        case 12: mirrorCopy(*item, user, at); break;
        // The effect hangs on the HUD at the centre of the visible area, so the turn and position
        // of the field do not affect it. The user's side, compared with nColor, picks which of the
        // two effect ids is shown.
        case 14: {
            const int effect = user->GetHeroColor() != nColor ? item->nUseEffectID : item->nItemEffectID;
            if (EffectSprite* e = EffectSprite::initEffectType(1, effect, f, true)) {
                e->setPosition(ptVisibleOrigin + eng::Vec2(sizeVisible.width / 2, sizeVisible.height / 2));
                hud->addChild(e, 2);
            }
            break;
        }
        case 16:
            for (const auto& m : vecMonsterList)
                if (m) {
                    // Stops everything the monster is running, including pending sequences, before
                    // its movement is set to 0. Only vecMonsterList is touched, so heroes keep
                    // moving.
                    m->stopAllActions();
                    m->SetTankMove(0);
                    m->AddItemAttkList(item, nullptr);
                }
            break;
        case 17: blink(*item, user, f, at); break;
        // Hides the user's whole side at once, whereas kind 20 hides only the user, and after a
        // delay.
        case 19:
            for (const auto& hero : vecHeroList)
                if (hero && hero->GetHeroColor() == user->GetHeroColor()) {
                    hero->ShowItemEffectToMe(item);
                    DoHeroHideAction(hero.get());
                    hero->AddItemAttkList(item, nullptr);
                }
            break;
        case 20: {
            user->ShowItemEffectToMe(item);
            // The flag holds from the moment of use, although the hide action starts only 0.4
            // seconds later.
            user->bEffectFlags.bInvisible = 1;
            user->AddItemAttkList(item, nullptr);
            user->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.4f),
                eng::CallFuncN::create([this](eng::Node* n) { DoHeroHideAction(dynamic_cast<TankSprite*>(n)); })));
            break;
        }
        case 21: {
            user->bEffectFlags.bFlagHidden = 1;
            user->ShowItemEffectToMe(item);
            const int side = user->GetHeroColor();
            // The user gets the other side's colour flag: side 0 gets 1 and side 1 gets 0. A unit
            // of any other colour gets none, since 1 - side would not be a side.
            if (side == 0 || side == 1) user->AddHeroColorFlag(1 - side);
            user->AddItemAttkList(item, nullptr);
            break;
        }
        case 22:
            // Shows the whole of the user's side again, but only when that side is not nColor.
            if (user->GetHeroColor() != nColor)
                for (const auto& hero : vecHeroList)
                    if (hero && hero->GetHeroColor() == user->GetHeroColor()) hero->setVisible(true);
            break;
        case 23: flyBombForm(*item, user, hud); break;
        // Shrinks the user to 0.3 of its normal scale and moves it to the given point. On the
        // turned field it is also rotated by 180 degrees to stand upright.
        case 25:
            user->ShowItemEffectToMe(item);
            user->setScale(0.3f);
            user->setPosition(at);
            if (nColor == 0) user->setRotation(180);
            user->AddItemAttkList(item, nullptr);
            break;
        case 45: RecoverHeroCD(user->nPlayerID); break;
        case 51: placedBlast(*item, user, f, at); break;
        case 54: case 55: timeBomb(*item, user, f, kind == 54); break;
        case 56:
            if (user == pMyHero) hud->ShowRadar(true);
            break;
        default: break;
    }
}

// Throws one shot in a straight line and ends it on arrival. The table row decides the start
// offset, depth, turn and bookkeeping, and a facing outside 2 to 5 throws nothing.
void GamePalyLayer::throwItem(_item_data_Info& item, const ItemThrowRow& row, TankSprite* user, int f, const eng::Vec2& at) {
    if (f < 2 || f > 5) return;
    SkillBulletSprite* shot = itemShot(*this, item, user, f, item.nShapeType, BattleNodeTag::BombShot);
    if (!shot) return;
    shot->nBlockDamage = item.nAttack;
    // Range is counted in tiles and flight time in hundredths of a second, so nFlyTime 150 is a
    // flight of 1.5 seconds.
    const float t = TileSize(), R = float(item.nRange) * t, T = float(item.nFlyTime) / 100.0f;
    const int z = GetZOrderValue(at);
    // Start and end are both measured from the throw point, so the start offset shortens the
    // flight. With 40-pixel tiles, range 5 and at.x 500, a throw to the right runs from 550 to
    // 700, which is 150 pixels and not 200.
    eng::Vec2 start = at, end = at;
    switch (f) {
        case 2: start.x -= 50, end.x -= R; break;
        case 3: start.x += 50, end.x += R, shot->setFlippedX(true); break;
        case 4: start.y += 50, end.y += R; break;
        default: start.y -= row.tileBelow ? t : 50, end.y -= R; break;
    }
    // Block depth grows downwards for nColor 1 and upwards for nColor 0. A shot flying that way
    // would slip behind the rows ahead of it, so it gets 30. Sideways shots go one above their row
    // and the rest keep it: from z 6, sideways gives 7.
    int rows = z;
    if (f == 2 || f == 3) rows = z + 1;
    else if ((f == 4 && nColor == 0) || (f == 5 && nColor == 1)) rows = 30;
    const int depth = row.finalDepth == 30 ? 30 : row.finalDepth == 1 && (f == 2 || f == 3) ? 30 : rows;
    if (row.shapeBox) shot->SetShapeType(1);
    if (row.turn == 1 && (GamePlayMode == 2 || GamePlayMode == 4) && shot->GetBulletColor() != nColor)
        shot->setRotation(180);
    if (row.turn == 2 && (f == 2 || f == 3) && nColor == 0) shot->setRotation(180);
    if (row.launch) shot->ptLaunch = at;
    if (row.hitDirection) shot->nDirection = f;
    shot->setPosition(start);
    addChild(shot, row.addedAt30 ? 30 : z);
    // This depth replaces the one passed to addChild. Kind 18 thrown sideways from z 6 is added at
    // 30 and then flies at 7.
    shot->setLocalZOrder(depth);
    // Only kind 0 has this set in kThrows.
    if (row.itemList) {
        AddItemThrowArray(shot);
        shot->nFlyDirection = f;
    }
    shot->addItemEffect(&item);
    shot->nFlySoundID = PlaySoundsEffect(item.nSoundID, item.nSoundLoop != 0);
    removeAfterMove(this, shot, T, end);
}

// One shot along every grid row (or column) from the field's edge, nShotCount of them.
void GamePalyLayer::barrage(_item_data_Info& item, TankSprite* user, int f, const eng::Vec2& at, int sound) {
    if (f < 2 || f > 5) return;
    const float t = TileSize(), R = float(item.nRange) * t, T = float(item.nFlyTime) / 100.0f;
    const int kind = item.nEffectType;
    for (int i = 0; i < item.nShotCount; ++i) {
        const int tag = kind == 6 ? BattleNodeTag::SkillShot : BattleNodeTag::BombShot;
        SkillBulletSprite* shot = itemShot(*this, item, user, f, item.nShapeType, tag);
        // A failed shot stops the rest of the barrage; those already launched fly on.
        if (!shot) break;
        // Set before the shot joins the layer, so shots of one item never get to touch each other
        // ungrouped. A shot without a body needs no group.
        if (eng::PhysicsBody* body = shot->getPhysicsBody()) body->setGroup(barrageGroup(item));
        shot->nFlySoundID = sound;
        // Lines count from the field's edge and not from the user: with 40-pixel tiles shot 3
        // flies along 120. nShotCount is not limited by the map size here.
        const float line = float(i) * t;
        eng::Vec2 start, end;
        switch (f) {
            case 2: start = {at.x - 50, line}, end = {at.x - R, line}; break;
            case 3: start = {at.x + 50, line}, end = {at.x + R, line}, shot->setFlippedX(true); break;
            case 4: start = {line, at.y + 50}, end = {line, at.y + R}; break;
            default: start = {line, at.y - 50}, end = {line, at.y - R}; break;
        }
        // Kind 4 gets no block damage from the item, is turned around for the side other than
        // nColor, and flies at depth 1 instead of 30.
        if (kind != 4) shot->nBlockDamage = item.nAttack;
        if (kind == 4 && user->GetHeroColor() != nColor) shot->setRotation(180);
        shot->setPosition(start);
        addChild(shot, kind == 4 ? 1 : 30);
        shot->addItemEffect(&item);
        shot->nFlySoundID = PlaySoundsEffect(item.nSoundID, item.nSoundLoop != 0);
        removeAfterMove(this, shot, T, end);
    }
}

// Moves the user nRange tiles along its facing from the given point. A jump past the map ends half
// a tile inside the edge. With 40-pixel tiles, range 3 and 20 columns, a jump right from 700 would
// reach 820, beyond 800, so it lands at 780.
void GamePalyLayer::blink(_item_data_Info& item, TankSprite* user, int f, const eng::Vec2& at) {
    if (EffectSprite* e = EffectSprite::initEffectType(1, item.nSubEffectID, 0, true)) {
        // Attached to the user rather than the layer, so the effect shows at the landing place.
        e->setPosition({user->getContentSize().width / 2, user->getContentSize().height});
        user->addChild(e, 100);
    }
    const float t = TileSize(), D = float(item.nRange) * t;
    eng::Vec2 to = at;
    switch (f) {
        case 2: to.x = at.x - D < 0 ? t / 2 : at.x - D; break;
        case 3: to.x = at.x + D > nMapCols * t ? nMapCols * t - t / 2 : at.x + D; break;
        case 4: to.y = at.y + D > nMapRows * t ? nMapRows * t - t / 2 : at.y + D; break;
        case 5: to.y = at.y - D < 0 ? t / 2 : at.y - D; break;
        default: break;
    }
    user->setPosition(to);
}

void GamePalyLayer::placedBlast(_item_data_Info& item, TankSprite* user, int f, const eng::Vec2& at) {
    // Also keeps the index f - 2 below within the four entries of steps.
    if (f < 2 || f > 5) return;
    SkillBulletSprite* shot = itemShot(*this, item, user, f, item.nShapeType, BattleNodeTag::BombShot);
    if (!shot) return;
    shot->SetShapeType(1);
    shot->nBlockDamage = item.nAttack;
    addChild(shot, GetZOrderValue(at));
    // Half the shot plus half a tile puts the blast beside the user's tile and not over it. A shot
    // 120 wide with 40-pixel tiles is moved by 80. The entries of steps must stay in facing order:
    // left, right, up, down.
    const float off = shot->fShotWidth / 2 + TileSize() / 2;
    const eng::Vec2 steps[] = {{-off, 0}, {off, 0}, {0, off}, {0, -off}};
    shot->setPosition(at + steps[f - 2]);
    if (nColor == 0) shot->setRotation(180);
    shot->addItemEffect(&item);
    shot->nFlySoundID = PlaySoundsEffect(item.nSoundID, item.nSoundLoop != 0);
    // The blast does not move; nFlyTime is how long it stays, in hundredths of a second.
    shot->runAction(eng::delayThenCall(float(item.nFlyTime) / 100.0f, [this](eng::Node* n) { doWeaponShootEnd(n); }));
}

// Leaves a bomb where the user stands and starts its second stage after nBurstDelay. The shape is
// always 2, whatever the item says, and any facing is accepted because nothing moves yet.
void GamePalyLayer::timeBomb(_item_data_Info& item, TankSprite* user, int f, bool flying) {
    SkillBulletSprite* shot = itemShot(*this, item, user, f, 2, BattleNodeTag::BombShot);
    if (!shot) return;
    shot->SetShapeType(2);
    shot->nBlockDamage = item.nAttack;
    shot->SetBlockType(1);
    shot->SetBulletDynamicType(false);
    shot->bHitsBlocks = 1;
    user->bBombOut = 1;
    if ((GamePlayMode == 2 || GamePlayMode == 4) && shot->GetBulletColor() != nColor) shot->setRotation(180);
    shot->setPosition(user->getPosition());
    // One below the user's depth, so the bomb is drawn behind the unit standing on it.
    addChild(shot, user->getLocalZOrder() - 1);
    shot->addItemEffect(&item);
    shot->ptOrigin = user->getPosition();
    // Kind 54 goes on to DoItemShootBegin and kind 55 to DoItemCrossShootEnd. An nBurstDelay of
    // 250 waits 2.5 seconds.
    void (GamePalyLayer::*next)(eng::Node*) = flying ? &GamePalyLayer::DoItemShootBegin : &GamePalyLayer::DoItemCrossShootEnd;
    shot->runAction(eng::delayThenCall(float(item.nBurstDelay) / 100.0f, [this, next](eng::Node* n) { (this->*next)(n); }));
}

// A figure of the user at its feet that draws the enemies' fire while the item lasts.
void GamePalyLayer::decoy(_item_data_Info& item, TankSprite* user) {
    TankNBodySprite* figure = TankNBodySprite::initHeroType(user->nHeroID);
    if (figure) {
        figure->SetBulletType(0);
        figure->ShowTankRotation(5);
        figure->doFootAction(5);
        figure->setAnchorPoint({0.5f, 0});
        figure->setPosition({user->getContentSize().width / 2, 0});
        user->addChild(figure, 0);
    }
    user->bEffectFlags.bDecoy = 1;
    user->AddItemAttkList(&item, figure);
}

// The obstacle a disguise takes: the (n + 1)-th object cell of the grid for a draw n of 0..19,
// row by row from the bottom; 0 when the grid holds fewer.
int GamePalyLayer::DisguiseObstacleId() {
    const int n = Random() % 20;
    // Goes up only for cells that hold an object, because the tests before it in the condition
    // stop at empty ones. A draw of 2 passes over two objects and returns the id of the third.
    int seen = 0;
    for (int r = 0; r < nMapRows; ++r)
        for (int c = 0; c < nMapCols; ++c)
            if (const uint8_t* cell = GridCellBytes(c, r); cell && cell[2] != 0 && seen++ == n) return cell[2];
    return 0;
}

// The user takes the look of a map object and stands at its cell's centre.
void GamePalyLayer::disguise(_item_data_Info& item, TankSprite* user, int obstacleId, const eng::Vec2& at) {
    // This and the lookups below come before any change to the user, so a failed disguise leaves
    // the unit as it was.
    if (obstacleId == 0 || user->bEffectFlags.bStealth) return;
    const _pyItemInfo* obstacle = tables()->GetPyItemInfo(obstacleId);
    if (!obstacle || obstacle->strFrameName.empty()) return;
    const std::string path = GetGamePyItemSpritePath((obstacle->strFrameName + ".png").c_str());
    eng::Sprite* look = path.empty() ? nullptr : eng::Sprite::create(path);
    if (!look) return;
    user->ShowItemEffectToMe(&item);
    look->setAnchorPoint({0, 0});
    look->setPosition({0, 0});
    user->addChild(look, 30);
    // The list entry carries the added picture, which ties it to the item's entry on the user.
    user->AddItemAttkList(&item, look);
    user->HideHeroBody();
    const float t = TileSize();
    // Cutting off the fraction gives the cell: with 40-pixel tiles, x 130 is column 3, whose
    // centre is 140.
    const int c = int(at.x / t), r = int(at.y / t);
    user->setPosition({float(c) * t + t / 2, float(r) * t + t / 2});
}

// A copy of the user with 5 hp that draws fire and does not fire itself.
void GamePalyLayer::mirrorCopy(_item_data_Info& item, TankSprite* user, const eng::Vec2& at) {
    TankSprite* copy = TankSprite::initHeroType(user->nHeroID);
    if (!copy) return;
    copy->SetBulletType(0);
    copy->ShowTankRotation(5);
    copy->doFootAction(5);
    addChild(copy, 4);
    copy->SetHeroColor(user->GetHeroColor());
    copy->nPlayerID = user->nPlayerID;
    copy->bSpecialShot = 1;
    copy->bSpecialShotIsSkill = 0;
    copy->nWeaponID = user->nWeaponID;
    copy->nHeroMaxBlood = user->nHeroMaxBlood;
    copy->nHeroBlood = 5;
    copy->setTag(BattleNodeTag::Hero);
    copy->setPosition(at);
    copy->createcpSpaceObject();
    vecMirrorHeroes.emplace_back(copy);
    // The entry goes to the user's list, so the item's run is tied to the user and not to the
    // copy.
    user->AddItemAttkList(&item, copy);
}

// The user rises over the field and its weapon drops flying bombs while the item lasts.
void GamePalyLayer::flyBombForm(_item_data_Info& item, TankSprite* user, InputLayer* hud) {
    user->bEffectFlags.bFlyBombMode = 1;
    // Must be set before the shadow is placed below, since its offset reads this height.
    user->nFlagHeight = 70;
    int lift = 0;
    // A hero without a record gets no extra lift.
    if (const _heroInfo* rec = tables()->GetHeroInfo(user->nHeroID)) lift = rec->nClothesHeight;
    user->stopBodyAction();
    const eng::Size size = user->getContentSize();
    EffectSprite* form = EffectSprite::initEffectType(2, item.nItemEffectID, 0, true);
    if (form) {
        form->setAnchorPoint({0.5f, 0});
        form->setPosition({size.width / 2, size.height + 30 + float(lift)});
        user->addChild(form, 100);
        if (EffectSprite* shadow = EffectSprite::initEffectType(2, item.nSubEffectID, 0, false)) {
            const eng::Size box = form->getContentSize();
            // The shadow is placed in the form's space, so it has to come back down past the user.
            // With a user 80 high, a form 60 high and no lift, the form starts at 110 and the
            // shadow is at 30 - 80 - 70 - 30 = -150, which is -40 in the user's space.
            shadow->setPosition({box.width / 2, box.height / 2 - size.height - float(user->nFlagHeight) - 30});
            form->addChild(shadow, 100);
        }
    }
    // Runs with a null form too, so the mode is entered in the list even without its picture.
    user->AddItemAttkList(&item, form);
    if (user == pMyHero) hud->SetWeaponButtonFlyBomb();
}

// Firing: weapon bullets, the seats' cool-downs and the effects shown on the field.
#include "battle/GamePalyLayer.h"
#include "battle/WeaponRules.h"
#include "battle/units/BulletSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

namespace {
// Turns a fire request into something on the field and keeps the cool-down counts of the seats in
// CBattleRoom. SendBulletBomb and SendBulletDirectBomb both end in fireEntry, which finds the hero
// by player id and, by kind, hands over to the skill or item code or fires a weapon itself. A
// weapon either flies as a bullet that ends in doWeaponShootEnd, or goes through placeWeapon,
// whose hidden placeholder waits for doWeaponShootPut to stand the blast. Cool-downs live in the
// seat, not the hero, so id lookups go through seatOf.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// The result points into the room's own array, so a write through it changes the seat itself. Zero
// is refused first, as it would otherwise match a seat whose nPlayerID is 0.
_RoomPlayerInfo* seatOf(uint64_t playerId) {
    if (playerId == 0) return nullptr;
    for (_RoomPlayerInfo& seat : CBattleRoom.seats)
        if (seat.nPlayerID == playerId) return &seat;
    return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- effects

void GamePalyLayer::ShowGameEffect(int effectId, const eng::Vec2& position, int, int z) {
    EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true);
    if (!e) return;
    e->setPosition(position);
    // The half turn offsets the turned field that colour 0 sees.
    if (nColor == 0) e->setRotation(180);
    addChild(e, z);
}

void GamePalyLayer::ShowParticleExple(int weaponId, const eng::Vec2& position) {
    if (_weapon_data_Info* w = tables()->GetMapWeaponDataInfo(weaponId)) ShowGameEffect(w->nExplodeEffectID, position, 0, 50);
}

void GamePalyLayer::ShowAttackParticleExple(int weaponId, const eng::Vec2& position) {
    ShowParticleExple(weaponId, position);
}

// ---------------------------------------------------------------- cool-downs

bool GamePalyLayer::GetWeaponCanUse(uint64_t id) {
    // An id without a seat counts as not ready, so callers need no check of their own.
    _RoomPlayerInfo* s = seatOf(id);
    return s && WeaponReady(*s);
}
bool GamePalyLayer::GetSkillCanUse(uint64_t id) {
    _RoomPlayerInfo* s = seatOf(id);
    return s && SkillReady(*s);
}
bool GamePalyLayer::GetSkillExtCanUse(uint64_t id) {
    _RoomPlayerInfo* s = seatOf(id);
    return s && SkillExtReady(*s);
}
// fireEntry calls this for a weapon and ClearSkillCanUse for a skill; it leaves the extra skill's
// count alone.
void GamePalyLayer::ClearWeaponCanUse(uint64_t id) {
    if (_RoomPlayerInfo* s = seatOf(id)) s->nWeaponCDCount = 0;
}
void GamePalyLayer::ClearSkillCanUse(uint64_t id) {
    if (_RoomPlayerInfo* s = seatOf(id)) s->nSkillCDCount = 0;
}
void GamePalyLayer::ClearSkillExtCanUse(uint64_t id) {
    if (_RoomPlayerInfo* s = seatOf(id)) s->nSkillExtCDCount = 0;
}
int GamePalyLayer::GetMyWeaponCdPercent() {
    _RoomPlayerInfo* s = pMyHero ? seatOf(pMyHero->nPlayerID) : nullptr;
    return s ? CooldownPercent(s->nWeaponCDCount, s->nWeaponCD) : 0;
}
int GamePalyLayer::GetMySkillCdPercent() {
    _RoomPlayerInfo* s = pMyHero ? seatOf(pMyHero->nPlayerID) : nullptr;
    return s ? CooldownPercent(s->nSkillCDCount, s->nSkillCD) : 0;
}
int GamePalyLayer::GetMySkillExtCdPercent() {
    _RoomPlayerInfo* s = pMyHero ? seatOf(pMyHero->nPlayerID) : nullptr;
    return s ? CooldownPercent(s->nSkillExtCDCount, s->nSkillExtCD) : 0;
}

void GamePalyLayer::CheckButtonCdValue() {
    // The walk goes over heroes, not seats, so a seat's counts stand still while its hero is
    // released, removed from the room or not in the list.
    for (const auto& hero : vecHeroList) {
        if (!hero || hero->bReleased || hero->bRemovedFromRoom) continue;
        // nSeatID is used as an array index just below, so values outside 0 to 7 must stop here.
        if (hero->nSeatID < 0 || hero->nSeatID > 7) continue;
        StepSeatCooldowns(CBattleRoom.seats[hero->nSeatID], nRoomBombMode == 1, hero->bEffectFlags.bFlyBombMode);
    }
}

void GamePalyLayer::RecoverHeroCD(uint64_t id) {
    if (_RoomPlayerInfo* s = seatOf(id)) RecoverSeatCooldowns(*s);
}

// ---------------------------------------------------------------- firing

void GamePalyLayer::SendBulletBomb(uint64_t playerId, int kind, int id, const eng::Vec2& position) {
    fireEntry(playerId, kind, id, position, 0, nullptr, true);
}

void GamePalyLayer::SendBulletDirectBomb(uint64_t playerId, int kind, int id, const eng::Vec2& position,
                                         int direction, _Event_Data_Info* event) {
    fireEntry(playerId, kind, id, position, direction, event, false);
}

// With local set, the direction argument is ignored and the hero's own facing is used; otherwise
// the direction comes from the caller. Shooting is reset and the attack action played before the
// kind is checked, so a refused kind still shows them.
void GamePalyLayer::fireEntry(uint64_t playerId, int kind, int id, const eng::Vec2& position, int direction,
                              _Event_Data_Info* event, bool local) {
    if (!seatOf(playerId)) return;
    TankSprite* hero = nullptr;
    for (const auto& h : vecHeroList)
        if (h && h->nPlayerID == playerId) {
            hero = h.get();
            break;
        }
    if (!hero || hero->bRemovedFromRoom == 1) return;
    hero->SetShooting(false);
    hero->doAttckAction();
    // The local entry aims by the facing, mirrored on a turned field; the bullet keeps the facing.
    const int facing = local ? hero->nTankRotaion : direction;
    int flight = facing;
    if (local && nColor == 0 && facing >= 2 && facing <= 5) flight = facing ^ 1;  // 2<->3, 4<->5
    if (kind < 6 || kind > 10) return;
    // Stealth and fly-bomb mode block skills and items. A blocked skill keeps its cool-down count,
    // because the count is zeroed only after a cast.
    const bool canUse = !hero->bEffectFlags.bStealth && !hero->bEffectFlags.bFlyBombMode;
    if (kind == 7) {
        if (canUse) {
            UseSkillWeapon(hero, 7, id, event, position);
            ClearSkillCanUse(playerId);
        }
        return;
    }
    if (kind != 6) {
        if (canUse) UseItemWeapon(hero, kind, id, event, position);
        return;
    }
    // The count is zeroed before the weapon is looked up, so a fly bomb, a cross bomb and even an
    // unknown weapon id all use up the weapon's cool-down.
    ClearWeaponCanUse(playerId);
    if (hero->bEffectFlags.bFlyBombMode) {
        SendFlyBomb(hero, local ? eng::Vec2(0, 0) : position);
        return;
    }
    if (!local && nRoomBombMode == 1) {
        SendCorssBomb(hero, position);
        return;
    }
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(id);
    if (!weapon || flight < 2 || flight > 5) return;
    if (weapon->nWeaponKind == 1) {
        placeWeapon(hero, id, facing, flight, position, local);
        return;
    }
    if (weapon->nWeaponKind != 0) return;
    // The picture is chosen by the unmirrored facing, while the path below follows flight. For a
    // local shot with nColor 0 and facing 2, the bullet is made for 2 and flies along 3.
    BulletSprite* bullet = MakeWeaponShot(id, facing);
    if (!bullet) return;
    bullet->SetBulletColor(hero->nHeroColor);
    bullet->pShooter = hero;
    bullet->nWeaponID = id;
    // A local shot takes the hero's attack value. For the other entry, the damage MakeWeaponShot
    // left on the bullet is the base that the hero's attack delta adjusts, so this must run after
    // the bullet is made.
    bullet->nDamage = local ? hero->GetHeroAttackValue() : RemoteBulletDamage(bullet->nDamage, hero->nAttackDelta);
    const int z = GetZOrderValue(position);
    const float range = float(weapon->nRange) * TileSize();
    const float seconds = BulletFlightSeconds(weapon->nFlyTime, hero->nBulletTimePercent);
    // Both points are measured from the cast position, so the 30 pixel lead shortens the flight,
    // not the reach. With 80 pixel tiles and nRange 5, the bullet ends 400 pixels away and travels
    // 370 in the full flight time.
    eng::Vec2 start = position, end = position;
    int depth = z;
    switch (flight) {
        case 2: start.x -= 30, end.x -= range, depth = z + 1; break;
        case 3: start.x += 30, end.x += range, depth = z + 1, bullet->setEffectFlipX(true); break;
        case 4:
            start.y += 30, end.y += range;
            // Up the field is towards the viewer for colour 0, so the bullet is drawn on top at
            // 30. For colour 1 it runs away from the viewer and stays at its row, or one below it
            // when not local. The default case mirrors this.
            depth = local ? (nColor == 0 ? 30 : z) : (nColor == 1 ? z - 1 : 30);
            break;
        default:
            start.y -= 30, end.y -= range;
            depth = local ? (nColor == 1 ? 30 : z) : (nColor == 0 ? z - 1 : 30);
            break;
    }
    if (local && nColor == 0 && (flight == 2 || flight == 3)) bullet->setEffectFlipY(true);
    bullet->setPosition(start);
    addChild(bullet, z);
    AddBulletThrowArray(bullet);
    bullet->addEffect();
    bullet->nFlyDirection = flight;
    bullet->setLocalZOrder(depth);
    if (local && nColor == 0) bullet->setRotation(180);
    bullet->nSoundHandle = PlaySoundsEffect(weapon->nSoundID, weapon->nSoundLoop != 0);
    bullet->runAction(eng::moveThenCall(seconds, end, [this](eng::Node* n) { doWeaponShootEnd(n); }));
}

// Starts a weapon that is set down beside the hero instead of flying. The placeholder carries
// shooter, weapon id, direction and place through the delay, while the charge effect is what the
// player sees.
void GamePalyLayer::placeWeapon(TankSprite* hero, int weaponId, int facing, int direction, const eng::Vec2& position,
                                bool local) {
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(weaponId);
    if (!weapon) return;
    hero->nFireRecover = 0;
    if (_RoomPlayerInfo* s = seatOf(hero->nPlayerID)) s->nMoveState = 1;
    BulletSprite* placeholder = MakeWeaponShot(weaponId, facing);
    if (!placeholder) return;
    placeholder->SetBulletColor(hero->nHeroColor);
    placeholder->pShooter = hero;
    if (local) placeholder->nDamage = hero->GetHeroAttackValue();
    placeholder->nWeaponID = weaponId;
    placeholder->setPosition({-4096, -4096});
    const int z = GetZOrderValue(position);
    addChild(placeholder, z);
    placeholder->nFlyDirection = direction;
    EffectSprite* charge = EffectSprite::initEffectType(1, weapon->nEffectID, 0, !local);
    if (!charge) {
        // The placeholder is already a child of the layer but has no action yet, so without this
        // it would stay parked off the field.
        release_sprite(placeholder);
        return;
    }
    // The charge is centred half a bullet width plus a scaled 38 pixels from the hero. With width
    // 100 and scale 1 that is 88, so direction 2 from x 500 puts it at 412.
    const float h = placeholder->fBulletWidth / 2, t = 38.0f * nScaleUIPercent;
    eng::Vec2 at = position;
    float turn = 0;
    int depth = z + 1;
    switch (direction) {
        case 2: at.x -= h + t; break;
        case 3: at.x += h + t, turn = 180; break;
        case 4: at.y += h + t, turn = 90, depth = nColor == 1 ? z - 1 : 30; break;
        default: at.y -= h + t, turn = -90, depth = nColor == 0 ? z - 1 : 30; break;
    }
    charge->setPosition(at);
    charge->setRotation(turn);
    addChild(charge, depth);
    // doWeaponShootPut reads this depth and the stored position back, so the blast stands exactly
    // where the charge was shown.
    placeholder->setLocalZOrder(depth);
    placeholder->ptEffectPos = at;
    placeholder->runAction(eng::Sequence::create(
        eng::DelayTime::create(float(weapon->nPutDelay) / 100.0f),
        eng::CallFuncN::create([this](eng::Node* n) { doWeaponShootPut(n); })));
}

void GamePalyLayer::doWeaponShootPut(eng::Node* node) {
    auto* placeholder = dynamic_cast<BulletSprite*>(node);
    if (!placeholder) return;
    // This runs from the placeholder's own action, and both stopping that action and releasing the
    // sprite can drop references. The extra one keeps the object alive until the method returns.
    eng::RefPtr<BulletSprite> keep(placeholder);
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(placeholder->nWeaponID);
    const int direction = placeholder->nFlyDirection;
    BulletSprite* blast = weapon ? MakeWeaponShot(placeholder->nWeaponID, direction) : nullptr;
    if (blast) {
        blast->SetBulletColor(placeholder->GetBulletColor());
        blast->pShooter = placeholder->pShooter;
        blast->nWeaponID = placeholder->nWeaponID;
        blast->setPosition(placeholder->ptEffectPos);
        // The picture points along direction 2 unturned, so these angles must match the ones
        // placeWeapon gives the charge.
        blast->setRotation(direction == 4 ? 90 : direction == 5 ? -90 : direction == 3 ? 180 : 0);
        blast->nFlyDirection = direction;
        addChild(blast, placeholder->getLocalZOrder());
        // the blast stands whole seconds
        blast->runAction(eng::Sequence::create(
            eng::DelayTime::create(float(weapon->nPutTime / 100)),
            eng::CallFuncN::create([this](eng::Node* n) { doWeaponShootEnd(n); })));
    }
    placeholder->stopAllActions();
    // Runs even when no blast could be made, so the placeholder never outlives its delay.
    release_sprite(placeholder);
}

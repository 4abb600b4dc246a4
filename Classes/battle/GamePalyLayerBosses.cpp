// How computer units fire: the gate (pulled, sheep, barred; the fire interval), the pause a shot
// holds the unit in, the ordinary bullet or charge, and the bosses' patterns, each with muzzles
// taken from the weapon's position record around the centre of the boss's body.
#include "battle/GamePalyLayer.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "ui/EffectSprite.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

constexpr int kMoveActionTag = 1000;
constexpr int kPauseActionTag = 900;
constexpr float kBulletPauseSeconds = 0.01f;
// Coordinate given to a charge's placeholder on both axes, far off the map, so that it is out of
// sight until the weapon's delay has run.
constexpr float kParked = -4096;
constexpr int kPlaceholderDepth = 30;
constexpr int kChargeDepth = 29;
constexpr float kMuzzleLead = 30;  // unscaled pixels ahead of the unit an ordinary bullet starts
constexpr float kUpOvershoot = 150;  // unscaled pixels a boss bullet flies beyond its range upwards

// The range test needs the four facings to be consecutive values, Left lowest and Down highest.
// The switches below rely on it: once it has passed, their default branch can only mean Down.
bool isFacing(int f) { return f >= TankRotation::Left && f <= TankRotation::Down; }

// Degrees that turn a charge effect drawn facing left, so Left needs no turn. Any value outside
// the four facings also gives 0.
float turnFor(int f) { return f == TankRotation::Right ? 180 : f == TankRotation::Up ? 90 : f == TankRotation::Down ? -90 : 0; }

struct Records {
    _weapon_data_Info* weapon = nullptr;
    _weapon_postion_Info* pos = nullptr;
    explicit operator bool() const { return weapon && pos; }
};

// The position record hangs off the weapon's own column, so an unknown weapon leaves both pointers
// null. Callers test the whole result, which is true when both records were found.
Records recordsOf(int weaponId) {
    Records r;
    r.weapon = tables()->GetMapWeaponDataInfo(weaponId);
    if (r.weapon) r.pos = tables()->GetMapWeaponPostionInfo(r.weapon->nCol32);
    return r;
}

// The three muzzle points of a facing around the body's centre c.
struct Muzzles {
    eng::Vec2 a, b, centre;
};

// Column pairs 2/3 and 4/5 serve the sideways facings, 6/7 and 8/9 the vertical ones. The default
// branch takes whatever is not Left, Right or Up, so callers check isFacing first.
Muzzles muzzlesFor(const eng::Vec2& c, const _weapon_postion_Info& p, int f) {
    const float p2 = p.nCol2, p3 = p.nCol3, p4 = p.nCol4, p5 = p.nCol5;
    const float p6 = p.nCol6, p7 = p.nCol7, p8 = p.nCol8, p9 = p.nCol9;
    switch (f) {
        case TankRotation::Left:
            // With c = (100, 200), p2 = 10, p3 = 5, p4 = 20 and p5 = 3 this gives a = (130, 202),
            // b = (90, 208) and the centre (110, 205).
            return {{c.x + p2 + p4, c.y + p3 - p5}, {c.x + p2 - p4, c.y + p3 + p5}, {c.x + p2, c.y + p3}};
        case TankRotation::Right:
            return {{c.x - p2 + p4, c.y + p3 + p5}, {c.x - p2 - p4, c.y + p3 - p5}, {c.x - p2, c.y + p3}};
        case TankRotation::Up:
            return {{c.x - p6 - p8, c.y + p7 + p9}, {c.x + p6 + p8, c.y + p7 + p9}, {c.x - p6, c.y + p7}};
        default:
            return {{c.x + p6 + p8, c.y + p7 + p9}, {c.x + p6 - p8, c.y + p7 + p9}, {c.x - p6, c.y + p7}};
    }
}

// The boss patterns' charge geometry: where the charge stands from its muzzle, turned or drawn for
// the facing, and its depths.
enum class ChargeStyle { Turned, Drawn, SnowBall, Worm };
}  // namespace

// Depths of computer shots by the unit's row.
static int flightDepth(const GamePalyLayer& layer, float y) {
    const double T = GamePalyLayer::TileSize();
    // Rows count down as y grows, so a shot lower on the map gets the higher depth and is drawn in
    // front. With 13 rows and a 50-pixel tile, y = 200 gives 13 - 4 = 9 and y = 400 gives 5.
    return layer.nMapRows - int(y / T);
}
static int upChargeDepth(const GamePalyLayer& layer, float y) {
    const double T = GamePalyLayer::TileSize();
    // Lifting y by 30 moves the charge into the next row's depth before the unit's centre reaches
    // that row, and the 2 puts it further back. With 13 rows and a 50-pixel tile, y = 200 gives 13
    // - 4 - 2 = 7.
    return layer.nMapRows - int(int(y + 30) / T) - 2;
}
static int snowChargeDepth(const GamePalyLayer& layer, float y) {
    const double T = GamePalyLayer::TileSize();
    // The same lift of 30 without the 2: with 13 rows and a 50-pixel tile, y = 230 gives 13 - 5 =
    // 8, where flightDepth gives 9.
    return layer.nMapRows - int(int(y + 30) / T);
}

namespace {
// The unit stands while its shot goes: its walk stops and its walking flag holds for the pause.
void firingPause(GamePalyLayer& layer, TankSprite* unit, const _weapon_data_Info& weapon) {
    float seconds;
    // Kind 0 holds the unit for a fixed moment. Kind 1 reads hundredths of a second, so 45 holds
    // it for 0.45 s. Anything else, including a kind 1 weapon without a positive value, returns
    // before the walk is touched.
    if (weapon.nWeaponKind == 0) seconds = kBulletPauseSeconds;
    else if (weapon.nWeaponKind == 1 && weapon.nCol36 > 0) seconds = float(weapon.nCol36) / 100.0f;
    else return;
    // Only the action with the walk's tag is stopped; other actions on the unit keep running. The
    // flag set next stays until the pause's callback hands the unit to ComputerDelayMoveingEnd.
    unit->stopActionByTag(kMoveActionTag);
    unit->SetTankMove(1);
    eng::Action* pause = eng::Sequence::create(
        eng::DelayTime::create(seconds),
        eng::CallFuncN::create([&layer](eng::Node* n) { layer.ComputerDelayMoveingEnd(n); }));
    pause->setTag(kPauseActionTag);
    unit->runAction(pause);
}

// Makes the shot and marks it with what ReadBullet later hands to the contact rules: shooter,
// weapon and colour. It is not yet in the layer; the caller positions and adds it.
BulletSprite* shotFor(GamePalyLayer& layer, TankSprite* unit, int weaponId, int direction) {
    BulletSprite* bullet = layer.MakeWeaponShot(weaponId, direction);
    if (!bullet) return nullptr;
    bullet->setTag(BattleNodeTag::WeaponBullet);
    bullet->pShooter = unit;
    bullet->nWeaponID = weaponId;
    bullet->SetBulletColor(unit->GetHeroColor());
    return bullet;
}

// Flight: effect, sound, a move over the unit's flight time, then the shot's end.
void fly(GamePalyLayer& layer, BulletSprite* bullet, const _weapon_data_Info& weapon, const TankSprite* unit,
         const eng::Vec2& end) {
    bullet->addEffect();
    bullet->nSoundHandle = PlaySoundsEffect(weapon.nSoundID, weapon.nSoundLoop != 0);
    // The flight time is in hundredths of a second, so 60 means 0.6 s. It does not depend on the
    // distance, so a longer path makes a faster bullet.
    bullet->runAction(eng::Sequence::create(
        eng::MoveTo::create(float(unit->nWeaponFlyTime) / 100.0f, end),
        eng::CallFuncN::create([&layer](eng::Node* n) { layer.doWeaponShootEnd(n); })));
}

// A charge: the parked placeholder that turns into the blast after the weapon's delay.
void arm(GamePalyLayer& layer, BulletSprite* placeholder, const _weapon_data_Info& weapon, const eng::Vec2& at) {
    // The placeholder's own position is the parked one, so the point of the blast has to travel
    // with it separately.
    placeholder->ptEffectPos = at;
    // The delay is in hundredths of a second: 150 sets the blast off after 1.5 s. The action runs
    // on the placeholder, so releasing the placeholder earlier also drops the blast.
    placeholder->runAction(eng::Sequence::create(
        eng::DelayTime::create(float(weapon.nPutDelay) / 100.0f),
        eng::CallFuncN::create([&layer](eng::Node* n) { layer.doWeaponShootPut(n); })));
}

// Two directions are kept apart here: direction is the one the shot is made for, flyDirection the
// one stored on it for later. The result is already a child of the layer, so a caller that gives
// up must release it.
BulletSprite* parkedPlaceholder(GamePalyLayer& layer, TankSprite* unit, int weaponId, int direction, int flyDirection,
                                int depth) {
    BulletSprite* placeholder = shotFor(layer, unit, weaponId, direction);
    if (!placeholder) return nullptr;
    placeholder->setPosition({kParked, kParked});
    layer.addChild(placeholder, depth);
    placeholder->nFlyDirection = flyDirection;
    return placeholder;
}

// The ordinary shot of a computer unit: f is the facing the bullet flies and the charge stands
// along, a the direction its placeholder is made for.
void ordinaryShot(GamePalyLayer& layer, TankSprite* unit, int f, int a, int weaponId, const _weapon_data_Info& weapon) {
    if (!isFacing(f)) return;
    const eng::Vec2 P = unit->getPosition();
    // Range is counted in tiles: 5 tiles of 50 pixels make R = 250.
    const float R = unit->nWeaponRange * GamePalyLayer::TileSize();
    if (weapon.nWeaponKind == 0) {
        BulletSprite* bullet = shotFor(layer, unit, weaponId, f);
        if (!bullet) return;
        layer.addChild(bullet, flightDepth(layer, P.y));
        // The end is measured from the unit and not from the muzzle, so the lead is part of the
        // range. Firing left from x = 500 with R = 250, the bullet starts at 470 and ends at 250,
        // a flight of 220.
        eng::Vec2 start = P, end = P;
        switch (f) {
            case TankRotation::Left: start.x -= kMuzzleLead, end.x -= R; break;
            // The bullet's effect is flipped for Right alone, and this happens before fly adds the
            // effect.
            case TankRotation::Right: start.x += kMuzzleLead, end.x += R, bullet->setEffectFlipX(true); break;
            case TankRotation::Up: start.y += kMuzzleLead, end.y += R; break;
            default: start.y -= kMuzzleLead, end.y -= R; break;
        }
        bullet->setPosition(start);
        fly(layer, bullet, weapon, unit, end);
        return;
    }
    if (weapon.nWeaponKind != 1) return;
    unit->nFireRecover = 0;
    // The placeholder has to exist before the charge is placed, because the charge's offset is
    // worked out from its fBulletWidth.
    BulletSprite* placeholder = parkedPlaceholder(layer, unit, weaponId, a, f, kPlaceholderDepth);
    if (!placeholder) return;
    EffectSprite* charge = EffectSprite::initEffectType(1, weapon.nEffectID, 0, true);
    if (!charge) {
        // No blast is armed yet, so without this release the parked placeholder would stay in the
        // layer for good.
        layer.release_sprite(placeholder);
        return;
    }
    // Half the shot's width plus half a tile puts the charge's near edge on the edge of the unit's
    // tile. With a width of 200 and a tile of 50 the centre lies 125 away and the charge covers 25
    // to 225.
    const float h = placeholder->fBulletWidth / 2, t = GamePalyLayer::TileSize() / 2;
    eng::Vec2 at = P + eng::Vec2(f == TankRotation::Left ? -(h + t) : f == TankRotation::Right ? h + t : 0,
                                 f == TankRotation::Up ? h + t : f == TankRotation::Down ? -(h + t) : 0);
    charge->setPosition(at);
    charge->setRotation(turnFor(f));
    // A charge pointing up takes a depth from the unit's row; the other facings use one fixed
    // depth, just below the placeholder's.
    layer.addChild(charge, f == TankRotation::Up ? upChargeDepth(layer, P.y) : kChargeDepth);
    arm(layer, placeholder, weapon, at);
}

// A boss bullet from muzzle M along e; false when it could not be made.
bool bossBullet(GamePalyLayer& layer, TankSprite* unit, int weaponId, const _weapon_data_Info& weapon, int e,
                const eng::Vec2& M, bool snowBall) {
    if (!isFacing(e)) return false;
    BulletSprite* bullet = shotFor(layer, unit, weaponId, e);
    if (!bullet) return false;
    const int z0 = flightDepth(layer, unit->getPositionY());
    bullet->setPosition(M);
    layer.addChild(bullet, z0);
    // A snowball flying up goes two depths further back than its row, for example 7 instead of 9.
    // In the other facings the depth stays as added.
    if (snowBall) bullet->setLocalZOrder(e == TankRotation::Up ? z0 - 2 : z0);
    // Unlike the ordinary shot, the range here runs from the muzzle, so the whole of R is flown.
    // Upwards the extra stretch is covered in the same flight time.
    const float R = unit->nWeaponRange * GamePalyLayer::TileSize();
    eng::Vec2 end = M;
    switch (e) {
        case TankRotation::Left: end.x -= R; break;
        case TankRotation::Right: end.x += R, bullet->setEffectFlipX(true); break;
        case TankRotation::Up: end.y += R + kUpOvershoot; break;
        default: end.y -= R; break;
    }
    fly(layer, bullet, weapon, unit, end);
    return true;
}

void bossPair(GamePalyLayer& layer, TankSprite* unit, int weaponId, const _weapon_data_Info& weapon, int e,
              const Muzzles& m) {
    // The second bullet is tried only when the first was made, so a failure at muzzle a leaves
    // muzzle b silent too.
    if (bossBullet(layer, unit, weaponId, weapon, e, m.a, false)) bossBullet(layer, unit, weaponId, weapon, e, m.b, false);
}

// A boss charge at muzzle M: f the facing it stands along, e the placeholder's direction, fly the
// blast's direction.
void bossCharge(GamePalyLayer& layer, TankSprite* unit, int weaponId, const _weapon_data_Info& weapon, ChargeStyle style,
                int f, int e, int flyDirection, const eng::Vec2& M) {
    if (!isFacing(f)) return;
    unit->nFireRecover = 0;
    const float y = unit->getPositionY();
    const bool snow = style == ChargeStyle::SnowBall;
    const int zc = snowChargeDepth(layer, y);
    // Snowball charges follow the unit's row in every facing, one step further back when pointing
    // up. The other styles do so only for Up and otherwise take the fixed charge depth.
    const int depth = snow ? (f == TankRotation::Up ? zc - 1 : zc)
                           : (f == TankRotation::Up ? upChargeDepth(layer, y) : kChargeDepth);
    // A snowball's placeholder shares the depth of its charge; the other styles use the common
    // placeholder depth.
    BulletSprite* placeholder = parkedPlaceholder(layer, unit, weaponId, e, flyDirection, snow ? depth : kPlaceholderDepth);
    if (!placeholder) return;
    const bool turned = style == ChargeStyle::Turned || style == ChargeStyle::Worm;
    // There are two ways to face the charge: turned styles ask for picture 0 and rotate it below,
    // while the others pass the facing to the effect and are left unrotated. Doing both would turn
    // the charge twice.
    EffectSprite* charge = EffectSprite::initEffectType(1, weapon.nEffectID, turned ? 0 : f, true);
    if (!charge) {
        layer.release_sprite(placeholder);
        return;
    }
    if (turned) charge->setRotation(turnFor(f));
    // The charge's centre goes half the shot's width out from the muzzle and is pulled back by
    // part of the unit's width. With wb = 100 and H = 80, facing left shifts x by -60, or by -20
    // for the worm, which takes the full width.
    const float wb = placeholder->fBulletWidth / 2, H = unit->fHeroWidth;
    const bool worm = style == ChargeStyle::Worm;
    eng::Vec2 at = M;
    switch (f) {
        case TankRotation::Left: at.x += -wb + (worm ? H : H / 2); break;
        case TankRotation::Right: at.x += wb - (worm ? H : H / 2); break;
        // Facing up, the worm is pulled back by half its width like the other styles.
        case TankRotation::Up: at.y += wb - H / 2; break;
        default: at.y += -wb + (worm ? H : H / 2); break;
    }
    charge->setPosition(at);
    layer.addChild(charge, depth);
    arm(layer, placeholder, weapon, at);
}

// The patterns' common start: both records again and the pause once more; the records or null.
Records patternStart(GamePalyLayer& layer, TankSprite* unit, int weaponId) {
    // The patterns are methods of their own and check their arguments again here. A null unit or a
    // missing record gives an empty result before any pause is started, and callers must test it
    // before using the unit.
    Records r = recordsOf(weaponId);
    if (!unit || !r) return {};
    firingPause(layer, unit, *r.weapon);
    return r;
}

using Pattern = void (GamePalyLayer::*)(TankSprite*, int, int);

// A null result means the unit has no pattern of its own and fires the ordinary shot. Types 7 to
// 15 share the snowball pattern.
Pattern patternOf(int heroType) {
    switch (heroType) {
        case 2: return &GamePalyLayer::RobotBossSendBomb;
        case 3: return &GamePalyLayer::WormBossSendBomb;
        case 4: return &GamePalyLayer::FishBossSendBomb;
        case 5: return &GamePalyLayer::WaterBossSendBomb;
        case 6: return &GamePalyLayer::SantaclausBossSendBomb;
        default: return heroType >= 7 && heroType <= 15 ? &GamePalyLayer::SnowBallBossSendBomb : nullptr;
    }
}
}  // namespace

// ------------------------------------------------------------------ the two entries

void GamePalyLayer::MonsterSendBulletBomb(TankSprite* unit, int a, int weaponId) {
    if (!unit) return;
    const _hero_effect_flags& fx = unit->bEffectFlags;
    // This check comes before the pause, so a barred unit keeps walking and plays no weapon
    // action.
    if (fx.bPulled || fx.bSheep || fx.bNoFire) return;
    const Records r = recordsOf(weaponId);
    if (!r) return;
    const int f = unit->GetnTankRotaion();
    firingPause(*this, unit, *r.weapon);
    unit->doWeaponAction(f);
    // The interval is asked after the pause and the weapon action have begun, so a unit that may
    // not fire yet still stops and plays the action.
    if (!unit->GetMonsterWeaponInterval()) return;
    if (Pattern pattern = patternOf(unit->GetHeroType())) (this->*pattern)(unit, a, weaponId);
    else ordinaryShot(*this, unit, f, a, weaponId, *r.weapon);
}

// This entry skips the status flags and the interval, and d serves as both facing and placeholder
// direction. Of the boss patterns only the robot's uses the direction passed in; the others that
// fire read the unit's own facing.
void GamePalyLayer::MonsterSendBullet(TankSprite* unit, int d, int weaponId) {
    if (!unit) return;
    const Records r = recordsOf(weaponId);
    if (!r) return;
    firingPause(*this, unit, *r.weapon);
    unit->doWeaponAction(d);
    if (Pattern pattern = patternOf(unit->GetHeroType())) (this->*pattern)(unit, d, weaponId);
    else ordinaryShot(*this, unit, d, d, weaponId, *r.weapon);
}

// ------------------------------------------------------------------ the bosses

void GamePalyLayer::RobotBossSendBomb(TankSprite* unit, int a, int weaponId) {
    const Records r = patternStart(*this, unit, weaponId);
    if (!r || !isFacing(a)) return;
    const Muzzles m = muzzlesFor(unit->GetHeroCenterPostion(), *r.pos, a);
    // Flying weapons leave from the two side muzzles, charges from the centre one.
    if (r.weapon->nWeaponKind == 0) bossPair(*this, unit, weaponId, *r.weapon, a, m);
    else if (r.weapon->nWeaponKind == 1) bossCharge(*this, unit, weaponId, *r.weapon, ChargeStyle::Turned, a, a, a, m.centre);
}

// The worm's flying weapon fires the fish's pair: a bullet parked at its centre would blast at
// the layer's origin.
void GamePalyLayer::WormBossSendBomb(TankSprite* unit, int, int weaponId) {
    Records r = recordsOf(weaponId);
    if (!unit || !r) return;
    // This must come before firingPause: run after it, it would remove the pause together with the
    // callback that ends it. It also clears the pause the entry has just started.
    unit->stopAllActions();
    firingPause(*this, unit, *r.weapon);
    const int f = unit->GetnTankRotaion();
    if (!isFacing(f)) return;
    const Muzzles m = muzzlesFor(unit->GetHeroCenterPostion(), *r.pos, f);
    if (r.weapon->nWeaponKind == 0) {
        bossPair(*this, unit, weaponId, *r.weapon, f, m);
    } else if (r.weapon->nWeaponKind == 1) {
        // Each charge has its own placeholder and delay, so the second goes ahead even if the
        // first could not be made.
        bossCharge(*this, unit, weaponId, *r.weapon, ChargeStyle::Worm, f, f, f, m.a);
        bossCharge(*this, unit, weaponId, *r.weapon, ChargeStyle::Worm, f, f, f, m.b);
    }
}

void GamePalyLayer::FishBossSendBomb(TankSprite* unit, int, int weaponId) {
    const Records r = patternStart(*this, unit, weaponId);
    // patternStart accepts a null unit, so the facing is read behind a check of its own and the
    // combined test follows.
    const int f = unit ? unit->GetnTankRotaion() : 0;
    if (!r || !isFacing(f)) return;
    const Muzzles m = muzzlesFor(unit->GetHeroCenterPostion(), *r.pos, f);
    // The charge is drawn for the facing f, while its placeholder is made for Left whatever the
    // facing and carries f as its flying direction.
    if (r.weapon->nWeaponKind == 0) bossPair(*this, unit, weaponId, *r.weapon, f, m);
    else if (r.weapon->nWeaponKind == 1)
        bossCharge(*this, unit, weaponId, *r.weapon, ChargeStyle::Drawn, f, TankRotation::Left, f, m.centre);
}

// The pattern consists of the pause alone: the unit stands for the weapon's time and no shot is
// made.
void GamePalyLayer::WaterBossSendBomb(TankSprite* unit, int, int weaponId) { patternStart(*this, unit, weaponId); }

void GamePalyLayer::SantaclausBossSendBomb(TankSprite* unit, int a, int weaponId) { FishBossSendBomb(unit, a, weaponId); }

void GamePalyLayer::SnowBallBossSendBomb(TankSprite* unit, int, int weaponId) {
    const Records r = patternStart(*this, unit, weaponId);
    const int f = unit ? unit->GetnTankRotaion() : 0;
    if (!r || !isFacing(f)) return;
    const Muzzles m = muzzlesFor(unit->GetHeroCenterPostion(), *r.pos, f);
    // A single bullet leaves from muzzle a, where the fish fires a pair, and it takes the snowball
    // depths.
    if (r.weapon->nWeaponKind == 0) bossBullet(*this, unit, weaponId, *r.weapon, f, m.a, true);
    else if (r.weapon->nWeaponKind == 1)
        bossCharge(*this, unit, weaponId, *r.weapon, ChargeStyle::SnowBall, f, TankRotation::Left, f, m.centre);
}

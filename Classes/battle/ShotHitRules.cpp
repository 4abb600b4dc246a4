// The begin-contact rules of the shots that carry an item or skill effect: flying and cross bombs
// (tag 17) and item shots (21) by the item's effect kind, skill shots (16) and expanding shots
// (18) by the skill's. The shot is the first object. Like every contact rule they only decide:
// what they name leaves after they return.
#include "battle/ShotHitRules.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "battle/GamePalyLayer.h"
#include "battle/units/RoomReports.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/SheepSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

namespace {
using R = ContactResult;

// Tables are fetched at the moment of a hit, and GetMapItemDataInfo and GetMapSkillDataInfo can
// return null for an unknown id, so the entry points below test the result before a rule
// dereferences it.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
// Modes 0 and 1 are played out on this device, so the rules apply their effects directly. In other
// modes many rules leave the effect to a report sent through masterStep.
bool deviceGame(int mode) { return mode == 0 || mode == 1; }
// A shot can outlive its shooter, so a null unit gives seat -1, the value the damage and death
// calls then receive.
int seatOf(const TankSprite* unit) { return unit ? unit->nSeatID : -1; }
// Reports name a player's unit by its seat and a monster by its id.
int targetOf(const TankSprite& unit) { return unit.nHeroColor == 2 ? unit.nMonsterID : unit.nSeatID; }

// Does nothing except on the room master's device, so rules can call it unconditionally and the
// room still gets one report per hit. x and y stay -1 for steps that carry no position.
void masterStep(BattleField& field, int kind, int v1, int v2, const TankSprite& unit, int x = -1, int y = -1) {
    if (!field.isRoomMaster()) return;
    RoomReports::Get().HeroAttrStep(kind, v1, v2, targetOf(unit), field.RoomMasterSeat(), x, y);
}

// A monster's shot always hurts; a player's shot only through its shooter.
void shotDamage(TankSprite& unit, const SkillBulletSprite& shot, int damage) {
    TankSprite* shooter = shot.pShooter.get();
    if (shot.GetBulletColor() == 2) unit.ReduceBlood(damage);
    else if (shooter) unit.ReduceBlood(damage, shooter->nSeatID);
}

// An effect player kept on the unit (the effect list removes it when the effect ends).
EffectSprite* effectOnUnit(TankSprite& unit, int effectId, float x, float y, int z) {
    EffectSprite* e = EffectSprite::initEffectType(2, effectId, 0, false);
    if (!e) return nullptr;
    e->setPosition(x, y);
    unit.addChild(e, z);
    return e;
}

// The depth of a tile row: rows nearer the bottom draw in front.
int rowDepth(BattleField& field, float y) { return field.MapRows() - int(y / GamePalyLayer::TileSize()); }

// ---------------------------------------------------------------- flying and cross bombs

// The end of most bomb hits: effect, damage, the attribute the item lowers, the death check.
int itemHitTail(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info& item) {
    // Damage comes before the death check so that the answer reflects this hit. The attribute
    // switch between them still runs for a unit the hit has killed.
    unit.ShowItemEffect(&item);
    shotDamage(unit, bomb, item.nAttack);
    unit.CheckHeroStatus();
    // Kinds 4 and 2 only redraw a figure, and only for the local hero, from the value the unit
    // reports at that moment. Kind 6 is the one that changes an attribute here.
    switch (item.nBuffKind) {
        case 4:
            if (unit.IsLocalHero()) field.ShowMyHeroFigure(4, unit.GetHeroSpeedValue());
            break;
        case 6: unit.ReduceDef(item.nCol17); break;
        case 2:
            if (unit.IsLocalHero()) field.ShowMyHeroFigure(2, unit.GetHeroAttackValue());
            break;
        default: break;
    }
    // The unit is the contact's second object, so RemoveSecond takes the unit. This answer wins
    // over nCol40, so a killing bomb is not itself named for removal.
    if (unit.CheckHeroDeadStatus(seatOf(bomb.pShooter.get()), false) > 0) return R::RemoveSecond;
    // A nonzero nCol40 lets the bomb fly on through the unit it has just hurt.
    return item.nCol40 == 0 ? R::RemoveFirst : R::Ignore;
}

// Pushes the unit `tiles` tiles along a facing (2..5; other facings do not move it).
void pushUnit(TankSprite& unit, int facing, int tiles) {
    // Unit steps per facing: 2 lowers x, 3 raises x, 4 raises y and 5 lowers y.
    static const std::map<int, eng::Vec2> kStep = {{2, {-1, 0}}, {3, {1, 0}}, {4, {0, 1}}, {5, {0, -1}}};
    auto it = kStep.find(facing);
    // Leaving before bSliding is set matters: with no move there would be no end callback to clear
    // the flag.
    if (it == kStep.end()) return;
    // A tile is 76 units before UI scaling. Three tiles at scale 1 give 228 units, covered in 0.9
    // seconds below, so the speed is the same for any push length.
    const float distance = float(tiles) * 76.0f * nScaleUIPercent;
    const eng::Vec2 to = unit.getPosition() + it->second * distance;
    unit.bEffectFlags.bSliding = 1;
    // Runs after the move as the last step of the sequence. The running layer ends the slide if
    // there is one; otherwise the flag is cleared here so that the unit does not stay marked as
    // sliding.
    auto* end = eng::CallFuncN::create([](eng::Node* n) {
        if (GamePalyLayer* layer = GetRunningGamePalyLayer()) layer->doHeroSlideEnd(n);
        else if (auto* u = dynamic_cast<TankSprite*>(n)) u->bEffectFlags.bSliding = 0;
    });
    unit.runAction(eng::Sequence::create(eng::MoveTo::create(float(tiles) * 0.3f, to), end));
}

void makeSheep(TankSprite& unit, _item_data_Info& item) {
    SheepSprite* sheep = SheepSprite::initSheepWithViews();
    // Nothing on the unit has changed yet, so a failed creation leaves it with its body visible
    // and without the flag.
    if (!sheep) return;
    sheep->setAnchorPoint({0.5f, 0.5f});
    sheep->setPosition(unit.fHeroWidth / 2, unit.fHeroHeight / 2);
    unit.addChild(sheep, 1);
    unit.HideHeroBody();
    // The sheep is handed over with the item, which ties the sprite to the entry in the unit's
    // effect list.
    unit.AddItemAttkList(&item, sheep);
    PlaySoundsEffect(9047, false);
    unit.bEffectFlags.bSheep = 1;
}

// A unit that is already a sheep is not changed again, but it still takes the damage and the rest
// of itemHitTail. In a room the change is only reported, while the tail runs on each device that
// handles the contact.
int bombSheep(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info& item) {
    if (!unit.bEffectFlags.bSheep) {
        if (deviceGame(GamePlayMode)) makeSheep(unit, item);
        else masterStep(field, 2, 105, 105, unit);
    }
    return itemHitTail(field, bomb, unit, item);
}

// Does its own damage and effects instead of using itemHitTail: there is no death check, and the
// bomb is used up whatever nCol40 says.
int bombTrap(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info& item) {
    shotDamage(unit, bomb, item.nAttack);
    unit.ShowItemEffect(&item);
    unit.AddItemAttkList(&item, nullptr);
    field.ShowGameEffect(item.nSubEffectID, bomb.getPosition(), 0, rowDepth(field, bomb.getPositionY()));
    return R::RemoveFirst;
}

// Deals no damage. The bReversed test guards only the room report, so a unit already reversed
// causes no second step, and the bomb is used up in either case.
int bombReverse(BattleField& field, SkillBulletSprite&, TankSprite& unit, _item_data_Info& item) {
    if (deviceGame(GamePlayMode)) {
        EffectSprite* e = effectOnUnit(unit, item.nSubEffectID, unit.fHeroWidth / 2, unit.fHeroHeight, -1);
        unit.AddItemAttkList(&item, e);
    } else if (!unit.bEffectFlags.bReversed) {
        masterStep(field, 5, 113, 113, unit);
    }
    return R::RemoveFirst;
}

// The effect is attached and listed in every game mode. Depth 7 draws it in front of the unit,
// while bombReverse uses -1 to put its effect behind.
int bombSlime(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info& item) {
    EffectSprite* e = effectOnUnit(unit, item.nSubEffectID, unit.fHeroWidth / 2, unit.fHeroHeight, 7);
    unit.AddItemAttkList(&item, e);
    return itemHitTail(field, bomb, unit, item);
}

// The push follows the way the unit faces, not the bomb's flight, and costs no blood. It runs in
// every mode without a report.
int bombPushAlongFacing(BattleField&, SkillBulletSprite&, TankSprite& unit, _item_data_Info& item) {
    pushUnit(unit, unit.GetnTankRotaion(), item.nRange);
    PlaySoundsEffect(item.nCol32, false);
    unit.AddItemAttkList(&item, nullptr);
    return R::RemoveFirst;
}

// Pushes the unit the way the bomb was flying. A device game slides it at once; a room game
// applies damage and the list entry here but leaves the slide to the reported step.
int bombPushAlongFlight(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info& item) {
    const int seat = seatOf(bomb.pShooter.get());
    if (deviceGame(GamePlayMode)) {
        pushUnit(unit, bomb.nDirection, item.nRange);
        unit.ShowItemEffect(&item);
        PlaySoundsEffect(item.nCol32, false);
        unit.AddItemAttkList(&item, nullptr);
        shotDamage(unit, bomb, item.nAttack);
        if (unit.CheckHeroDeadStatus(seat, false) > 0) return R::RemoveSecond;
        return item.nCol40 == 0 ? R::RemoveFirst : R::Ignore;
    }
    unit.AddItemAttkList(&item, nullptr);
    shotDamage(unit, bomb, item.nAttack);
    // A killed unit returns here, before the sound and the report, so no push is sent for a unit
    // about to be removed.
    if (unit.CheckHeroDeadStatus(seat, false) > 0) return R::RemoveSecond;
    PlaySoundsEffect(item.nCol32, false);
    const eng::Vec2 p = unit.getPosition();
    // Carries the flight direction and the unit's position, cut to whole numbers, as the starting
    // point of the push.
    masterStep(field, 3, 119, bomb.nDirection, unit, int(p.x), int(p.y));
    return R::RemoveFirst;
}

int bombFreeze(BattleField& field, SkillBulletSprite&, TankSprite& unit, _item_data_Info& item) {
    // A second freeze does nothing to the unit but still uses up the bomb.
    if (unit.bEffectFlags.bFrozen) return R::RemoveFirst;
    if (deviceGame(GamePlayMode)) {
        // Stopping the actions first halts any movement, so the position read next is where the
        // unit stays and where the effect belongs.
        unit.stopAllActions();
        const eng::Vec2 p = unit.getPosition();
        field.ShowGameEffect(item.nItemEffectID, p, 0, rowDepth(field, p.y));
        EffectSprite* e = effectOnUnit(unit, item.nSubEffectID, unit.fHeroWidth / 2, unit.fHeroHeight / 2, 10);
        unit.AddItemAttkList(&item, e);
    } else {
        masterStep(field, 4, 118, 118, unit);
    }
    return R::RemoveFirst;
}

// A bomb in pass mode lets through the units it was laid on: a unit close enough joins its
// list and passes until it separates; a unit that only touches its edge is stopped.
int passTest(const SkillBulletSprite& bomb, const TankSprite& unit, SkillBulletSprite& listed) {
    // Callers pass the same bomb twice: `bomb` is only read, and `listed` is the writable name
    // through which its contact list grows.
    const eng::Vec2 b = bomb.getPosition(), u = unit.getPosition();
    const int dx = int(std::fabs(b.x - u.x)), dy = int(std::fabs(b.y - u.y));
    const float s = nScaleUIPercent;
    // Half of both scaled widths less 10. With widths 80 and 60 at scale 1 this is 40 + 30 - 10 =
    // 60, so a whole-number distance of 59 on both axes passes and 60 on either does not.
    const float threshold = unit.fHeroWidth / 2 * s + bomb.fShotWidth / 2 * s - 10;
    if (float(dx) < threshold && float(dy) < threshold) {
        listed.AddContactPlayer(unit.nPlayerID);
        return R::Ignore;
    }
    // A unit listed earlier still passes as it walks outward. BombSolveUnit reads the same list
    // while the contact lasts, and BeginSeparateRule takes the unit off it, after which the bomb
    // blocks that unit.
    return bomb.FindContactPlayer(unit.nPlayerID) ? R::Ignore : R::Collide;
}

// Outside pass mode the bomb is solid to units of both sides, since its table row sets anySide.
int bombTimed(BattleField&, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info&) {
    return bomb.nPassMode != 1 ? R::Collide : passTest(bomb, unit, bomb);
}

// Shot 500 behaves like a timed bomb: passTest in pass mode, solid otherwise. Shots 501 and 502
// pass through units, and their hit exists only as the master's report.
int bombCross(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info&) {
    if (bomb.nShotID == 500 && bomb.nPassMode == 1) return passTest(bomb, unit, bomb);
    if (bomb.nShotID != 501 && bomb.nShotID != 502) return R::Collide;
    if (field.isRoomMaster()) {
        // masterStep tests for the master too; the outer test is needed because this seat must be
        // recorded on the master's device alone.
        unit.nLastAttackerSeat = seatOf(bomb.pShooter.get());
        // Dividing by the UI scale makes the reported position independent of this screen: x 100
        // at scale 0.5 is sent as 200.
        const eng::Vec2 p = unit.getPosition() / nScaleUIPercent;
        masterStep(field, 12, 501, -1, unit, int(p.x), int(p.y));
    }
    return R::Ignore;
}

int bombPasses(BattleField&, SkillBulletSprite&, TankSprite&, _item_data_Info&) { return R::Ignore; }

// The fallback for item kinds missing from bombKinds. BombHitsUnit calls it before its own side
// test, so the side is checked here.
int bombPlain(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit, _item_data_Info& item) {
    // bShotProof stops only these three item ids; other plain bombs still hit such a unit.
    if (unit.bShotProof && (item.nID == 400 || item.nID == 500 || item.nID == 110)) return R::Ignore;
    if (unit.nHeroColor == bomb.GetBulletColor()) return R::Ignore;
    unit.AddItemAttkList(&item, nullptr);
    return itemHitTail(field, bomb, unit, item);
}

using BombRule = int (*)(BattleField&, SkillBulletSprite&, TankSprite&, _item_data_Info&);
struct BombKind {
    BombRule rule;
    bool anySide;  // the kind decides for units of the bomb's own side too
};
// Built on first use and keyed by the item's nEffectType. A row with anySide false never sees
// units of the bomb's own side; a row with true must deal with them itself.
const std::map<int, BombKind>& bombKinds() {
    static const std::map<int, BombKind> kinds = {
        {9, {bombSheep, false}},           {11, {bombTrap, false}},
        {18, {bombReverse, false}},        {38, {bombSlime, false}},
        {39, {bombPushAlongFacing, false}}, {40, {bombPushAlongFlight, false}},
        {41, {bombFreeze, false}},         {43, {bombPasses, true}},
        {44, {bombPasses, true}},          {54, {bombTimed, true}},
        {55, {bombCross, true}},
    };
    return kinds;
}

// ---------------------------------------------------------------- skill shots

struct SkillHit {
    // Holds references only and lives for one SkillShotHitsUnit call, so a rule must not keep it
    // after returning.
    BattleField& field;
    SkillBulletSprite& shot;
    TankSprite& unit;
    _skill_data_Info& skill;
    int seat;
    bool sameSide;
};

// The skill's effect where the unit was struck, just under the unit.
void deathEffect(SkillHit& h) {
    h.field.ShowGameEffect(h.skill.nCol65, h.unit.getPosition(), 0, h.unit.getLocalZOrder() - 1);
}

// Turns the death check into the contact's answer. Above zero removes the unit. Below zero shows
// the effect and removes the shot unless nCol47 is set. At zero the shot also passes on for units
// of its own side.
int skillHitTail(SkillHit& h) {
    const int d = h.unit.CheckHeroDeadStatus(h.seat, false);
    if (d > 0) {
        deathEffect(h);
        return R::RemoveSecond;
    }
    if (d < 0) {
        deathEffect(h);
        return h.skill.nCol47 != 0 ? R::Ignore : R::RemoveFirst;
    }
    if (h.skill.nCol47 != 0 || h.sameSide) return R::Ignore;
    return R::RemoveFirst;
}

int skillPlainShot(SkillHit& h) {
    // A shot that does not pierce is marked spent instead of being named for removal: past this
    // point the rule answers Ignore unless the unit dies.
    if (h.skill.nCol47 == 0) h.shot.bSpent = true;
    h.unit.ShowSkillEffect(&h.skill);
    h.unit.ReduceBlood(h.skill.nAttack, h.seat);
    const int d = h.unit.CheckHeroDeadStatus(h.seat, false);
    if (d > 0) {
        deathEffect(h);
        return R::RemoveSecond;
    }
    if (d < 0) h.unit.AddSkillAttkList(&h.skill, nullptr);
    return R::Ignore;
}

// In a room the blood is not touched here: the master reports the skill and the shooter's seat,
// and the tail only reads the unit's present state. A device game does the damage, hold and effect
// itself.
int skillHold(SkillHit& h) {
    if (!deviceGame(GamePlayMode)) {
        masterStep(h.field, 6, h.skill.nID, h.seat, h.unit);
        return skillHitTail(h);
    }
    h.unit.ReduceBlood(h.skill.nAttack, h.seat);
    const int d = h.unit.CheckHeroDeadStatus(h.seat, false);
    if (d > 0) {
        deathEffect(h);
        return R::RemoveSecond;
    }
    if (d < 0) {
        h.unit.AddSkillAttkList(&h.skill, nullptr);
        if (h.skill.nLockFlag != 0) h.unit.stopAllActions();
        h.unit.ShowSkillEffect(&h.skill);
    }
    // The tail checks the status again, so a result below zero also shows the nCol65 effect and
    // lets nCol47 decide whether the shot goes on.
    return skillHitTail(h);
}

// Has no mode branch, so the damage is applied in room games as well. Several skill kinds share
// it.
int skillDamage(SkillHit& h) {
    h.unit.ReduceBlood(h.skill.nAttack, h.seat);
    const int d = h.unit.CheckHeroDeadStatus(h.seat, false);
    if (d > 0) {
        deathEffect(h);
        return R::RemoveSecond;
    }
    if (d < 0) h.unit.ShowSkillEffect(&h.skill);
    return skillHitTail(h);
}

// The rope of the attraction skill from where the shot left to where it struck.
ActionProcessSprite* makeAttractionBar(const SkillBulletSprite& shot) {
    ActionProcessSprite* bar = ActionProcessSprite::initProcessType("effect_skill_attraction_arc.png", 0);
    if (!bar) return nullptr;
    bar->setPosition(shot.ptStart);
    for (const char* part : {"effect_skill_attraction_arc_0.png", "effect_skill_attraction_arc_1.png",
                             "effect_skill_attraction_arc_2.png"})
        bar->AddProcessFile(part, {0, 1}, {1, 0}, 0);
    bar->AddLeftEffect(650);
    bar->AddRightEffect(652);
    // Anchored at the middle of its left edge, the bar fills and turns about the point where the
    // shot left.
    bar->setAnchorPoint({0, 0.5f});
    if (eng::Node* layer = shot.getParent()) layer->addChild(bar, 100);
    bar->SetSpeedValue(1);
    bar->SetProcessValue(0);
    const AttractionBarShape shape = AttractionBarFor(shot.ptStart, shot.getPosition(), bar->m_fWidth);
    // For a shape that is not aligned the bar stays at fill 0 and unturned.
    if (shape.aligned) {
        bar->SetProcessValue(shape.value);
        bar->setMyRotaion(shape.rotation);
    }
    return bar;
}

// Costs no blood on the device and master paths. The unit is marked caught, and the bar goes into
// its skill entry.
int skillAttraction(SkillHit& h) {
    if (deviceGame(GamePlayMode)) {
        ActionProcessSprite* bar = makeAttractionBar(h.shot);
        h.unit.bEffectFlags.bCaught = 1;
        h.unit.AddSkillAttkList(&h.skill, bar);
        return R::RemoveFirst;
    }
    // Tested outside masterStep because the answer differs: the master removes the shot at once,
    // other devices take the tail's answer. The report packs the start point into the two values
    // and the strike point into x and y.
    if (h.field.isRoomMaster()) {
        const eng::Vec2 p = h.shot.getPosition();
        masterStep(h.field, 7, int(h.shot.ptStart.x), int(h.shot.ptStart.y), h.unit, int(p.x), int(p.y));
        return R::RemoveFirst;
    }
    return skillHitTail(h);
}

// Its row sets anySide, so own units arrive here too: they are unharmed but still solid to the
// shot.
int skillBleed(SkillHit& h) {
    if (!h.sameSide) {
        h.unit.ReduceBlood(h.skill.nAttack);
        h.unit.AddSkillAttkList(&h.skill, nullptr);
    }
    return R::Collide;
}

int skillBurn(SkillHit& h) {
    if (!h.sameSide) {
        shotDamage(h.unit, h.shot, h.skill.nAttack);
        h.unit.AddSkillAttkList(&h.skill, nullptr);
    }
    // Read after the damage, so a unit burnt to zero shows no effect. Own units, which took no
    // damage, do show it.
    if (h.unit.GetHeroBlood() > 0) h.unit.ShowSkillEffect(&h.skill);
    return R::Collide;
}

// Hp link: the target takes the caster's hp, and the caster keeps what the target could hold.
int skillHpLink(SkillHit& h) {
    if (!deviceGame(GamePlayMode)) {
        masterStep(h.field, 8, 0, 0, h.unit);
        return skillHitTail(h);
    }
    ActionProcessSprite* bar = h.shot.pLinkBar.get();
    TankSprite* caster = h.shot.pShooter.get();
    if (bar && caster) {
        // The order matters, as the second line reads the target's blood after it was set. With
        // the caster at 300 and a target maximum of 200, the target is set to 200, and the caster
        // is then set from that value, capped by its own maximum.
        h.unit.SetHeroBlood(std::min(caster->nHeroBlood, h.unit.nHeroMaxBlood));
        caster->SetHeroBlood(std::min(h.unit.nHeroBlood, caster->nHeroMaxBlood));
        bar->SetDisplayRightSprite("effect_skill_cross_heart.png");
        bar->m_bBackRequest = true;
        // The bar is sent back and lets go of its end object, so it no longer refers to the struck
        // unit.
        bar->m_pEndObject = nullptr;
    }
    return R::RemoveFirst;
}

int skillSwap(SkillHit& h) {
    if (!deviceGame(GamePlayMode)) {
        masterStep(h.field, 9, 0, 0, h.unit);
        return skillHitTail(h);
    }
    ActionProcessSprite* bar = h.shot.pLinkBar.get();
    // Without a link bar this is treated as an ordinary hit without damage; without a caster there
    // is nobody to change places with.
    if (!bar) return skillHitTail(h);
    TankSprite* caster = h.shot.pShooter.get();
    if (!caster) return R::Ignore;
    bar->m_bStopRequest = true;
    h.unit.Showffect(h.skill.nHitEffectID, 0);
    caster->Showffect(h.skill.nSendEffectID, 0);
    // Saved first, because the next line overwrites the unit's position that the caster needs.
    const eng::Vec2 there = h.unit.getPosition();
    h.unit.setPosition(caster->getPosition());
    caster->setPosition(there);
    return R::Ignore;
}

int skillNoDamage(SkillHit& h) { return skillHitTail(h); }

int skillPossess(SkillHit& h) {
    TankSprite* caster = h.shot.pShooter.get();
    // Only monsters (colour 2) can be taken, one per shot, and only while the caster exists. This
    // test replaces the side filter, which the table row switches off.
    if (h.unit.nHeroColor != 2 || h.shot.bSpent || !caster) return R::Ignore;
    // The link is two-way: the monster points to its possessor, the caster to its companion, and
    // both carry the flag. Code that undoes one half must undo the other.
    h.unit.pPossessor = caster;
    h.unit.bEffectFlags.bHasCompanion = 1;
    caster->bEffectFlags.bHasCompanion = 1;
    caster->pCompanion = &h.unit;
    caster->HideHeroBody();
    caster->HideHeroRedFlag();
    caster->AddSkillAttkList(&h.skill, &h.unit);
    h.unit.ShowSkillEffect(&h.skill);
    caster->setPosition(h.unit.getPosition());
    // Set before the contact ends so that a second monster touched by the same shot is turned away
    // by the test above.
    h.shot.bSpent = true;
    return skillHitTail(h);
}

// The fallback for skill kinds missing from skillKinds: plain damage in every mode, then the tail.
int skillOther(SkillHit& h) {
    h.unit.ReduceBlood(h.skill.nAttack, h.seat);
    return skillHitTail(h);
}

using SkillRule = int (*)(SkillHit&);
struct SkillKind {
    SkillRule rule;
    bool anySide;
};
// Keyed by nSkillType. Kinds 27, 28 and 33 set anySide and look at the side or colour themselves;
// the others are called only for opposing units.
const std::map<int, SkillKind>& skillKinds() {
    static const std::map<int, SkillKind> kinds = {
        {0, {skillPlainShot, false}}, {1, {skillHold, false}},    {4, {skillDamage, false}},
        {6, {skillDamage, false}},    {7, {skillDamage, false}},  {46, {skillDamage, false}},
        {47, {skillDamage, false}},   {24, {skillAttraction, false}}, {27, {skillBleed, true}},
        {28, {skillBurn, true}},      {29, {skillHpLink, false}}, {30, {skillSwap, false}},
        {31, {skillNoDamage, false}}, {33, {skillPossess, true}},
    };
    return kinds;
}
}  // namespace

// Pure arithmetic without nodes. It returns the default shape, not aligned, when no straight rope
// can be drawn.
AttractionBarShape AttractionBarFor(const eng::Vec2& start, const eng::Vec2& at, float barWidth) {
    AttractionBarShape shape;
    const bool dx = at.x != start.x, dy = at.y != start.y;
    // Equal flags mean either no distance at all or a slanted line. The width test also keeps the
    // division below from meeting zero.
    if (dx == dy || barWidth <= 0) return shape;
    const int length = int(std::fabs(dx ? at.x - start.x : at.y - start.y));
    shape.aligned = true;
    // From (100, 50) to (250, 50) with width 300 the length is 150 and the fill 50, turned 0
    // degrees. The value is not capped, so a distance longer than the picture gives more than 100.
    shape.value = int(float(length) / barWidth * 100.0f);
    if (dx) shape.rotation = at.x > start.x ? 0.0f : 180.0f;
    else shape.rotation = at.y > start.y ? -90.0f : 90.0f;
    return shape;
}

// The gate for each bomb contact with a unit: hidden, flying and removed units are let through
// first, then the item's kind picks the rule.
int BombHitsUnit(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit) {
    const _hero_effect_flags& f = unit.bEffectFlags;
    if (unit.bRemovedFromRoom == 1 || f.bFlagHidden || f.bFlyBombMode) return R::Ignore;
    _item_data_Info* item = tables()->GetMapItemDataInfo(bomb.nShotID);
    // Comes before the item and side tests, so the flight sound stops even when the contact is
    // then ignored.
    if (bomb.nFlySoundID > 0) PlayStopSoundsEffect(unsigned(bomb.nFlySoundID));
    if (!item) return R::Ignore;
    auto it = bombKinds().find(item->nEffectType);
    if (it == bombKinds().end()) return bombPlain(field, bomb, unit, *item);
    if (!it->second.anySide && unit.nHeroColor == bomb.GetBulletColor()) return R::Ignore;
    return it->second.rule(field, bomb, unit, *item);
}

// Shots 501 and 502 pass without a table lookup. A bomb with no item data is stopped by the block,
// whereas BombHitsUnit ignores the contact in that case.
int BombMeetsBlock(const SkillBulletSprite& bomb) {
    if (bomb.nShotID == 501 || bomb.nShotID == 502) return R::Ignore;
    _item_data_Info* item = tables()->GetMapItemDataInfo(bomb.nShotID);
    if (!item) return R::Collide;
    if (item->nEffectType == 43 || item->nEffectType == 44) return R::Ignore;
    return item->nCol39 != 0 ? R::Ignore : R::Collide;
}

// Shot 501 touching shot 500 ends the latter early, whichever of the two comes first in the
// contact. Other pairs pass each other.
int BombMeetsBomb(BattleField& field, SkillBulletSprite& first, SkillBulletSprite& second) {
    SkillBulletSprite* timed = nullptr;
    if (first.nShotID == 501 && second.nShotID == 500) timed = &second;
    if (first.nShotID == 500 && second.nShotID == 501) timed = &first;
    if (timed) {
        // Stopped first so that no action still queued on the bomb runs on after its end has been
        // sent.
        timed->stopAllActions();
        field.SendCorssBombEnd(timed);
    }
    return R::Ignore;
}

int ExpandShotHitsUnit(BattleField& field, SkillBulletSprite& shot, TankSprite& unit) {
    if (unit.bEffectFlags.bFlyBombMode) return R::Ignore;
    // The shield is tested before the side, so a shielded unit of the shot's own side removes the
    // shot too.
    if (unit.bShotShield) return R::RemoveFirst;
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(shot.nShotID);
    if (!skill || unit.nHeroColor == shot.GetBulletColor()) return R::Ignore;
    // Kind 1 follows the same split as skillHold, but answers Ignore for survivors so the shot can
    // go on to reach other units.
    if (skill->nSkillType == 1) {
        if (!deviceGame(GamePlayMode)) {
            masterStep(field, 6, skill->nID, seatOf(shot.pShooter.get()), unit);
            return R::Ignore;
        }
        unit.ReduceBlood(skill->nAttack, -1);
        const int d = unit.CheckHeroDeadStatus(-1, false);
        if (d > 0) {
            field.ShowGameEffect(skill->nCol65, unit.getPosition(), 1, unit.getLocalZOrder() - 1);
            return R::RemoveSecond;
        }
        if (d < 0) {
            unit.AddSkillAttkList(skill, nullptr);
            if (skill->nLockFlag != 0) unit.stopAllActions();
            unit.ShowSkillEffect(skill);
        }
        return R::Ignore;
    }
    // Any other kind strikes each unit once for the whole battle.
    if (unit.bExpandShotHit) return R::Ignore;
    unit.ShowSkillEffect(skill);
    if (skill->nLockFlag != 0) unit.stopAllActions();
    // The mark sits on the unit, not on the shot, so a later expanding shot of such a kind finds
    // it as well.
    unit.bExpandShotHit = 1;
    unit.ReduceBlood(skill->nAttack);
    unit.AddSkillAttkList(skill, nullptr);
    return R::Ignore;
}

int SkillShotHitsUnit(BattleField& field, SkillBulletSprite& shot, TankSprite& unit) {
    if (unit.bEffectFlags.bFlagHidden || unit.bEffectFlags.bFlyBombMode) return R::Ignore;
    if (unit.bShotShield) return R::RemoveFirst;
    const bool sameSide = unit.nHeroColor == shot.GetBulletColor();
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(shot.nShotID);
    // With no skill data the shot does no harm: own units let it pass, opposing ones use it up.
    if (!skill) return sameSide ? R::Ignore : R::RemoveFirst;
    SkillHit hit{field, shot, unit, *skill, seatOf(shot.pShooter.get()), sameSide};
    auto it = skillKinds().find(skill->nSkillType);
    // Copied by value because the fallback is a temporary with no row in the table.
    const SkillKind kind = it == skillKinds().end() ? SkillKind{skillOther, false} : it->second;
    if (!kind.anySide && sameSide) return R::Ignore;
    return kind.rule(hit);
}

int SkillShotMeetsBlock(BattleField& field, SkillBulletSprite& shot, BlockSprite& block) {
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(shot.nShotID);
    if (!skill) return R::Ignore;
    switch (skill->nSkillType) {
        case 27:
        case 28:
            field.ShowParticleExple(shot.nShotID, block.getPosition());
            // The shot is not removed: it goes back to where it started, and the block, as the
            // second object, is what leaves.
            shot.setPosition(shot.ptStart);
            return R::RemoveSecond;
        case 29:
            // The link found a block instead of a unit, so its bar is told to return. The shot
            // itself is left alone.
            if (ActionProcessSprite* bar = shot.pLinkBar.get()) bar->m_bBackRequest = true;
            return R::Ignore;
        default:
            return R::Ignore;
    }
}

int ItemShotHitsUnit(BattleField& field, SkillBulletSprite& shot, TankSprite& unit) {
    if (unit.bEffectFlags.bFlyBombMode) return R::Ignore;
    _item_data_Info* item = tables()->GetMapItemDataInfo(shot.nShotID);
    if (!item) return R::Ignore;
    // Damage comes before the side test, so it reaches units of both sides; only opposing
    // survivors get the item's effect and list entry.
    shotDamage(unit, shot, item->nAttack);
    if (unit.CheckHeroDeadStatus(seatOf(shot.pShooter.get()), false) > 0) {
        field.ShowAttackParticleExple(item->nSubEffectID, unit.getPosition());
        return R::RemoveSecond;
    }
    if (unit.nHeroColor != shot.GetBulletColor()) {
        unit.ShowItemEffect(item);
        unit.AddItemAttkList(item, nullptr);
    }
    return R::Ignore;
}

int ItemShotMeetsBlock(BattleField& field, SkillBulletSprite& shot, BlockSprite& block) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(shot.nShotID);
    if (item) field.ShowAttackParticleExple(item->nSubEffectID, block.getPosition());
    // The block loses blood only if the shot can hit blocks, as the second test is skipped
    // otherwise. The particle above shows in either case, and a result above zero removes the
    // block.
    if (shot.bHitsBlocks != 0 && block.ReduceBlood(shot.nBlockDamage) > 0) return R::RemoveSecond;
    return R::Ignore;
}

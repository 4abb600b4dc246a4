// Casting a skill: what happens at the moment a unit uses its skill, by the skill's effect kind.
// A kind launches shots (straight, delayed, lines, chains, circles), changes units on the spot,
// or starts the skill's timer on units; the shot stages, hit rules and timers do the rest.
#include <memory>

#include "battle/BattleEvent.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

using Stage = void (GamePalyLayer::*)(eng::Node*);

// Parked shots wait off the field until a later stage places them.
const eng::Vec2 kParked(-4096, -4096);
const eng::Vec2 kStepParked(-2048, -2048);

eng::CallFuncN* stage(GamePalyLayer* layer, Stage fn) {
    return eng::CallFuncN::create([layer, fn](eng::Node* n) { (layer->*fn)(n); });
}

void after(GamePalyLayer* layer, eng::Node* node, float seconds, Stage fn) {
    node->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), stage(layer, fn)));
}

// Everything a kind reads: the caster, the record, where and which way, and the field's measures.
struct Cast {
    GamePalyLayer& layer;
    TankSprite& caster;
    _skill_data_Info& skill;
    eng::Vec2 at;  // the caster's position when the cast was sent
    int r = 0;     // the caster's facing
    int f = 0;     // the facing on the field as this device shows it
    float t = 0;   // one tile
    float R = 0;   // the skill's range in pixels
    float T = 0;   // flight time in seconds
    int z = 0;     // the depth of the cast position

    // Depth of a shot running along f: one above the row sideways, on top when it runs towards
    // the viewer.
    int lineDepth() const {
        if (f == 2 || f == 3) return z + 1;
        if ((f == 4 && layer.nColor == 0) || (f == 5 && layer.nColor == 1)) return 30;
        return z;
    }
    // p moved n tiles along f (unmoved for another facing).
    eng::Vec2 ahead(const eng::Vec2& p, float n) const {
        switch (f) {
            case 2: return {p.x - n * t, p.y};
            case 3: return {p.x + n * t, p.y};
            case 4: return {p.x, p.y + n * t};
            case 5: return {p.x, p.y - n * t};
            default: return p;
        }
    }
    bool sideways() const { return f == 2 || f == 3; }
    bool moving() const { return f >= 2 && f <= 5; }

    // A shot of the skill with the values every skill shot carries; null without its picture.
    SkillBulletSprite* shot(int direction, int shape) const {
        SkillBulletSprite* s = layer.MakeShot(skill.strPicture, direction, shape);
        if (!s) return nullptr;
        s->pShooter = &caster;
        s->nShotID = skill.nID;
        s->SetBulletColor(caster.GetHeroColor());
        s->nBlockDamage = skill.nAttack;
        s->SetBulletTag(BattleNodeTag::SkillShot);
        s->SetShapeType(1);
        return s;
    }
    void playSound(SkillBulletSprite& s) const { s.nFlySoundID = PlaySoundsEffect(skill.nSoundID, skill.nSoundLoop != 0); }
    // An effect at the caster's centre, as its child; null when it cannot be made.
    EffectSprite* effectOnCaster(int effectId) const {
        EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true);
        if (!e) return nullptr;
        e->setPosition({caster.fHeroWidth / 2, caster.fHeroHeight / 2});
        caster.addChild(e, 10);
        return e;
    }
};

// ---------------------------------------------------------------- delayed launches

// Kinds 0 and 51: a cast effect, then a parked carrier that a stage turns into the projectile.
void delayedLaunch(Cast& c, bool face) {
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    int depth = face ? L.RowsDepth(c.at.y + 30) : c.z;
    eng::Vec2 origin = c.at;
    if (s.bCastEffectOnHero) {
        c.caster.ShowSkillPrevEffect(&s);
    } else {
        const eng::Vec2 place = c.ahead(c.at, float(s.nCastEffectOffset));
        if (!face && c.moving()) depth = c.lineDepth();
        if (face) origin = place;
        if (EffectSprite* e = EffectSprite::initEffectType(1, s.nCastEffectID, c.f, true)) {
            e->setPosition(place);
            L.addChild(e, depth);
        }
    }
    SkillBulletSprite* carrier = c.shot(c.r, s.nShapeType);
    if (!carrier) return;
    carrier->nNextDirection = c.r;
    carrier->ptOrigin = origin;
    carrier->nFlyDirection = c.f;
    L.addChild(carrier, face ? 30 : depth);
    carrier->setPosition(kParked);
    after(&L, carrier, float(s.nLaunchDelay) / 100.0f,
          face ? &GamePalyLayer::doWeaponFaceShootSend : &GamePalyLayer::doWeaponShootSend);
}

void launch(Cast& c) { delayedLaunch(c, false); }
void faceShot(Cast& c) { delayedLaunch(c, true); }

// ---------------------------------------------------------------- circles

// Kind 1: the effect at the target, then (when the effect has a run time) an expanding circle.
void expandingCircle(Cast& c) {
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    if (s.nExpandEffect == 0)
        if (EffectSprite* e = EffectSprite::initEffectType(1, s.nSendEffectID, c.r, s.nShapeType != 0)) {
            eng::Vec2 p = c.at;
            if (s.nEffectOffsetY != 0) {
                if (L.nColor == 1) {
                    p.y += float(s.nEffectOffsetY);
                } else {
                    p.y -= float(s.nEffectOffsetY);
                    e->setRotation(180);
                }
            }
            e->setPosition(p);
            L.addChild(e, 1);
        }
    const _overlay_effect_data_Info* timing = tables()->GetMapOverlayEffectDataInfo(s.nSendEffectID);
    if (!timing || timing->nTotalTime == 0) return;
    SkillBulletSprite* carrier = c.shot(c.f, 2);
    if (!carrier) return;
    carrier->SetBulletTag(BattleNodeTag::ExpandShot);
    carrier->SetShapeType(2);
    L.addChild(carrier, 30);
    carrier->setPosition(kParked);
    carrier->ptAnchor = c.caster.getPosition();
    after(&L, carrier, float(s.nFollowDelay) / 100.0f, &GamePalyLayer::doSkillExpandShootEnd);
}

// Kind 6: a circle that stands at the caster after the skill's flight time.
void rotatingCircle(Cast& c) {
    SkillBulletSprite* circle = c.shot(c.r, 2);
    if (!circle) return;
    c.layer.addChild(circle, 30);
    circle->SetShapeType(2);
    circle->setPosition(kParked);
    circle->ptAnchor = c.caster.getPosition();
    circle->nFlyDirection = c.f;
    after(&c.layer, circle, c.T, &GamePalyLayer::doSkillRotateShootEnd);
}

// ---------------------------------------------------------------- units on the spot

// Kind 2: the caster's own defence and hp, with an effect its timer ends.
void selfBuff(Cast& c) {
    c.caster.AddDef(c.skill.nAddDefense);
    c.caster.AddBlood(c.skill.nAddBlood);
    c.caster.AddSkillAttkList(&c.skill, c.effectOnCaster(c.skill.nAttackEffectID));
}

// Kind 3: every hero of another side shows the skill's effect.
void markEnemies(Cast& c) {
    for (const auto& hero : c.layer.vecHeroList)
        if (hero && hero->GetHeroColor() != c.caster.GetHeroColor()) hero->ShowSkillEffect(&c.skill);
}

// Kind 5: every hero of the caster's side gains hp and defence.
void healSide(Cast& c) {
    for (const auto& hero : c.layer.vecHeroList)
        if (hero && hero->GetHeroColor() == c.caster.GetHeroColor()) {
            hero->ShowEffect(c.skill.nSendEffectID, 0, 1);
            hero->AddBlood(c.skill.nAddBlood);
            hero->AddDef(c.skill.nAddDefense);
        }
}

// Kinds 4 and 7 (facing kept for the drops) and 46: the caster's timer drops shots around the
// cast position, at the offsets the cast's event carries.
void areaTimer(Cast& c) {
    const int facing = c.skill.nSkillType == 46 ? 0 : c.r;
    c.caster.AddSkillAttkList(&c.skill, nullptr, facing, c.caster.pPendingSkillEvent, c.at);
}

void casterTimer(Cast& c) { c.caster.AddSkillAttkList(&c.skill, nullptr); }

// Kind 36: one effect per enemy hero on the caster, each ended by that hero's timer.
void perEnemy(Cast& c) {
    for (const auto& hero : c.layer.vecHeroList)
        if (hero && hero->GetHeroColor() != c.caster.GetHeroColor())
            hero->AddSkillAttkList(&c.skill, c.effectOnCaster(c.skill.nHitEffectID));
}

// Kind 13: a copy of the caster, with its hp, that fires through the computer-hero logic.
void mirrorCopy(Cast& c) {
    TankSprite* copy = TankSprite::initHeroType(c.caster.nHeroID);
    if (!copy) return;
    copy->SetBulletType(0);
    copy->ShowTankRotation(5);
    copy->doFootAction(5);
    c.layer.addChild(copy, 4);
    copy->SetHeroColor(c.caster.GetHeroColor());
    copy->bSpecialShot = 1;
    copy->bSpecialShotIsSkill = 1;
    copy->nWeaponID = c.caster.nWeaponID;
    copy->nPlayerID = c.caster.nPlayerID;
    copy->nHeroBlood = c.caster.nHeroBlood;
    copy->nHeroMaxBlood = c.caster.nHeroMaxBlood;
    copy->setTag(BattleNodeTag::Hero);
    copy->setPosition(c.at);
    c.layer.vecMirrorHeroes.push_back(copy);
}

// ---------------------------------------------------------------- straight shots

// Kinds 24, 31, 33, 43, 47 and 48: one shot from just ahead of the caster to the end of its range.
void straightShot(Cast& c) {
    if (!c.moving()) return;
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    const int kind = s.nSkillType;
    const bool burst = kind == 48;  // flies nAreaRange tiles, level with the caster
    const float R = burst ? float(s.nAreaRange) * c.t : c.R;
    const float lift = burst ? 0 : 30;
    const eng::Vec2 p = c.at;
    eng::Vec2 start, end;
    switch (c.f) {
        case 2: start = {p.x - 50, p.y + lift}, end = {p.x - R, p.y + lift}; break;
        case 3: start = {p.x + 50, p.y + lift}, end = {p.x + R, p.y + lift}; break;
        case 4: start = {p.x, p.y + (burst ? 50 : 30)}, end = {p.x, p.y + R}; break;
        default: start = {p.x, p.y - (burst ? c.t : 30)}, end = {p.x, p.y - R}; break;
    }
    SkillBulletSprite* shot = c.shot(c.r, s.nShapeType);
    if (!shot) return;
    if (c.f == 3) shot->setFlippedX(true);
    shot->setPosition(start);
    bool turned = false;
    switch (kind) {
        case 24:
            L.addChild(shot, c.z);
            shot->setLocalZOrder(c.lineDepth());
            break;
        case 33:
            L.addChild(shot, c.z);
            shot->setLocalZOrder(c.lineDepth());
            turned = (GamePlayMode == 2 || GamePlayMode == 4) && shot->GetBulletColor() != L.nColor;
            break;
        case 47:
            L.addChild(shot, L.nMapRows - int(p.y / c.t));
            turned = L.nColor == 0;
            break;
        case 48:
            L.addChild(shot, 30);
            turned = L.nColor == 0;
            break;
        default: L.addChild(shot, 30); break;
    }
    if (turned) shot->setRotation(180);
    if (!burst) {
        shot->addEffect(&s);
        shot->ptStart = start;
    }
    c.playSound(*shot);
    if (kind != 33) {
        shot->runAction(eng::Sequence::create(eng::MoveTo::create(c.T, end), stage(&L, &GamePalyLayer::doWeaponShootEnd)));
        return;
    }
    // Soul flight: the caster rides the shot, hidden, and comes back where it ends.
    c.caster.ShowSkillEffectToMe(&s);
    c.caster.HideHeroBody();
    c.caster.HideHeroRedFlag();
    shot->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), stage(&L, &GamePalyLayer::doWeaponShootSoulAppend),
                                          eng::MoveTo::create(c.T, end),
                                          stage(&L, &GamePalyLayer::doWeaponShootSoulAppendEnd)));
}

// Kind 32: a shot standing one and a half tiles behind the caster, and the caster's timer.
void backShot(Cast& c) {
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    if (c.moving()) {
        SkillBulletSprite* shot = c.shot(c.r, s.nShapeType);
        if (!shot) return;
        const float back = 1.5f * c.t;
        const eng::Vec2 p = c.at;
        eng::Vec2 place;
        switch (c.f) {
            case 2: place = {p.x + back, p.y}; break;
            case 3: place = {p.x - back, p.y}, shot->setFlippedX(true); break;
            case 4: place = {p.x, p.y - back}; break;
            default: place = {p.x, p.y + back}; break;
        }
        L.addChild(shot, c.f == 5 ? 1 : 30);
        shot->setPosition(place);
        shot->addEffect(&s);
        c.playSound(*shot);
        shot->ptStart = place;
        after(&L, shot, 1.5f, &GamePalyLayer::doWeaponShootEnd);
    }
    c.caster.AddSkillAttkList(&s, c.effectOnCaster(s.nAttackEffectID));
}

// ---------------------------------------------------------------- lines

// Kinds 27 and 28: nRange shots one tile apart ahead of the caster; 27 shows them one after
// another, 28 all at once. Blocks do not stop them.
void shotLine(Cast& c) {
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    const bool stepped = s.nSkillType == 27;
    for (int i = 0; i < s.nRange; ++i) {
        SkillBulletSprite* shot = c.shot(c.r, s.nShapeType);
        if (!shot) return;
        shot->SetBlockType(1);
        const eng::Vec2 p = c.ahead(c.at, float(i + 1));
        L.addChild(shot, int(p.y / c.t + 2.0));
        c.playSound(*shot);
        shot->ptStart = p;
        if (stepped) {
            shot->setPosition(kStepParked);
            after(&L, shot, float(i) * 0.1f, &GamePalyLayer::doStepShowShootEnd);
        } else {
            shot->setPosition(p);
            shot->addEffect(&s);
            after(&L, shot, float(s.nEffectTime) / 100.0f, &GamePalyLayer::doWeaponShootEnd);
        }
    }
}

// ---------------------------------------------------------------- chains

// Kinds 29 and 30: a bar from the caster that carries a shot at its end; the caster's timer grows
// the bar and, after a hit, draws it back.
void chain(Cast& c) {
    if (!c.moving()) return;
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    const bool hook = s.nSkillType == 29;
    ActionProcessSprite* bar = ActionProcessSprite::initProcessType("effect_skill_chain_block.png", 0);
    if (!bar) return;
    SkillBulletSprite* shot = c.shot(hook ? c.f : c.r, s.nShapeType);
    if (!shot) return;
    L.addChild(shot, c.z);
    bar->AddProcessFile(hook ? "effect_skill_chain.png" : "effect_skill_disseat.png", {0, 1}, {1, 0}, 0);
    static constexpr float kTurn[] = {180, 0, -90, 90};  // facings 2 to 5
    if (kTurn[c.f - 2] != 0) bar->setMyRotaion(kTurn[c.f - 2]);
    bar->setAnchorPoint({0, 0.5f});
    bar->AddRightSprite(hook ? "effect_skill_cross.png" : "block1x1.png");
    bar->setPosition(c.at);
    if (hook) {
        shot->setLocalZOrder(c.lineDepth());
        bar->setScale(nScaleUIPercent);
    }
    shot->setPosition(c.at);
    shot->pLinkBar = bar;
    bar->m_pEndObject = shot;
    bar->SetSpeedValue(hook ? 2 : 8);
    bar->SetProcessValue(0);
    L.addChild(bar, 3);
    c.caster.AddSkillAttkList(&s, bar);
}

// ---------------------------------------------------------------- rising effects

// Kinds 42 and 49: an effect rises from the cast position; when it is gone the caster's area
// timer starts, with the extras of the cast's event kept on the caster.
void risingEffect(Cast& c) {
    GamePalyLayer& L = c.layer;
    _skill_data_Info& s = c.skill;
    const bool slow = s.nSkillType == 42;
    const float D = slow ? 1.0f : 0.5f;
    if (EffectSprite* e = EffectSprite::initEffectType(1, s.nCastEffectID, 0, true)) {
        e->setPosition(c.at);
        if (slow && L.nColor == 0) e->setRotation(180);
        L.addChild(e, 100);
        e->runAction(eng::Sequence::create(eng::MoveTo::create(D, {c.at.x, c.at.y + 4 * c.t}),
                                           stage(&L, &GamePalyLayer::doSendEffectWeaponShootEnd)));
        PlaySoundsEffect(s.nSoundID, s.nSoundLoop != 0);
    }
    c.caster.pPendingSkill = &s;
    c.caster.ptPendingSkill = c.at;
    after(&L, &c.caster, D, &GamePalyLayer::doSendEffectWeaponShootAddEffectToHero);
}

// ---------------------------------------------------------------- the kind table

using KindRule = void (*)(Cast&);

KindRule ruleOf(int kind) {
    switch (kind) {
        case 0: return launch;
        case 1: return expandingCircle;
        case 2: return selfBuff;
        case 3: return markEnemies;
        case 4: case 7: case 46: return areaTimer;
        case 5: return healSide;
        case 6: return rotatingCircle;
        case 13: return mirrorCopy;
        case 24: case 31: case 33: case 43: case 47: case 48: return straightShot;
        case 27: case 28: return shotLine;
        case 29: case 30: return chain;
        case 32: return backShot;
        case 34: case 35: case 37: return casterTimer;
        case 36: return perEnemy;
        case 42: case 49: return risingEffect;
        case 51: return faceShot;
        default: return nullptr;  // kinds that do nothing at the cast
    }
}
}  // namespace

void GamePalyLayer::UseSkillWeapon(TankSprite* caster, int, int skillId, _Event_Data_Info* event,
                                   const eng::Vec2& at) {
    if (!caster || !GetRunningInputLayer()) return;
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(skillId);
    if (!skill) return;
    // The event is freed once applied; the caster keeps its own copy for later stages.
    caster->pKeptSkillEvent = event ? std::make_shared<_Event_Data_Info>(*event) : nullptr;
    caster->pPendingSkillEvent = caster->pKeptSkillEvent.get();
    if (caster->GetHeroType() >= 2 && skill->nFollowDelay > 0) {
        caster->stopAllActions();
        after(this, caster, float(skill->nCasterPauseTime) / 100.0f, &GamePalyLayer::ComputerDelayMoveingEnd);
    }
    const int r = caster->nTankRotaion;
    const int f = nColor == 0 && r >= 2 && r <= 5 ? r ^ 1 : r;  // 2<->3, 4<->5
    KindRule rule = ruleOf(skill->nSkillType);
    if (!rule) return;
    const float t = TileSize();
    Cast cast{*this, *caster, *skill, at, r, f, t, float(skill->nRange) * t, float(skill->nFlyTime) / 100.0f,
              GetZOrderValue(at)};
    rule(cast);
}

void GamePalyLayer::MonsterUseSkill(TankSprite* unit, int, int skillId, const eng::Vec2& position) {
    UseSkillWeapon(unit, 0, skillId, nullptr, position);
}

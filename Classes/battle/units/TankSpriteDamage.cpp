// A unit's damage, death and the timers of the item and skill effects running on it.
#include <algorithm>
#include <cstdint>
#include <random>

#include "battle/units/BattleField.h"
#include "battle/units/LocalHeroHud.h"
#include "battle/units/RoomReports.h"
#include "battle/units/SheepSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "ui/ActionProcessSprite.h"

namespace {
bool roomMode() { return GamePlayMode >= 2 && GamePlayMode <= 6; }
// In 64 bits: hit points far above any table's would overflow the product.
int percentOf(int v, int max) { return max > 0 ? int(int64_t(v) * 100 / max) : 0; }

// Removes a node of an effect: its children first, then itself. A shot that never met its own
// end stage gives back its creator's reference here and leaves the field's lists, as the
// battle's removal would.
void removeNode(eng::Node* n) {
    n->stopAllActions();
    n->removeAllChildrenWithCleanup(true);
    n->removeFromParentAndCleanup(true);
    if (auto* shot = dynamic_cast<SkillBulletSprite*>(n); shot && !shot->bReleased) {
        shot->bReleased = true;
        shot->autorelease();
        if (BattleField* field = GetRunningBattleField()) field->ShotRemoved(shot);
    }
}

void removeSource(FieldHandle<eng::Node>& source) {
    if (eng::Node* n = source.get()) removeNode(n);
    source.reset();
}

bool battleFinished() {
    const BattleField* field = GetRunningBattleField();
    return field && field->BattleFinished();
}

// Hands a dead unit to the battle layer's removal; false without a battle layer.
bool queueRemoval(TankSprite* unit) {
    BattleField* field = GetRunningBattleField();
    if (!field) return false;
    field->QueueRemoval(unit);
    return true;
}

bool isAreaDrop(int kind) { return kind == 4 || kind == 7 || kind == 42 || kind == 46 || kind == 49; }
}  // namespace

// ---------------------------------------------------------------- damage and death

namespace {
// The shared part of both damage forms once the caller's own guard let the damage through.
void takeDamage(TankSprite& u, int damage, bool withAttacker, int attackerSeat) {
    if (roomMode() && !u.isRoomMaster()) return;
    // A negative figure would heal through damage.
    damage = std::max(damage, 0);
    if (u.nHeroColor == 0 || u.nHeroColor == 1) u.doFaceAction(1);
    if (TankSprite* companion = u.pCompanion.get()) {
        if (companion->nHeroBlood > 0) {
            companion->nHeroBlood -= damage;
            if (companion->nHeroBlood <= 0) {
                companion->nHeroBlood = 0;
                u.bEffectFlags.bCompanionLost = 1;
            }
            return;
        }
        companion->SetBloodProcess(percentOf(companion->nHeroBlood, companion->nHeroMaxBlood));
    }
    if (u.nHeroDefense > 0) {
        u.nHeroDefense -= damage;
        if (u.nHeroDefense < 0) {
            u.nHeroBlood = std::max(u.nHeroBlood + u.nHeroDefense, 0);
            u.nHeroDefense = 0;
        }
    } else {
        u.nHeroBlood = std::max(u.nHeroBlood - damage, 0);
    }
    u.SetBloodProcess(percentOf(u.nHeroBlood, u.nHeroMaxBlood));
    u.SetDefensProcess(percentOf(u.nHeroDefense, u.nHeroMaxDefense));
    if (!roomMode()) return;
    RoomReports& link = RoomReports::Get();
    if (u.nHeroColor == 0 || u.nHeroColor == 1) {
        link.HeroAttrStep(0, u.nHeroBlood, u.nHeroDefense, u.nSeatID, u.nOwnSeat, -1, -1);
    } else if (u.nHeroColor == 2) {
        const bool boss = withAttacker && u.nHeroType > 1;
        link.HeroAttrStep(1, u.nHeroBlood, u.nHeroDefense, u.nMonsterID, u.nOwnSeat, boss ? attackerSeat : -1,
                          boss ? damage : -1);
    }
}
}  // namespace

void TankSprite::ReduceBlood(int damage) {
    if (battleFinished() && GamePlayMode != 1) return;
    if (nHeroBlood <= 0 || GamePlayMode > 6) return;
    takeDamage(*this, damage, false, -1);
}

void TankSprite::ReduceBlood(int damage, int attackerSeat) {
    const BattleField* field = GetRunningBattleField();
    if (field && (field->GetGameOverStatus() || field->BattleFinished())) return;
    if (nHeroBlood <= 0 || GamePlayMode > 6) return;
    takeDamage(*this, damage, true, attackerSeat);
}

int TankSprite::CheckHeroDeadStatus(int killerSeat, bool flag) {
    if (nHeroBlood != 0) return -1;
    if (GamePlayMode == 0 || GamePlayMode == 1) return 1;
    if (roomMode() && isRoomMaster()) {
        if (nHeroColor == 0 || nHeroColor == 1)
            RoomReports::Get().DestroyHero(nSeatID, nOwnSeat, killerSeat);
        else if (nHeroColor == 2)
            RoomReports::Get().DestroyMonster(nMonsterID, nOwnSeat, killerSeat);
    }
    return flag ? 2 : 0;
}

// ---------------------------------------------------------------- effect lists

void TankSprite::AddItemAttkList(_item_data_Info* item, eng::Node* source) {
    if (!item) return;
    _item_attack_data_info e;
    e.pSource = source;
    e.nItemID = item->nID;
    e.nKind = item->nEffectType;
    e.nAttackBonus = item->nAttackBonus;
    e.nAttackMalus = item->nAttackMalus;
    e.nShotShield = item->nDefense;
    e.nSpeedSlow = item->nSpeedMalus;
    e.nSpeedBoost = item->nSpeedBoost;
    e.nDuration = item->nStandTime;
    e.nLockFlag = item->nLockFlag;
    listItemAttk.push_back(e);
}

void TankSprite::AddSkillAttkList(_skill_data_Info* skill, eng::Node* source) {
    AddSkillAttkList(skill, source, 0, nullptr, eng::Vec2());
}

void TankSprite::AddSkillAttkList(_skill_data_Info* skill, eng::Node* source, int value, _Event_Data_Info* event,
                                  const eng::Vec2& position) {
    if (!skill) return;
    _skill_attack_data_info e;
    e.pSource = source;
    e.nValue = value;
    e.nDropCount = skill->nShotCount;
    e.nSkillID = skill->nID;
    e.nKind = skill->nSkillType;
    e.nDamage = skill->nAttack;
    e.nDuration = skill->nEffectTime;
    e.nLockFlag = skill->nLockFlag;
    e.nFollowFlag = skill->nExpandEffect;
    e.nPosX = int(position.x);
    e.nPosY = int(position.y);
    if (event) {
        // A control event is 63 ints; the room master's drop offsets are its last fifty.
        const int32_t* ints = reinterpret_cast<const int32_t*>(event);
        std::copy(ints + 13, ints + 63, e.nDropOffset);
    }
    listSkillAttk.push_back(e);
}

void TankSprite::ClearSkillData() {
    for (_skill_attack_data_info& e : listSkillAttk) {
        if ((e.nKind == 1 || e.nKind == 6 || e.nKind == 24) && e.pSource) {
            removeSource(e.pSource);
            if (e.nKind == 24) bEffectFlags.bCaught = 0;
        }
    }
    listSkillAttk.clear();
}

void TankSprite::ClearHeroStatus() {
    _hero_effect_flags& f = bEffectFlags;
    f.bNoFire = f.bPulled = f.bSkill29 = f.bSkill30 = f.bSkill30Full = f.bSkill32 = f.bSkill34 = f.bSkill35 =
        f.bPowerUp = f.bReversed = f.bItem38 = f.bStealthCancel = 0;
}

// ---------------------------------------------------------------- status step

void TankSprite::CheckHeroStatus() {
    if (bRemovedFromRoom == 1 || bReleased) return;
    if (!CheckHeroItemStatus()) return;
    if (!CheckHeroSkillStatus()) return;
    nSpeedValue = std::max(nBaseSpeed - nSpeedSlow, 30) + nSpeedBoost;
    nBulletTimePercent = 0;
    nAttackValue = nBaseAttack + nAttackBonus - nAttackMalus;
    nAttackDelta = nAttackBonus - nAttackMalus;
    if (bEffectFlags.bPowerUp) nSpeedValue = int(double(nSpeedValue) + 0.3 * double(nBaseSpeed));
}

namespace {
// The HUD shows the local hero's speed and attack figures, marked as a rise (1) or a fall (0),
// or unmarked; other units' effects show nothing there.
constexpr int kUnmarked = -1;

LocalHeroHud* hudOf(const TankSprite& u) { return u.IsLocalHero() ? GetRunningLocalHeroHud() : nullptr; }

void showSpeed(TankSprite& u, int mark) {
    LocalHeroHud* hud = hudOf(u);
    if (!hud) return;
    if (mark == kUnmarked) hud->SetHeroSpeedValueNoEffect(0, u.GetHeroSpeedValue());
    else hud->SetHeroSpeedValue(mark, u.GetHeroSpeedValue());
}

void showAttack(TankSprite& u, int mark) {
    LocalHeroHud* hud = hudOf(u);
    if (!hud) return;
    if (mark == kUnmarked) hud->SetHeroAttckValueNoEffect(0, u.GetHeroAttackValue());
    else hud->SetHeroAttckValue(mark, u.GetHeroAttackValue());
}

// Kinds 0 and 2 while they run: kind 0 clears the figure changes of the effects before it, then
// sets its own and shows only its boost and malus; kind 2 adds to the others and shows all four.
void buffActive(TankSprite& u, const _item_attack_data_info& e) {
    const bool all = e.nKind == 2;
    if (e.nShotShield > 0) u.bShotShield = 1;
    if (!all) u.nSpeedSlow = u.nSpeedBoost = u.nAttackBonus = u.nAttackMalus = 0;
    if (e.nSpeedSlow > 0) u.nSpeedSlow = e.nSpeedSlow;
    if (e.nSpeedBoost > 0) u.nSpeedBoost = e.nSpeedBoost;
    if (e.nAttackBonus > 0) u.nAttackBonus = e.nAttackBonus;
    if (e.nAttackMalus > 0) u.nAttackMalus = e.nAttackMalus;
    if (e.nSpeedBoost != 0 || (all && e.nSpeedSlow != 0)) showSpeed(u, kUnmarked);
    if (e.nAttackMalus != 0 || (all && e.nAttackBonus != 0)) showAttack(u, kUnmarked);
}

// A figure an effect changed comes back, and the HUD shows it with its mark.
void giveBack(TankSprite& u, bool changed, int& figure, void (*show)(TankSprite&, int), int mark) {
    if (!changed) return;
    figure = 0;
    show(u, mark);
}

// Kinds 0 and 2 at their end, each figure shown as it comes back. Kind 0 leaves its slow, bonus
// and shield in place.
void buffEnd(TankSprite& u, const _item_attack_data_info& e) {
    if (e.nKind == 0) {
        giveBack(u, e.nSpeedBoost != 0, u.nSpeedBoost, showSpeed, 1);
        giveBack(u, e.nAttackMalus != 0, u.nAttackMalus, showAttack, 1);
        return;
    }
    if (e.nShotShield > 0) u.bShotShield = 0;
    giveBack(u, e.nSpeedSlow > 0, u.nSpeedSlow, showSpeed, 0);
    giveBack(u, e.nAttackBonus > 0, u.nAttackBonus, showAttack, 0);
    giveBack(u, e.nSpeedBoost > 0, u.nSpeedBoost, showSpeed, 1);
    giveBack(u, e.nAttackMalus > 0, u.nAttackMalus, showAttack, 1);
}

// The flying-bomb form is over: the local hero's attack button and cool-downs are its own again.
void flyBombFormEnded(TankSprite& u) {
    if (!u.IsLocalHero()) return;
    if (LocalHeroHud* hud = GetRunningLocalHeroHud()) hud->ClearWeaponButtonFlyBomb();
    if (BattleField* field = GetRunningBattleField()) field->RecoverHeroCD(u.nPlayerID);
}

void itemActive(TankSprite& u, _item_attack_data_info& e) {
    _hero_effect_flags& f = u.bEffectFlags;
    switch (e.nKind) {
        case 0: case 2: buffActive(u, e); break;
        case 8:
            f.bDecoy = 1;
            if (auto* figure = dynamic_cast<figure::FigureSprite*>(e.pSource.get())) {
                // The decoy shivers at the unit's feet. Only this device sees it, so its draws stay
                // off the shared generator whose order room clients keep in step.
                static std::minstd_rand shiver(std::random_device{}());
                const int span = std::max(1, int(u.fHeroWidth));
                figure->setPosition({float(int(shiver() % unsigned(span))), 0.0f});
                figure->ShowTankRotation(u.nTankRotaion);
            }
            break;
        case 9:
            f.bSheep = 1;
            u.HideHeroBody();
            // The sheep shows one of its four views: the one the unit faces.
            if (auto* sheep = dynamic_cast<SheepSprite*>(e.pSource.get())) sheep->setRotationValue(u.nTankRotaion);
            break;
        case 10:
            f.bStealth = 1;
            u.HideHeroBody();
            if (f.bStealthCancel) {
                f.bStealth = 0;
                e.nFrameCount = e.nDuration;
            }
            break;
        case 12: f.bRandObject = 1; break;
        case 16: if (e.nLockFlag != 0) u.bHeroLocked = 1; break;
        case 18: f.bReversed = 1; break;
        case 20: f.bInvisible = 1; break;
        case 21: f.bFlagHidden = 1; break;
        case 23:
            // Raised over the field: the flag and the clothes effects ride with the figure.
            f.bFlyBombMode = 1;
            u.nFlagHeight = 70;
            u.setLocalZOrder(100);
            u.SetHeroFlagHeight();
            u.SetClothesEffectPostion();
            break;
        case 25: f.bScaled = 1; break;
        case 38: f.bItem38 = 1; break;
        case 39: f.bSliding = 1; break;
        case 40: f.bUnlock = 1; u.bHeroLocked = 0; break;
        case 41: f.bFrozen = 1; break;
        default: break;
    }
}

void itemEnd(TankSprite& u, _item_attack_data_info& e) {
    _hero_effect_flags& f = u.bEffectFlags;
    switch (e.nKind) {
        case 0: case 2: buffEnd(u, e); break;
        case 8: f.bDecoy = 0; removeSource(e.pSource); break;
        case 9: f.bSheep = 0; u.ShowHeroBody(); removeSource(e.pSource); break;
        case 10: f.bStealth = f.bStealthCancel = 0; removeSource(e.pSource); u.ShowHeroBody(); break;
        case 12:
            f.bRandObject = 0;
            if (BattleField* field = GetRunningBattleField())
                if (auto* copy = dynamic_cast<TankSprite*>(e.pSource.get())) field->removeRandHeroObject(copy);
            break;
        case 16: u.SetTankMove(0); u.bHeroLocked = 0; break;
        case 18: f.bReversed = 0; removeSource(e.pSource); break;
        case 20:
            // The cloak hid the unit from the other side and faded it for its own.
            f.bInvisible = 0;
            u.setVisible(true);
            u.setOpacity(255);
            if (eng::Sprite* face = u.pHeroFace) {
                face->setVisible(true);
                face->setOpacity(255);
            }
            u.SetHeroOpacity(255);
            break;
        case 21:
            f.bFlagHidden = 0;
            if (u.nHeroColor == 0 || u.nHeroColor == 1) u.AddHeroColorFlag(u.nHeroColor);
            break;
        case 23:
            f.bFlyBombMode = 0;
            u.nFlagHeight = 0;
            u.stopBodyAction();
            u.ShowHeroRedFlag();
            u.SetClothesEffectPostion();
            u.SetHeroFlagHeight();
            flyBombFormEnded(u);
            removeSource(e.pSource);
            break;
        case 25:
            f.bScaled = 0;
            u.setScale(nScaleUIPercent);
            if (const BattleField* field = GetRunningBattleField(); field && field->GetColorFlag() == 0) u.setRotation(180);
            break;
        case 39: f.bSliding = 0; break;
        case 40: f.bUnlock = 0; u.bHeroLocked = 0; break;
        case 41: f.bFrozen = 0; u.SetTankMove(0); removeSource(e.pSource); break;
        default: break;
    }
}

// The rope bars of kinds 24, 29 and 30 and the object a bar carries at its end.
ActionProcessSprite* ropeOf(_skill_attack_data_info& e) { return dynamic_cast<ActionProcessSprite*>(e.pSource.get()); }

void dropEndObject(ActionProcessSprite& bar) {
    if (eng::Node* end = bar.m_pEndObject.get()) removeNode(end);
    bar.m_pEndObject.reset();
}

// One step out; at full length the chain lets go of what it carries and says so in `full`.
void growToFull(ActionProcessSprite& bar, uint8_t& full) {
    bar.updateAddProcessValue();
    if (bar.GetProcessValue() < 100) return;
    full = 1;
    dropEndObject(bar);
}

bool level(const ActionProcessSprite& bar) { return bar.getRotation() == 0 || bar.getRotation() == 180; }

// Kind 24 on the unit a rope caught: the bar shrinks and pulls the unit along with its end.
void ropePull(TankSprite& u, _skill_attack_data_info& e) {
    if (ActionProcessSprite* bar = ropeOf(e)) {
        u.bEffectFlags.bCaught = 1;
        bar->updateReduceProcessValue();
        bar->update(1.0f);
        eng::Vec2 p = bar->getPosition() + bar->GetRightPostion();
        if (level(*bar)) p.y -= u.fHeroHeight + 25;
        u.setPosition(p);
    }
    u.bEffectFlags.bPulled = 1;
}

// Kind 29 on the caster: the chain runs out to its full length (or until a hit asks it back),
// then comes back to nothing; the shot at its end rides along while it is there.
void chainHook(TankSprite& u, _skill_attack_data_info& e) {
    _hero_effect_flags& f = u.bEffectFlags;
    f.bSkill29 = 1;
    ActionProcessSprite* bar = ropeOf(e);
    if (!bar || bar->m_bFinished) return;
    if (bar->m_bBackRequest) f.bSkill29Back = 1;
    if (!f.bSkill29Back) {
        growToFull(*bar, f.bSkill29Back);
    } else {
        bar->updateReduceProcessValue();
        if (bar->GetProcessValue() <= 0) {
            e.bEndNext = true;
            bar->m_bFinished = true;
        }
    }
    bar->update(1.0f);
    eng::Vec2 p = bar->getPosition() + bar->GetRightPostion();
    const float turn = bar->getRotation();
    if (turn == 0) p += {u.fHeroWidth / 2, -10};
    else if (turn == 180) p += {-u.fHeroWidth / 2, -10};
    else if (turn == 90) p.y -= u.fHeroHeight / 2;
    else if (turn == -90) p.y += u.fHeroHeight / 2;
    if (eng::Node* end = bar->m_pEndObject.get()) end->setPosition(p);
}

// Kind 30 on the caster: the bar runs out until it is full or a hit stops it, then ends.
void chainSwap(TankSprite& u, _skill_attack_data_info& e) {
    _hero_effect_flags& f = u.bEffectFlags;
    f.bSkill30 = f.bSkill32 = 1;
    ActionProcessSprite* bar = ropeOf(e);
    if (!bar) return;
    if (bar->m_bStopRequest) f.bSkill30Full = 1;
    if (!f.bSkill30Full) growToFull(*bar, f.bSkill30Full);
    bar->update(1.0f);
    if (f.bSkill30Full) {
        e.bEndNext = true;
        return;
    }
    eng::Vec2 p = bar->getPosition() + bar->GetRightPostion();
    if (level(*bar)) p.y -= u.fHeroHeight / 2;
    if (eng::Node* end = bar->m_pEndObject.get()) end->setPosition(p);
}

// A chain is over: the shot at its end and the bar go.
void chainEnd(_skill_attack_data_info& e) {
    if (ActionProcessSprite* bar = ropeOf(e)) dropEndObject(*bar);
    removeSource(e.pSource);
}

void skillActive(TankSprite& u, _skill_attack_data_info& e) {
    _hero_effect_flags& f = u.bEffectFlags;
    if (isAreaDrop(e.nKind)) {
        if (e.nFrameCount % 10 == 0) {
            const int offset = e.nDropIndex < 50 ? e.nDropOffset[e.nDropIndex] : 0;
            ++e.nDropIndex;
            if (BattleField* field = GetRunningBattleField())
                field->HeroSkillRangeDrop(e.nKind, &u, e.nSkillID, e.nValue, offset,
                                          eng::Vec2(float(e.nPosX), float(e.nPosY)));
        }
        if (e.nDropIndex == e.nDropCount || e.nDropIndex >= 50) e.bEndNext = true;
        return;
    }
    switch (e.nKind) {
        case 0: if (e.nLockFlag != 0) u.bHeroLocked = 1; u.bExpandShotHit = 1; break;
        case 1: if (e.nLockFlag != 0) u.bHeroLocked = 1; break;
        case 16: if (e.nLockFlag != 0) u.bHeroLocked = 1; break;
        case 19: f.bInvisible = 1; break;
        case 24: ropePull(u, e); break;
        case 29: chainHook(u, e); break;
        case 30: chainSwap(u, e); break;
        case 32: f.bSkill32 = 1; break;
        case 33:
            f.bHasCompanion = 1;
            if (f.bCompanionLost) e.bEndNext = true;
            break;
        case 34: f.bSkill34 = 1; break;
        case 35: f.bSkill35 = 1; break;
        case 36: f.bNoFire = 1; break;
        case 37: f.bPowerUp = 1; break;
        case 47:
            if (e.nFrameCount == 1 || e.nFrameCount % 60 == 0) u.nHeroBlood = std::max(u.nHeroBlood - e.nDamage, 0);
            break;
        default: break;
    }
}

void skillEnd(TankSprite& u, _skill_attack_data_info& e) {
    _hero_effect_flags& f = u.bEffectFlags;
    switch (e.nKind) {
        case 0: if (e.nLockFlag != 0) u.bHeroLocked = 0; u.bExpandShotHit = 0; break;
        case 1:
            u.bExpandShotHit = 0;
            if (e.nLockFlag != 0) u.bHeroLocked = 0, u.SetTankMove(0);
            if (e.nFollowFlag != 0) removeSource(e.pSource);
            break;
        case 6: removeSource(e.pSource); break;
        case 24: f.bCaught = 0; removeSource(e.pSource); break;
        case 29: f.bSkill29Back = 0; chainEnd(e); break;
        case 30: f.bSkill30Full = 0; chainEnd(e); break;
        case 32: f.bSkill32 = 0; removeSource(e.pSource); break;
        case 33:
            f.bHasCompanion = 0;
            f.bCompanionLost = 0;
            u.ShowHeroBody();
            if (TankSprite* companion = u.pCompanion.get()) {
                companion->bEffectFlags.bHasCompanion = 0;
                if (companion->nHeroBlood <= 0) queueRemoval(companion);
            }
            u.pCompanion.reset();
            break;
        case 34: f.bSkill34 = 0; break;
        case 35: f.bSkill35 = 0; break;
        case 36: f.bNoFire = 0; removeSource(e.pSource); break;
        case 37: f.bPowerUp = 0; break;
        default: break;
    }
}

// The entry's time is up: whole seconds for items, exact frames for skills.
bool itemEnded(const _item_attack_data_info& e) { return !(e.nFrameCount / 60 < e.nDuration / 100); }
bool skillEnded(const _skill_attack_data_info& e) {
    return float(e.nFrameCount) / 60.0f >= float(e.nDuration) / 100.0f;
}
}  // namespace

bool TankSprite::CheckHeroItemStatus() {
    for (auto it = listItemAttk.begin(); it != listItemAttk.end();) {
        if (it->nDuration == 0) {
            it = listItemAttk.erase(it);
            continue;
        }
        ++it->nFrameCount;
        if (!itemEnded(*it)) {
            itemActive(*this, *it);
            ++it;
            continue;
        }
        itemEnd(*this, *it);
        it = listItemAttk.erase(it);
        if (nHeroBlood == 0 && queueRemoval(this)) return false;
    }
    return true;
}

bool TankSprite::CheckHeroSkillStatus() {
    for (auto it = listSkillAttk.begin(); it != listSkillAttk.end();) {
        if (it->nDuration == 0) {
            it = listSkillAttk.erase(it);
            continue;
        }
        ++it->nFrameCount;
        if (!it->bEndNext && !skillEnded(*it)) {
            if (it->nKind <= 49) skillActive(*this, *it);
            ++it;
            continue;
        }
        skillEnd(*this, *it);
        it = listSkillAttk.erase(it);
        if (nHeroBlood == 0 && queueRemoval(this)) return false;
        ClearHeroStatus();
    }
    return true;
}

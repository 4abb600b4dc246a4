// The timed stages of skill and item shots: every stage is called by an action sequence with the
// shot it belongs to, reads what it needs off that shot and makes the next one.
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "ui/EffectSprite.h"

#include <algorithm>
#include <cmath>

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Binds a stage method to the layer as a node callback. The lambda holds a plain pointer, so the
// layer must outlive the actions that carry it.
auto stage(GamePalyLayer* layer, void (GamePalyLayer::*fn)(eng::Node*)) {
    return [layer, fn](eng::Node* n) { (layer->*fn)(n); };
}

// Stand (or wait) for the given seconds, then the stage.
void after(GamePalyLayer* layer, eng::Node* shot, float seconds, void (GamePalyLayer::*fn)(eng::Node*)) {
    shot->runAction(eng::delayThenCall(seconds, stage(layer, fn)));
}

void moveThen(GamePalyLayer* layer, eng::Node* shot, float seconds, const eng::Vec2& to,
              void (GamePalyLayer::*fn)(eng::Node*)) {
    shot->runAction(eng::moveThenCall(seconds, to, stage(layer, fn)));
}

// A new shot carrying what its stage hands on: caster, id and side.
SkillBulletSprite* follow(GamePalyLayer& layer, const std::string& picture, int direction, int shape,
                          const SkillBulletSprite& from, int tag) {
    // The new shot is already in vecFieldShots but not yet in the node tree; the caller places it
    // and adds it to the layer. The shooter may be null, so later stages check it before use.
    SkillBulletSprite* shot = layer.MakeShot(picture, direction, shape);
    if (!shot) return nullptr;
    shot->pShooter = from.pShooter.get();
    shot->nShotID = from.nShotID;
    shot->SetBulletColor(from.GetBulletColor());
    shot->SetBulletTag(tag);
    return shot;
}

// Puts a new shot on its list and hands the pointer on. A failed creation is not listed and
// reaches the caller as null.
template <class Shot>
Shot* listed(NodeVector<Shot>& list, Shot* shot) {
    if (shot) list.emplace_back(shot);
    return shot;
}
}  // namespace

// This and the two makers below only create and list the shot; adding it to the layer is left to
// the caller.
SkillBulletSprite* GamePalyLayer::MakeShot(const std::string& picture, int direction, int shape) {
    return listed(vecFieldShots, SkillBulletSprite::initBulletType(picture.c_str(), direction, shape));
}

BulletSprite* GamePalyLayer::MakeWeaponShot(int weaponId, int direction) {
    return listed(vecBulletList, BulletSprite::initBulletType(weaponId, direction));
}

BlockAttackBullet* GamePalyLayer::MakeBlockShot(const std::string& picture, int direction) {
    return listed(vecBlockShots, BlockAttackBullet::initBulletType(picture.c_str(), direction));
}

// The depth of a shot standing at height y: one step per row from the top.
int GamePalyLayer::RowsDepth(float y) const { return nMapRows - int(int(y) / TileSize()); }

// ---------------------------------------------------------------- item stages

void GamePalyLayer::SendFlyBomb(TankSprite* hero, const eng::Vec2& where) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(kFlyBombItem);
    if (!hero || !item) return;
    // A place of exactly (0, 0) stands for "where the hero is".
    const eng::Vec2 p = (where.x == 0 && where.y == 0) ? hero->getPosition() : where;
    SkillBulletSprite* shot = LayItemBomb(*item, 1, hero, GetZOrderValue(p), p);
    if (!shot) return;
    // The flag is set only once a bomb really lies there; the returns above leave it untouched.
    hero->bBombOut = 1;
    // Table times are in hundredths of a second, so a delay of 150 waits 1.5 seconds.
    after(this, shot, float(item->nBurstDelay) / 100.0f, &GamePalyLayer::DoItemShootBegin);
}

// The bomb is hidden, not removed, because the next stage still reads its id, origin and direction
// to build the burst. The effect is optional: without a record or sprite the 0.2 second wait runs
// all the same.
void GamePalyLayer::DoItemShootBegin(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot) return;
    shot->setVisible(false);
    if (_item_data_Info* item = tables()->GetMapItemDataInfo(shot->nShotID))
        if (EffectSprite* e = EffectSprite::initEffectType(1, item->nItemEffectID, 0, true)) {
            e->setPosition(shot->getPosition());
            addChild(e, shot->getLocalZOrder());
        }
    after(this, shot, 0.2f, &GamePalyLayer::DoItemShootBeginEnd);
}

// The burst of a bomb: a circle at the bomb's origin that hits what it touches while it stands.
SkillBulletSprite* GamePalyLayer::itemBurst(SkillBulletSprite& bomb, _item_data_Info& item) {
    SkillBulletSprite* burst =
        follow(*this, item.strBurstPicture, bomb.nNextDirection, 2, bomb, BattleNodeTag::ItemShot);
    if (!burst) return nullptr;
    burst->bHitsBlocks = bomb.bHitsBlocks;
    burst->nBlockDamage = item.nAttack;
    burst->SetShapeType(2);
    // The origin stored on the bomb counts here, not the place where its node stands now.
    burst->setPosition(bomb.ptOrigin);
    if (nColor == 0) burst->setRotation(180);
    burst->nFlySoundID = PlaySoundsEffect(item.nSoundID, item.nSoundLoop != 0);
    return burst;
}

void GamePalyLayer::DoItemShootBeginEnd(eng::Node* node) { bombBurst(node, false); }
void GamePalyLayer::DoItemCrossShootEnd(eng::Node* node) { bombBurst(node, true); }

// A flying bomb's burst stands 0.05 s at its row depth; a thrown bomb's 0.2 s at the bomb's
// depth, with the item's effect on it.
void GamePalyLayer::bombBurst(eng::Node* node, bool thrown) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot) return;
    // This runs inside the shot's own action, and the code below stops its actions and releases
    // it. The extra reference keeps the object valid until the function returns.
    eng::RefPtr<SkillBulletSprite> keep(shot);
    shot->setVisible(false);
    _item_data_Info* item = tables()->GetMapItemDataInfo(shot->nShotID);
    SkillBulletSprite* burst = item ? itemBurst(*shot, *item) : nullptr;
    if (!burst && thrown) return;
    if (burst && thrown) {
        addChild(burst, shot->getLocalZOrder());
        burst->addItemEffect(item);
        after(this, burst, 0.2f, &GamePalyLayer::doWeaponShootEnd);
    } else if (burst) {
        // Only the flying bomb hands its pass mode to the burst as block type.
        burst->SetBlockType(shot->nPassMode);
        addChild(burst, RowsDepth(shot->ptOrigin.y + 30));
        after(this, burst, 0.05f, &GamePalyLayer::doWeaponShootEnd);
    }
    shot->stopAllActions();
    release_sprite(shot);
}

// Unpacks the item record for the common stage: fixed depth 30 and a stand time in hundredths of a
// second. A missing record is passed on as a null picture, which still lets the shot be released.
void GamePalyLayer::doItemAttackBegin(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    _item_data_Info* item = shot ? tables()->GetMapItemDataInfo(shot->nShotID) : nullptr;
    attackBurstStage(shot, item ? &item->strBurstPicture : nullptr, 30, item ? float(item->nStandTime) / 100.0f : 0);
}

void GamePalyLayer::doSkillAttackBegin(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    _skill_data_Info* skill = shot ? tables()->GetMapSkillDataInfo(shot->nShotID) : nullptr;
    // The depth comes from ptStart, the impact point, because the shot itself is parked far off
    // the field and its own position would give a meaningless row.
    attackBurstStage(shot, skill ? &skill->strPicture2 : nullptr, shot ? RowsDepth(shot->ptStart.y) : 0,
                     skill ? float(skill->nEffectTime) / 100.0f : 0);
}

// The shot that scheduled the burst goes either way; without a record or picture no burst.
void GamePalyLayer::attackBurstStage(SkillBulletSprite* shot, const std::string* picture, int depth, float seconds) {
    if (!shot) return;
    // The reference keeps the shot valid while its own sequence is stopped and it is released at
    // the end.
    eng::RefPtr<SkillBulletSprite> keep(shot);
    if (SkillBulletSprite* burst = picture ? attackBurst(*shot, *picture) : nullptr) {
        addChild(burst, depth);
        after(this, burst, seconds, &GamePalyLayer::doSkillAttackExpandShootEnd);
    }
    shot->stopAllActions();
    release_sprite(shot);
}

// The follow-up after an impact: a circle at the impact point, anchored at the caster.
SkillBulletSprite* GamePalyLayer::attackBurst(SkillBulletSprite& shot, const std::string& picture) {
    SkillBulletSprite* burst = follow(*this, picture, 0, 2, shot, BattleNodeTag::ItemShot);
    if (!burst) return nullptr;
    TankSprite* caster = shot.pShooter.get();
    // A living caster sets the colour anew; otherwise the one copied from the shot by follow
    // stays.
    if (caster) burst->SetBulletColor(caster->nHeroColor);
    burst->SetShapeType(2);
    burst->setPosition(shot.ptStart);
    burst->ptStart = shot.ptStart;
    // The anchor is the caster's place at this moment. If the caster is gone, the place remembered
    // when the follow-up was parked is used.
    burst->ptAnchor = caster ? caster->getPosition() : shot.ptAnchor;
    return burst;
}

// ---------------------------------------------------------------- skill stages

SkillBulletSprite* GamePalyLayer::skillProjectile(SkillBulletSprite& carrier, _skill_data_Info& skill, int z) {
    SkillBulletSprite* p = follow(*this, skill.strPicture, carrier.nNextDirection, skill.nShapeType, carrier,
                                  BattleNodeTag::SkillShot);
    if (!p) return nullptr;
    p->nBlockDamage = skill.nAttack;
    addChild(p, z);
    p->SetShapeType(1);
    p->addEffect(&skill);
    if (nColor == 0) p->setRotation(180);
    p->nFlySoundID = PlaySoundsEffect(skill.nSoundID, skill.nSoundLoop != 0);
    return p;
}

// Replaces the invisible work of the carrier with real projectiles: one that flies straight, or a
// fan when the record asks for more than one. Every projectile ends in doWeaponShootEnd after T
// seconds, and the carrier is released once they are launched.
void GamePalyLayer::doWeaponShootSend(eng::Node* node) {
    auto* carrier = dynamic_cast<SkillBulletSprite*>(node);
    if (!carrier) return;
    // The carrier's id, colour and shooter are read until the last projectile is made, so it must
    // stay valid through its own release.
    eng::RefPtr<SkillBulletSprite> keep(carrier);
    const eng::Vec2 o = carrier->ptOrigin;
    const int z = GetZOrderValue(o);
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(carrier->nShotID);
    if (!skill) return;
    // Offset and range are given in tiles. For a single shot both count from the origin: offset 1
    // and range 5 with tiles of 40 start it 40 away and end it 200 away, so it covers 160.
    const float S = float(skill->nStartOffset) * TileSize(), R = float(skill->nRange) * TileSize();
    const float T = float(skill->nFlyTime) / 100.0f;
    const int d = carrier->nFlyDirection;
    if (skill->nShotCount == 1) {
        eng::Vec2 start = o, end = o;
        int depth = z;
        switch (d) {
            case 2: start.x -= S, end.x -= R, depth = 30; break;
            case 3: start.x += S, end.x += R, depth = 30; break;
            // In the vertical directions the depth depends on the viewing side: direction 4 uses
            // the fixed 30 for side 0 and the origin's depth otherwise, and direction 5 does the
            // reverse for side 1.
            case 4: start.y += S, end.y += R, depth = nColor == 0 ? 30 : z; break;
            case 5: start.y -= S, end.y -= R, depth = nColor == 1 ? 30 : z; break;
            // An unknown direction launches nothing, but the carrier is still released.
            default: release_sprite(carrier); return;
        }
        if (SkillBulletSprite* p = skillProjectile(*carrier, *skill, z)) {
            if (d == 3) p->setFlippedX(true);
            p->setPosition(start);
            p->ptStart = start;
            p->nFlyDirection = d;
            // Replaces the depth z under which skillProjectile added the node.
            p->setLocalZOrder(depth);
            moveThen(this, p, T, end, &GamePalyLayer::doWeaponShootEnd);
        }
    } else if (d >= 2 && d <= 5) {
        const int n = skill->nShotCount, step = skill->nAngleStep;
        eng::Vec2 start = o;
        if (d == 2) start += eng::Vec2(-S, S);
        if (d == 3) start += eng::Vec2(S, S);
        if (d == 4) start.y += S;
        if (d == 5) start.y -= S;
        int depth = z;
        for (int i = 0; i < n; ++i) {
            const int angle = (n * -step) / 2 + i * step;
            SkillBulletSprite* p = skillProjectile(*carrier, *skill, z);
            // If one projectile cannot be made the fan stops there; those already launched fly on.
            if (!p) break;
            if (d == 3) p->setFlippedX(true);
            p->setPosition(start);
            p->ptStart = start;
            p->nFlyDirection = d;
            p->setRotation(nColor == 0 ? 180.0f : float(angle));
            // Gives the projectiles of a fan a fixed drawing order. From z 5, three sideways ones
            // get 6, 7 and 8; in the vertical cases that count down they get 4, 3 and 2. The
            // remaining cases put all of them at 30.
            if (d == 2 || d == 3) depth += 1;
            else if ((d == 4 && nColor == 1) || (d == 5 && nColor == 0)) depth -= 1;
            else depth = 30;
            p->setLocalZOrder(depth);
            const double rad = angle * 3.1415926 / 180.0;
            const eng::Vec2 end = start + eng::Vec2(float(R * std::cos(rad)), float(R * std::sin(rad)));
            moveThen(this, p, T, end, &GamePalyLayer::doWeaponShootEnd);
        }
    }
    release_sprite(carrier);
}

// The standing counterpart of doWeaponShootSend: one projectile is placed at the origin and stays
// for the effect time instead of flying.
void GamePalyLayer::doWeaponFaceShootSend(eng::Node* node) {
    auto* carrier = dynamic_cast<SkillBulletSprite*>(node);
    if (!carrier) return;
    eng::RefPtr<SkillBulletSprite> keep(carrier);
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(carrier->nShotID);
    if (!skill) return;
    const eng::Vec2 o = carrier->ptOrigin;
    // The row is taken 30 above the origin, as for the burst of a flying bomb.
    if (SkillBulletSprite* p = skillProjectile(*carrier, *skill, RowsDepth(o.y + 30))) {
        p->setPosition(o);
        p->ptStart = o;
        after(this, p, float(skill->nEffectTime) / 100.0f, &GamePalyLayer::doWeaponShootEnd);
    }
    release_sprite(carrier);
}

// A circle standing at the shot's anchor; tag 18 expands and hurts, tag 16 turns with the caster.
void GamePalyLayer::skillCircle(eng::Node* node, bool expanding) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot) return;
    eng::RefPtr<SkillBulletSprite> keep(shot);
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(shot->nShotID);
    const int tag = expanding ? BattleNodeTag::ExpandShot : BattleNodeTag::SkillShot;
    // Without a skill record there is no circle, yet the old shot is still stopped and released
    // below.
    SkillBulletSprite* circle = skill ? follow(*this, skill->strPicture, 0, 2, *shot, tag) : nullptr;
    if (circle) {
        // Only the expanding circle is given block damage; the turning one keeps what it was
        // created with.
        if (expanding) circle->nBlockDamage = skill->nAttack;
        circle->nFlySoundID = PlaySoundsEffect(skill->nSoundID, skill->nSoundLoop != 0);
        circle->SetShapeType(2);
        circle->setPosition(shot->ptAnchor);
        circle->ptAnchor = shot->ptAnchor;
        addChild(circle, 30);
        float stand = float(skill->nEffectTime) / 100.0f;
        // The expanding circle stands for whole seconds because the division is done on integers:
        // 250 gives 2 seconds, where the turning circle stands 2.5. A quick one lasts just 0.01
        // seconds.
        if (expanding) stand = skill->bQuickExpand ? 0.01f : float(skill->nEffectTime / 100);
        // The turning circle always brings its effect and is entered in the caster's attack list.
        // The expanding one does so only when nExpandEffect is 1. A caster that is gone is
        // skipped.
        if (!expanding || skill->nExpandEffect == 1) {
            circle->addEffect(skill);
            if (TankSprite* caster = circle->pShooter.get()) caster->AddSkillAttkList(skill, circle);
        }
        after(this, circle, stand, &GamePalyLayer::doSkillShootEnd);
    }
    shot->stopAllActions();
    release_sprite(shot);
}

void GamePalyLayer::doSkillExpandShootEnd(eng::Node* node) { skillCircle(node, true); }
void GamePalyLayer::doSkillRotateShootEnd(eng::Node* node) { skillCircle(node, false); }

// Goes on with the same shot instead of making a new one: it is moved to its stored start, gets
// the skill effect and stands there for the effect time.
void GamePalyLayer::doStepShowShootEnd(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot) return;
    shot->setPosition(shot->ptStart);
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(shot->nShotID);
    if (!skill) return;
    shot->addEffect(skill);
    after(this, shot, float(skill->nEffectTime) / 100.0f, &GamePalyLayer::doWeaponShootEnd);
}

// Moves the caster far off the field while the shot is under way; doWeaponShootSoulAppendEnd is
// the step that brings it back, so the two belong together.
void GamePalyLayer::doWeaponShootSoulAppend(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (TankSprite* caster = shot ? shot->pShooter.get() : nullptr) caster->setPosition({-4096, -4096});
}

void GamePalyLayer::doWeaponShootSoulAppendEnd(eng::Node* node) {
    auto* shot = dynamic_cast<SkillBulletSprite*>(node);
    if (!shot) return;
    if (TankSprite* caster = shot->pShooter.get()) {
        // The caster reappears where the shot is now, so this has to be read before the shot is
        // released.
        caster->setPosition(shot->getPosition());
        caster->setVisible(true);
        caster->ShowHeroRedFlag();
        caster->ShowHeroBody();
    }
    release_sprite(shot);
}

void GamePalyLayer::doSendEffectWeaponShootEnd(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// The node here is the hero, not a shot. The skill, its event and its target place wait in the
// hero's pending fields until the action fires; with no pending skill nothing happens.
void GamePalyLayer::doSendEffectWeaponShootAddEffectToHero(eng::Node* node) {
    auto* hero = dynamic_cast<TankSprite*>(node);
    if (hero && hero->pPendingSkill)
        hero->AddSkillAttkList(hero->pPendingSkill, nullptr, 0, hero->pPendingSkillEvent, hero->ptPendingSkill);
}

// ---------------------------------------------------------------- removal follow-ups

// What a skill or item shot leaves behind when it goes: hit effects and the follow-up bursts.
void GamePalyLayer::shotRemovalFollowUp(SkillBulletSprite& shot) {
    const eng::Vec2 at = shot.getPosition();
    if (shot.getTag() == BattleNodeTag::SkillShot) {
        _skill_data_Info* skill = tables()->GetMapSkillDataInfo(shot.nShotID);
        if (!skill) return;
        switch (skill->nSkillType) {
            // These skill types vanish without even a hit effect.
            case 0: case 4: case 7: case 47: case 33: return;
            case 42: ShowGameEffect(skill->nHitEffectID, at, 0, 100); return;
            // Both types show the attack effect at once and park a second shot that
            // doSkillAttackBegin turns into a burst after the follow delay. A delay of 80 means
            // 0.8 seconds. Only type 48 turns its effect for side 0.
            case 43: case 48: {
                const int z = RowsDepth(at.y);
                if (EffectSprite* e = EffectSprite::initEffectType(1, skill->nAttackEffectID, 0, true)) {
                    e->setPosition(at);
                    if (skill->nSkillType == 48 && nColor == 0) e->setRotation(180);
                    addChild(e, z);
                }
                if (SkillBulletSprite* next = parkedFollowUp(shot, skill->strPicture2, 1, float(skill->nFollowDelay) / 100.0f,
                                                             &GamePalyLayer::doSkillAttackBegin))
                    next->nFlySoundID = PlaySoundsEffect(skill->nSoundID, skill->nSoundLoop != 0);
                return;
            }
            default: ShowGameEffect(skill->nHitEffectID, at, 0, RowsDepth(at.y)); return;
        }
    }
    if (shot.getTag() != BattleNodeTag::BombShot) return;
    _item_data_Info* item = tables()->GetMapItemDataInfo(shot.nShotID);
    if (!item) return;
    // Type 43 is the item version of the delayed burst, started by doItemAttackBegin. Type 44
    // shows an effect and nothing more, and other types leave no trace.
    if (item->nEffectType == 43) {
        ShowGameEffect(item->nItemEffectID, at, 0, 30);
        parkedFollowUp(shot, item->strBurstPicture, 2, float(item->nBurstDelay) / 100.0f, &GamePalyLayer::doItemAttackBegin);
    } else if (item->nEffectType == 44) {
        ShowGameEffect(item->nSubEffectID, at, 0, 100);
    }
}

// A follow-up parked off the field that remembers the owner's and the impact's places until its
// stage starts it.
SkillBulletSprite* GamePalyLayer::parkedFollowUp(SkillBulletSprite& shot, const std::string& picture, int shape,
                                                 float delay, void (GamePalyLayer::*begin)(eng::Node*)) {
    // The ItemShot tag differs from the two that shotRemovalFollowUp reacts to, so removing a
    // follow-up does not park another one.
    SkillBulletSprite* next = follow(*this, picture, 0, shape, shot, BattleNodeTag::ItemShot);
    if (!next) return nullptr;
    if (TankSprite* owner = next->pShooter.get()) {
        next->SetBulletColor(owner->nHeroColor);
        // Stored now because the owner may be gone when the delay ends; attackBurst falls back on
        // it in that case.
        next->ptAnchor = owner->getPosition();
    }
    next->SetShapeType(2);
    addChild(next, 30);
    next->setPosition({-2048, -2048});
    // The impact point has to be kept apart from the node position, which is off the field until
    // the burst is made.
    next->ptStart = shot.getPosition();
    after(this, next, delay, begin);
    return next;
}

// ---------------------------------------------------------------- units

void GamePalyLayer::DoHeroHideAction(TankSprite* unit) {
    if (!unit) return;
    if (unit->nHeroColor == nColor) unit->SetHeroOpacity(100);
    else unit->setVisible(false);
}

// The copy's time is up. It gives back its factory's reference as every removed unit does; a
// copy already removed (shot down) is only taken off the list.
void GamePalyLayer::removeRandHeroObject(TankSprite* copy) {
    if (!copy) return;
    // Erasing the list entry and the final release may each drop a reference, so this one keeps
    // the copy valid to the end.
    eng::RefPtr<TankSprite> keep(copy);
    vecMirrorHeroes.erase(std::remove_if(vecMirrorHeroes.begin(), vecMirrorHeroes.end(),
                                         [copy](const eng::RefPtr<TankSprite>& p) { return p.get() == copy; }),
                          vecMirrorHeroes.end());
    // The flag makes sure the factory's reference is given back once. A copy that was already
    // released must not reach release() again.
    if (copy->bReleased) return;
    copy->bReleased = 1;
    // Effects, handles and actions are cleared while the node and its children are still in place;
    // the reference is given back last.
    copy->ClearEffectData();
    copy->DropHandles();
    copy->stopAllActions();
    copy->removeAllChildrenWithCleanup(true);
    copy->removeFromParentAndCleanup(true);
    copy->release();
}

/*
 * Decides what follows when two battle nodes touch. BeginConnectRule looks the pair of tags up in
 * tableCell: a fixed cell is the answer itself, while a rule cell leads to the function for that
 * pair, which applies damage and effects at once and returns a ContactResult. AnswerFor turns the
 * result into a keep flag and a list of nodes to remove, so the rules name what must go without
 * removing it. First and second in a result refer to the order in which the nodes were passed.
 */
#include "battle/ContactRules.h"

#include "battle/ShotHitRules.h"
#include "battle/units/RoomReports.h"
#include "battle/units/BattleTypes.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace {
using R = ContactResult;
using Tag = BattleNodeTag;

TablesManager* tables() { return Singleton<TablesManager>::instance(); }
// In modes 0 and 1 this device settles a reflected hit itself; in the others the room master
// reports it.
bool deviceGame(int mode) { return mode == 0 || mode == 1; }
int seatOf(const TankSprite* unit) { return unit ? unit->nSeatID : -1; }
float tileSize() { return 76.0f * nScaleUIPercent; }
}  // namespace


int BulletHitsUnit(BattleField& field, TankSprite& unit, BulletFacts& bullet, ContactExtras& extras) {
    const _hero_effect_flags& f = unit.bEffectFlags;
    if (f.bFlyBombMode) return R::Ignore;
    // Tested before the hidden flag and the sides, so a shield swallows a shot from its own side
    // too, while a unit in fly-bomb mode is passed even with a shield.
    if (unit.bShotShield) return R::RemoveSecond;
    if (f.bFlagHidden) return R::Ignore;
    if (unit.nHeroColor == bullet.side) return R::Ignore;
    TankSprite* possessor = unit.pPossessor.get();
    // A possessed monster is spared by shots from its possessor's side, although its own colour
    // still says monster.
    if (f.bHasCompanion && unit.nHeroColor == 2 && possessor && possessor->nHeroColor == bullet.side)
        return R::Ignore;
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(bullet.weaponId);
    if (!weapon) return R::Ignore;
    // Kind 0 is used up by a hit. Other kinds fly on, and kind 1 is also exempt from the one-hit
    // mark below.
    const int piercing = weapon->nWeaponKind;
    const int shooterSeat = seatOf(bullet.shooter);

    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(unit.nSkillSlotID[0]);
    // In a room only the master draws: a draw elsewhere would shift that device's sequence.
    const bool reflects = skill && skill->nSkillType == 34 && (deviceGame(GamePlayMode) || field.isRoomMaster());
    // The number is drawn only when the unit can reflect, so other hits leave the random sequence
    // alone. An nCol18 of 30 reflects on draws 0 to 29 of 100.
    if (reflects && field.Random() % 100 < skill->nCol18) {
        // Whole-number percentage, rounded down: 55 damage at 50 gives 27.
        const int reflected = bullet.damage * skill->nCol17 / 100;
        if (deviceGame(GamePlayMode)) {
            unit.ShowSkillEffectToMe(skill);
            if (TankSprite* shooter = bullet.shooter) {
                shooter->ReduceBlood(reflected, unit.nSeatID);
                if (shooter->CheckHeroDeadStatus(unit.nSeatID, false) > 0 && piercing == 0) {
                    // The shooter is not part of this contact, so its removal travels through
                    // extras; the returned result only covers the bullet.
                    extras.push_back(shooter);
                    return R::RemoveSecond;
                }
                // A reflected shot does the unit no damage. Without a shooter there is nobody to
                // send it to, and the code goes on to the ordinary hit.
                return R::Ignore;
            }
        } else if (field.isRoomMaster()) {
            // In a room the reflection is only reported, not applied here. A shot of kind 0 ends
            // with it; other kinds continue to the ordinary hit.
            RoomReports::Get().HeroAttrStep(10, skill->nID, shooterSeat, unit.nSeatID, field.RoomMasterSeat(),
                                           reflected, 0);
            if (piercing == 0) return R::RemoveSecond;
        }
    }

    if (piercing != 1) {
        // hitDone points to a mark that outlives this call, so a bullet touching two units damages
        // only the first. A null pointer means no such limit.
        if (bullet.hitDone && *bullet.hitDone) return R::Ignore;
        if (bullet.hitDone) *bullet.hitDone = true;
    }
    // Shots from monsters, or without a shooter, are charged to no seat.
    if (bullet.side == 2 || !bullet.shooter)
        unit.ReduceBlood(bullet.damage);
    else
        unit.ReduceBlood(bullet.damage, shooterSeat);
    // Above 0 the unit is removed, together with a bullet of kind 0. Below 0 it stays and shows
    // the weapon's explosion effect; at 0 it stays without one.
    const int dead = unit.CheckHeroDeadStatus(shooterSeat, false);
    if (dead > 0) {
        field.ShowAttackParticleExple(bullet.weaponId, unit.getPosition());
        return piercing == 0 ? R::RemoveBoth : R::RemoveFirst;
    }
    if (dead < 0) unit.ShowEffect(weapon->nExplodeEffectID, 0, 1);
    // A unit that stays stops the bullet only when both nCol29 and the kind are 0.
    return (weapon->nCol29 == 0 && piercing == 0) ? R::RemoveSecond : R::Ignore;
}

int BulletHitsBlock(BattleField& field, BulletFacts& bullet, BlockSprite& block, const eng::Vec2& contactPoint) {
    // A bullet that already spent its hit, or that is marked to pass blocks, leaves the block
    // untouched. In this rule the bullet is first and the block second.
    if ((bullet.hitDone && *bullet.hitDone) || bullet.passBlocks == 1) return R::Ignore;
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(bullet.weaponId);
    if (!weapon) return R::Ignore;
    const int piercing = weapon->nWeaponKind;
    _pyItemInfo* obstacle = tables()->GetPyItemInfo(block.nPyItemID);
    // Obstacles flagged for it show the explosion where the bullet touched; the others, and those
    // without a table row, show it at the block's position.
    const eng::Vec2 at = (obstacle && obstacle->bHitAtContact != 0) ? contactPoint : block.getPosition();
    // The kinds flown over are kept from ever meeting weapon bullets (their pass class); any
    // other shot reaching this rule ignores them alike.
    if (BlockSprite::WeaponBulletsFlyOver(block.nBlockKind)) return R::Ignore;
    switch (block.nBlockKind) {
        case 1: case 4: case 7: {
            field.ShowAttackParticleExple(bullet.weaponId, at);
            block.AttackChangeColor();
            // A result above 0 removes the block. Only kind 0 bullets stop at these blocks,
            // whether or not the block holds.
            if (block.ReduceBlood(bullet.damage) > 0) return piercing == 0 ? R::RemoveBoth : R::RemoveSecond;
            return piercing == 0 ? R::RemoveFirst : R::Ignore;
        }
        case 2:
            // This block takes no damage. A kind 0 bullet is marked as spent as well as removed,
            // so another contact of the same bullet does nothing.
            if (piercing == 0 && bullet.hitDone) *bullet.hitDone = true;
            field.ShowParticleExple(bullet.weaponId, at);
            return piercing == 0 ? R::RemoveFirst : R::Ignore;
        default: {
            // Unlike the kinds above, a block that holds stops every bullet, piercing or not. A
            // result below 0 still shows the explosion; 0 shows nothing.
            const int r = block.ReduceBlood(bullet.damage);
            if (r > 0) {
                field.ShowAttackParticleExple(bullet.weaponId, at);
                return piercing == 0 ? R::RemoveBoth : R::RemoveSecond;
            }
            if (r < 0) field.ShowParticleExple(bullet.weaponId, at);
            return R::RemoveFirst;
        }
    }
}

int BulletMeetsBullet(BattleField& field, const BulletFacts& first, const BulletFacts& second) {
    // Shots of one side pass each other; opposing ones cancel out whatever their weapon kind or
    // damage.
    if (first.side == second.side) return R::Ignore;
    field.ShowParticleExple(first.weaponId, first.position);
    field.ShowParticleExple(second.weaponId, second.position);
    return R::RemoveBoth;
}

namespace {
// A bomb-trapped unit tells the room who touched it.
void reportTrappedTouch(BattleField& field, TankSprite& trapped, const TankSprite& toucher) {
    if (!trapped.bBombTrapped || !field.isRoomMaster()) return;
    const eng::Vec2 p = trapped.getPosition();
    // Kind 13 reports a touch by the unit's own side, 14 one by another side, which is also
    // recorded as the last attacker.
    int kind = 13;
    if (toucher.nHeroColor != trapped.nHeroColor) {
        trapped.nLastAttackerSeat = toucher.nSeatID;
        kind = 14;
    }
    RoomReports::Get().HeroAttrStep(kind, 501, 501, trapped.nSeatID, field.RoomMasterSeat(), int(p.x), int(p.y));
}

// The touch damage of hero kind 5; the touched unit leaves unless its death went to the room.
bool touchDamage(TankSprite& touched, const TankSprite& toucher) {
    // A unit already at 0 waits for the room's answer: a second touch (two of them overlapping it
    // from the start) would report the same death again.
    if (touched.nHeroBlood <= 0) return false;
    touched.ReduceBlood(toucher.nAttackValue);
    // Only an answer of 0 keeps the touched unit in place, and it then receives skill 2000 if the
    // table has it. Any other value, negative ones included, makes it leave.
    if (touched.CheckHeroDeadStatus(-1, false) == 0) {
        if (_skill_data_Info* skill = tables()->GetMapSkillDataInfo(2000)) {
            touched.ShowSkillEffect(skill);
            touched.AddSkillAttkList(skill, nullptr);
        }
        return false;
    }
    return true;
}
}  // namespace

int UnitMeetsUnit(BattleField& field, TankSprite& first, TankSprite& second) {
    if (first.bEffectFlags.bFlyBombMode || second.bEffectFlags.bFlyBombMode) return R::Ignore;
    if (first.bRemovedFromRoom == 1 || second.bRemovedFromRoom == 1) return R::Ignore;
    // Reported in both directions and before the damage rules, so a trapped unit's contact reaches
    // the room even when the touch itself does nothing.
    reportTrappedTouch(field, first, second);
    reportTrappedTouch(field, second, first);
    const bool firstMonster = first.nHeroColor == 2, secondMonster = second.nHeroColor == 2;
    // A unit of type 5 hurts what it touches, except that one which is no monster does not hurt a
    // monster. The test below mirrors this for the first unit; when both qualify, only the second
    // deals damage.
    if (second.nHeroType == 5 && (!firstMonster || secondMonster))
        return touchDamage(first, second) ? R::RemoveFirst : R::Ignore;
    if (first.nHeroType == 5 && (firstMonster || !secondMonster))
        return touchDamage(second, first) ? R::RemoveSecond : R::Ignore;
    return R::Ignore;
}

int UnitMeetsBlock(const TankSprite& unit, const BlockSprite& block) {
    if (unit.nHeroType == 5 || unit.bRemovedFromRoom == 1 || unit.bEffectFlags.bFlyBombMode) return R::Ignore;
    switch (block.nBlockKind) {
        case 5: case 8:
            return R::Ignore;
        case 3:
            // Block kind 3 lets invisible units and units already hiding in it pass, and is solid
            // to the rest.
            if (unit.bEffectFlags.bInvisible) return R::Ignore;
            return unit.bHidingInBlock ? R::Ignore : R::Collide;
        default:
            return R::Collide;
    }
}

int BlockShotHitsUnit(BattleField& field, const BlockShotFacts& shot, TankSprite& unit) {
    if (unit.bEffectFlags.bFlyBombMode) return R::Ignore;
    _pyItemInfo* obstacle = tables()->GetPyItemInfo(shot.obstacleId);
    if (!obstacle) return R::Collide;
    const float t = tileSize();
    switch (obstacle->nAttackType) {
        case 5: {
            if (shot.direction >= 1 && shot.direction <= 4) {
                // Directions 1 to 4 mean left, right, up and down; entry 0 only fills the index.
                // Direction 3 from (100, 100) with a tile of 76 puts the unit at (100, 176),
                // measured from the shot's start and not from the unit.
                static const eng::Vec2 kStep[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}};
                const eng::Vec2 to(shot.start.x + kStep[shot.direction].x * t, shot.start.y + kStep[shot.direction].y * t);
                unit.setPosition(to);
                _item_data_Info* item = tables()->GetMapItemDataInfo(obstacle->nGiveItemID);
                // The unit has been moved by now; only the effect and the item's action depend on
                // the item row.
                if (item) {
                    field.ShowGameEffect(obstacle->nHitEffectID, to, 0, 30);
                    unit.AddItemAttkList(item, nullptr);
                }
            }
            return R::NotHandled;
        }
        case 7: {
            field.ShowGameEffect(730, shot.position, 0, 10);
            // Two draws in a fixed order, so devices sharing a sequence agree. They move the unit
            // by 5 to -6 tiles in x and 2 to -3 in y from the shot.
            const int a = field.Random() % 12;
            const int b = field.Random() % 6;
            float x = shot.position.x + float(5 - a) * t, y = shot.position.y + float(2 - b) * t;
            // A target outside the map is pulled back in: with 10 columns and a tile of 76, maxX
            // is 684 and a larger x becomes 646, while one below 0 becomes 38.
            const float maxX = float(field.MapCols() - 1) * t, maxY = float(field.MapRows() - 1) * t;
            if (x < 0) x = t / 2;
            if (y < 0) y = t / 2;
            if (x > maxX) x = maxX - t / 2;
            if (y > maxY) y = maxY - t / 2;
            field.ShowGameEffect(730, {x, y}, 0, 10);
            unit.setPosition({x, y});
            return R::Ignore;
        }
        case 0: {
            field.ShowGameEffect(obstacle->nHitEffectID, unit.getPosition(), 0, 30);
            unit.ReduceBlood(obstacle->nAttackDamage, -1);
            // The shot is first here and is used up by the hit in either case; the unit goes too
            // when it dies.
            return unit.CheckHeroDeadStatus(-1, false) > 0 ? R::RemoveBoth : R::RemoveFirst;
        }
        default: {
            unit.ShowEffect(obstacle->nHitEffectID, 0, 100);
            unit.ReduceBlood(obstacle->nAttackDamage, -1);
            // The shot stays and can hit others; only a dead unit is removed.
            return unit.CheckHeroDeadStatus(-1, false) > 0 ? R::RemoveSecond : R::Ignore;
        }
    }
}

int DropMeetsUnit(const TankSprite& unit) {
    // Monsters and units in fly-bomb mode pass over dropped items.
    if (unit.bEffectFlags.bFlyBombMode || unit.nHeroColor == 2) return R::Ignore;
    return R::Collide;
}

namespace {
// The fixed cells of the begin-contact table; rule cells and the shots' own rules answer -2.
constexpr int kRule = -2;
// The order of the pair matters: Hero with WeaponBullet reaches a rule, while WeaponBullet with
// Hero is NotHandled. A new pairing therefore has to be entered in the order in which it should be
// answered.
int tableCell(int first, int second) {
    switch (first) {
        case Tag::Hero:
            if (second == Tag::Hero || second == Tag::WeaponBullet || second == Tag::Block) return kRule;
            return second == Tag::MapEdge ? R::Collide : R::NotHandled;
        case Tag::WeaponBullet:
            if (second == Tag::WeaponBullet || second == Tag::Block) return kRule;
            if (second == Tag::SkillShot || second == Tag::BombShot || second == Tag::ExpandShot || second == Tag::MapEdge)
                return R::Ignore;
            return R::NotHandled;
        case Tag::SkillShot:
            if (second == Tag::Hero || second == Tag::Block) return kRule;
            if (second == Tag::WeaponBullet || second == Tag::SkillShot || second == Tag::BombShot ||
                second == Tag::ExpandShot || second == Tag::MapEdge)
                return R::Ignore;
            return R::NotHandled;
        case Tag::BombShot:
            if (second == Tag::Hero || second == Tag::Block || second == Tag::BombShot) return kRule;
            if (second == Tag::WeaponBullet || second == Tag::SkillShot || second == Tag::ExpandShot) return R::Ignore;
            return R::NotHandled;
        case Tag::ExpandShot:
            if (second == Tag::Hero) return kRule;
            if (second == Tag::Block || second == Tag::BombShot || second == Tag::ExpandShot || second == Tag::MapEdge)
                return R::Ignore;
            return R::NotHandled;
        case Tag::ItemShot:
            if (second == Tag::Hero || second == Tag::Block) return kRule;
            if (second == Tag::ExpandShot) return R::RemoveFirst;
            if (second == Tag::WeaponBullet || second == Tag::SkillShot || second == Tag::BombShot ||
                second == Tag::MapEdge || second == Tag::ItemShot || second == 20)
                return R::Ignore;
            return R::NotHandled;
        case Tag::BlockShot:
            if (second == Tag::Hero) return kRule;
            // Settled by the table alone: the weapon bullet disappears and the block's shot flies
            // on.
            if (second == Tag::WeaponBullet) return R::RemoveSecond;
            if (second == Tag::Block || second == Tag::SkillShot || second == Tag::BombShot ||
                second == Tag::ExpandShot || second == Tag::MapEdge)
                return R::Ignore;
            return R::NotHandled;
        case Tag::DroppedItem:
            if (second == Tag::Hero) return kRule;
            if (second == Tag::WeaponBullet || second == Tag::Block || second == Tag::SkillShot ||
                second == Tag::BombShot || second == Tag::ExpandShot || second == Tag::MapEdge ||
                second == Tag::ItemShot || second == Tag::BlockShot || second == Tag::DroppedItem)
                return R::Ignore;
            return R::NotHandled;
        default:
            return R::NotHandled;
    }
}
}  // namespace

int BeginConnectRule(BattleField& field, eng::Node* first, eng::Node* second, const eng::Vec2& pointA,
                     const eng::Vec2&, ContactExtras& extras) {
    if (!first || !second) return R::NotHandled;
    const int a = first->getTag(), b = second->getTag();
    const int cell = tableCell(a, b);
    if (cell != kRule) return cell;
    // Each cast is made when a rule first asks for it: a pass of the physics step reads most
    // pairs through one or two of them.
    Cast<TankSprite> unitA(first), unitB(second);
    Cast<BlockSprite> blockB(second);
    BulletFacts bulletA, bulletB;
    BlockShotFacts shotA;
    // A node tagged Hero that is no TankSprite falls through to the shot cast below and ends as
    // Ignore, whereas a real unit with an unreadable partner gives NotHandled.
    if (a == Tag::Hero && unitA()) {
        if (b == Tag::Hero && unitB()) return UnitMeetsUnit(field, *unitA(), *unitB());
        // The facts are used only after ReadBullet succeeds; otherwise bulletB holds just its
        // defaults.
        if (b == Tag::WeaponBullet && field.ReadBullet(second, bulletB))
            return BulletHitsUnit(field, *unitA(), bulletB, extras);
        if (b == Tag::Block && blockB()) return UnitMeetsBlock(*unitA(), *blockB());
        return R::NotHandled;
    }
    if (a == Tag::WeaponBullet && field.ReadBullet(first, bulletA)) {
        if (b == Tag::WeaponBullet && field.ReadBullet(second, bulletB))
            return BulletMeetsBullet(field, bulletA, bulletB);
        if (b == Tag::Block && blockB()) return BulletHitsBlock(field, bulletA, *blockB(), pointA);
        return R::NotHandled;
    }
    if (a == Tag::BlockShot && unitB() && field.ReadBlockShot(first, shotA))
        return BlockShotHitsUnit(field, shotA, *unitB());
    if (a == Tag::DroppedItem && unitB()) return DropMeetsUnit(*unitB());
    // The four remaining shot tags share one class, so the tag, not the type, picks the rule.
    auto* shot = dynamic_cast<SkillBulletSprite*>(first);
    if (!shot) return R::Ignore;
    switch (a) {
        case Tag::BombShot:
            if (unitB()) return BombHitsUnit(field, *shot, *unitB());
            if (blockB()) return BombMeetsBlock(*shot);
            if (auto* otherShot = dynamic_cast<SkillBulletSprite*>(second))
                return BombMeetsBomb(field, *shot, *otherShot);
            break;
        case Tag::ExpandShot:
            if (unitB()) return ExpandShotHitsUnit(field, *shot, *unitB());
            break;
        case Tag::SkillShot:
            if (unitB()) return SkillShotHitsUnit(field, *shot, *unitB());
            if (blockB()) return SkillShotMeetsBlock(field, *shot, *blockB());
            break;
        case Tag::ItemShot:
            if (unitB()) return ItemShotHitsUnit(field, *shot, *unitB());
            if (blockB()) return ItemShotMeetsBlock(field, *shot, *blockB());
            break;
        default: break;
    }
    // Reached when the table promised a rule but the second node is not of the class its tag
    // suggests.
    return R::Ignore;
}

ContactAnswer AnswerFor(int r, eng::Node* one, eng::Node* two, ContactExtras& extras) {
    ContactAnswer answer;
    // Takes over the list, so the caller should not read extras afterwards. Nodes added by a rule,
    // such as a shooter killed by its own reflected shot, come before the contact's own.
    answer.removals = std::move(extras);
    switch (r) {
        case R::Ignore: answer.keep = false; break;
        case R::Collide: answer.keep = true; break;
        // one and two must be passed in the same order as to the rule, or the wrong node is
        // removed.
        case R::RemoveFirst: answer.keep = false; answer.removals.push_back(one); break;
        case R::RemoveSecond: answer.keep = false; answer.removals.push_back(two); break;
        case R::RemoveBoth:
            answer.keep = false;
            answer.removals.push_back(one);
            answer.removals.push_back(two);
            break;
        // NotHandled ends up here and keeps the contact, just as Collide does.
        default: answer.keep = true; break;
    }
    return answer;
}

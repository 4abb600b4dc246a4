// The begin-contact rules of the shots that carry an item or skill effect, over real units: the
// answer, the flags and effects left on the unit, the room reports and the hp, by the effect's
// kind, the unit's side, the mode and whether this device is the room master.
#include <functional>
#include <string>

#include "battle/ShotHitRules.h"
#include "battle/units/SheepSprite.h"
#include "combat/combat_fixture.h"
#include "engine/Audio.h"
#include "ui/ActionProcessSprite.h"

using namespace combattest;
using R = ContactResult;
using Tag = BattleNodeTag;

namespace {
// Calls the contact rules directly with real units, blocks and shots, and checks the answer, the
// hp, the marks left on the unit and the reports recorded by `link`. `SetUp` makes a shooter on
// side 1 and a target on side 0. `bombItem` and `shotSkill` rewrite one shared table record, so a
// case sets its own columns after calling them. Mode 0 plays the hit on this device, while
// `room()` switches to mode 3 with this device as master or not. The last test reaches a rule
// through `DispatchContact` instead of calling it.
constexpr int kBombItem = 140;   // a flying bomb whose record each case rewrites
constexpr int kTimedBomb = 500;  // effect kind 54
constexpr int kBlast = 501;      // effect kind 55
constexpr int kShotSkill = kSkill;

class ShotHitTest : public CombatTest {
public:
    // The case tables' lambdas reach the fixture through these.
    using CombatTest::field;
    using CombatTest::item;
    using CombatTest::layer;
    using CombatTest::skill;

protected:
    void SetUp() override {
        CombatTest::SetUp();
        // Installed before any hit, so sounds asked for by the rules go to a recorder.
        eng::Audio::install(std::make_unique<eng::RecordingAudio>());
        // The arguments are the kind, the side and the hp: the shooter stands on side 1 and the
        // target on side 0.
        shooter = unit(kHero, 1, 100);
        target = unit(kHero, 0, 100);
        ASSERT_TRUE(shooter && target);
        // Seats and player ids differ on purpose: reports name a unit by its seat, 5, while a
        // bomb's contact list names it by its player id, 55. Mixing them up fails a check.
        shooter->nSeatID = 2;
        shooter->nPlayerID = 22;
        target->nSeatID = 5;
        target->nPlayerID = 55;
        target->setPosition(300, 200);
    }
    // The test bomb item as a kind with 10 damage that ends at the first unit.
    _item_data_Info& bombItem(int kind) {
        // This is the live table record and not a copy. Values written by one case stay for the
        // next, so the columns that steer the outcome are set afresh on each call.
        _item_data_Info& it = item(kBombItem);
        it.nEffectType = kind;
        it.nAttack = 10;
        // For the push kinds this is the distance in tiles, and each tile takes 0.3 s.
        it.nRange = 2;
        // 0 ends the bomb at the unit it hits; the case that sets 1 gets `Ignore`, and the bomb
        // flies on after its damage.
        it.nCol40 = 0;
        it.nBuffKind = 0;
        // 0 lets blocks stop the bomb, 1 lets it pass them.
        it.nCol39 = 0;
        return it;
    }
    _skill_data_Info& shotSkill(int kind) {
        // The live skill record, shared by all shots of this skill: rewriting it also changes what
        // a shot already made does at its next hit.
        _skill_data_Info& sk = skill(kShotSkill);
        sk.nSkillType = kind;
        sk.nAttack = 10;
        // 0 ends a shot of the damage kind at the unit, 1 lets it fly on.
        sk.nCol47 = 0;
        sk.nLockFlag = 0;
        sk.nCol65 = 0;
        return sk;
    }

public:
    // Puts the battle in mode 3. The role goes both to the seating and to `field`, so that the two
    // agree on who is master.
    void room(bool master) {
        GamePlayMode = 3;
        seatMe(master);
        field.master = master;
    }
    // Running effects of one item or skill on a unit.
    template <class List, class Id>
    static int effectsOf(const List& list, Id id, int wanted) {
        // `id` is a pointer to a member, which lets one loop serve the item list and the skill
        // list although their records differ. Each match adds 1.
        int n = 0;
        for (const auto& e : list) n += e.*id == wanted;
        return n;
    }
    int effectsOfItem(const TankSprite& u, int itemId) {
        return effectsOf(u.listItemAttk, &_item_attack_data_info::nItemID, itemId);
    }
    int effectsOfSkill(const TankSprite& u, int skillId) {
        return effectsOf(u.listSkillAttk, &_skill_attack_data_info::nSkillID, skillId);
    }
    template <class T>
    int childrenOf(const eng::Node& n) {
        // Looks at direct children only; a sprite nested deeper isn't counted.
        int count = 0;
        for (eng::Node* c : n.getChildren()) count += dynamic_cast<T*>(c) != nullptr;
        return count;
    }

    TankSprite* shooter = nullptr;
    TankSprite* target = nullptr;
};

// One row of the bomb table. `mode` 0 plays the hit on the device and `master` counts only in
// another mode. `setup` runs last before the hit, `check` after the common comparisons, and either
// may be null.
struct BombCase {
    const char* name;
    int kind;
    int mode;
    bool master;
    bool sameSide;
    int result;
    int hp;
    // In the rows here the fourth number is the struck unit's seat, 5. The last two are a
    // position, or -1 and -1 in a report that sends none.
    std::vector<Step> steps;                 // contact reports, without the hp reports
    std::function<void(ShotHitTest&, TankSprite&, SkillBulletSprite&)> setup;
    std::function<void(ShotHitTest&, TankSprite&)> check;
};

// A flying bomb of side 1, fired by seat 2, reaches a unit of 100 hp on seat 5.
TEST_F(ShotHitTest, FlyingBombOnAUnitByKindSideModeAndMaster) {
    // the sheep's picture is an atlas frame
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("IronquilSand.plist"));
    auto sheepOn = [](ShotHitTest& t, TankSprite& u) { EXPECT_EQ(t.childrenOf<SheepSprite>(u), 1); };
    // The three sheep rows against the other side show the pattern. On the device the unit loses
    // 10 hp and gets the effect. The room master takes the 10 hp and reports, but puts no sheep on
    // the unit. Any other device in the room changes nothing on the unit. In all three the bomb is
    // removed. The kinds differ in detail: reverse and freeze leave the hp at 100 even with 10
    // attack.
    const BombCase cases[] = {
        {"sheep on the device", 9, 0, false, false, R::RemoveFirst, 90, {}, nullptr,
         [&](ShotHitTest& t, TankSprite& u) {
             // A sheep leaves three marks: the flag, a child sprite and a running item effect.
             EXPECT_TRUE(u.bEffectFlags.bSheep);
             sheepOn(t, u);
             EXPECT_EQ(t.effectsOfItem(u, kBombItem), 1);
         }},
        {"a second sheep bomb: only the tail", 9, 0, false, false, R::RemoveFirst, 90, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bEffectFlags.bSheep = 1; },
         [](ShotHitTest& t, TankSprite& u) {
             // The flag set beforehand holds back the sprite and the effect, but not the damage:
             // 100 - 10 = 90.
             EXPECT_EQ(t.childrenOf<SheepSprite>(u), 0);
             EXPECT_EQ(t.effectsOfItem(u, kBombItem), 0);
         }},
        {"sheep, room master reports", 9, 3, true, false, R::RemoveFirst, 90, {{2, 105, 105, 5, 3, -1, -1}}, nullptr,
         [](ShotHitTest& t, TankSprite& u) { EXPECT_EQ(t.childrenOf<SheepSprite>(u), 0); }},
        {"sheep, room elsewhere", 9, 3, false, false, R::RemoveFirst, 100, {}, nullptr, nullptr},
        {"sheep on its own side", 9, 0, false, true, R::Ignore, 100, {}, nullptr,
         [](ShotHitTest&, TankSprite& u) { EXPECT_FALSE(u.bEffectFlags.bSheep); }},
        {"trap", 11, 0, false, false, R::RemoveFirst, 90, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u) {
             EXPECT_EQ(t.effectsOfItem(u, kBombItem), 1);
             ASSERT_EQ(t.field.effects.size(), 1u);
             // The 50 is the bomb's height and not the unit's, which is 200: the effect is layered
             // by the row in which the bomb went off.
             EXPECT_EQ(t.field.effects[0].z, t.field.MapRows() - int(50 / GamePalyLayer::TileSize()));
         }},
        {"reverse on the device", 18, 0, false, false, R::RemoveFirst, 100, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u) { EXPECT_EQ(t.effectsOfItem(u, kBombItem), 1); }},
        {"reverse, room master", 18, 3, true, false, R::RemoveFirst, 100, {{5, 113, 113, 5, 3, -1, -1}}, nullptr,
         nullptr},
        {"reverse, room master, already reversed", 18, 3, true, false, R::RemoveFirst, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bEffectFlags.bReversed = 1; }, nullptr},
        {"slime", 38, 0, false, false, R::RemoveFirst, 90, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u) { EXPECT_EQ(t.effectsOfItem(u, kBombItem), 1); }},
        {"push along a facing of none: no move", 39, 0, false, false, R::RemoveFirst, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.nTankRotaion = 0; },
         [](ShotHitTest&, TankSprite& u) {
             // Facing 0 has no direction to push along, so neither the flag nor a move starts, yet
             // the bomb is used up.
             EXPECT_FALSE(u.bEffectFlags.bSliding);
             EXPECT_EQ(u.getNumberOfRunningActions(), 0);
         }},
        {"push along the flight, device", 40, 0, false, false, R::RemoveFirst, 90, {},
         [](ShotHitTest&, TankSprite&, SkillBulletSprite& b) { b.nDirection = 3; },
         [](ShotHitTest&, TankSprite& u) {
             // The flag and the move belong together: one action runs, and the flag must last as
             // long as it does.
             EXPECT_TRUE(u.bEffectFlags.bSliding);
             EXPECT_EQ(u.getNumberOfRunningActions(), 1);
         }},
        {"push along the flight, not the master: no move, no report", 40, 3, false, false, R::RemoveFirst, 100, {},
         [](ShotHitTest&, TankSprite&, SkillBulletSprite& b) { b.nDirection = 3; },
         [](ShotHitTest&, TankSprite& u) {
             // Away from the master the unit is neither moved nor hurt, though the bomb still
             // ends.
             EXPECT_FALSE(u.bEffectFlags.bSliding);
             EXPECT_EQ(u.getNumberOfRunningActions(), 0);
         }},
        {"push along the flight, the master reports", 40, 3, true, false, R::RemoveFirst, 90,
         {{3, 119, 3, 5, 3, 300, 200}}, [](ShotHitTest&, TankSprite&, SkillBulletSprite& b) { b.nDirection = 3; },
         [](ShotHitTest&, TankSprite& u) { EXPECT_EQ(u.getNumberOfRunningActions(), 0); }},
        {"freeze on the device", 41, 0, false, false, R::RemoveFirst, 100, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u) {
             // One effect runs on the unit and one is shown on the field.
             EXPECT_EQ(t.effectsOfItem(u, kBombItem), 1);
             EXPECT_EQ(t.field.effects.size(), 1u);
         }},
        {"freeze, already frozen", 41, 0, false, false, R::RemoveFirst, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bEffectFlags.bFrozen = 1; },
         [](ShotHitTest& t, TankSprite& u) { EXPECT_EQ(t.effectsOfItem(u, kBombItem), 0); }},
        {"freeze, room master", 41, 3, true, false, R::RemoveFirst, 100, {{4, 118, 118, 5, 3, -1, -1}}, nullptr,
         nullptr},
        {"cluster passes", 43, 0, false, false, R::Ignore, 100, {}, nullptr, nullptr},
        {"meteor passes its own side too", 44, 0, false, true, R::Ignore, 100, {}, nullptr, nullptr},
        {"timed bomb out of pass mode stops every side", 54, 0, false, true, R::Collide, 100, {}, nullptr, nullptr},
        {"any other kind", 0, 0, false, false, R::RemoveFirst, 90, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u) { EXPECT_EQ(t.effectsOfItem(u, kBombItem), 1); }},
        {"any other kind flies on", 0, 0, false, false, R::Ignore, 90, {},
         [](ShotHitTest& t, TankSprite&, SkillBulletSprite&) { t.item(kBombItem).nCol40 = 1; }, nullptr},
        {"any other kind kills", 0, 0, false, false, R::RemoveSecond, 0, {},
         [](ShotHitTest& t, TankSprite&, SkillBulletSprite&) { t.item(kBombItem).nAttack = 500; }, nullptr},
        {"any other kind lowers defence", 0, 0, false, false, R::RemoveFirst, 100, {},
         [](ShotHitTest& t, TankSprite& u, SkillBulletSprite&) {
             // Defence takes the hit before the hp does: 40 - 10 leaves 30, and buff kind 6 then
             // lowers it by the 15 of `nCol17` to 15. The hp stays at 100.
             t.item(kBombItem).nBuffKind = 6;
             t.item(kBombItem).nCol17 = 15;
             u.nHeroMaxDefense = u.nHeroDefense = 40;
         },
         [](ShotHitTest&, TankSprite& u) { EXPECT_EQ(u.nHeroDefense, 40 - 10 - 15); }},
        {"speed figure for the local player's unit", 0, 0, false, false, R::RemoveFirst, 90, {},
         [](ShotHitTest& t, TankSprite& u, SkillBulletSprite&) {
             t.item(kBombItem).nBuffKind = 4;
             // Set here because the loop puts the local player's id back to 0 before each setup.
             // The figure appears only when that id is the struck unit's.
             CPlayerData.nPlayerID = u.nPlayerID;
         },
         [](ShotHitTest& t, TankSprite&) {
             ASSERT_EQ(t.field.figures.size(), 1u);
             EXPECT_EQ(t.field.figures[0].first, 4);
         }},
        {"no speed figure for another player's unit", 0, 0, false, false, R::RemoveFirst, 90, {},
         [](ShotHitTest& t, TankSprite&, SkillBulletSprite&) { t.item(kBombItem).nBuffKind = 4; },
         [](ShotHitTest& t, TankSprite&) { EXPECT_TRUE(t.field.figures.empty()); }},
        {"a unit that rides a bomb", 0, 0, false, false, R::Ignore, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bEffectFlags.bFlyBombMode = 1; }, nullptr},
        {"a unit with a false flag", 9, 0, false, false, R::Ignore, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bEffectFlags.bFlagHidden = 1; }, nullptr},
        {"a unit gone from the room", 9, 3, true, false, R::Ignore, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bRemovedFromRoom = 1; }, nullptr},
        {"no item record", 0, 0, false, false, R::Ignore, 100, {},
         [](ShotHitTest&, TankSprite&, SkillBulletSprite& b) { b.nShotID = 99999; }, nullptr},
    };
    // A new unit and a new bomb for each case keep flags, hp and effects from leaking into the
    // next. The order matters too: the record and the globals are reset first, and `setup` changes
    // them last.
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.name);
        TankSprite* u = unit(kHero, c.sameSide ? 1 : 0, 100);
        u->nSeatID = 5;
        u->nPlayerID = 55;
        u->setPosition(300, 200);
        bombItem(c.kind);
        SkillBulletSprite* bomb = shot(Tag::BombShot, kBombItem, 1, shooter);
        // The bomb stands 150 below the unit. The rule is called directly and needs no overlap,
        // and the different heights let the trap case tell whose row was used.
        bomb->setPosition(300, 50);
        GamePlayMode = 0;
        // 0 is not the unit's id, which is 55, so no case counts it as the local player's unless
        // its setup says so.
        CPlayerData.nPlayerID = 0;
        field.master = false;
        if (c.mode != 0) room(c.master);
        // Emptied after `room()`, so anything recorded while seating the device isn't taken for a
        // report of the hit.
        link.steps.clear();
        field.effects.clear();
        field.figures.clear();
        if (c.setup) c.setup(*this, *u, *bomb);
        EXPECT_EQ(BombHitsUnit(field, *bomb, *u), c.result);
        EXPECT_EQ(u->nHeroBlood, c.hp);
        EXPECT_EQ(link.contactSteps(), c.steps);
        if (c.check) c.check(*this, *u);
        // Drops the seats that `room()` filled, so that a later case in mode 0 starts without
        // them.
        CBattleRoom.clear();
    }
    // The frame cache is shared by the whole process, so the atlas added for this test is taken
    // out again.
    cache->removeSpriteFramesFromFile("IronquilSand.plist");
}

// Push 39 moves the unit along its own facing by column 9 tiles over column 9 x 0.3 s, without
// damage, and the slide ends with the move.
TEST_F(ShotHitTest, PushAlongTheFacingMovesLeftAndEndsTheSlide) {
    bombItem(39).nRange = 2;
    // Facing 2 is left, so x must fall while y stays.
    target->nTankRotaion = 2;
    SkillBulletSprite* bomb = shot(Tag::BombShot, kBombItem, 1, shooter);
    EXPECT_EQ(BombHitsUnit(field, *bomb, *target), R::RemoveFirst);
    EXPECT_EQ(target->nHeroBlood, 100);
    EXPECT_TRUE(target->bEffectFlags.bSliding);
    // The slide takes 2 x 0.3 = 0.6 s. 35 frames end just short of it and 38 just past it, which
    // catches a flag cleared too early as well as one that stays.
    frames(35);  // 0.6 s
    EXPECT_TRUE(target->bEffectFlags.bSliding) << "still sliding before the end";
    frames(3);
    EXPECT_FALSE(target->bEffectFlags.bSliding);
    EXPECT_NEAR(target->getPositionX(), 300 - 2 * GamePalyLayer::TileSize(), 0.5f);
    EXPECT_FLOAT_EQ(target->getPositionY(), 200);
}

// The pass test of a bomb in pass mode: an edge touch collides, a close touch passes and lists
// the unit, a listed unit passes at any distance, and a monster that is neither collides.
TEST_F(ShotHitTest, PassModeBombPassesCloseAndListedUnits) {
    for (int kind : {54, 55}) {  // kind 55 passes only as item 500
        SCOPED_TRACE(kind);
        item(kTimedBomb).nEffectType = kind;
        SkillBulletSprite* bomb = shot(Tag::BombShot, kTimedBomb, 1, shooter);
        // Without pass mode a timed bomb stops every unit, as the bomb table shows; this flag
        // turns on the distance test below.
        bomb->nPassMode = 1;
        bomb->fShotWidth = 40;
        target->fHeroWidth = 60;  // threshold 30 + 20 - 10 = 40 at scale 1
        bomb->setPosition(300, 200);
        // 45 is more than the threshold of 40, so the bomb collides and the unit isn't listed.
        target->setPosition(300 + 45, 200);
        EXPECT_EQ(BombHitsUnit(field, *bomb, *target), R::Collide) << "edge";
        EXPECT_FALSE(bomb->FindContactPlayer(55));
        // The distance is judged along each axis and not in a straight line: 39 and 39 both stay
        // under 40, though the straight distance is about 55.
        target->setPosition(300 + 39, 200 - 39);
        EXPECT_EQ(BombHitsUnit(field, *bomb, *target), R::Ignore) << "close";
        EXPECT_TRUE(bomb->FindContactPlayer(55));
        // At 60 the unit would collide by distance alone; only its entry in the list lets it pass.
        target->setPosition(300 + 60, 200);
        EXPECT_EQ(BombHitsUnit(field, *bomb, *target), R::Ignore) << "listed";
        // Takes the unit off the list, as after a parting. At the same distance of 60 it now
        // collides again.
        bomb->DelContactPlayer(55);
        EXPECT_EQ(BombHitsUnit(field, *bomb, *target), R::Collide) << "after separation";
        EXPECT_EQ(target->nHeroBlood, 100);
    }
}

// A cross-bomb blast (items 501 and 502) marks its victim for the room master only; every
// device lets it pass. Other ids of kind 55 collide.
TEST_F(ShotHitTest, CrossBlastReportsOnTheMasterAndPasses) {
    // The master's turn comes first; the second half repeats the same hit on a device that isn't
    // the master.
    room(true);
    SkillBulletSprite* blast = shot(Tag::BombShot, kBlast, 1, shooter);
    target->setPosition(152, 76);
    EXPECT_EQ(BombHitsUnit(field, *blast, *target), R::Ignore);
    EXPECT_EQ(target->nLastAttackerSeat, 2);
    // The report carries the position divided by the UI scale and cut to whole numbers, and the
    // expected values are computed in the same way. The seat of the last attacker, 2, is the
    // shooter's.
    const std::vector<Step> master = {{12, 501, -1, 5, 3, int(152 / nScaleUIPercent), int(76 / nScaleUIPercent)}};
    EXPECT_EQ(link.contactSteps(), master);
    link.steps.clear();
    // Cleared so that a mark set on the other device would show.
    target->nLastAttackerSeat = -1;
    room(false);
    EXPECT_EQ(BombHitsUnit(field, *blast, *target), R::Ignore);
    EXPECT_EQ(target->nLastAttackerSeat, -1);
    EXPECT_TRUE(link.contactSteps().empty());
    // The same sprite now counts as item 500. With kind 55 and pass mode off it is no blast any
    // more and collides like a plain obstacle.
    blast->nPassMode = 0;
    blast->nShotID = kTimedBomb;
    item(kTimedBomb).nEffectType = 55;
    EXPECT_EQ(BombHitsUnit(field, *blast, *target), R::Collide);
}

// Item 400 (the flying-bomb form's bomb) passes a shot-proof unit whatever its side.
TEST_F(ShotHitTest, ShotProofUnitsLetThroughTheirBombs) {
    target->bShotProof = 1;
    SkillBulletSprite* bomb = shot(Tag::BombShot, 400, 1, shooter);
    EXPECT_EQ(BombHitsUnit(field, *bomb, *target), R::Ignore);
    EXPECT_EQ(target->nHeroBlood, 100);
    // Only the flag changes between the two hits, which shows that the flag, and not the item
    // alone, lets the bomb through.
    target->bShotProof = 0;
    EXPECT_NE(BombHitsUnit(field, *bomb, *target), R::Ignore);
}

TEST_F(ShotHitTest, BombOnBlockAndBombOnBomb) {
    BlockSprite* brick = block(1);
    ASSERT_NE(brick, nullptr);
    SkillBulletSprite* bomb = shot(Tag::BombShot, kBombItem, 1, shooter);
    bombItem(0);
    EXPECT_EQ(BombMeetsBlock(*bomb), R::Collide);
    item(kBombItem).nCol39 = 1;
    EXPECT_EQ(BombMeetsBlock(*bomb), R::Ignore) << "passes blocks";
    // `bombItem` also puts `nCol39` back to 0, so the pass here comes from kind 43 alone.
    bombItem(43);
    EXPECT_EQ(BombMeetsBlock(*bomb), R::Ignore);
    // Without a record a bomb still stops at a block, whereas at a unit it passes, as the table
    // above shows.
    bomb->nShotID = 99999;
    EXPECT_EQ(BombMeetsBlock(*bomb), R::Collide) << "no record";
    // 502 is let through by its id, whatever kind its record has.
    bomb->nShotID = 502;
    EXPECT_EQ(BombMeetsBlock(*bomb), R::Ignore) << "blasts cross blocks";

    SkillBulletSprite* timed = shot(Tag::BombShot, kTimedBomb, 1, shooter);
    SkillBulletSprite* blast = shot(Tag::BombShot, kBlast, 0, nullptr);
    // A long action is started so that its end can be seen: the blast must stop what the timed
    // bomb is running.
    timed->runAction(eng::DelayTime::create(5));
    // A blast that meets a timed bomb sets it off early: the field is told to end that bomb, and
    // its actions stop. The contact itself is ignored.
    EXPECT_EQ(BombMeetsBomb(field, *blast, *timed), R::Ignore);
    EXPECT_EQ(field.crossBombsEnded, std::vector<eng::Node*>{timed});
    EXPECT_EQ(timed->getNumberOfRunningActions(), 0);
    // Two timed bombs don't set each other off, so the list keeps its one entry.
    EXPECT_EQ(BombMeetsBomb(field, *timed, *timed), R::Ignore);
    EXPECT_EQ(field.crossBombsEnded.size(), 1u);
}

// Like the bomb rows, but `check` also receives the shot, because some kinds leave it on the field
// and only mark it spent.
struct SkillCase {
    const char* name;
    int kind;
    int mode;
    bool master;
    bool sameSide;
    int result;
    int hp;
    std::vector<Step> steps;
    std::function<void(ShotHitTest&, TankSprite&, SkillBulletSprite&)> setup;
    std::function<void(ShotHitTest&, TankSprite&, SkillBulletSprite&)> check;
};

// A skill shot of side 1, fired by seat 2, reaches a unit of 100 hp on seat 5.
TEST_F(ShotHitTest, SkillShotOnAUnitByKindSideModeAndMaster) {
    // Some rows differ from the bombs. A hold hit on the master is reported without taking hp
    // there. The two line kinds, 27 and 28, collide with both sides but hurt only the other. Kinds
    // 29 and 30 do nothing to the unit on the device when the shot has no bar. A shot without a
    // record ends at the other side and passes its own.
    const SkillCase cases[] = {
        {"plain shot stays spent", 0, 0, false, false, R::Ignore, 90, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u, SkillBulletSprite& s) {
             // The answer is `Ignore`, so the contact doesn't remove the shot. The spent mark is
             // what records that it has already struck.
             EXPECT_TRUE(s.bSpent);
             EXPECT_EQ(t.effectsOfSkill(u, kShotSkill), 1);
         }},
        {"plain shot kills", 0, 0, false, false, R::RemoveSecond, 0, {},
         [](ShotHitTest& t, TankSprite&, SkillBulletSprite&) { t.skill(kShotSkill).nAttack = 200; },
         [](ShotHitTest& t, TankSprite&, SkillBulletSprite&) { EXPECT_EQ(t.field.effects.size(), 1u); }},
        {"plain shot on its own side", 0, 0, false, true, R::Ignore, 100, {}, nullptr, nullptr},
        {"hold on the device ends the shot", 1, 0, false, false, R::RemoveFirst, 90, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u, SkillBulletSprite&) { EXPECT_EQ(t.effectsOfSkill(u, kShotSkill), 1); }},
        {"hold, the master reports", 1, 3, true, false, R::RemoveFirst, 100, {{6, kShotSkill, 2, 5, 3, -1, -1}},
         nullptr, nullptr},
        {"hold, elsewhere", 1, 3, false, false, R::RemoveFirst, 100, {}, nullptr, nullptr},
        {"damage kind flies on", 4, 0, false, false, R::Ignore, 90, {},
         [](ShotHitTest& t, TankSprite&, SkillBulletSprite&) { t.skill(kShotSkill).nCol47 = 1; }, nullptr},
        {"damage kind ends", 46, 0, false, false, R::RemoveFirst, 90, {}, nullptr, nullptr},
        {"attraction on the device", 24, 0, false, false, R::RemoveFirst, 100, {}, nullptr,
         [](ShotHitTest& t, TankSprite& u, SkillBulletSprite&) {
             // Being caught shows in the flag, in the running effect and in one rope on the layer;
             // the hp stays at 100.
             EXPECT_TRUE(u.bEffectFlags.bCaught);
             EXPECT_EQ(t.effectsOfSkill(u, kShotSkill), 1);
             EXPECT_EQ(t.childrenOf<ActionProcessSprite>(*t.layer), 1);
         }},
        {"attraction, the master reports", 24, 3, true, false, R::RemoveFirst, 100,
         {{7, 100, 200, 5, 3, 300, 200}}, nullptr,
         [](ShotHitTest& t, TankSprite& u, SkillBulletSprite&) {
             // The master only reports: the shot's start at 100, 200 and the place of the hit at
             // 300, 200. The unit isn't caught and no rope is drawn here.
             EXPECT_FALSE(u.bEffectFlags.bCaught);
             EXPECT_EQ(t.childrenOf<ActionProcessSprite>(*t.layer), 0);
         }},
        {"attraction elsewhere: the tail", 24, 3, false, false, R::RemoveFirst, 100, {}, nullptr, nullptr},
        {"bleed line on the other side", 27, 0, false, false, R::Collide, 90, {}, nullptr, nullptr},
        {"bleed line on its own side", 27, 0, false, true, R::Collide, 100, {}, nullptr, nullptr},
        {"burn line on the other side", 28, 0, false, false, R::Collide, 90, {}, nullptr, nullptr},
        {"burn line on its own side", 28, 0, false, true, R::Collide, 100, {}, nullptr, nullptr},
        {"hp link without a bar", 29, 0, false, false, R::RemoveFirst, 100, {}, nullptr, nullptr},
        {"hp link, the master reports", 29, 3, true, false, R::RemoveFirst, 100, {{8, 0, 0, 5, 3, -1, -1}}, nullptr,
         nullptr},
        {"swap without a bar: the tail", 30, 0, false, false, R::RemoveFirst, 100, {}, nullptr, nullptr},
        {"swap, the master reports", 30, 3, true, false, R::RemoveFirst, 100, {{9, 0, 0, 5, 3, -1, -1}}, nullptr,
         nullptr},
        {"no-damage kind", 31, 0, false, false, R::RemoveFirst, 100, {}, nullptr, nullptr},
        {"possess a player's unit: nothing", 33, 0, false, false, R::Ignore, 100, {}, nullptr,
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite& s) {
             // A player's unit can't be possessed, and the shot isn't spent on it.
             EXPECT_FALSE(s.bSpent);
             EXPECT_FALSE(u.bEffectFlags.bHasCompanion);
         }},
        {"any other kind", 5, 0, false, false, R::RemoveFirst, 90, {}, nullptr, nullptr},
        {"a shielded unit ends the shot", 5, 0, false, false, R::RemoveFirst, 100, {},
         [](ShotHitTest&, TankSprite& u, SkillBulletSprite&) { u.bShotShield = 1; }, nullptr},
        {"no record, other side", 5, 0, false, false, R::RemoveFirst, 100, {},
         [](ShotHitTest&, TankSprite&, SkillBulletSprite& s) { s.nShotID = 99999; }, nullptr},
        {"no record, own side", 5, 0, false, true, R::Ignore, 100, {},
         [](ShotHitTest&, TankSprite&, SkillBulletSprite& s) { s.nShotID = 99999; }, nullptr},
    };
    // As in the bomb table, the record and the mode are reset before `setup` runs, so a case may
    // change either.
    for (const SkillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TankSprite* u = unit(kHero, c.sameSide ? 1 : 0, 100);
        u->nSeatID = 5;
        u->setPosition(300, 200);
        shotSkill(c.kind);
        SkillBulletSprite* s = shot(Tag::SkillShot, kShotSkill, 1, shooter);
        // The start and the hit lie on one horizontal line, which gives the attraction rope an
        // axis to stretch along.
        s->ptStart = {100, 200};
        s->setPosition(300, 200);
        GamePlayMode = 0;
        field.master = false;
        if (c.mode != 0) room(c.master);
        link.steps.clear();
        field.effects.clear();
        if (c.setup) c.setup(*this, *u, *s);
        EXPECT_EQ(SkillShotHitsUnit(field, *s, *u), c.result);
        EXPECT_EQ(u->nHeroBlood, c.hp);
        EXPECT_EQ(link.contactSteps(), c.steps);
        if (c.check) c.check(*this, *u, *s);
        // Ropes hang on the shared layer and would spoil the count of a later case. The loop walks
        // a copy of the children, since removing one changes the list.
        for (eng::Node* n : std::vector<eng::Node*>(layer->getChildren().begin(), layer->getChildren().end()))
            if (dynamic_cast<ActionProcessSprite*>(n)) n->removeFromParent();
        CBattleRoom.clear();
    }
}

// The rope of the attraction skill: its fill by the length along one axis, its turn by the
// direction; a diagonal or no move keeps it empty and unturned.
TEST_F(ShotHitTest, AttractionBarValueAndTurn) {
    // The value is the length as a percentage of 200, cut to a whole number: 150 gives 75, and 0.9
    // gives 0.45 and so 0. That row still counts as aligned, because it did move along one axis. A
    // move to the right is unturned, left turns by 180, up by -90 and down by 90.
    struct Case { eng::Vec2 start, at; bool aligned; int value; float rotation; } cases[] = {
        {{100, 200}, {250, 200}, true, 75, 0},
        {{100, 200}, {20, 200}, true, 40, 180},
        {{100, 200}, {100, 300}, true, 50, -90},
        {{100, 200}, {100, 0}, true, 100, 90},
        {{100, 200}, {100.9f, 200}, true, 0, 0},
        {{100, 200}, {150, 250}, false, 0, 0},
        {{100, 200}, {100, 200}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // 200 is the length at which the rope is full, so the move of 200 downwards gives 100.
        const AttractionBarShape shape = AttractionBarFor(c.start, c.at, 200);
        EXPECT_EQ(shape.aligned, c.aligned) << c.at.x << "," << c.at.y;
        EXPECT_EQ(shape.value, c.value) << c.at.x << "," << c.at.y;
        EXPECT_FLOAT_EQ(shape.rotation, c.rotation) << c.at.x << "," << c.at.y;
    }
}

// Hp link with the caster at 30 hp and a target of 200 maximum sets both to 30; the bar is
// drawn back and lets go of its shot. A bar already gone, or a shooter gone, changes nothing.
TEST_F(ShotHitTest, HpLinkAndSwapNeedTheirBarAndShooter) {
    shotSkill(29);
    // The maxima differ so that points can be told from shares. The target ends at the shooter's
    // 30 points and not at 30 percent of its own 200, which would be 60.
    target->nHeroMaxBlood = 200;
    target->nHeroBlood = 150;
    shooter->nHeroMaxBlood = 100;
    shooter->nHeroBlood = 30;
    // Makes a new bar on the layer for each part, because a bar that was drawn back or removed
    // can't serve the next one.
    auto makeBar = [&] {
        ActionProcessSprite* bar = ActionProcessSprite::initProcessType("effect_skill_chain_block.png", 0);
        EXPECT_NE(bar, nullptr);
        layer->addChild(bar, 3);
        return bar;
    };
    SkillBulletSprite* s = shot(Tag::SkillShot, kShotSkill, 1, shooter);
    ActionProcessSprite* bar = makeBar();
    ASSERT_NE(bar, nullptr);
    // The bar and the shot point at each other. The hit must clear the bar's end, or the bar would
    // go on following a shot that is being removed.
    bar->m_pEndObject = s;
    s->pLinkBar = bar;
    EXPECT_EQ(SkillShotHitsUnit(field, *s, *target), R::RemoveFirst);
    EXPECT_EQ(target->nHeroBlood, 30);
    EXPECT_EQ(shooter->nHeroBlood, 30);
    EXPECT_TRUE(bar->m_bBackRequest);
    EXPECT_EQ(bar->m_pEndObject, nullptr);

    // the bar left the field: the hit acts as without one
    target->nHeroBlood = 150;
    // The hp was put back to 150 first, so a link made without a bar would show as a drop to 30.
    bar->removeFromParent();
    EXPECT_EQ(SkillShotHitsUnit(field, *s, *target), R::RemoveFirst);
    EXPECT_EQ(target->nHeroBlood, 150);

    // the shooter left the field: nothing changes
    s->pLinkBar = makeBar();
    // Ends the handles held on the shooter, including the shot's, while the sprite itself stays
    // usable: the swap below arms a new shot with it.
    shooter->DropHandles();
    EXPECT_EQ(SkillShotHitsUnit(field, *s, *target), R::RemoveFirst);
    EXPECT_EQ(target->nHeroBlood, 150);

    // swap places with a bar and a shooter
    shotSkill(30);
    SkillBulletSprite* swap = shot(Tag::SkillShot, kShotSkill, 1, shooter);
    ActionProcessSprite* rope = makeBar();
    swap->pLinkBar = rope;
    // The places differ in both coordinates, so a swap of only one of them would be noticed.
    shooter->setPosition(40, 40);
    // A swap that works answers `Ignore` and asks the rope to stop, while a swap without a bar
    // ends the shot.
    EXPECT_EQ(SkillShotHitsUnit(field, *swap, *target), R::Ignore);
    EXPECT_TRUE(rope->m_bStopRequest);
    EXPECT_EQ(target->getPosition(), eng::Vec2(40, 40));
    EXPECT_EQ(shooter->getPosition(), eng::Vec2(300, 200));
    // a bar without its shooter: no swap
    shooter->DropHandles();
    // A second swap would have carried the target back to 300, 200; it stays at 40, 40.
    EXPECT_EQ(SkillShotHitsUnit(field, *swap, *target), R::Ignore);
    EXPECT_EQ(target->getPosition(), eng::Vec2(40, 40));
}

TEST_F(ShotHitTest, PossessTakesAMonsterOnceWhateverTheSide) {
    shotSkill(33);
    TankSprite* monster = unit(kSlime, 2, 100);
    ASSERT_NE(monster, nullptr);
    monster->setPosition(500, 300);
    // With equal sides other kinds would pass the unit; possession doesn't look at the side.
    SkillBulletSprite* s = shot(Tag::SkillShot, kShotSkill, 2, shooter);  // the shot's side is the monster's
    EXPECT_EQ(SkillShotHitsUnit(field, *s, *monster), R::RemoveFirst);
    EXPECT_TRUE(s->bSpent);
    // The tie is held from both ends, and both units carry the companion flag, so breaking it must
    // clear both.
    EXPECT_EQ(monster->pPossessor.get(), shooter);
    EXPECT_TRUE(monster->bEffectFlags.bHasCompanion);
    EXPECT_TRUE(shooter->bEffectFlags.bHasCompanion);
    EXPECT_EQ(shooter->pCompanion.get(), monster);
    // The shooter moves to the monster's place and carries the running effect itself.
    EXPECT_EQ(shooter->getPosition(), eng::Vec2(500, 300));
    EXPECT_EQ(effectsOfSkill(*shooter, kShotSkill), 1);
    EXPECT_EQ(SkillShotHitsUnit(field, *s, *monster), R::Ignore) << "spent";
    // Without a shooter there is nobody to take the monster over, so the hit must leave it
    // untouched.
    SkillBulletSprite* orphan = shot(Tag::SkillShot, kShotSkill, 1, nullptr);
    TankSprite* other = unit(kSlime, 2, 100);
    EXPECT_EQ(SkillShotHitsUnit(field, *orphan, *other), R::Ignore) << "no shooter";
    EXPECT_FALSE(other->bEffectFlags.bHasCompanion);
}

TEST_F(ShotHitTest, SkillShotOnBlocks) {
    BlockSprite* brick = block(1);
    ASSERT_NE(brick, nullptr);
    brick->setPosition(400, 400);
    SkillBulletSprite* s = shot(Tag::SkillShot, kShotSkill, 1, shooter);
    // The start is kept away from the brick, so that the return of the shot can be seen.
    s->ptStart = {10, 20};
    s->setPosition(390, 400);
    shotSkill(27);
    // The line removes the block, the second of the pair, and not itself: the shot goes back to
    // its start and one miss is noted.
    EXPECT_EQ(SkillShotMeetsBlock(field, *s, *brick), R::RemoveSecond);
    EXPECT_EQ(s->getPosition(), eng::Vec2(10, 20));
    EXPECT_EQ(field.misses.size(), 1u);
    // The same shot now reads kind 29 from the shared record. The block stays, and the bar is
    // asked to draw back.
    shotSkill(29);
    ActionProcessSprite* bar = ActionProcessSprite::initProcessType("effect_skill_chain_block.png", 0);
    ASSERT_NE(bar, nullptr);
    layer->addChild(bar);
    s->pLinkBar = bar;
    EXPECT_EQ(SkillShotMeetsBlock(field, *s, *brick), R::Ignore);
    EXPECT_TRUE(bar->m_bBackRequest);
    shotSkill(0);
    EXPECT_EQ(SkillShotMeetsBlock(field, *s, *brick), R::Ignore);
}

// An expanding shot of kind 3 strikes each unit once for the whole battle; kind 1 holds.
TEST_F(ShotHitTest, ExpandingShotHitsEachUnitOnce) {
    shotSkill(3);
    SkillBulletSprite* s = shot(Tag::ExpandShot, kShotSkill, 1, shooter);
    EXPECT_EQ(ExpandShotHitsUnit(field, *s, *target), R::Ignore);
    EXPECT_EQ(target->nHeroBlood, 90);
    // The mark is kept on the unit and not on the shot, so a new shot of this kind finds it and
    // does no damage either.
    EXPECT_TRUE(target->bExpandShotHit);
    SkillBulletSprite* again = shot(Tag::ExpandShot, kShotSkill, 1, shooter);
    EXPECT_EQ(ExpandShotHitsUnit(field, *again, *target), R::Ignore);
    EXPECT_EQ(target->nHeroBlood, 90) << "once per battle";
    EXPECT_EQ(ExpandShotHitsUnit(field, *s, *shooter), R::Ignore) << "own side";
    EXPECT_EQ(shooter->nHeroBlood, 100);

    // Kind 1 hurts and holds but lets the shot go on expanding, so the answer is `Ignore` where an
    // ordinary skill shot of this kind would end.
    shotSkill(1);
    TankSprite* other = unit(kHero, 0, 100);
    EXPECT_EQ(ExpandShotHitsUnit(field, *s, *other), R::Ignore);
    EXPECT_EQ(other->nHeroBlood, 90);
    EXPECT_EQ(effectsOfSkill(*other, kShotSkill), 1);
    // A shield is the one thing here that ends the expanding shot.
    other->bShotShield = 1;
    EXPECT_EQ(ExpandShotHitsUnit(field, *s, *other), R::RemoveFirst);
    room(true);
    other->bShotShield = 0;
    // A seat other than the usual 5 shows that the report takes the number from the struck unit.
    other->nSeatID = 6;
    EXPECT_EQ(ExpandShotHitsUnit(field, *s, *other), R::Ignore);
    const std::vector<Step> held = {{6, kShotSkill, 2, 6, 3, -1, -1}};
    EXPECT_EQ(link.contactSteps(), held);
}

// An item shot wounds every side but gives its effect only to the other side.
TEST_F(ShotHitTest, ItemShotWoundsItsOwnSideWithoutTheEffect) {
    _item_data_Info& it = item(100);
    // The attack of 10 comes from the record, and the shot flies on after each wound because the
    // answer is `Ignore`.
    it.nAttack = 10;
    SkillBulletSprite* s = shot(Tag::ItemShot, 100, 1, shooter);
    EXPECT_EQ(ItemShotHitsUnit(field, *s, *target), R::Ignore);
    EXPECT_EQ(target->nHeroBlood, 90);
    EXPECT_EQ(effectsOfItem(*target, 100), 1);
    TankSprite* friendUnit = unit(kHero, 1, 100);
    EXPECT_EQ(ItemShotHitsUnit(field, *s, *friendUnit), R::Ignore);
    // The wound is the same as for the other side; only the list of effects tells the two apart.
    EXPECT_EQ(friendUnit->nHeroBlood, 90);
    EXPECT_EQ(effectsOfItem(*friendUnit, 100), 0);
    // Far above the 90 hp left, so this hit kills and the answer removes the unit.
    it.nAttack = 500;
    EXPECT_EQ(ItemShotHitsUnit(field, *s, *target), R::RemoveSecond);
    // Nothing cleared the list before, so a count of 1 also shows that the two wounding hits noted
    // no impact.
    EXPECT_EQ(field.impacts.size(), 1u);
    SkillBulletSprite* orphan = shot(Tag::ItemShot, 100, 1, nullptr);
    TankSprite* third = unit(kHero, 0, 100);
    EXPECT_EQ(ItemShotHitsUnit(field, *orphan, *third), R::Ignore);
    EXPECT_EQ(third->nHeroBlood, 100) << "a player's shot without its shooter does no damage";

    BlockSprite* brick = block(1);
    ASSERT_NE(brick, nullptr);
    const int hp = brick->nBlockHp;
    // With the flag off the shot passes and the block keeps its hp.
    s->bHitsBlocks = 0;
    EXPECT_EQ(ItemShotMeetsBlock(field, *s, *brick), R::Ignore);
    EXPECT_EQ(brick->nBlockHp, hp);
    s->bHitsBlocks = 1;
    // One hit leaves exactly 1 hp and the next one breaks the block. This needs a brick of at
    // least 2 hp, since otherwise the damage would be 0.
    s->nBlockDamage = hp - 1;
    EXPECT_EQ(ItemShotMeetsBlock(field, *s, *brick), R::Ignore);
    EXPECT_EQ(brick->nBlockHp, 1);
    EXPECT_EQ(ItemShotMeetsBlock(field, *s, *brick), R::RemoveSecond);
}

// The shot rules are reached through the begin-contact dispatch in either order of the pair.
TEST_F(ShotHitTest, DispatchReachesTheShotRules) {
    bombItem(0);
    SkillBulletSprite* bomb = shot(Tag::BombShot, kBombItem, 1, shooter);
    // The unit is handed in first, although the bomb rule expects the bomb first. The lambda
    // receives the pair in whatever order the dispatch tries.
    ContactAnswer ans = DispatchContact(target, bomb, [&](eng::Node* f, eng::Node* s, ContactExtras& ex) {
        return BeginConnectRule(field, f, s, {}, {}, ex);
    });
    EXPECT_FALSE(ans.keep);
    // The removal names the bomb itself, so the rule's answer about the first or second of the
    // pair has been turned back into the right object.
    EXPECT_EQ(ans.removals, std::vector<eng::Node*>{bomb});
    EXPECT_EQ(target->nHeroBlood, 90);
}
}  // namespace

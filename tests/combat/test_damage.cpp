// A unit's damage, death reports and the timing of the effects running on it.
#include "combat/combat_fixture.h"

using namespace combattest;

namespace {
// Puts single units through ReduceBlood, CheckHeroDeadStatus and CheckHeroStatus, then reads back
// their hp, defence, flags and effect lists. Damage and death tests also look at what the unit
// sent out: link.steps collects damage reports, link.deaths death reports. Effect tests add
// entries with AddItemAttkList or AddSkillAttkList and call CheckHeroStatus once per simulated
// frame, so the number of calls is the clock. Drops and units waiting for removal show up in
// field.drops and field.queued. GamePlayMode and the seat made by seatMe decide whether a unit
// changes and reports, so they must be set before the call under test.
class DamageTest : public CombatTest {};

// With 20 defence and 30 damage, defence absorbs 20 and the other 10 leaves 90 hp. Hp stops at 0
// when 130 damage meets 100 hp, and negative damage neither heals nor restores defence.
TEST_F(DamageTest, DefenceTakesDamageFirstAndOverflowsIntoHp) {
    struct Case { int def, hp, damage, defAfter, hpAfter; } cases[] = {
        {20, 100, 30, 0, 90}, {20, 100, 10, 10, 100}, {20, 100, 20, 0, 100},
        {0, 100, 130, 0, 0},  {0, 100, -40, 0, 100},  {5, 100, -40, 5, 100},
    };
    TankSprite* u = unit(kHero, 1);
    for (const Case& c : cases) {
        u->nHeroMaxDefense = 50;
        u->nHeroDefense = c.def;
        u->nHeroBlood = c.hp;
        u->ReduceBlood(c.damage);
        EXPECT_EQ(u->nHeroDefense, c.defAfter) << c.def << " " << c.damage;
        EXPECT_EQ(u->nHeroBlood, c.hpAfter) << c.def << " " << c.damage;
    }
}

// Damage beyond the companion's hp is lost, not passed on: the second 20 meets 5 hp, yet the hero
// keeps 100. Only the third hit reaches the hero, 10 on defence and 10 on hp.
TEST_F(DamageTest, LivingCompanionTakesTheWholeDamage) {
    TankSprite* hero = unit(kHero, 1);
    TankSprite* companion = unit(kSlime, 2, 25);
    hero->pCompanion = companion;
    hero->nHeroDefense = hero->nHeroMaxDefense = 10;
    hero->ReduceBlood(20);
    EXPECT_EQ(companion->nHeroBlood, 5);
    EXPECT_EQ(hero->nHeroDefense, 10);
    EXPECT_FALSE(hero->bEffectFlags.bCompanionLost);
    hero->ReduceBlood(20);
    EXPECT_EQ(companion->nHeroBlood, 0);
    EXPECT_TRUE(hero->bEffectFlags.bCompanionLost);
    EXPECT_EQ(hero->nHeroBlood, 100);
    hero->ReduceBlood(20);  // the companion is spent: defence, then hp
    EXPECT_EQ(hero->nHeroDefense, 0);
    EXPECT_EQ(hero->nHeroBlood, 90);
}

// Modes 0 and 1 apply damage without a report. Modes 2 and 3 apply and report it on the master,
// while a non-master in modes 2 and 6 leaves hp alone. Mode 7 changes nothing even for the master.
TEST_F(DamageTest, ModeAndMasterDecideWhoAppliesAndReports) {
    struct Case { int mode; bool master; int side; int hpAfter; size_t reports; } cases[] = {
        {0, false, 1, 60, 0}, {1, false, 2, 60, 0}, {2, true, 1, 60, 1}, {2, false, 1, 100, 0},
        {3, true, 2, 60, 1},  {6, false, 2, 100, 0}, {7, true, 1, 100, 0},
    };
    for (const Case& c : cases) {
        GamePlayMode = c.mode;
        // The room is global and outlives a case, so it is emptied before the next seating.
        CBattleRoom.clear();
        seatMe(c.master);
        link.steps.clear();
        TankSprite* u = unit(c.side == 2 ? kSlime : kHero, c.side);
        u->nSeatID = 6;
        u->nMonsterID = 71;
        u->ReduceBlood(40);
        EXPECT_EQ(u->nHeroBlood, c.hpAfter) << c.mode << " " << c.master;
        // Must be fatal on a mismatch, because steps[0] is read below.
        ASSERT_EQ(link.steps.size(), c.reports) << c.mode << " " << c.master;
        if (c.reports)
            EXPECT_EQ(link.steps[0], (Step{c.side == 2 ? 1 : 0, 60, 0, c.side == 2 ? 71 : 6, 3, -1, -1}));
    }
}

// Both hits pass attacker 4 and damage 30, but only hero type 2 puts them in the last two fields
// of the step; type 1 sends -1 for both. Hp goes 500, 470, 440.
TEST_F(DamageTest, BossReportsItsAttackerAndTheDamage) {
    GamePlayMode = 5;
    seatMe(true);
    TankSprite* boss = unit(kSlime, 2, 500);
    boss->nMonsterID = 9;
    boss->nHeroType = 2;
    boss->ReduceBlood(30, 4);
    boss->nHeroType = 1;
    boss->ReduceBlood(30, 4);
    ASSERT_EQ(link.steps.size(), 2u);
    EXPECT_EQ(link.steps[0], (Step{1, 470, 0, 9, 3, 4, 30}));
    EXPECT_EQ(link.steps[1], (Step{1, 440, 0, 9, 3, -1, -1}));
}

TEST_F(DamageTest, FinishedBattleStopsDamageButTheTrialKeepsTheOneArgumentForm) {
    field.finished = true;
    TankSprite* u = unit(kHero, 1);
    u->ReduceBlood(10);
    // The one-argument call is refused here and accepted once the mode is 1, with the battle still
    // finished.
    EXPECT_EQ(u->nHeroBlood, 100);
    GamePlayMode = 1;
    u->ReduceBlood(10);
    EXPECT_EQ(u->nHeroBlood, 90);
    u->ReduceBlood(10, 2);
    EXPECT_EQ(u->nHeroBlood, 90);
    field.finished = false;
    // gameOver is a flag of its own and stops the two-argument form even with finished cleared.
    field.gameOver = true;
    u->ReduceBlood(10, 2);
    EXPECT_EQ(u->nHeroBlood, 90);
}

// Results: -1 while hp remains, 1 for a death outside a room, 2 for one in a room without a
// report, 0 when the master has reported it. The report carries monster id 12 and, last, the first
// argument of the call.
TEST_F(DamageTest, DeathCheckByModeAndMaster) {
    TankSprite* u = unit(kSlime, 2, 10);
    u->nMonsterID = 12;
    EXPECT_EQ(u->CheckHeroDeadStatus(1, false), -1);
    u->nHeroBlood = 0;
    EXPECT_EQ(u->CheckHeroDeadStatus(1, false), 1);
    EXPECT_TRUE(link.deaths.empty());
    GamePlayMode = 2;
    EXPECT_EQ(u->CheckHeroDeadStatus(1, true), 2);
    EXPECT_TRUE(link.deaths.empty());
    seatMe(true);
    EXPECT_EQ(u->CheckHeroDeadStatus(1, false), 0);
    EXPECT_EQ(link.deaths, (std::vector<std::vector<int>>{{1, 12, 3, 1}}));
}

// Frames a unit's effect runs before its entry leaves the list.
TEST_F(DamageTest, ItemsLastWholeSecondsSkillsExactFrames) {
    // Durations are hundredths of a second at 60 frames a second. Items drop the fraction: 150
    // becomes 1 s, or 60 frames, and 90 becomes 0 s, which still takes one step to end. Skills
    // keep it: 150 gives 90 frames.
    struct Case { bool skill; int duration; int frames; } cases[] = {
        {false, 150, 60}, {false, 90, 1}, {false, 250, 120}, {true, 150, 90}, {true, 250, 150}, {true, 1, 1},
    };
    for (const Case& c : cases) {
        TankSprite* u = unit(kHero, 1);
        if (c.skill) {
            _skill_data_Info s;
            s.nSkillType = 35;
            s.nEffectTime = c.duration;
            u->AddSkillAttkList(&s, nullptr);
        } else {
            _item_data_Info it;
            it.nEffectType = 38;
            it.nStandTime = c.duration;
            u->AddItemAttkList(&it, nullptr);
        }
        int n = 0;
        // The cap turns an effect that never ends into a failed comparison instead of a hang.
        while (!(u->listItemAttk.empty() && u->listSkillAttk.empty()) && n < 1000) {
            u->CheckHeroStatus();
            ++n;
        }
        EXPECT_EQ(n, c.frames) << c.skill << " " << c.duration;
    }
}

TEST_F(DamageTest, EndRulesRunOnceAndOverlappingItemsCombine) {
    TankSprite* u = unit(kHero, 1);
    u->nBaseSpeed = 50;
    _item_data_Info slow, boost;
    slow.nEffectType = boost.nEffectType = 2;
    slow.nSpeedMalus = 10;
    slow.nStandTime = 100;
    boost.nSpeedBoost = 5;
    boost.nStandTime = 200;
    u->AddItemAttkList(&slow, nullptr);
    u->AddItemAttkList(&boost, nullptr);
    u->CheckHeroStatus();
    // Both items count at once: 50 - 10 + 5.
    EXPECT_EQ(u->nSpeedValue, 45);
    for (int i = 0; i < 59; ++i) u->CheckHeroStatus();  // the slow ends on its 60th frame
    EXPECT_EQ(u->nSpeedSlow, 0);
    EXPECT_EQ(u->nSpeedBoost, 5);
    EXPECT_EQ(u->listItemAttk.size(), 1u);
    u->nSpeedSlow = 7;  // an end rule that ran again would clear this
    // The boost lasts 120 frames in all, so it ends on the 60th of these steps; the rest show that
    // nothing runs after the list is empty.
    for (int i = 0; i < 200; ++i) u->CheckHeroStatus();
    EXPECT_EQ(u->nSpeedSlow, 7);
    EXPECT_EQ(u->nSpeedBoost, 0);
    EXPECT_TRUE(u->listItemAttk.empty());
}

TEST_F(DamageTest, AreaDropsOnFramesTenTwentyThirtyThenEnd) {
    TankSprite* u = unit(kHero, 1);
    _skill_data_Info s;
    s.nSkillType = 42;
    s.nShotCount = 3;
    // Far longer than the test runs, so the entry leaves because its three shots are spent, not
    // because time is up.
    s.nEffectTime = 10000;
    u->AddSkillAttkList(&s, nullptr);
    // Slot 1 keeps its 0, which shows that each drop takes the offset of its own index.
    u->listSkillAttk.back().nDropOffset[0] = 11;
    u->listSkillAttk.back().nDropOffset[2] = 33;
    std::vector<int> dropFrames;
    int frame = 0;
    while (!u->listSkillAttk.empty() && frame < 100) {
        ++frame;
        const size_t before = field.drops.size();
        u->CheckHeroStatus();
        if (field.drops.size() != before) dropFrames.push_back(frame);
    }
    EXPECT_EQ(dropFrames, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(frame, 31);
    EXPECT_EQ(field.drops, (std::vector<std::pair<int, int>>{{42, 11}, {42, 0}, {42, 33}}));
}

TEST_F(DamageTest, SkeletonTakesHpOnFramesOneSixtyAndOneTwenty) {
    TankSprite* u = unit(kHero, 1);
    _skill_data_Info s;
    s.nSkillType = 47;
    s.nAttack = 10;
    // 300 is 180 frames, and the 200 steps run past that. Three hits of 10 leave 70; another one
    // at frame 180 would leave 60.
    s.nEffectTime = 300;
    u->AddSkillAttkList(&s, nullptr);
    for (int i = 0; i < 200; ++i) u->CheckHeroStatus();
    EXPECT_EQ(u->nHeroBlood, 70);
}

TEST_F(DamageTest, UnitDeadWhenAnEffectEndsIsQueuedAndTheStepStops) {
    TankSprite* u = unit(kHero, 1);
    _item_data_Info a, b;
    a.nEffectType = b.nEffectType = 38;
    // Half a second counts as 0 whole seconds, so both entries are due to end on the same first
    // step.
    a.nStandTime = 50;
    b.nStandTime = 50;
    u->AddItemAttkList(&a, nullptr);
    u->AddItemAttkList(&b, nullptr);
    u->nHeroBlood = 0;
    u->CheckHeroStatus();
    EXPECT_EQ(field.queued, (std::vector<TankSprite*>{u}));
    EXPECT_EQ(u->listItemAttk.size(), 1u);  // the step stopped at the first ended entry
}

TEST_F(DamageTest, CompanionEndsTheStepAfterItIsLost) {
    TankSprite* hero = unit(kHero, 1);
    TankSprite* companion = unit(kSlime, 2, 10);
    hero->pCompanion = companion;
    _skill_data_Info s;
    s.nSkillType = 33;
    // Long enough that only the loss of the companion can end the skill within these few steps.
    s.nEffectTime = 10000;
    hero->AddSkillAttkList(&s, companion);
    hero->CheckHeroStatus();
    EXPECT_TRUE(hero->bEffectFlags.bHasCompanion);
    // The companion has 10 hp and absorbs all 50, so the hero stays alive and only the companion
    // is queued below.
    hero->ReduceBlood(50);
    hero->CheckHeroStatus();  // sees the loss
    EXPECT_FALSE(hero->listSkillAttk.empty());
    hero->CheckHeroStatus();  // ends: the dead companion leaves
    EXPECT_TRUE(hero->listSkillAttk.empty());
    EXPECT_FALSE(hero->bEffectFlags.bHasCompanion);
    EXPECT_EQ(field.queued, (std::vector<TankSprite*>{companion}));
    EXPECT_EQ(hero->pCompanion.get(), nullptr);
}
}  // namespace

// Contact dispatch and the begin-contact rules over real units and blocks.
#include "combat/combat_fixture.h"

using namespace combattest;
using R = ContactResult;
using Tag = BattleNodeTag;

namespace {
class ContactTest : public CombatTest {};

// The engine's answer for a rule that answers a for (first, second) and b for the swapped order.
TEST_F(ContactTest, DispatchTurnsAnswersIntoKeepAndRemovalOrder) {
    eng::Node* x = node(1);
    eng::Node* y = node(2);
    struct Case { int a, b; bool keep; std::vector<eng::Node*> removed; } cases[] = {
        {R::Ignore, 9, false, {}},
        {R::Collide, 9, true, {}},
        {R::RemoveFirst, 9, false, {x}},
        {R::RemoveSecond, 9, false, {y}},
        {R::RemoveBoth, 9, false, {x, y}},
        {R::NotHandled, R::Ignore, false, {}},
        {R::NotHandled, R::Collide, true, {}},
        {R::NotHandled, R::RemoveFirst, false, {y}},
        {R::NotHandled, R::RemoveSecond, false, {x}},
        {R::NotHandled, R::RemoveBoth, false, {y, x}},
        {R::NotHandled, R::NotHandled, true, {}},
        {7, 5, true, {}},
    };
    for (const Case& c : cases) {
        int calls = 0;
        ContactAnswer ans = DispatchContact(x, y, [&](eng::Node* f, eng::Node*, ContactExtras&) {
            ++calls;
            return f == x ? c.a : c.b;
        });
        EXPECT_EQ(ans.keep, c.keep) << c.a << " " << c.b;
        EXPECT_EQ(ans.removals, c.removed) << c.a << " " << c.b;
        EXPECT_EQ(calls, (c.a >= 0 && c.a <= 4) ? 1 : 2) << c.a;
    }
}

// Every ordered pair whose cells are fixed: the answer the engine gets and what leaves, in order.
TEST_F(ContactTest, EveryOrderedTagPairOfTheFixedTable) {
    const int tags[] = {Tag::Hero, Tag::WeaponBullet, Tag::Block, Tag::SkillShot, Tag::BombShot, Tag::ExpandShot,
                        Tag::MapEdge, Tag::ItemShot, Tag::BlockShot, Tag::DroppedItem};
    // rows first object, columns second, in the order above; 'r' a rule cell, '-' no rule
    const char* table[] = {
        "rrr---1---",  // unit
        "-rr0000---",  // bullet
        "----------",  // block
        "r0r0000---",  // skill shot
        "r0r0r0----",  // bomb
        "r-0-000---",  // expanding shot
        "----------",  // edge
        "r0r00200--",  // item shot (2: RemoveFirst)
        "r300000---",  // block shot (3: RemoveSecond)
        "r000000000",  // dropped item
    };
    auto cell = [&](int i, int j) { return table[i][j]; };
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            if (cell(i, j) == 'r' || cell(j, i) == 'r') continue;
            eng::Node* a = node(tags[i]);
            eng::Node* b = node(tags[j]);
            ContactAnswer ans = DispatchContact(a, b, [&](eng::Node* f, eng::Node* s, ContactExtras& ex) {
                return BeginConnectRule(field, f, s, {}, {}, ex);
            });
            bool keep = true;
            std::vector<eng::Node*> removed;
            auto apply = [&](char c, eng::Node* first, eng::Node* second) {
                keep = c == '1';
                if (c == '2') removed = {first};
                if (c == '3') removed = {second};
            };
            if (cell(i, j) != '-') apply(cell(i, j), a, b);
            else if (cell(j, i) != '-') apply(cell(j, i), b, a);
            EXPECT_EQ(ans.keep, keep) << tags[i] << "," << tags[j];
            EXPECT_EQ(ans.removals, removed) << tags[i] << "," << tags[j];
        }
}

// The rule cells between units, bullets, blocks, block shots and dropped items, through the
// dispatch with both orders of each pair.
TEST_F(ContactTest, RuleCellsAnswerTheSameInBothOrders) {
    TankSprite* hero = unit(kHero, 1);
    TankSprite* monster = unit(kSlime, 2);
    ASSERT_TRUE(hero && monster);
    BulletFacts& b = bullet(1, 10, nullptr, 0, 0);
    auto dispatch = [&](eng::Node* a, eng::Node* c) {
        return DispatchContact(a, c, [&](eng::Node* f, eng::Node* s, ContactExtras& ex) {
            return BeginConnectRule(field, f, s, {}, {}, ex);
        });
    };
    // a bullet of side 1 hits a monster: non-lethal, non-piercing, removed alone
    for (bool swapped : {false, true}) {
        monster->nHeroBlood = 100;
        *b.hitDone = false;
        ContactAnswer ans = swapped ? dispatch(b.node, monster) : dispatch(monster, b.node);
        EXPECT_FALSE(ans.keep);
        EXPECT_EQ(ans.removals, std::vector<eng::Node*>{b.node});
        EXPECT_EQ(monster->nHeroBlood, 90);
    }
    // units pass each other; a unit meets a map edge and collides
    EXPECT_FALSE(dispatch(hero, monster).keep);
    EXPECT_TRUE(dispatch(node(Tag::MapEdge), hero).keep);
    // a dropped item collides with a hero, not with a monster
    eng::Node* drop = node(Tag::DroppedItem);
    EXPECT_TRUE(dispatch(hero, drop).keep);
    EXPECT_FALSE(dispatch(drop, monster).keep);
}

struct HitCase {
    int piercing, flyOn;
    bool lethal;
    int mode;
    bool master;
    int result;
    int hpAfter;
    bool effectShown, impactShown;
    size_t reports;
};

// A bullet of side 1 with a shooter on seat 5 hits a monster of 100 hp.
TEST_F(ContactTest, BulletHitsUnitByPiercingFlyOnLethalModeAndMaster) {
    const HitCase cases[] = {
        // device game
        {0, 0, false, 0, false, R::RemoveSecond, 60, true, false, 0},
        {0, 1, false, 0, false, R::Ignore, 60, true, false, 0},
        {1, 0, false, 0, false, R::Ignore, 60, true, false, 0},
        {2, 0, false, 0, false, R::Ignore, 60, true, false, 0},
        {0, 0, true, 0, false, R::RemoveBoth, 0, false, true, 0},
        {1, 0, true, 0, false, R::RemoveFirst, 0, false, true, 0},
        {2, 1, true, 0, false, R::RemoveFirst, 0, false, true, 0},
        // room game on the master: damage, a report, and a death handed to the room
        {0, 0, false, 2, true, R::RemoveSecond, 60, true, false, 1},
        {0, 0, true, 2, true, R::RemoveSecond, 0, false, false, 2},
        {1, 0, true, 2, true, R::Ignore, 0, false, false, 2},
        // room game elsewhere: nothing changes, the bullet still ends on a non-piercing hit
        {0, 0, true, 2, false, R::RemoveSecond, 100, true, false, 0},
        {2, 1, false, 3, false, R::Ignore, 100, true, false, 0},
    };
    for (const HitCase& c : cases) {
        GamePlayMode = c.mode;
        seatMe(c.master);
        field.master = c.master;
        TankSprite* shooter = unit(kHero, 1);
        shooter->nSeatID = 5;
        TankSprite* monster = unit(kSlime, 2);
        monster->nMonsterID = 44;
        BulletFacts& b = bullet(1, c.lethal ? 100 : 40, shooter, c.piercing, c.flyOn);
        link.steps.clear();
        link.deaths.clear();
        field.impacts.clear();
        ContactExtras extras;
        const int r = BulletHitsUnit(field, *monster, b, extras);
        const auto tag = ::testing::Message() << "pierce " << c.piercing << " flyOn " << c.flyOn << " lethal "
                                              << c.lethal << " mode " << c.mode << " master " << c.master;
        EXPECT_EQ(r, c.result) << tag;
        EXPECT_EQ(monster->nHeroBlood, c.hpAfter) << tag;
        EXPECT_EQ(field.impacts.size(), c.impactShown ? 1u : 0u) << tag;
        EXPECT_EQ(link.steps.size() + link.deaths.size(), c.reports) << tag;
        if (c.reports >= 1) {
            EXPECT_EQ(link.steps[0], (Step{1, c.hpAfter, 0, 44, 3, -1, -1})) << tag;
        }
        if (c.reports == 2) {
            EXPECT_EQ(link.deaths[0], (std::vector<int>{1, 44, 3, 5})) << tag;
        }
        EXPECT_TRUE(extras.empty()) << tag;
        EXPECT_EQ(*b.hitDone, c.piercing != 1) << tag;
    }
}

TEST_F(ContactTest, PiercingOneHitsAgainPiercingTwoOnce) {
    TankSprite* monster = unit(kSlime, 2);
    for (int piercing : {1, 2}) {
        monster->nHeroBlood = 100;
        BulletFacts& b = bullet(1, 10, nullptr, piercing, 0);
        ContactExtras ex;
        BulletHitsUnit(field, *monster, b, ex);
        EXPECT_EQ(BulletHitsUnit(field, *monster, b, ex), R::Ignore);
        EXPECT_EQ(monster->nHeroBlood, piercing == 1 ? 80 : 90) << piercing;
    }
}

TEST_F(ContactTest, ShieldsSidesHidingAndPossessionStopABullet) {
    TankSprite* monster = unit(kSlime, 2);
    TankSprite* possessor = unit(kHero, 1);
    struct Case { const char* what; std::function<void()> set; int result; } cases[] = {
        {"shield", [&] { monster->bShotShield = 1; }, R::RemoveSecond},
        {"flying bomb", [&] { monster->bEffectFlags.bFlyBombMode = 1; }, R::Ignore},
        {"flag hidden", [&] { monster->bEffectFlags.bFlagHidden = 1; }, R::Ignore},
        {"same side", [&] { monster->nHeroColor = 1; }, R::Ignore},
        {"possessed", [&] { monster->bEffectFlags.bHasCompanion = 1; monster->pPossessor = possessor; }, R::Ignore},
    };
    for (const Case& c : cases) {
        monster->bShotShield = 0;
        monster->bEffectFlags = {};
        monster->nHeroColor = 2;
        monster->pPossessor = nullptr;
        monster->nHeroBlood = 100;
        c.set();
        BulletFacts& b = bullet(1, 30, nullptr, 0, 0);
        ContactExtras ex;
        EXPECT_EQ(BulletHitsUnit(field, *monster, b, ex), c.result) << c.what;
        EXPECT_EQ(monster->nHeroBlood, 100) << c.what;
    }
    // a bullet with a weapon no table knows passes
    BulletFacts& b = bullet(1, 30, nullptr, 0, 0);
    b.weaponId = field.bullets[b.node].weaponId = 987654;
    ContactExtras ex;
    EXPECT_EQ(BulletHitsUnit(field, *monster, field.bullets[b.node], ex), R::Ignore);
}

TEST_F(ContactTest, ReflectingHeroReturnsHalfTheDamageAndRemovesAKilledShooterAfterTheRule) {
    _skill_data_Info* s = tables()->GetMapSkillDataInfo(kSkill);
    s->nSkillType = 34;
    s->nCol17 = 50;   // percentage
    s->nCol18 = 100;  // chance
    TankSprite* hero = unit(kHero, 1);
    hero->nSkillSlotID[0] = kSkill;
    hero->nSeatID = 2;
    TankSprite* shooter = unit(kSlime, 2, 100);
    field.randoms = {99};
    BulletFacts& b = bullet(2, 80, shooter, 0, 0);
    ContactExtras ex;
    EXPECT_EQ(BulletHitsUnit(field, *hero, b, ex), R::Ignore);
    EXPECT_EQ(hero->nHeroBlood, 100);
    EXPECT_EQ(shooter->nHeroBlood, 60);
    EXPECT_TRUE(ex.empty());
    // a second reflection kills the shooter: it leaves before the bullet, after the rule
    BulletFacts& b2 = bullet(2, 120, shooter, 0, 0);
    ContactAnswer ans = DispatchContact(hero, b2.node, [&](eng::Node* f, eng::Node* sn, ContactExtras& e) {
        return BeginConnectRule(field, f, sn, {}, {}, e);
    });
    EXPECT_EQ(ans.removals, (std::vector<eng::Node*>{shooter, b2.node}));
    EXPECT_EQ(shooter->nHeroBlood, 0);
    // in a room the master reports the reflection instead
    GamePlayMode = 2;
    seatMe(true);
    field.master = true;
    BulletFacts& b3 = bullet(2, 40, shooter, 0, 0);
    EXPECT_EQ(BulletHitsUnit(field, *hero, b3, ex), R::RemoveSecond);
    ASSERT_EQ(link.steps.size(), 1u);
    EXPECT_EQ(link.steps[0], (Step{10, kSkill, shooter->nSeatID, 2, 3, 20, 0}));
}

// Only a device game or the room master draws for a reflection; elsewhere in a room the normal
// hit follows without a draw. Without a shooter a device game's reflection falls back to the hit.
TEST_F(ContactTest, OnlyTheDeviceOrTheRoomMasterDrawsForAReflection) {
    _skill_data_Info* s = tables()->GetMapSkillDataInfo(kSkill);
    s->nSkillType = 34;
    s->nCol17 = 50;
    s->nCol18 = 100;
    struct Case { int mode; bool master; int draws; bool normalHit; } cases[] = {
        {0, false, 1, true}, {1, false, 1, true}, {2, true, 1, false}, {5, true, 1, false},
        {2, false, 0, true},  {4, false, 0, true},  {6, false, 0, true},
    };
    for (const Case& c : cases) {
        GamePlayMode = c.mode;
        seatMe(c.master);
        field.master = c.master;
        field.draws = 0;
        TankSprite* hero = unit(kHero, 1);
        hero->nSkillSlotID[0] = kSkill;
        BulletFacts& b = bullet(2, 40, nullptr, 0, 0);
        ContactExtras ex;
        BulletHitsUnit(field, *hero, b, ex);
        EXPECT_EQ(field.draws, c.draws) << c.mode << " master " << c.master;
        EXPECT_EQ(*b.hitDone, c.normalHit) << c.mode << " master " << c.master;
    }
}

struct BlockCase {
    int obstacle;  // its kind: obstacle ids 1..8 have kinds 1..8, 16 has kind 0
    int piercing;
    bool lethal;
    int result;
    int misses, impacts;
};

TEST_F(ContactTest, BulletHitsBlockByKind) {
    const BlockCase cases[] = {
        {3, 0, true, R::Ignore, 0, 0},      {12, 0, true, R::Ignore, 0, 0},
        {13, 0, true, R::Ignore, 0, 0},     {15, 0, true, R::Ignore, 0, 0},
        {1, 0, true, R::RemoveBoth, 0, 1},  {1, 1, true, R::RemoveSecond, 0, 1},
        {1, 0, false, R::RemoveFirst, 0, 1}, {4, 1, false, R::Ignore, 0, 1},
        {2, 0, true, R::RemoveFirst, 1, 0}, {2, 1, true, R::Ignore, 1, 0},
        {16, 0, true, R::RemoveBoth, 0, 1}, {16, 1, true, R::RemoveSecond, 0, 1},
        {16, 0, false, R::RemoveFirst, 1, 0},
    };
    for (const BlockCase& c : cases) {
        BlockSprite* bl = block(c.obstacle);
        ASSERT_NE(bl, nullptr);
        bl->nBlockHp = 50;
        field.misses.clear();
        field.impacts.clear();
        BulletFacts& b = bullet(1, c.lethal ? 50 : 10, nullptr, c.piercing, 0);
        EXPECT_EQ(BulletHitsBlock(field, b, *bl, {3, 4}), c.result) << c.obstacle << " " << c.piercing;
        EXPECT_EQ(int(field.misses.size()), c.misses) << c.obstacle;
        EXPECT_EQ(int(field.impacts.size()), c.impacts) << c.obstacle;
    }
    // passing over blocks, or after its hit, the bullet ignores every block
    BlockSprite* brick = block(1);
    BulletFacts& over = bullet(1, 50, nullptr, 0, 0, 1);
    EXPECT_EQ(BulletHitsBlock(field, over, *brick, {}), R::Ignore);
    BulletFacts& done = bullet(1, 50, nullptr, 0, 0);
    *done.hitDone = true;
    EXPECT_EQ(BulletHitsBlock(field, done, *brick, {}), R::Ignore);
}

TEST_F(ContactTest, BulletsOfTwoSidesBothVanish) {
    BulletFacts& a = bullet(0, 10, nullptr, 0, 0);
    BulletFacts& b = bullet(1, 10, nullptr, 0, 0);
    BulletFacts& c = bullet(0, 10, nullptr, 0, 0);
    EXPECT_EQ(BulletMeetsBullet(field, a, c), R::Ignore);
    EXPECT_TRUE(field.misses.empty());
    EXPECT_EQ(BulletMeetsBullet(field, a, b), R::RemoveBoth);
    EXPECT_EQ(field.misses.size(), 2u);
}

TEST_F(ContactTest, UnitsAndBlocks) {
    TankSprite* hero = unit(kHero, 1);
    struct Case { int obstacle; bool invisible, hiding; int result; } cases[] = {
        {12, false, false, R::Ignore}, {15, false, false, R::Ignore}, {3, false, false, R::Collide},
        {3, false, true, R::Ignore},   {3, true, false, R::Ignore},   {1, false, false, R::Collide},
        {2, true, true, R::Collide},
    };
    for (const Case& c : cases) {
        hero->bEffectFlags.bInvisible = c.invisible;
        hero->bHidingInBlock = c.hiding;
        EXPECT_EQ(UnitMeetsBlock(*hero, *block(c.obstacle)), c.result) << c.obstacle;
    }
}

TEST_F(ContactTest, TouchOfHeroKindFiveRemovesTheTouchedUnitEvenAlive) {
    TankSprite* hero = unit(kHero, 1);
    TankSprite* toucher = unit(kSlime, 2);
    toucher->nHeroType = 5;
    toucher->nAttackValue = 30;
    EXPECT_EQ(UnitMeetsUnit(field, *hero, *toucher), R::RemoveFirst);
    EXPECT_EQ(hero->nHeroBlood, 70);
    EXPECT_EQ(UnitMeetsUnit(field, *toucher, *hero), R::RemoveSecond);
    // its death handed to the room: the unit stays
    GamePlayMode = 2;
    seatMe(true);
    hero->nHeroBlood = 20;
    EXPECT_EQ(UnitMeetsUnit(field, *hero, *toucher), R::Ignore);
    EXPECT_EQ(hero->nHeroBlood, 0);
}

// Two units of hero kind 5 on one hero in a room: the first touch hands its death to the room,
// the second finds it waiting and neither reports nor burns it again.
TEST_F(ContactTest, SecondKindFiveTouchOnADeathHandedToTheRoomChangesNothing) {
    GamePlayMode = 3;
    seatMe(true);
    TankSprite* hero = unit(kHero, 1, 20);
    hero->nSeatID = 1;
    TankSprite* first = unit(kSlime, 2);
    TankSprite* second = unit(kSlime, 2);
    for (TankSprite* m : {first, second}) m->nHeroType = 5, m->nAttackValue = 30;
    EXPECT_EQ(UnitMeetsUnit(field, *hero, *first), R::Ignore);
    EXPECT_EQ(hero->nHeroBlood, 0);
    ASSERT_EQ(link.deaths.size(), 1u);
    const size_t burns = hero->listSkillAttk.size();
    EXPECT_EQ(UnitMeetsUnit(field, *second, *hero), R::Ignore);
    EXPECT_EQ(link.deaths.size(), 1u) << "one death, one report";
    EXPECT_EQ(hero->listSkillAttk.size(), burns);
}

TEST_F(ContactTest, TrappedUnitReportsWhoTouchedIt) {
    GamePlayMode = 2;
    field.master = true;
    TankSprite* trapped = unit(kHero, 1);
    trapped->bBombTrapped = 1;
    trapped->nSeatID = 1;
    trapped->setPosition({10.7f, 20.2f});
    TankSprite* friendUnit = unit(kHero, 1);
    TankSprite* foe = unit(kHero, 0);
    foe->nSeatID = 6;
    UnitMeetsUnit(field, *trapped, *friendUnit);
    UnitMeetsUnit(field, *foe, *trapped);
    ASSERT_EQ(link.steps.size(), 2u);
    EXPECT_EQ(link.steps[0], (Step{13, 501, 501, 1, 3, 10, 20}));
    EXPECT_EQ(link.steps[1], (Step{14, 501, 501, 1, 3, 10, 20}));
    EXPECT_EQ(trapped->nLastAttackerSeat, 6);
}

TEST_F(ContactTest, TeleportingBlockShotKeepsTheUnitOnTheMap) {
    _pyItemInfo* rec = tables()->GetPyItemInfo(1);
    const _pyItemInfo saved = *rec;
    rec->nAttackType = 7;
    TankSprite* hero = unit(kHero, 1);
    const float t = GamePalyLayer::TileSize();
    eng::Node* n = node(Tag::BlockShot);
    field.shots[n] = {n, 1, 1, {}, {t, t}};
    field.randoms = {11, 5};  // x = t - 6t < 0, y = t - 3t < 0
    EXPECT_EQ(BlockShotHitsUnit(field, field.shots[n], *hero), R::Ignore);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(t / 2, t / 2));
    field.shots[n].position = {25 * t, 25 * t};
    field.randoms = {0, 0};
    BlockShotHitsUnit(field, field.shots[n], *hero);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(25 * t - t / 2, 25 * t - t / 2));
    EXPECT_EQ(field.effects.size(), 4u);
    *rec = saved;
}
}  // namespace

// The battle layer's contact callback over a running battle: what the rules draw comes from the
// engine's random seam, and a bullet reads its shooter through a handle that outlives nothing.
#include "battle/battle_fixture.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/physics/Physics.h"
#include "foundation/tables/UnitTables.h"

using namespace battletest;

namespace {
constexpr int kSlime = 200001, kLavaBoss = 300005, kReflectSkill = 1100, kShotObstacle = 1, kGun = 1;
constexpr int kBrickObstacle = 1, kGrassObstacle = 3;

class ContactFieldTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        savedSkill_ = *tables()->GetMapSkillDataInfo(kReflectSkill);
        savedObstacle_ = *tables()->GetPyItemInfo(kShotObstacle);
        GamePlayMode = 1;
        nPlayMapID = kTrainingMap;
        start();
        for (int i = 0; i < 400 && !layer->bGameRunning; ++i) frames(1);
        ASSERT_TRUE(layer->bGameRunning);
        layer->bGameOver = false;
        layer->bBattleOver = true;  // no end rule runs while the contacts are checked
        hero = layer->GetMyHero();
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        *tables()->GetMapSkillDataInfo(kReflectSkill) = savedSkill_;
        *tables()->GetPyItemInfo(kShotObstacle) = savedObstacle_;
        BattleTest::TearDown();
    }
    static TablesManager* tables() { return Singleton<TablesManager>::instance(); }
    // A monster whose first skill slot reflects bullets with the given chance, half their damage.
    TankSprite* reflectingMonster(int chance) {
        _skill_data_Info* s = tables()->GetMapSkillDataInfo(kReflectSkill);
        s->nSkillType = 34;
        s->nCol17 = 50;
        s->nCol18 = chance;
        TankSprite* m = TankSprite::initHeroType(kSlime);
        EXPECT_NE(m, nullptr);
        m->nHeroColor = 2;
        m->nHeroMaxBlood = m->nHeroBlood = 500;
        m->nSkillSlotID[0] = kReflectSkill;
        layer->addChild(m, 20);
        layer->vecMonsterList.emplace_back(m);
        return m;
    }
    BulletSprite* bullet(TankSprite* shooter, int damage) {
        BulletSprite* b = BulletSprite::initBulletType(kGun, 2);
        EXPECT_NE(b, nullptr);
        b->SetBulletColor(1);
        b->pShooter = shooter;
        b->nWeaponID = kGun;
        b->nDamage = damage;
        layer->addChild(b, 5);
        layer->AddBulletThrowArray(b);
        return b;
    }

    TankSprite* hero = nullptr;

private:
    _skill_data_Info savedSkill_;
    _pyItemInfo savedObstacle_;
};

TEST_F(ContactFieldTest, TeleportTakesItsTwoDrawsFromTheSeamInOrder) {
    tables()->GetPyItemInfo(kShotObstacle)->nAttackType = 7;
    const float t = T();
    struct Case { long a, b; eng::Vec2 to; } cases[] = {
        {3, 1, {9 * t, 7 * t}},    // columns: 5 - 3 = +2, rows: 2 - 1 = +1
        {9, 4, {3 * t, 4 * t}},    // -4, -2
        {12 + 5, 6 + 2, {7 * t, 6 * t}},  // the draws are taken modulo 12 and 6
    };
    for (const Case& c : cases) {
        BlockAttackBullet* shot = BlockAttackBullet::initBulletType("block_shot_4", 2);
        ASSERT_NE(shot, nullptr);
        shot->nPyItemID = kShotObstacle;
        shot->setPosition(7 * t, 6 * t);
        layer->addChild(shot, 5);
        scriptRandom({c.a, c.b, 99});
        EXPECT_FALSE(touch(hero, shot));
        EXPECT_EQ(hero->getPosition(), c.to) << c.a << "," << c.b;
        EXPECT_EQ(eng::platform::random(), 99) << "exactly two draws";
        layer->release_sprite(shot);
    }
}

TEST_F(ContactFieldTest, ReflectionDrawComesFromTheSeam) {
    TankSprite* monster = reflectingMonster(50);
    const int heroHp = hero->nHeroBlood;
    scriptRandom({49});  // below the chance: half the damage goes back to the shooter
    EXPECT_FALSE(touch(monster, bullet(hero, 40)));
    EXPECT_EQ(monster->nHeroBlood, 500);
    EXPECT_EQ(hero->nHeroBlood, heroHp - 20);
    scriptRandom({50});  // not below: the monster takes the hit
    touch(monster, bullet(hero, 40));
    EXPECT_EQ(monster->nHeroBlood, 460);
    EXPECT_EQ(hero->nHeroBlood, heroHp - 20);
}

// Units made on top of each other meet in the first step: two monsters of hero kind 5 on the
// hero burn it at once, and one of them burns the other; the hero leaves on the first touch.
TEST_F(ContactFieldTest, KindFiveMonstersMadeOnTheHeroMeetItInTheFirstStep) {
    ASSERT_EQ(tables()->GetHeroInfo(kLavaBoss)->nHeroType, 5);
    const int killedBefore = CBattleRoom.nMonsterKilled;
    for (int k = 0; k < 2; ++k) {
        TankSprite* m = TankSprite::initHeroType(kLavaBoss);
        ASSERT_NE(m, nullptr);
        m->nHeroColor = 2;
        m->setPosition(hero->getPosition());
        layer->addChild(m, 20);
        layer->vecMonsterList.emplace_back(m);
    }
    frames(1);
    EXPECT_EQ(layer->GetMyHero(), nullptr);
    EXPECT_EQ(CBattleRoom.nSide1Killed, 1);
    EXPECT_EQ(layer->vecMonsterList.size(), 1u);
    EXPECT_EQ(CBattleRoom.nMonsterKilled, killedBefore + 1);
    frames(2);
    EXPECT_EQ(layer->vecMonsterList.size(), 1u) << "the survivor stays";
    hero = nullptr;
}

// A bullet whose shooter left the field hits as a bullet without a shooter: nothing is reflected
// onto the gone shooter and the unit takes the hit.
TEST_F(ContactFieldTest, BulletOutlivingItsShooterHitsAsOneWithoutShooter) {
    TankSprite* monster = reflectingMonster(100);
    BulletSprite* b = bullet(hero, 40);
    eng::RefPtr<BulletSprite> held(b);
    layer->release_sprite(hero);
    hero = nullptr;
    eng::AutoreleasePool::instance().drain();  // the shooter is gone for good
    const TankSprite* shooter = b->pShooter;
    EXPECT_EQ(shooter, nullptr);
    scriptRandom({0});
    EXPECT_FALSE(touch(monster, b));
    EXPECT_EQ(monster->nHeroBlood, 460);
    EXPECT_EQ(b->getParent(), nullptr) << "a plain bullet ends at the unit it hit";
}
}  // namespace

// Weapon bullets of one side overlap without a report (their rule ignores the pair, so the world
// never tests it); a bullet that changed side meets them and both of the pair break.
TEST_F(ContactFieldTest, BulletsOfOneSidePassThroughEachOtherAndASideChangeMeetsThem) {
    const eng::Vec2 away(-600, -600);  // outside the field: nothing else stands there
    // Held here: a removed bullet is freed once the frame ends.
    const eng::RefPtr<BulletSprite> first(bullet(hero, 10)), second(bullet(hero, 10)), turned(bullet(hero, 10));
    for (BulletSprite* b : {first.get(), second.get()}) b->setPosition(away);
    turned->setPosition(away + eng::Vec2(0, 400));
    frames(3);
    EXPECT_FALSE(first->bReleased);
    EXPECT_FALSE(second->bReleased);
    EXPECT_FALSE(turned->bReleased);
    turned->SetBulletColor(0);
    turned->setPosition(away);
    frames(3);
    EXPECT_TRUE(turned->bReleased);
    EXPECT_EQ(int(first->bReleased) + int(second->bReleased), 1);
    for (BulletSprite* b : {first.get(), second.get(), turned.get()})
        if (!b->bReleased) layer->release_sprite(b);
}

// Weapon bullets fly over grass and across the map's edges, pairs their rules ignore for as long
// as they touch: the world never even reports them. What meets still meets: a brick stops a
// bullet and takes its damage, and a hero standing on the grass hides in it.
TEST_F(ContactFieldTest, BulletsFlyOverGrassAndEdgesUnreportedWhileBricksAndHidingStillMeet) {
    ASSERT_EQ(tables()->GetPyItemInfo(kGrassObstacle)->nBlockKind, 3);
    ASSERT_EQ(tables()->GetPyItemInfo(kBrickObstacle)->nBlockKind, 1);
    eng::Node* edge = nullptr;  // the first edge lies along the bottom, outside the field
    for (eng::Node* n : layer->getChildren())
        if (n->getTag() == BattleNodeTag::MapEdge && !edge) edge = n;
    ASSERT_NE(edge, nullptr);
    const eng::Rect line = edge->getPhysicsBody()->getShapesBoundingBox();
    const eng::Vec2 away(-600, -600), brickAt = away + eng::Vec2(0, 400), heroAt = away + eng::Vec2(600, 0);
    auto block = [&](int obstacle, const eng::Vec2& at) {
        BlockSprite* b = BlockSprite::initBlockType(obstacle, "x", 0);
        EXPECT_NE(b, nullptr);
        b->setPosition(at);
        layer->addChild(b, 3);
        return eng::RefPtr<BlockSprite>(b);
    };
    const eng::RefPtr<BlockSprite> grass = block(kGrassObstacle, away), brick = block(kBrickObstacle, brickAt),
                                   cover = block(kGrassObstacle, heroAt);
    // Every begin the world reports for one of the bullets, with what it met.
    std::vector<eng::Node*> met;
    const eng::RefPtr<BulletSprite> overGrass(bullet(hero, 10)), overEdge(bullet(hero, 10)), atBrick(bullet(hero, 10));
    auto* spy = eng::PhysicsContactListener::create();
    spy->onContactBegin = [&](eng::PhysicsContact& c) {
        for (BulletSprite* b : {overGrass.get(), overEdge.get(), atBrick.get()}) {
            if (c.nodeA() == b) met.push_back(c.nodeB());
            if (c.nodeB() == b) met.push_back(c.nodeA());
        }
        return true;
    };
    eng::PhysicsWorld::of(layer)->addContactListener(spy);
    overGrass->setPosition(away);
    overEdge->setPosition(line.getMidX(), line.getMidY());
    atBrick->setPosition(brickAt);
    hero->setPosition(heroAt);
    const int brickHp = brick->nBlockHp;
    frames(3);
    eng::PhysicsWorld::of(layer)->removeContactListener(spy);
    for (eng::Node* n : met) {
        EXPECT_NE(n, grass.get()) << "a bullet over grass is never reported";
        EXPECT_NE(n->getTag(), BattleNodeTag::MapEdge) << "nor one across an edge";
    }
    EXPECT_FALSE(overGrass->bReleased);
    EXPECT_FALSE(overEdge->bReleased);
    EXPECT_EQ(grass->nBlockHp, tables()->GetPyItemInfo(kGrassObstacle)->nHp);
    EXPECT_TRUE(atBrick->bReleased) << "a brick still stops a bullet";
    EXPECT_EQ(brick->nBlockHp, brickHp - 10);
    EXPECT_EQ(hero->bHidingInBlock, 1) << "units still meet the grass";
    EXPECT_FALSE(hero->isVisible());
    for (BulletSprite* b : {overGrass.get(), overEdge.get()}) layer->release_sprite(b);
    for (BlockSprite* b : {grass.get(), brick.get(), cover.get()})
        if (!b->bReleased) layer->release_sprite(b);
}

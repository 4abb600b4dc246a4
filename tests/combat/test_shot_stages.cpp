// The timed stages of skill and item shots: launches and fans, flying bombs and their bursts,
// thrown-bomb bursts, the follow-ups a removed shot leaves, and hiding a unit.
#include <algorithm>
#include <cmath>

#include "battle/battle_fixture.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"

using namespace battletest;

namespace {
// Feeds hand-made shots to the layer's stage functions and checks which shots, found by tag among
// the layer's children, exist after a given number of frames. A test usually edits a table row,
// builds a carrier, calls the stage and then steps the clock at 60 frames a second. Table times
// are in hundredths of a second, so 50 means 30 frames. The rows belong to a singleton and outlive
// a test, so an edited row has to be written back before the next test runs.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

class ShotStageTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        hero = startTrainingHero();
        ASSERT_NE(hero, nullptr);
        skill = tables()->GetMapSkillDataInfo(1100);
        ASSERT_NE(skill, nullptr);
        // Taken before a test can touch the row, because the tests write through the pointer into
        // the shared table.
        saved = *skill;
    }
    void TearDown() override {
        // A null skill means SetUp stopped early, before saved was filled, so there is nothing to
        // write back.
        if (skill) *skill = saved;
        BattleTest::TearDown();
    }
    // The layer's skill and item shots with a tag, in child order.
    std::vector<SkillBulletSprite*> shots(int tag) const {
        std::vector<SkillBulletSprite*> out;
        // A shot marked bReleased is skipped even if it is still a child, so an empty result means
        // no live shot.
        for (eng::Node* n : layer->getChildren())
            if (auto* s = dynamic_cast<SkillBulletSprite*>(n); s && s->getTag() == tag && !s->bReleased) out.push_back(s);
        return out;
    }
    // A carrier shot of the skill fired by the hero from its position.
    SkillBulletSprite* carrier(int skillId, int direction) {
        // The row is used without a null check, so the id must exist. A test that needs an unknown
        // id sets nShotID on the finished carrier instead.
        _skill_data_Info* s = tables()->GetMapSkillDataInfo(skillId);
        SkillBulletSprite* c = layer->MakeShot(s->strPicture, direction, 1);
        c->pShooter = hero;
        c->nShotID = skillId;
        c->SetBulletColor(hero->nHeroColor);
        c->ptOrigin = hero->getPosition();
        c->nFlyDirection = c->nNextDirection = direction;
        layer->addChild(c, 5);
        return c;
    }
    TankSprite* hero = nullptr;
    _skill_data_Info* skill = nullptr;
    _skill_data_Info saved;
};

TEST_F(ShotStageTest, LaunchMakesOneShotOrAFanAlongTheDirection) {
    const eng::Vec2 o = hero->getPosition();
    const float t = T();
    struct Case { int count, step, d, color; std::vector<float> rotations; eng::Vec2 start; bool flip; };
    // With colour 1 a fan starts at minus half of count times step: 3 shots at 30 give -45, -15,
    // 15, and 4 at 90 give -180, -90, 0, 90. A single shot ignores the step. With colour 0 each
    // shot is turned 180, fan or not. Fans also start one tile higher than a single shot.
    const Case cases[] = {
        {1, 15, 2, 1, {0}, {o.x - t, o.y}, false},
        {1, 15, 3, 1, {0}, {o.x + t, o.y}, true},
        {1, 15, 5, 0, {180}, {o.x, o.y - t}, false},
        {3, 30, 2, 1, {-45, -15, 15}, {o.x - t, o.y + t}, false},
        {4, 90, 2, 1, {-180, -90, 0, 90}, {o.x - t, o.y + t}, false},
        {3, 30, 3, 0, {180, 180, 180}, {o.x + t, o.y + t}, true},
    };
    for (const Case& c : cases) {
        skill->nShotCount = c.count;
        skill->nAngleStep = c.step;
        skill->nStartOffset = 1;
        skill->nRange = 5;
        // 50 hundredths are 30 frames, so the shots are still flying at the check after 10 frames
        // and gone at the one after 50.
        skill->nFlyTime = 50;
        layer->nColor = c.color;
        SkillBulletSprite* carry = carrier(1100, c.d);
        // The stage releases the carrier, so this reference keeps it readable for the bReleased
        // check.
        eng::RefPtr<SkillBulletSprite> held(carry);
        layer->doWeaponShootSend(carry);
        EXPECT_TRUE(carry->bReleased) << "the carrier goes";
        auto made = shots(BattleNodeTag::SkillShot);
        ASSERT_EQ(made.size(), c.rotations.size()) << c.count << " at " << c.d;
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_FLOAT_EQ(made[i]->getRotation(), c.rotations[i]) << i;
            EXPECT_NEAR(made[i]->getPosition().x, c.start.x, 0.01f);
            EXPECT_NEAR(made[i]->getPosition().y, c.start.y, 0.01f);
            EXPECT_EQ(made[i]->isFlippedX(), c.flip);
            EXPECT_EQ(made[i]->nBlockDamage, skill->nAttack);
            EXPECT_EQ(made[i]->pShooter.get(), hero);
        }
        frames(10);
        if (c.count == 1) {  // straight along d at R per T
            const eng::Vec2 moved = made[0]->getPosition() - c.start;
            // Picks the axis and sign so that progress is positive in each direction: 2 is left, 3
            // right, 4 up and 5 down.
            const float along = c.d == 2 ? -moved.x : c.d == 3 ? moved.x : c.d == 4 ? moved.y : -moved.y;
            EXPECT_GT(along, 10.0f);
        }
        frames(40);
        EXPECT_TRUE(shots(BattleNodeTag::SkillShot).empty()) << "removed at the end of the flight";
    }
}

TEST_F(ShotStageTest, LaunchWithoutARecordOrWithABadDirectionMakesNothing) {
    // The carrier itself bears the SkillShot tag, so finding it alone proves both that nothing was
    // launched and that it was not released.
    SkillBulletSprite* carry = carrier(1100, 2);
    eng::RefPtr<SkillBulletSprite> held(carry);
    carry->nShotID = 999999;
    layer->doWeaponShootSend(carry);
    EXPECT_EQ(shots(BattleNodeTag::SkillShot), std::vector<SkillBulletSprite*>{carry}) << "nothing happens";
    // Removed by hand, since the stage left it alive and it would spoil the empty list expected
    // below.
    layer->release_sprite(carry);
    // Asking for three shots makes sure that the empty result comes from direction 7 and not from
    // a count of zero.
    skill->nShotCount = 3;
    SkillBulletSprite* bad = carrier(1100, 7);
    eng::RefPtr<SkillBulletSprite> held2(bad);
    layer->doWeaponShootSend(bad);
    EXPECT_TRUE(shots(BattleNodeTag::SkillShot).empty());
    EXPECT_TRUE(bad->bReleased);
}

TEST_F(ShotStageTest, FlyingBombBurstsAtItsOriginAfterItsDelay) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(GamePalyLayer::kFlyBombItem);
    ASSERT_NE(item, nullptr);
    hero->bEffectFlags.bFlyBombMode = 1;
    const eng::Vec2 at = hero->getPosition();
    layer->SendBulletBomb(kMe, 6, hero->nWeaponID, at);
    auto bombs = shots(BattleNodeTag::BombShot);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->getPosition(), at) << "(0, 0) from the local entry means at the hero";
    EXPECT_EQ(bombs[0]->nBlockDamage, item->nAttack);
    EXPECT_EQ(bombs[0]->bHitsBlocks, 1);
    EXPECT_EQ(hero->bBombOut, 1);
    // a remote entry places it where the event says
    const eng::Vec2 there = at + eng::Vec2(T(), 0);
    layer->SendBulletDirectBomb(kMe, 6, hero->nWeaponID, there, 2, nullptr);
    // The second bomb is added beside the first. Child order puts the newer one at index 1.
    ASSERT_EQ(shots(BattleNodeTag::BombShot).size(), 2u);
    EXPECT_EQ(shots(BattleNodeTag::BombShot)[1]->getPosition(), there);
    // delay, then 0.2 s of the burst effect, then the burst stands 0.05 s
    const int delay = item->nBurstDelay * 60 / 100;
    // 0.2 s is 12 frames, and one more lets the burst appear. Both bombs were placed in the same
    // frame, so both have burst by now.
    frames(delay + 13);
    auto bursts = shots(BattleNodeTag::ItemShot);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_TRUE(shots(BattleNodeTag::BombShot).empty());
    EXPECT_EQ(bursts[0]->getPosition(), at) << "at the origin";
    EXPECT_EQ(bursts[0]->nBlockDamage, item->nAttack);
    // 0.05 s is 3 frames, so the fourth finds the bursts gone.
    frames(4);
    EXPECT_TRUE(shots(BattleNodeTag::ItemShot).empty());
}

TEST_F(ShotStageTest, ThrownBombBurstStandsAFifthOfASecond) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(155);
    ASSERT_NE(item, nullptr);
    SkillBulletSprite* bomb = layer->MakeShot(item->strShotPicture, 0, 2);
    ASSERT_NE(bomb, nullptr);
    bomb->pShooter = hero;
    bomb->nShotID = 155;
    bomb->SetBulletTag(BattleNodeTag::BombShot);
    // The bomb gets no node position, so the burst can land here only by reading ptOrigin.
    bomb->ptOrigin = hero->getPosition() + eng::Vec2(0, T());
    layer->addChild(bomb, 7);
    layer->nColor = 0;
    layer->DoItemCrossShootEnd(bomb);
    auto bursts = shots(BattleNodeTag::ItemShot);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->getPosition(), bomb->ptOrigin);
    EXPECT_EQ(bursts[0]->getLocalZOrder(), 7);
    // Colour 0 on the layer turns the burst by 180, as it does a launched shot.
    EXPECT_FLOAT_EQ(bursts[0]->getRotation(), 180);
    EXPECT_TRUE(shots(BattleNodeTag::BombShot).empty());
    // A fifth of a second is 12 frames: the burst still stands after 10 and is gone after 14.
    frames(10);
    EXPECT_EQ(shots(BattleNodeTag::ItemShot).size(), 1u);
    frames(4);
    EXPECT_TRUE(shots(BattleNodeTag::ItemShot).empty());
}

// A removed shot of skill kind 43 leaves a parked follow-up that bursts at the impact point.
TEST_F(ShotStageTest, RemovedKind43ShotLeavesABurstAtItsImpact) {
    _skill_data_Info* k43 = nullptr;
    // Looks the row up by its kind, so the test does not depend on which id carries kind 43. The
    // first match wins.
    for (int id = 1100; id < 1300 && !k43; ++id)
        if (_skill_data_Info* s = tables()->GetMapSkillDataInfo(id); s && s->nSkillType == 43) k43 = s;
    ASSERT_NE(k43, nullptr);
    // The fixture restores row 1100 only, so this row needs a copy of its own.
    const _skill_data_Info keep = *k43;
    // 30 hundredths are 18 frames of waiting, then nEffectTime 50 gives 30 frames of burst. The
    // steps of 20 and 32 below each pass one of these ends.
    k43->nFollowDelay = 30;
    k43->nEffectTime = 50;
    SkillBulletSprite* shot = carrier(k43->nID, 2);
    shot->SetBulletTag(BattleNodeTag::SkillShot);
    // Two tiles from the hero, so a burst placed at the shooter instead of the impact would fail.
    const eng::Vec2 impact = hero->getPosition() - eng::Vec2(2 * T(), 0);
    shot->setPosition(impact);
    layer->release_sprite(shot);
    auto parked = shots(BattleNodeTag::ItemShot);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0]->getPosition(), eng::Vec2(-2048, -2048));
    frames(20);
    auto burst = shots(BattleNodeTag::ItemShot);
    ASSERT_EQ(burst.size(), 1u);
    // The burst is a new shot. The parked one is not moved into place.
    EXPECT_NE(burst[0], parked[0]);
    EXPECT_EQ(burst[0]->getPosition(), impact);
    EXPECT_EQ(burst[0]->ptAnchor, hero->getPosition());
    frames(32);
    EXPECT_TRUE(shots(BattleNodeTag::ItemShot).empty());
    *k43 = keep;
}

TEST_F(ShotStageTest, ExpandingCircleStandsWholeSecondsOrAtOnce) {
    // The time is cut to whole seconds: 150 hundredths would be 90 frames, but the circle stands
    // for 1 s, which is 60. With bQuickExpand set it goes almost at once.
    struct Case { int effectTime, quick; int standsFrames; } cases[] = {{150, 0, 60}, {150, 1, 1}};
    for (const Case& c : cases) {
        skill->nEffectTime = c.effectTime;
        skill->bQuickExpand = c.quick;
        SkillBulletSprite* s = carrier(1100, 2);
        // A tile off the hero on both axes, so the circle's place shows that ptAnchor was used.
        s->ptAnchor = hero->getPosition() + eng::Vec2(T(), T());
        layer->doSkillExpandShootEnd(s);
        auto circles = shots(BattleNodeTag::ExpandShot);
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(circles[0]->getPosition(), s->ptAnchor);
        EXPECT_EQ(circles[0]->getLocalZOrder(), 30);
        EXPECT_EQ(circles[0]->nBlockDamage, skill->nAttack);
        // Stops two frames short of the end, 58 of 60, and the 3 steps below then cross it. The
        // quick case takes no step here.
        frames(c.standsFrames - 1 > 0 ? c.standsFrames - 2 : 0);
        if (c.standsFrames > 1) {
            EXPECT_EQ(shots(BattleNodeTag::ExpandShot).size(), 1u);
        }
        frames(3);
        EXPECT_TRUE(shots(BattleNodeTag::ExpandShot).empty()) << c.quick;
    }
}

TEST_F(ShotStageTest, HiddenUnitIsTranslucentToItsOwnSide) {
    layer->nColor = hero->nHeroColor;
    layer->DoHeroHideAction(hero);
    EXPECT_TRUE(hero->isVisible());
    // Colours are 0 and 1, so this is the opposing side. What the viewer sees depends on the
    // layer's nColor compared with the hero's colour.
    layer->nColor = 1 - hero->nHeroColor;
    layer->DoHeroHideAction(hero);
    EXPECT_FALSE(hero->isVisible());
    // A null unit must be accepted, and returning without a crash is the whole check.
    layer->DoHeroHideAction(nullptr);
}
}  // namespace

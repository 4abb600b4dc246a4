// Blocks that act by themselves: the two-second beat on a stepped wall clock, the plain blocks'
// counters, and the attacking blocks' patterns (four shots, one charge, four charges, the
// lightning, the locked charge and the pulse) with their charges' second stage.
#include "battle/BlockBeat.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BlockSprite.h"
#include "battle_fixture.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {

// Obstacle ids, used both as map cells in field() and as keys of the item table in GetPyItemInfo.
constexpr int kBrick = 1, kGrass = 3;
constexpr int kFourShots = 4, kOneCharge = 5, kFourCharges = 6, kLightning = 7, kAnimOnly = 8, kLocked = 9,
              kPulse = 11;

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Runs the battle on a clock the test moves by hand. A test lays out blocks with field(), brings a
// counter to the brink with ready(), triggers it with beat() and then reads the nodes the block
// left on the layer. frames() plays actions and delays but doesn't move this clock.
class BlockBeatTest : public BattleTest {
protected:
    // The scripted clock goes in before start(), so the scene never sees the real time. It counts
    // in seconds and hands out microseconds.
    void SetUp() override {
        BattleTest::SetUp();
        eng::platform::setClock([this] { return clock * 1000000; });
        start();
        layer->SetColor(1);
    }
    // The clock is removed last because the base teardown still takes the scene down. It must go,
    // since its lambda holds this fixture, which is gone by the next test.
    void TearDown() override {
        BattleTest::TearDown();
        eng::platform::setClock(nullptr);
    }
    // A 10 × 8 field with the obstacles given at (column, row).
    void field(std::vector<std::tuple<int, int, int>> cells) {
        map(MapFixture(10, 8, cells));
        // Sets the time of the last beat to now, so the first one falls due two seconds later
        // however long start() took.
        layer->ttBlockAction = int(clock);
    }
    // One beat, the clock moved past the two seconds.
    void beat() {
        // Two seconds exactly are enough for the beat to come.
        clock += 2;
        layer->CheckBlockAction();
    }
    // A block whose counter reaches its cool-down on the next beat.
    BlockSprite* ready(int column, int row) {
        BlockSprite* b = layer->GetPostionBlock(column, row);
        EXPECT_NE(b, nullptr);
        // nBlockValue[4] is the cool-down in beats: with 5 the counter is set to 4, and the next
        // beat brings it to 5 and sets the block off.
        if (b) b->nAttackCount = b->nBlockValue[4] - 1;
        return b;
    }
    template <class T>
    std::vector<T*> onLayer(int tag = -1) const {
        // Takes direct children in the order of the layer's list, which the tests use to match
        // results to directions. A negative tag accepts any. The pointers hold no reference, so a
        // test that reads a node after frames() may have removed it needs a RefPtr.
        std::vector<T*> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* t = dynamic_cast<T*>(n); t && (tag < 0 || n->getTag() == tag)) out.push_back(t);
        return out;
    }
    // The tag is needed besides the type to pick out the blocks' own projectiles.
    std::vector<BlockAttackBullet*> projectiles() const { return onLayer<BlockAttackBullet>(BattleNodeTag::BlockShot); }
    // The lightning bars: the layer's bars but its loading bar.
    std::vector<ActionProcessSprite*> bars() const {
        std::vector<ActionProcessSprite*> out;
        for (ActionProcessSprite* b : onLayer<ActionProcessSprite>())
            if (b != layer->pLoadingBar) out.push_back(b);
        return out;
    }
    std::vector<EffectSprite*> effects(int id) const {
        std::vector<EffectSprite*> out;
        for (EffectSprite* e : onLayer<EffectSprite>())
            if (e->nEffectID == id) out.push_back(e);
        return out;
    }
    // Facing 0 makes addUnit skip the turning, so the unit stands as it was created.
    TankSprite* unitAt(int side, const eng::Vec2& at) { return addUnit(kSlime, side, at, 0); }

    int64_t clock = 1000000;
};

// Allows a hundredth of a pixel for float rounding; what names the position that missed.
void expectNear(const eng::Vec2& got, const eng::Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
}

TEST_F(BlockBeatTest, TheBeatComesAtMostEveryTwoSecondsOnTheWallClock) {
    field({{2, 2, kAnimOnly}});
    BlockSprite* b = layer->GetPostionBlock(2, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_GT(b->nBlockValue[4], 3) << "a cool-down of several beats";
    // The times are worked out from clock before the loop overwrites it. Beats fall at +2, +4, +9
    // and +11: the gap from +5 to +9 yields one beat, not two, and the next is due two seconds
    // after +9, so +10 adds nothing.
    struct Step {
        int64_t second;
        int count;
    } steps[] = {{clock, 0}, {clock + 1, 0}, {clock + 2, 1}, {clock + 2, 1}, {clock + 3, 1}, {clock + 4, 2},
                 {clock + 5, 2}, {clock + 9, 3}, {clock + 10, 3}, {clock + 11, 4}};
    for (const Step& s : steps) {
        clock = s.second;
        // Three calls within one second show that the beat depends on the clock and not on the
        // number of frames.
        for (int frame = 0; frame < 3; ++frame) layer->CheckBlockAction();
        EXPECT_EQ(b->nAttackCount, s.count) << "at second " << s.second;
    }
}

TEST_F(BlockBeatTest, PlainBlocksCountOnADrawAndGrassOnlyCountsItsProtectionDown) {
    field({{1, 1, kBrick}, {3, 1, kGrass}, {5, 5, kAnimOnly}});
    BlockSprite* brick = layer->GetPostionBlock(1, 1);
    BlockSprite* grass = layer->GetPostionBlock(3, 1);
    BlockSprite* turret = layer->GetPostionBlock(5, 5);
    // The blocks' cool-downs are raised to 5, so the few beats of this test don't bring a counter
    // round to its restart.
    brick->nBlockValue[4] = 5;  // a cool-down to count towards
    grass->nBlockValue[4] = 5;
    // Protection drops by one a beat: after two beats the grass goes from 3 to 1, and the brick
    // goes from 1 to 0 and stays there.
    grass->SetProtectTime(3);
    brick->SetProtectTime(1);
    // keys in row order: the brick, the grass (no draw), the turret (no draw)
    scriptRandom({48});
    beat();
    EXPECT_EQ(brick->nAttackCount, 1) << "48 counts";
    // 48 and 49 are the two sides of the limit for the brick. Replacing the script also drops
    // whatever was left of the last one.
    scriptRandom({49});
    beat();
    EXPECT_EQ(brick->nAttackCount, 1) << "49 does not";
    EXPECT_EQ(brick->nProtectTime, 0);
    EXPECT_EQ(grass->nProtectTime, 1);
    EXPECT_EQ(grass->nAttackCount, 0);
    EXPECT_EQ(turret->nAttackCount, 2) << "an attacking block counts every beat";
    // The blocks stay on the map with just their removed flag set, so the beat itself has to pass
    // them over.
    turret->bRoomRemoved = 1;
    brick->bRoomRemoved = 1;
    scriptRandom({0});
    beat();
    EXPECT_EQ(turret->nAttackCount, 2) << "removed from the room: no more counting";
    EXPECT_EQ(brick->nAttackCount, 1);
}

// Follows the shots from start to end: created on the beat, half way after 30 frames, gone after
// 62.
TEST_F(BlockBeatTest, FourShotsFlyToTheRangeInASecondTheRightOneTurned) {
    field({{4, 3, kFourShots}});
    BlockSprite* b = ready(4, 3);
    const _pyItemInfo* rec = tables()->GetPyItemInfo(kFourShots);
    beat();
    EXPECT_EQ(b->nAttackCount, 0) << "the counter restarts";
    auto shots = projectiles();
    ASSERT_EQ(shots.size(), 4u);
    const eng::Vec2 P = b->getPosition();
    const float Rg = rec->nAttackRange * T();
    // Directions 1 to 4 are left, right, up and down. A shot starts one tile from the block's
    // centre and ends at the range measured from that same centre, so it flies one tile less than
    // the range. The sideways pair runs 28 higher than the block's point.
    const eng::Vec2 starts[4] = {{P.x - T(), P.y + 28}, {P.x + T(), P.y + 28}, {P.x, P.y + T()}, {P.x, P.y - T()}};
    const eng::Vec2 ends[4] = {{P.x - Rg, P.y + 28}, {P.x + Rg, P.y + 28}, {P.x, P.y + Rg}, {P.x, P.y - Rg}};
    // The picture points left at 0 and positive angles turn clockwise, so 180 is right, 90 is up
    // and -90 is down.
    const float turns[4] = {0, 180, 90, -90};
    for (int d = 1; d <= 4; ++d) {
        SCOPED_TRACE(d);
        BlockAttackBullet* s = shots[d - 1];
        EXPECT_EQ(s->nDirection, d);
        EXPECT_EQ(s->nPyItemID, kFourShots);
        expectNear(s->getPosition(), starts[d - 1], "start");
        EXPECT_FLOAT_EQ(s->getRotation(), turns[d - 1]);
        EXPECT_EQ(s->getLocalZOrder(), 29);
    }
    // The references keep the shots readable whatever the layer does with them while the frames
    // run.
    std::vector<eng::RefPtr<BlockAttackBullet>> held(shots.begin(), shots.end());
    frames(30);
    for (int d = 1; d <= 4; ++d)
        expectNear(held[d - 1]->getPosition(), (starts[d - 1] + ends[d - 1]) * 0.5f, "half way in half a second");
    // With the 30 before, this makes 62 frames, two past the second, to leave room for the frame
    // in which the shots are removed.
    frames(32);
    EXPECT_TRUE(projectiles().empty()) << "ended after a second";
}

// A charge has two stages: an unseen one that waits out the delay while an effect marks the place,
// then a separate blast at that place.
TEST_F(BlockBeatTest, ChargesStandByDirectionAndTurnIntoTheirBlastAfterTheDelay) {
    field({{4, 3, kOneCharge}});
    BlockSprite* b = ready(4, 3);
    const _pyItemInfo* rec = tables()->GetPyItemInfo(kOneCharge);
    // The expected spot and the 180 degree turn below hold for direction 2, right, so a change in
    // the table stops the test here.
    ASSERT_EQ(rec->nAttackDirection, 2);
    beat();
    auto charges = projectiles();
    ASSERT_EQ(charges.size(), 1u);
    eng::RefPtr<BlockAttackBullet> c(charges[0]);  // read after the blast replaced it
    // The waiting charge is parked far off the field; ptSpawn holds the point where its blast will
    // appear.
    EXPECT_EQ(c->getPosition(), eng::Vec2(-4096, -4096));
    EXPECT_EQ(c->getLocalZOrder(), 1);
    const eng::Vec2 P = b->getPosition();
    const float w = c->fBulletWidth * nScaleUIPercent;
    // Half the blast's width plus half a tile puts its left edge half a tile from the block's
    // centre, so it begins at the block's side.
    expectNear(c->ptSpawn, {P.x + w / 2 + T() / 2, P.y}, "right of the block");
    auto hit = effects(rec->nHitEffectID);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0]->getLocalZOrder(), 29);
    expectNear(hit[0]->getPosition(), c->ptSpawn, "the effect stands where the blast comes");
    // The delay is in hundredths of a second and 60 frames make a second: a delay of 50 would be
    // 30 frames, with two more for the change of stage.
    frames(rec->nAttackDelay * 60 / 100 + 2);
    auto blasts = projectiles();
    ASSERT_EQ(blasts.size(), 1u);
    // The blast is a new object. Since c still holds the charge, its address can't have been
    // reused, so the comparison means something.
    EXPECT_NE(blasts[0], c.get());
    expectNear(blasts[0]->getPosition(), c->ptSpawn, "blast");
    EXPECT_FLOAT_EQ(blasts[0]->getRotation(), 180);
    // A fifth of a second is 12 frames, and two more let the removal happen.
    frames(14);
    EXPECT_TRUE(projectiles().empty()) << "the blast stays a fifth of a second";
}

TEST_F(BlockBeatTest, FourChargesEachWithItsTurnedEffectAndTheLockedChargeCarriesItsBlock) {
    field({{4, 3, kFourCharges}, {7, 6, kLocked}});
    BlockSprite* four = ready(4, 3);
    BlockSprite* lock = ready(7, 6);
    const _pyItemInfo* rec = tables()->GetPyItemInfo(kFourCharges);
    beat();
    auto all = projectiles();
    // Four charges from the first block and one from the second. The beat goes through the blocks
    // in row order, so row 3 comes before row 6 and the locked charge is the last entry.
    ASSERT_EQ(all.size(), 5u);
    const float s = nScaleUIPercent, w = all[0]->fBulletWidth * s;
    const eng::Vec2 P = four->getPosition();
    // The distance is half the blast's scaled width plus a gap that differs by side: 80 left and
    // right, 96 above, 42 below, each times the scale. The sideways pair is also raised by 28.
    const eng::Vec2 spots[4] = {{P.x - w / 2 - 80 * s, P.y + 28 * s},
                                {P.x + w / 2 + 80 * s, P.y + 28 * s},
                                {P.x, P.y + w / 2 + 96 * s},
                                {P.x, P.y - w / 2 - 42 * s}};
    for (int d = 1; d <= 4; ++d) {
        EXPECT_EQ(all[d - 1]->nDirection, d);
        expectNear(all[d - 1]->ptSpawn, spots[d - 1], "four charges");
    }
    const float turns[4] = {0, 180, 90, -90};
    auto turned = effects(rec->nSendEffectID);
    ASSERT_EQ(turned.size(), 4u);
    for (int d = 1; d <= 4; ++d) EXPECT_FLOAT_EQ(turned[d - 1]->getRotation(), turns[d - 1]);

    BlockAttackBullet* locked = all[4];
    const _pyItemInfo* lockRec = tables()->GetPyItemInfo(kLocked);
    const eng::Vec2 Q = lock->getPosition();
    // lw is already scaled while lh isn't, which is why the scale appears again in the height term
    // below.
    const float lw = locked->fBulletWidth * s, lh = locked->fBulletHeight;
    EXPECT_EQ(locked->ptStart, Q) << "the charge keeps its block's point";
    EXPECT_EQ(locked->getLocalZOrder(), 0);
    // The left edge lies half a tile left of the block's centre and the bottom edge at its point,
    // so the blast covers the block and reaches out to the right.
    expectNear(locked->ptSpawn, {Q.x + lw / 2 - T() / 2, Q.y + lh / 2 * s}, "locked charge, direction 2");
    // Waits for the locked block's own delay. Blasts of the four charges may be on the layer at
    // that moment, so the one wanted is found by its item id and not by its place in the list.
    frames(lockRec->nAttackDelay * 60 / 100 + 2);
    BlockAttackBullet* blast = nullptr;
    for (BlockAttackBullet* p : projectiles())
        if (p->nPyItemID == kLocked) blast = p;
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->ptStart, Q) << "the lock variant carries the point on";
    EXPECT_EQ(blast->nDirection, 2);
}

TEST_F(BlockBeatTest, LightningAimsFromAboveTheBlockAndGuardsATargetOnItsRoot) {
    // Rotation is 0 to the right and grows clockwise, so a target straight up gives -90. The
    // percentage is distance over range: 152 of 304 is 50, 76 of 304 is 25. The last two cases
    // have no direction or no range to divide by, and must give zeros.
    struct Case {
        eng::Vec2 target;
        float range;
        float rotation;
        int percent;
    } cases[] = {
        {{0, 152}, 304, -90, 50},  // straight up, half the range
        {{0, -152}, 304, 90, 50},
        {{304, 0}, 304, 0, 100},
        {{-76, 0}, 304, 180, 25},
        {{0, 0}, 304, 0, 0},       // on the root: no turn, an empty bar
        {{10, 10}, 0, 0, 0},       // no range
    };
    for (const Case& c : cases) {
        const LightningAim aim = AimLightning({0, 0}, c.target, c.range);
        EXPECT_NEAR(aim.rotation, c.rotation, 0.01) << c.target.x << "," << c.target.y;
        EXPECT_EQ(aim.percent, c.percent) << c.target.x << "," << c.target.y;
    }
}

TEST_F(BlockBeatTest, LightningStrikesTheFirstHeroInRangeOrACoinBetweenHeroAndMonster) {
    field({{4, 2, kLightning}});
    BlockSprite* b = layer->GetPostionBlock(4, 2);
    const _pyItemInfo* rec = tables()->GetPyItemInfo(kLightning);
    // The lightning's root is 100 above the block's point, and ranges are measured from there.
    const eng::Vec2 Q = b->getPosition() + eng::Vec2(0, 100);
    const float Rg = rec->nAttackRange * T();
    std::vector<std::pair<TankSprite*, eng::Vec2>> spots;
    // Records the spot along with the unit, so strike() can put the unit back and compare the
    // blast's position with it.
    auto place = [&](int side, const eng::Vec2& at) {
        spots.emplace_back(unitAt(side, at), at);
        return spots.back().first;
    };
    place(1, Q + eng::Vec2(Rg - 10, 0));
    place(1, Q + eng::Vec2(0, 30));       // nearer, but later in the list
    place(1, Q + eng::Vec2(Rg + 10, 0));  // out of range
    // a strike's blast may push its target: every unit goes back to its spot before a beat
    auto strike = [&](std::vector<long> draws) -> eng::Vec2 {
        // Resets the scene, fires once and returns where the blast stood. The position is read
        // before the frames run, because by the end of them the blast has to be gone.
        for (auto& [u, at] : spots) u->setPosition(at);
        ready(4, 2);
        scriptRandom(std::move(draws));
        beat();
        auto blasts = projectiles();
        EXPECT_EQ(blasts.size(), 1u);
        if (blasts.empty()) return {};
        EXPECT_EQ(blasts[0]->getLocalZOrder(), 10);
        const eng::Vec2 at = blasts[0]->getPosition();
        frames(62);
        EXPECT_TRUE(projectiles().empty()) << "the blast goes after a second";
        EXPECT_TRUE(bars().empty()) << "and the bar with it";
        return at;
    };
    // the bar, turned toward the first hero in range
    ready(4, 2);
    beat();
    // The hero stands level with the root and to its right, so the bar isn't turned. 294 / 304 is
    // 96.7 percent, cut to 96.
    auto made = bars();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getPosition(), Q);
    EXPECT_EQ(made[0]->getLocalZOrder(), 100);
    EXPECT_NEAR(made[0]->getRotation(), 0, 0.01);
    EXPECT_EQ(made[0]->GetProcessValue(), 96) << "294 of 304 pixels";
    // Lets this bar and blast run out, since strike() expects to find exactly one blast.
    frames(62);
    EXPECT_EQ(strike({}), spots[0].second) << "heroes only: the first in range, not the nearest";
    // With both sides in range a draw decides between hero and monster; until now there was no
    // monster, so no choice to make.
    TankSprite* monster = place(2, Q + eng::Vec2(0, -40));
    const eng::Vec2 heroSpot = spots[0].second, monsterSpot = spots.back().second;
    EXPECT_EQ(strike({1}), heroSpot) << "a draw of 1: the hero";
    EXPECT_EQ(strike({0}), monsterSpot) << "a draw of 0: the monster";
    // The heroes stay in the list with their flag set, so the search for a target has to skip them
    // by the flag.
    for (const auto& h : layer->vecHeroList) h->bRemovedFromRoom = 1;
    EXPECT_EQ(strike({}), monsterSpot) << "no hero: the monster";
    monster->bReleased = 1;
    // With no target left the block still spends its cool-down: ready() brings the counter to the
    // brink and the beat sets it back to 0.
    ready(4, 2);
    beat();
    EXPECT_TRUE(projectiles().empty()) << "nobody in range: nothing";
    EXPECT_EQ(b->nAttackCount, 0) << "the counter restarted all the same";
    monster->bReleased = 0;  // never removed: the layer gives its reference back at the end
}

TEST_F(BlockBeatTest, APulseOnTheBlockAndOtherPatternsOnlyAnimate) {
    field({{2, 2, kPulse}, {6, 2, kAnimOnly}});
    BlockSprite* pulse = ready(2, 2);
    BlockSprite* anim = ready(6, 2);
    const _pyItemInfo* rec = tables()->GetPyItemInfo(kPulse);
    beat();
    auto shots = projectiles();
    // Both blocks go off on this beat, so a single projectile shows that the second one fired
    // nothing, although its counter restarts as well.
    ASSERT_EQ(shots.size(), 1u) << "pattern 4 fires nothing";
    EXPECT_EQ(shots[0]->getPosition(), pulse->getPosition());
    EXPECT_EQ(shots[0]->getLocalZOrder(), 10);
    EXPECT_EQ(anim->nAttackCount, 0);
    EXPECT_EQ(effects(rec->nSendEffectID).size(), 1u);
    // Once the delay has passed the layer holds no projectile, so unlike a charge the pulse leaves
    // no blast behind.
    frames(rec->nAttackDelay * 60 / 100 + 2);
    EXPECT_TRUE(projectiles().empty());
    // a record gone: the counter restarts, nothing fires
    pulse->nPyItemID = 9999;
    // The block is still on the map but its id has no record, so the beat has to cope with a
    // failed lookup.
    ready(2, 2);
    beat();
    EXPECT_TRUE(projectiles().empty());
    EXPECT_EQ(pulse->nAttackCount, 0);
    EXPECT_EQ(layer->GetPowerTower(0), nullptr);
}

}  // namespace

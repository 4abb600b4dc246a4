// Firing through the battle layer: aiming on a turned field, remote damage, cool-downs, and the
// calls that fire nothing.
#include "battle/battle_fixture.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/TankSprite.h"

using namespace battletest;

namespace {
// Fires through the battle layer and inspects the bullets that result. SendBulletBomb takes the
// local hero's own facing, while SendBulletDirectBomb is given a direction; a flying bullet lands
// at the back of vecBulletThrow, where last() finds it. A placed weapon never enters that list and
// has to be looked up among the layer's children. Every test starts from the training hero made in
// SetUp, and frames() moves the battle forward.
class FiringTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        hero = startTrainingHero();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use hero
        // unchecked.
        ASSERT_NE(hero, nullptr);
        hero->nTankRotaion = 2;
    }
    BulletSprite* last() { return layer->vecBulletThrow.empty() ? nullptr : layer->vecBulletThrow.back().get(); }
    TankSprite* hero = nullptr;
};

// Colour 0 turns the field: a local shot facing 2 flies 3 and one facing 4 flies 5, both rotated
// by 180. The direct entry flies the direction it is given, even with colour 0.
TEST_F(FiringTest, TurnedFieldMirrorsTheLocalEntryOnly) {
    const eng::Vec2 at = hero->getPosition();
    struct Case { bool local; int color, facing, direction, flight; float rotation; } cases[] = {
        {true, 1, 2, 0, 2, 0},  {true, 0, 2, 0, 3, 180}, {true, 0, 4, 0, 5, 180},
        {false, 0, 2, 2, 2, 0}, {false, 1, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        layer->nColor = c.color;
        hero->nTankRotaion = c.facing;
        const size_t before = layer->vecBulletThrow.size();
        if (c.local)
            layer->SendBulletBomb(kMe, 6, 1, at);
        else
            layer->SendBulletDirectBomb(kMe, 6, 1, at, c.direction, nullptr);
        ASSERT_EQ(layer->vecBulletThrow.size(), before + 1) << c.local << c.color << c.facing;
        BulletSprite* b = last();
        EXPECT_EQ(b->nFlyDirection, c.flight);
        EXPECT_FLOAT_EQ(b->getRotation(), c.rotation);
        EXPECT_EQ(b->pShooter.get(), hero);
        frames(3);
        const eng::Vec2 d = b->getPosition() - at;
        const eng::Vec2 dir = c.flight == 2 ? eng::Vec2(-1, 0) : c.flight == 3 ? eng::Vec2(1, 0)
                            : c.flight == 4 ? eng::Vec2(0, 1) : eng::Vec2(0, -1);
        // The dot product is the distance travelled along the expected direction; a bullet flying
        // the opposite way would make it negative.
        EXPECT_GT(d.x * dir.x + d.y * dir.y, 30.0f) << "flies along " << c.flight;
    }
}

// Bullets still flying when the battle scene goes give their factory reference back with it.
TEST_F(FiringTest, BulletsInFlightLeaveWithTheScene) {
    layer->SendBulletBomb(kMe, 6, 1, hero->getPosition());
    ASSERT_NE(last(), nullptr);
    // Keeps the bullet alive past the scene, so that its count can still be read.
    eng::RefPtr<BulletSprite> held(last());
    ::testing::internal::CaptureStdout();
    director()->reset();
    ::testing::internal::GetCapturedStdout();
    // References waiting in the autorelease pool still count until it is drained, and would hide
    // the result.
    eng::AutoreleasePool::instance().drain();
    layer = nullptr;
    hero = nullptr;
    EXPECT_EQ(held->getReferenceCount(), 1u);  // only ours is left
}

TEST_F(FiringTest, DamageCoolDownAndRefusedCalls) {
    const eng::Vec2 at = hero->getPosition();
    // the weapon's own cool-down on the local seat, ready at the start
    _RoomPlayerInfo* seat = nullptr;
    for (auto& s : CBattleRoom.seats)
        if (s.nPlayerID == kMe) seat = &s;
    ASSERT_NE(seat, nullptr);
    // A count equal to the cool-down's length means ready, so the weapon can fire at once and then
    // needs 30 frames.
    seat->nWeaponCD = seat->nWeaponBaseCD = seat->nWeaponCDCount = 30;
    EXPECT_TRUE(layer->GetWeaponCanUse(kMe));
    hero->nAttackDelta = 50;
    layer->SendBulletDirectBomb(kMe, 6, 1, at, 2, nullptr);
    ASSERT_NE(last(), nullptr);
    // The attack delta scales the remote damage: 20 + 2000 / 50 = 60. The local shot below takes
    // the hero's attack value instead.
    EXPECT_EQ(last()->nDamage, 20 + 20 * 100 / 50);
    layer->SendBulletBomb(kMe, 6, 1, at);
    EXPECT_EQ(last()->nDamage, hero->GetHeroAttackValue());
    EXPECT_FALSE(layer->GetWeaponCanUse(kMe)) << "firing starts the weapon's cool-down";
    const size_t fired = layer->vecBulletThrow.size();
    layer->SendBulletBomb(kMe + 1, 6, 1, at);        // no seat
    layer->SendBulletBomb(kMe, 11, 1, at);           // no such kind
    layer->SendBulletBomb(kMe, 6, 987654, at);       // no such weapon
    layer->SendBulletDirectBomb(kMe, 6, 1, at, 7, nullptr);  // no such direction
    EXPECT_EQ(layer->vecBulletThrow.size(), fired);
    // One frame either side of 30 is accepted, and the cap of 600 stops the loop if the weapon
    // never recovers.
    int waited = 0;
    while (!layer->GetWeaponCanUse(kMe) && waited < 600) frames(1), ++waited;
    EXPECT_TRUE(layer->GetWeaponCanUse(kMe));
    EXPECT_GE(waited, 29);
    EXPECT_LE(waited, 31);
    EXPECT_EQ(layer->GetMyWeaponCdPercent(), 100);
}
}  // namespace

namespace {
// Weapon 4 is placed: its charge waits 1.5 s beside the hero, then its blast stands 0 whole seconds.
TEST_F(FiringTest, PlacedWeaponChargesBesideTheHeroThenBlasts) {
    // With colour 1 the facing is not mirrored, so facing 3 puts the charge at a larger x than the
    // hero.
    layer->nColor = 1;
    hero->nTankRotaion = 3;
    const eng::Vec2 at = hero->getPosition();
    auto bulletsOnField = [&] {
        std::vector<BulletSprite*> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* b = dynamic_cast<BulletSprite*>(n); b && b->getTag() == BattleNodeTag::WeaponBullet) out.push_back(b);
        return out;
    };
    layer->SendBulletBomb(kMe, 6, 4, at);
    EXPECT_EQ(hero->nFireRecover, 0);
    std::vector<BulletSprite*> placed = bulletsOnField();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->getPosition(), eng::Vec2(-4096, -4096)) << "the placeholder waits off the field";
    // Copied by value, because the placeholder may be gone by the time the blast is compared with
    // it.
    const eng::Vec2 charge = placed[0]->ptEffectPos;
    EXPECT_GT(charge.x, at.x + 38.0f * nScaleUIPercent - 0.01f);
    EXPECT_FLOAT_EQ(charge.y, at.y);
    EXPECT_TRUE(layer->vecBulletThrow.empty()) << "a placed weapon does not fly";
    // 1.5 s is 90 frames: after 85 the charge must still be waiting, and the loop below covers
    // frames 86 to 95.
    frames(85);
    EXPECT_EQ(bulletsOnField().size(), 1u);
    bool blasted = false;
    for (int i = 0; i < 10 && !blasted; ++i) {
        frames(1);
        // The bullets are collected again after each frame, since sprites can come and go in
        // between.
        for (BulletSprite* b : bulletsOnField())
            if (b->getPosition() == charge) blasted = true;
    }
    EXPECT_TRUE(blasted) << "the blast stands where the charge was";
    frames(3);
    EXPECT_TRUE(bulletsOnField().empty()) << "a blast of under one second leaves at once";
}
}  // namespace

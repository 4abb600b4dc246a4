// How computer units fire: the gate and the firing pause, the ordinary bullet and charge, and the
// bosses' patterns with their muzzles and depths for every facing and both weapon kinds.
#include "battle/units/BulletSprite.h"
#include "battle_fixture.h"
#include "foundation/tables/MapTables.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {

constexpr int kMonsterGun = 10;  // flying, position record 1
constexpr int kBossGun = 11;     // flying, position record 2
constexpr int kBossMine = 12;    // placed, position record 3, stands the unit 0.8 s
// Hero ids that select a boss's firing pattern. The shot test treats every id from kSnow upwards
// alike, which is how 300015 gets the same depth rule.
constexpr int kRobot = 300002, kWorm = 300003, kFish = 300004, kWater = 300005, kSanta = 300006, kSnow = 300007;

// The tables are one shared object that the layer reads too. A test that changes a record must put
// the old value back, or later shots would use the changed one.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Tests place a unit with boss(), fire through one of two entries, and read the result from the
// layer's children. MonsterSendBulletBomb is the computer's own shot, with the interval gate and
// the pause. MonsterSendBullet is the room's shot and skips the gate. Facings are 2 left, 3 right,
// 4 up and 5 down, and times in the tables are hundredths of a second.
class BossTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        start();
        // This device is side 1 and the units below are added on side 2, so they are enemies.
        layer->SetColor(1);
        // Builds an empty map of 12 columns and 10 rows: a header line, then ten rows of zeros.
        // Nothing can stop a shot on it.
        std::string text = "12,10,m,\n";
        for (int r = 0; r < 10; ++r) text += "0,0,0,0,0,0,0,0,0,0,0,0,\n";
        map(text);
    }
    TankSprite* boss(int heroId, int column, int row, int facing) {
        // Can be null if the unit cannot be added. The range is in tiles and the flight time in
        // hundredths, so a shot flies 4 tiles in 0.6 seconds or 36 frames. The interval is left as
        // it is, and a fresh unit is ready to fire.
        TankSprite* u = addUnit(heroId, 2, layer->GetMapXYPosition(column, row), facing);
        if (!u) return nullptr;
        u->nWeaponRange = 4;
        u->nWeaponFlyTime = 60;
        return u;
    }
    // Keeps the order of the layer's children. The pattern tests rely on it, reading the first
    // shot as muzzle A and the second as muzzle B.
    std::vector<BulletSprite*> shots() const {
        std::vector<BulletSprite*> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* b = dynamic_cast<BulletSprite*>(n); b && b->getTag() == BattleNodeTag::WeaponBullet) out.push_back(b);
        return out;
    }
    // The charge effects on the layer, where they stand.
    std::vector<EffectSprite*> charges(int effectId) const {
        std::vector<EffectSprite*> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* e = dynamic_cast<EffectSprite*>(n); e && e->nEffectID == effectId) out.push_back(e);
        return out;
    }
    // Depths by row, where a unit higher up the map lies further back. With 10 rows and a unit at
    // 5.5 tiles, z0 is 10 - 5 = 5. The other two take the row of a point 30 pixels higher: if that
    // is still row 5, zc is 5 and z1 is 3.
    int z0(const TankSprite* u) const { return layer->nMapRows - int(u->getPositionY() / double(T())); }
    int z1(const TankSprite* u) const { return layer->nMapRows - int(int(u->getPositionY() + 30) / double(T())) - 2; }
    int zc(const TankSprite* u) const { return layer->nMapRows - int(int(u->getPositionY() + 30) / double(T())); }
};

// Muzzle A, B and centre C of a facing, as the position record places them around the centre.
struct Muzzles {
    eng::Vec2 a, b, c;
};
// The record must exist, as its pointer is used unchecked. Facing 3 mirrors facing 2 in the
// forward offset nCol2. Up and down both put C at -nCol6 but place B differently, so the signs of
// one facing cannot be derived from another. Anything other than 2, 3 or 4 counts as down.
Muzzles muzzles(const eng::Vec2& c, int recordId, int f) {
    const _weapon_postion_Info* p = tables()->GetMapWeaponPostionInfo(recordId);
    const float p2 = p->nCol2, p3 = p->nCol3, p4 = p->nCol4, p5 = p->nCol5, p6 = p->nCol6, p7 = p->nCol7,
                p8 = p->nCol8, p9 = p->nCol9;
    switch (f) {
        case 2: return {{c.x + p2 + p4, c.y + p3 - p5}, {c.x + p2 - p4, c.y + p3 + p5}, {c.x + p2, c.y + p3}};
        case 3: return {{c.x - p2 + p4, c.y + p3 + p5}, {c.x - p2 - p4, c.y + p3 - p5}, {c.x - p2, c.y + p3}};
        case 4: return {{c.x - p6 - p8, c.y + p7 + p9}, {c.x + p6 + p8, c.y + p7 + p9}, {c.x - p6, c.y + p7}};
        default: return {{c.x + p6 + p8, c.y + p7 + p9}, {c.x + p6 - p8, c.y + p7 + p9}, {c.x - p6, c.y + p7}};
    }
}

void expectNear(const eng::Vec2& got, const eng::Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
}

// ------------------------------------------------------------------ gates

TEST_F(BossTest, TheGateHoldsTheShotButNotThePauseAndAMissingRecordStopsEverything) {
    TankSprite* m = boss(kSlime, 5, 5, 2);
    // The interval has to reach 60 before the unit may fire, and a shot sets it back to 0. At 30
    // the call still starts the pause, the action tagged 900, but makes no bullet.
    m->nWeaponInterval = 30;  // not ready
    layer->MonsterSendBulletBomb(m, 2, kMonsterGun);
    EXPECT_NE(m->getActionByTag(900), nullptr) << "the pause runs";
    EXPECT_EQ(m->GetTankMove(), 1);
    EXPECT_TRUE(shots().empty()) << "but nothing flies";
    frames(2);
    EXPECT_EQ(m->GetTankMove(), 0) << "a bullet's pause is a hundredth of a second";

    m->nWeaponInterval = 60;
    // Each flag is set alone and cleared again, so each one is shown to bar the unit by itself.
    // The earlier pause has already run out, so an action tagged 900 here could only be a new one.
    for (auto flag : {&_hero_effect_flags::bPulled, &_hero_effect_flags::bSheep, &_hero_effect_flags::bNoFire}) {
        m->bEffectFlags.*flag = 1;
        layer->MonsterSendBulletBomb(m, 2, kMonsterGun);
        EXPECT_EQ(m->getActionByTag(900), nullptr);
        EXPECT_TRUE(shots().empty());
        m->bEffectFlags.*flag = 0;
    }
    EXPECT_EQ(m->nWeaponInterval, 60) << "a barred unit does not spend its interval";

    _weapon_data_Info* gun = tables()->GetMapWeaponDataInfo(kMonsterGun);
    const int record = gun->nCol32;
    gun->nCol32 = 999;  // no such position record
    layer->MonsterSendBulletBomb(m, 2, kMonsterGun);
    layer->MonsterSendBullet(m, 2, kMonsterGun);
    // Put back before the checks, so the shared record is whole again whatever they find.
    gun->nCol32 = record;
    EXPECT_EQ(m->getActionByTag(900), nullptr) << "not even the pause";
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(m->nWeaponInterval, 60);
    layer->MonsterSendBulletBomb(m, 2, 9999);
    EXPECT_TRUE(shots().empty()) << "no weapon record";

    layer->MonsterSendBulletBomb(m, 2, kMonsterGun);
    EXPECT_EQ(shots().size(), 1u);
    EXPECT_EQ(m->nWeaponInterval, 0);
    // The interval is 0 after the shot before, yet this one flies. The count is 2 because no frame
    // has passed and the first bullet is still on the layer.
    layer->MonsterSendBullet(m, 3, kMonsterGun);
    EXPECT_EQ(shots().size(), 2u) << "the room's shot has no interval gate";
}

TEST_F(BossTest, APlacedWeaponWithoutStandTimeSetsItsChargeWithoutStoppingTheWalk) {
    TankSprite* m = boss(kSlime, 5, 5, 3);
    // A five second move with the tag 1000 plays the unit's walk. It is long enough that only the
    // pause can end it during this test.
    m->runAction(eng::MoveBy::create(5, {100, 0}))->setTag(1000);
    _weapon_data_Info* mine = tables()->GetMapWeaponDataInfo(kBossMine);
    const int stand = mine->nCol36;
    // With no stand time the charge is laid while the unit walks on. The old value returns right
    // after the call, so the second call sees the normal 80 hundredths.
    mine->nCol36 = 0;
    layer->MonsterSendBulletBomb(m, 3, kBossMine);
    mine->nCol36 = stand;
    EXPECT_NE(m->getActionByTag(1000), nullptr) << "the walk goes on";
    EXPECT_EQ(m->getActionByTag(900), nullptr);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(m->nFireRecover, 0);

    layer->MonsterSendBulletBomb(m, 3, kBossMine);  // the interval is spent: only the pause
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "0.8 s standing stops the walk";
    EXPECT_NE(m->getActionByTag(900), nullptr);
    // 0.8 seconds are 48 frames: the unit still stands at frame 40 and is free again at 55.
    frames(40);
    EXPECT_EQ(m->GetTankMove(), 1);
    frames(15);
    EXPECT_EQ(m->GetTankMove(), 0);
}

// ------------------------------------------------------------------ the ordinary shot

TEST_F(BossTest, OrdinaryBulletsStartThirtyPixelsAheadAndFlyTheUnitsRange) {
    for (int f = 2; f <= 5; ++f) {
        SCOPED_TRACE(f);
        TankSprite* m = boss(kSlime, 5, 5, f);
        layer->MonsterSendBullet(m, f, kMonsterGun);
        auto fired = shots();
        ASSERT_EQ(fired.size(), 1u);
        BulletSprite* b = fired[0];
        const eng::Vec2 P = m->getPosition();
        // Indexed by the facing, so the first two entries are only fillers.
        const eng::Vec2 ahead[6] = {{}, {}, {-30, 0}, {30, 0}, {0, 30}, {0, -30}};
        expectNear(b->getPosition(), P + ahead[f], "start");
        EXPECT_EQ(b->getLocalZOrder(), z0(m));
        EXPECT_EQ(b->pShooter.get(), m);
        EXPECT_EQ(b->GetBulletColor(), 2);
        EXPECT_EQ(b->nWeaponID, kMonsterGun);
        frames(18);  // half of 0.6 s
        const float R = 4 * T();
        const eng::Vec2 end = P + eng::Vec2(f == 2 ? -R : f == 3 ? R : 0, f == 4 ? R : f == 5 ? -R : 0);
        // The midpoint between the start and the end, reached after 18 of 36 frames. Facing right,
        // the end is 4 tiles from the unit and the start 30 pixels, so the middle is 2 tiles + 15.
        // Measured from the muzzle it would be 2 tiles + 30, well outside the tolerance of 2.
        const eng::Vec2 half = (P + ahead[f] + end) * 0.5f;
        EXPECT_NEAR(b->getPositionX(), half.x, 2) << "the end is measured from the unit, not the muzzle";
        EXPECT_NEAR(b->getPositionY(), half.y, 2);
        // Both go before the next facing, because shots() counts whatever is left on the layer.
        layer->release_sprite(b);
        layer->release_sprite(m);
    }
}

TEST_F(BossTest, OrdinaryChargeStandsHalfATileBeyondTheMuzzleAndBlastsAfterItsDelay) {
    struct Case {
        int f;
        float rotation;
        bool up;
    } cases[] = {{2, 0, false}, {3, 180, false}, {4, 90, true}, {5, -90, false}};
    _weapon_data_Info* mine = tables()->GetMapWeaponDataInfo(kBossMine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        TankSprite* m = boss(kSlime, 5, 5, c.f);
        layer->MonsterSendBullet(m, c.f, kBossMine);
        auto fired = shots();
        ASSERT_EQ(fired.size(), 1u);
        BulletSprite* placeholder = fired[0];
        // A charge consists of two nodes. The bullet waits far off the field as a placeholder and
        // keeps the real spot in ptEffectPos, while a separate effect is what stands on the map.
        EXPECT_EQ(placeholder->getPosition(), eng::Vec2(-4096, -4096));
        EXPECT_EQ(placeholder->getLocalZOrder(), 30);
        EXPECT_EQ(placeholder->nFlyDirection, c.f);
        const float h = placeholder->fBulletWidth / 2, t = T() / 2;
        const eng::Vec2 P = m->getPosition();
        // Half the charge's width plus half a tile, along the facing only.
        const eng::Vec2 off[6] = {{}, {}, {-(h + t), 0}, {h + t, 0}, {0, h + t}, {0, -(h + t)}};
        expectNear(placeholder->ptEffectPos, P + off[c.f], "charge");
        auto effects = charges(mine->nEffectID);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_FLOAT_EQ(effects[0]->getRotation(), c.rotation);
        EXPECT_EQ(effects[0]->getLocalZOrder(), c.up ? z1(m) : 29);
        // Needed to ask for the parent after the layer has removed the placeholder.
        eng::RefPtr<BulletSprite> held(placeholder);
        // Turns hundredths into frames and stops three short, and the next five frames end two
        // past the delay. A delay of 100 would be checked at frames 57 and 62.
        frames(mine->nPutDelay * 60 / 100 - 3);
        EXPECT_NE(placeholder->getParent(), nullptr) << "the charge waits its delay";
        frames(5);
        EXPECT_EQ(placeholder->getParent(), nullptr) << "then its placeholder gives way to the blast";
        // Fetches the list again instead of using fired, since the placeholder is gone and the
        // blast may have left other bullets.
        for (BulletSprite* b : shots()) layer->release_sprite(b);
        for (EffectSprite* e : charges(mine->nEffectID)) e->removeFromParent();
        layer->release_sprite(m);
    }
}

// ------------------------------------------------------------------ the bosses

TEST_F(BossTest, BossBulletsLeaveTheirMuzzlesByPatternAndFacing) {
    struct Pattern {
        int hero;
        bool byArgument;  // the robot aims by the direction it is handed
        int bullets;
    } patterns[] = {{kRobot, true, 2}, {kWorm, false, 2}, {kFish, false, 2}, {kSanta, false, 2},
                    {kSnow, false, 1}, {300015, false, 1}, {kWater, false, 0}};
    for (const Pattern& p : patterns) {
        for (int f = 2; f <= 5; ++f) {
            // Handing over 2 and 4 with every facing makes the argument and the unit's own facing
            // disagree in most rounds. That separates the robot, which follows the argument, from
            // the bosses that ignore it.
            for (int a : {2, 4}) {
                SCOPED_TRACE(testing::Message() << "hero " << p.hero << " facing " << f << " handed " << a);
                TankSprite* m = boss(p.hero, 5, 5, f);
                layer->MonsterSendBulletBomb(m, a, kBossGun);
                auto fired = shots();
                ASSERT_EQ(int(fired.size()), p.bullets);
                const int e = p.byArgument ? a : f;
                // Record 2 belongs to kBossGun. The muzzles are taken around the hero's centre,
                // not around the position the ordinary shot starts from.
                const Muzzles mz = muzzles(m->GetHeroCenterPostion(), 2, e);
                if (p.bullets >= 1) expectNear(fired[0]->getPosition(), mz.a, "A");
                if (p.bullets == 2) expectNear(fired[1]->getPosition(), mz.b, "B");
                for (BulletSprite* b : fired) {
                    const bool snow = p.hero >= kSnow;
                    // Facing up, the snow pattern puts its bullet two steps further back than the
                    // others do.
                    EXPECT_EQ(b->getLocalZOrder(), snow && e == 4 ? z0(m) - 2 : z0(m));
                    EXPECT_EQ(b->nDirection, e);
                }
                EXPECT_NE(m->getActionByTag(900), nullptr) << "every pattern pauses";
                for (BulletSprite* b : fired) layer->release_sprite(b);
                layer->release_sprite(m);
            }
        }
    }
}

TEST_F(BossTest, ABossBulletUpFliesOneHundredAndFiftyPixelsBeyondItsRange) {
    for (int f : {4, 5}) {
        TankSprite* m = boss(kFish, 5, 2, f);
        layer->MonsterSendBullet(m, f, kBossGun);
        auto fired = shots();
        ASSERT_EQ(fired.size(), 2u);
        const eng::Vec2 start = fired[0]->getPosition();
        frames(18);  // half the flight
        // Only the upward flight is longer: halfway it has covered (4 tiles + 150) / 2, while
        // downward it is 2 tiles. Both are measured from the muzzle, unlike the ordinary shot,
        // whose end is measured from the unit.
        const float R = 4 * T(), expected = f == 4 ? (R + 150) / 2 : -R / 2;
        EXPECT_NEAR(fired[0]->getPositionY() - start.y, expected, 2) << f;
        for (BulletSprite* b : shots()) layer->release_sprite(b);
        layer->release_sprite(m);
    }
}

TEST_F(BossTest, BossChargesStandByPatternFacingAndDepth) {
    _weapon_data_Info* mine = tables()->GetMapWeaponDataInfo(kBossMine);
    enum Style { Robot, Worm, Drawn, Snow };
    struct Pattern {
        int hero;
        Style style;
    } patterns[] = {{kRobot, Robot}, {kWorm, Worm}, {kFish, Drawn}, {kSanta, Drawn}, {kSnow, Snow}};
    for (const Pattern& p : patterns) {
        for (int f = 2; f <= 5; ++f) {
            const int a = 3;  // the direction handed on
            SCOPED_TRACE(testing::Message() << "hero " << p.hero << " facing " << f);
            TankSprite* m = boss(p.hero, 5, 5, f);
            layer->MonsterSendBulletBomb(m, a, kBossMine);
            auto placeholders = shots();
            // The robot is always handed 3, so its geometry stays the same for all four facings.
            // The others use their own facing.
            const int e = p.style == Robot ? a : f;  // the facing the geometry follows
            const Muzzles mz = muzzles(m->GetHeroCenterPostion(), 3, e);
            std::vector<eng::Vec2> at = p.style == Worm ? std::vector<eng::Vec2>{mz.a, mz.b} : std::vector<eng::Vec2>{mz.c};
            ASSERT_EQ(placeholders.size(), at.size());
            const float H = m->fHeroWidth;
            for (size_t i = 0; i < at.size(); ++i) {
                BulletSprite* ph = placeholders[i];
                // The charge is shifted by half its own width and by part of the hero's width. The
                // worm uses the full hero width, the others half, except facing up, where every
                // style uses half.
                const float wb = ph->fBulletWidth / 2, k = p.style == Worm ? H : H / 2;
                eng::Vec2 want = at[i];
                switch (e) {
                    case 2: want.x += -wb + k; break;
                    case 3: want.x += wb - k; break;
                    case 4: want.y += wb - H / 2; break;
                    default: want.y += -wb + k; break;
                }
                expectNear(ph->ptEffectPos, want, "charge");
                EXPECT_EQ(ph->getPosition(), eng::Vec2(-4096, -4096));
                EXPECT_EQ(ph->nFlyDirection, e);
                // The shot's direction does not always follow the geometry: the drawn and snow
                // styles keep 2 for every facing, while nFlyDirection still holds the real one.
                EXPECT_EQ(ph->nDirection, p.style == Robot ? a : p.style == Worm ? f : 2);
                // The snow style gives placeholder and effect the same depth by row, one step
                // further back when facing up. In the other styles the placeholder stays at 30,
                // and its effect is at 29 or, facing up, at z1.
                const int chargeDepth = p.style == Snow ? (e == 4 ? zc(m) - 1 : zc(m)) : (e == 4 ? z1(m) : 29);
                EXPECT_EQ(ph->getLocalZOrder(), p.style == Snow ? chargeDepth : 30);
                auto effects = charges(mine->nEffectID);
                ASSERT_EQ(effects.size(), at.size());
                EXPECT_EQ(effects[i]->getLocalZOrder(), chargeDepth);
                const float turn = e == 3 ? 180 : e == 4 ? 90 : e == 5 ? -90 : 0;
                const bool turned = p.style == Robot || p.style == Worm;
                // Only the robot's and the worm's effects are rotated to the facing. The other
                // styles keep 0 degrees.
                EXPECT_FLOAT_EQ(effects[i]->getRotation(), turned ? turn : 0);
            }
            for (BulletSprite* b : placeholders) layer->release_sprite(b);
            // All patterns share this effect id, so effects left here would be counted in the next
            // round.
            for (EffectSprite* ef : charges(mine->nEffectID)) ef->removeFromParent();
            layer->release_sprite(m);
        }
    }
}

TEST_F(BossTest, TheWaterBossStandsAndFiresNothingAndABadDirectionFiresNothing) {
    TankSprite* water = boss(kWater, 5, 5, 2);
    layer->MonsterSendBulletBomb(water, 2, kBossMine);
    EXPECT_TRUE(shots().empty());
    // The pause still runs, so the water boss stands still as if it had fired.
    EXPECT_NE(water->getActionByTag(900), nullptr);
    TankSprite* m = boss(kSlime, 2, 2, 2);
    layer->MonsterSendBullet(m, 7, kMonsterGun);
    EXPECT_TRUE(shots().empty());
    TankSprite* robot = boss(kRobot, 8, 8, 2);
    // The robot is used because it aims by the argument. A boss that follows its own facing, here
    // a valid 2, would not notice the bad 0.
    layer->MonsterSendBullet(robot, 0, kBossGun);
    EXPECT_TRUE(shots().empty());
}

}  // namespace

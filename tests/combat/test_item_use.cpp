// Using battle items: throws by kind, barrages, blink, traps, the cool-down reset, placed blasts,
// time bombs, decoys, disguises, mirror copies, cloaks, the flying-bomb form, and the units that
// may not use items.
#include <algorithm>
#include <cstring>
#include <set>

#include "battle/battle_fixture.h"
#include "battle/InputLayer.h"
#include "battle/RadarSprite.h"
#include "battle/units/SheepSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankNBodySprite.h"
#include "battle/units/TankSprite.h"
#include "combat/item_rows.h"
#include "combat/shot_record.h"
#include "engine/Platform.h"
#include "engine/physics/Physics.h"
#include "engine/Sprite.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {
// Starts a training battle for each test, uses battle items in it and reads the result back from
// the field. A test edits an item's row, sets the hero's facing and side and the layer's colour,
// then calls UseItemWeapon with an explicit position. The shots made are found among the layer's
// children, and lasting effects in the hero's flags, children and listItemAttk. Item rows are
// shared data, so edits go through rows and are undone in TearDown. The times used here are
// hundredths of a second against 60 frames a second: 50 means 0.5 s, or 30 frames.
class ItemUseTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        hero = startTrainingHero();
        ASSERT_NE(hero, nullptr);
    }
    // The tests write straight into the item rows, for example nRange or nShotCount. Those values
    // are put back before the base fixture takes the battle down, so a later test starts from the
    // shipped numbers.
    void TearDown() override {
        rows.Restore();
        BattleTest::TearDown();
    }
    // The first battle item of an effect kind, kept to be restored after the test.
    _item_data_Info* itemOfKind(int kind) { return rows.OfKind(kind); }
    // Looks only at direct children of the layer and leaves out shots already marked bReleased,
    // even if they are still attached. The result is a snapshot of plain pointers: it holds no
    // reference, so a shot in it may be gone once frames have run.
    std::vector<SkillBulletSprite*> shots() const {
        std::vector<SkillBulletSprite*> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* s = dynamic_cast<SkillBulletSprite*>(n); s && !s->bReleased) out.push_back(s);
        return out;
    }
    // Releases every shot, the follow-ups their removal leaves included.
    void clearShots() {
        // The list is taken afresh in each round, so a shot that appears while another is being
        // released is caught by the next one. Releasing inside the inner loop is fine because it
        // walks the snapshot and not the layer's own child list.
        for (int round = 0; round < 3; ++round)
            for (SkillBulletSprite* s : shots()) layer->release_sprite(s);
    }
    TankSprite* hero = nullptr;
    combattest::ItemRows rows;
};

// Checks each throw at the moment it is made; no frame runs between the use and the checks. The
// facings read as 2 left, 3 right, 4 up and 5 down, with y growing upwards, and the start lies
// ahead of the user by either 50 units or one tile.
TEST_F(ItemUseTest, ThrowsStartAheadAndTakeTheirKindsDepthAndTurn) {
    const eng::Vec2 at = hero->getPosition();
    const float t = T();
    constexpr int Z = -1, Z1 = -2;  // the position's depth, and one above it
    struct Case { int kind, facing, color; eng::Vec2 start; int depth; float rotation; bool flip; };
    // Worked row: kind 41 with facing 2 on colour 0. Left is mirrored to right, so the shot starts
    // at x + 50 and is flipped as a right-going shot is, and the turned field adds the rotation of
    // 180. Kind 18 with facing 4 on colour 0 likewise turns from up to down and starts one tile
    // below.
    const Case cases[] = {
        // facing is the hero's; on the turned field (color 0) it is mirrored first
        {0, 5, 1, {at.x, at.y - t}, 30, 0, false},
        {0, 4, 1, {at.x, at.y + 50}, Z, 0, false},
        {9, 5, 1, {at.x, at.y - 50}, 30, 0, false},
        {9, 5, 0, {at.x, at.y + 50}, 30, 0, false},
        {18, 5, 0, {at.x, at.y + 50}, 30, 0, false},
        {18, 4, 0, {at.x, at.y - t}, Z, 0, false},
        {40, 3, 1, {at.x + 50, at.y}, Z1, 0, true},
        {41, 2, 0, {at.x + 50, at.y}, Z1, 180, true},
        {38, 4, 1, {at.x, at.y + 50}, 30, 0, false},
        {43, 2, 1, {at.x - 50, at.y}, 30, 0, false},
        {43, 4, 1, {at.x, at.y + 50}, Z, 0, false},
        {44, 4, 0, {at.x, at.y - t}, 30, 0, false},
    };
    for (const Case& c : cases) {
        _item_data_Info* item = itemOfKind(c.kind);
        ASSERT_NE(item, nullptr) << "the shipped data holds kind " << c.kind;
        layer->nColor = c.color;
        hero->nTankRotaion = c.facing;
        const int z = layer->GetZOrderValue(at);
        const int depth = c.depth == Z ? z : c.depth == Z1 ? z + 1 : c.depth;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        auto made = shots();
        ASSERT_EQ(made.size(), 1u) << c.kind;
        SkillBulletSprite* s = made[0];
        EXPECT_NEAR(s->getPosition().x, c.start.x, 0.01f) << c.kind << "/" << c.facing;
        EXPECT_NEAR(s->getPosition().y, c.start.y, 0.01f) << c.kind << "/" << c.facing;
        EXPECT_EQ(s->getLocalZOrder(), depth) << c.kind << "/" << c.facing;
        EXPECT_FLOAT_EQ(s->getRotation(), c.rotation) << c.kind;
        EXPECT_EQ(s->isFlippedX(), c.flip) << c.kind;
        EXPECT_EQ(s->getTag(), BattleNodeTag::BombShot);
        EXPECT_EQ(s->nBlockDamage, item->nAttack);
        EXPECT_EQ(s->pShooter.get(), hero);
        const bool listed = std::any_of(layer->vecItemThrow.begin(), layer->vecItemThrow.end(),
                                        [s](auto& p) { return p.get() == s; });
        EXPECT_EQ(listed, c.kind == 0) << "only kind 0 joins the thrown list";
        clearShots();
        // Releasing a kind 0 throw has to take it off the layer's thrown list as well as off the
        // field. This also gives the next case an empty list to start from.
        EXPECT_TRUE(layer->vecItemThrow.empty());
    }
    // a facing outside 2 to 5 throws nothing
    hero->nTankRotaion = 0;
    layer->UseItemWeapon(hero, 8, itemOfKind(9)->nID, nullptr, at);
    EXPECT_TRUE(shots().empty());
}

// The shots of one barrage meet one another only as Ignore, so the physics never pairs them; they
// still meet everything else on the field.
TEST_F(ItemUseTest, BarrageShotsNeverMeetEachOtherButStillMeetUnits) {
    // Colour 1 keeps the facing as set; on colour 0 the left-facing sweep would be mirrored.
    layer->nColor = 1;
    hero->nTankRotaion = 2;
    _item_data_Info* sweep = itemOfKind(4);
    ASSERT_NE(sweep, nullptr);
    sweep->nShotCount = 4;
    layer->UseItemWeapon(hero, 8, sweep->nID, nullptr, hero->getPosition());
    auto made = shots();
    ASSERT_EQ(made.size(), 4u);
    for (SkillBulletSprite* s : made) ASSERT_NE(s->getPhysicsBody(), nullptr);
    const uintptr_t group = made[0]->getPhysicsBody()->getGroup();
    EXPECT_NE(group, 0u);
    for (SkillBulletSprite* s : made) EXPECT_EQ(s->getPhysicsBody()->getGroup(), group);
    // Weapon bullets use group side + 1, which gives 1 to 4 for sides 0 to 3. A barrage sharing
    // one of these numbers would also stop meeting that side's bullets, so its group must lie
    // outside them.
    for (uintptr_t side = 0; side < 4; ++side) EXPECT_NE(group, side + 1) << "a weapon bullets' side group";

    // The two counters support each other. Zero shot pairs alone could also mean that no contact
    // was worked out at all, and the hit on the hero rules that out.
    int shotPairs = 0, withHero = 0;
    auto* tally = eng::PhysicsContactListener::create();
    // Contacts arrive with their nodes in either order, so both are looked up. Returning true lets
    // the contact go on as usual, so the tally only watches.
    tally->onContactBegin = [&](eng::PhysicsContact& c) {
        const bool a = std::count(made.begin(), made.end(), c.nodeA()) != 0;
        const bool b = std::count(made.begin(), made.end(), c.nodeB()) != 0;
        shotPairs += a && b;
        withHero += (a && c.nodeB() == hero) || (b && c.nodeA() == hero);
        return true;
    };
    ASSERT_NE(layer->pPhysicsWorld, nullptr);
    layer->pPhysicsWorld->addContactListener(tally);
    // Six tiles from the hero, which keeps the stacked shots apart from the one laid on it. Shots
    // 0 and 1 share a point and shot 2 is 4 units off in both directions, so without the common
    // group there would be three overlapping pairs: 0-1, 0-2 and 1-2.
    const eng::Vec2 away(hero->getPosition().x, hero->getPosition().y + 6 * T());
    made[0]->setPosition(away);
    made[1]->setPosition(away);
    made[2]->setPosition(away + eng::Vec2(4, 4));
    made[3]->setPosition(hero->getPosition());
    frames(2);
    // The listener holds references to this function's locals, so it has to leave the physics
    // world before they go out of scope.
    layer->pPhysicsWorld->removeContactListener(tally);
    EXPECT_EQ(shotPairs, 0) << "three shots of the barrage lay on one another";
    EXPECT_GE(withHero, 1) << "the shot laid on the hero met it";
    clearShots();
}

// A sweep is laid out from the field's edge and not from the user's row. Flying left, shot i
// starts at y = i * T(), so 26 shots run from 0 to 25 * T(), while x stays 50 ahead of the user
// for the whole line.
TEST_F(ItemUseTest, BarrageSweepsEveryRowAndNeedsRangeAboveThree) {
    layer->nColor = 1;
    hero->nTankRotaion = 2;
    const eng::Vec2 at = hero->getPosition();
    _item_data_Info* sweep = itemOfKind(4);
    ASSERT_NE(sweep, nullptr);
    sweep->nShotCount = 26;
    layer->UseItemWeapon(hero, 8, sweep->nID, nullptr, at);
    auto made = shots();
    ASSERT_EQ(made.size(), 26u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_FLOAT_EQ(made[i]->getPosition().x, at.x - 50);
        EXPECT_FLOAT_EQ(made[i]->getPosition().y, float(i) * T());
        EXPECT_EQ(made[i]->getTag(), BattleNodeTag::BombShot);
        EXPECT_EQ(made[i]->nBlockDamage, 50) << "kind 4 keeps the default damage";
        EXPECT_EQ(made[i]->getLocalZOrder(), 1);
    }
    clearShots();
    // The same item is used at range 3 and then at range 4 with nothing else changed, which pins
    // the limit as strictly above 3. Unlike kind 4, these two take their damage from the row.
    for (int kind : {6, 7}) {
        _item_data_Info* item = itemOfKind(kind);
        ASSERT_NE(item, nullptr);
        item->nShotCount = 2;
        item->nRange = 3;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        EXPECT_TRUE(shots().empty()) << kind << " at range 3";
        item->nRange = 4;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        made = shots();
        ASSERT_EQ(made.size(), 2u) << kind << " at range 4";
        EXPECT_EQ(made[0]->getTag(), kind == 6 ? BattleNodeTag::SkillShot : BattleNodeTag::BombShot);
        EXPECT_EQ(made[0]->getLocalZOrder(), 30);
        EXPECT_EQ(made[0]->nBlockDamage, item->nAttack);
        clearShots();
    }
}

// Blink moves the user nRange tiles along its facing and holds it half a tile inside the field.
// With range 3, a start at x = 5t lands on 2t, while a start at y = 2t going down would reach -t
// and is held at t / 2. The other coordinate keeps its value.
TEST_F(ItemUseTest, BlinkStopsAtTheFieldEdge) {
    _item_data_Info* item = itemOfKind(17);
    ASSERT_NE(item, nullptr);
    item->nRange = 3;
    layer->nColor = 1;
    const float t = T();
    struct Case { int facing; eng::Vec2 from, to; } cases[] = {
        {2, {100, 300}, {t / 2, 300}},
        {2, {5 * t, 300}, {2 * t, 300}},
        {3, {layer->nMapCols * t - t, 300}, {layer->nMapCols * t - t / 2, 300}},
        {5, {300, 2 * t}, {300, t / 2}},
        {4, {300, 2 * t}, {300, 5 * t}},
    };
    for (const Case& c : cases) {
        hero->nTankRotaion = c.facing;
        // The start is the position passed in and not where the hero stands, so a case does not
        // depend on where the one before it left the hero.
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, c.from);
        EXPECT_FLOAT_EQ(hero->getPosition().x, c.to.x) << c.facing;
        EXPECT_FLOAT_EQ(hero->getPosition().y, c.to.y) << c.facing;
    }
}

// Covers three lifetimes: a trap and a pad that wait for a contact, a blast that ends by its own
// time, and bombs that are replaced by a burst after a delay.
TEST_F(ItemUseTest, TrapPadBlastAndTimeBombs) {
    layer->nColor = 1;
    hero->nTankRotaion = 2;
    const eng::Vec2 at = hero->getPosition();
    struct Case { int kind, tag, depth; } cases[] = {{11, BattleNodeTag::SkillShot, 1}, {39, BattleNodeTag::BombShot, 0}};
    for (const Case& c : cases) {
        _item_data_Info* item = itemOfKind(c.kind);
        ASSERT_NE(item, nullptr);
        layer->UseItemWeapon(hero, 9, item->nID, nullptr, at);
        auto made = shots();
        ASSERT_EQ(made.size(), 1u) << c.kind;
        EXPECT_EQ(made[0]->getTag(), c.tag);
        EXPECT_EQ(made[0]->getLocalZOrder(), c.depth);
        EXPECT_EQ(made[0]->getPosition(), at);
        // Two seconds with nothing touching the shot. A lifetime taken by mistake from a short
        // flight time would show here as a missing shot.
        frames(120);
        EXPECT_EQ(shots().size(), 1u) << "stands until a contact";
        clearShots();
    }
    _item_data_Info* blast = itemOfKind(51);
    ASSERT_NE(blast, nullptr);
    // 50 hundredths of a second is 30 frames, so the 32 frames run below leave two to spare for
    // the removal.
    blast->nFlyTime = 50;
    layer->UseItemWeapon(hero, 9, blast->nID, nullptr, at);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_LT(shots()[0]->getPosition().x, at.x - T() / 2);
    frames(32);
    EXPECT_TRUE(shots().empty()) << "gone after nFlyTime";
    for (int kind : {54, 55}) {
        _item_data_Info* bomb = itemOfKind(kind);
        ASSERT_NE(bomb, nullptr);
        bomb->nBurstDelay = 50;
        // The first bomb leaves this flag set. Clearing it makes the later check show that the
        // present use set it.
        hero->bBombOut = 0;
        layer->UseItemWeapon(hero, 10, bomb->nID, nullptr, at);
        ASSERT_EQ(shots().size(), 1u);
        EXPECT_EQ(shots()[0]->getTag(), BattleNodeTag::BombShot);
        EXPECT_EQ(hero->bBombOut, 1);
        // A delay of 50 is 30 frames, and one more lets the change happen. Kind 54 takes 13 frames
        // longer before its burst appears, 44 in total against 31 for kind 55.
        frames(31 + (kind == 54 ? 13 : 0));
        auto burst = shots();
        // Exactly one shot means the bomb itself has gone and its burst stands in its place. The
        // tag tells the two apart, as the bomb carries BombShot and the burst ItemShot.
        ASSERT_EQ(burst.size(), 1u) << kind;
        EXPECT_EQ(burst[0]->getTag(), BattleNodeTag::ItemShot);
        EXPECT_EQ(burst[0]->getPosition(), at);
        frames(14);
        EXPECT_TRUE(shots().empty()) << kind;
    }
}

TEST_F(ItemUseTest, CoolDownResetAndUnitsThatMayNotUseItems) {
    _RoomPlayerInfo* seat = nullptr;
    for (auto& s : CBattleRoom.seats)
        if (s.nPlayerID == kMe) seat = &s;
    ASSERT_NE(seat, nullptr);
    // Puts the local player's seat at the very start of a cool-down of 100. No frame runs before
    // the check, so passing time plays no part in the skill being ready.
    seat->nSkillCD = 100;
    seat->nSkillCDCount = 0;
    layer->UseItemWeapon(hero, 8, itemOfKind(45)->nID, nullptr, hero->getPosition());
    EXPECT_TRUE(layer->GetSkillCanUse(kMe));
    hero->nTankRotaion = 2;
    _item_data_Info* bomb = itemOfKind(9);
    hero->bEffectFlags.bSheep = 1;
    layer->MonsterSendBulletItem(hero, 0, bomb->nID, nullptr);
    EXPECT_TRUE(shots().empty());
    hero->bEffectFlags.bSheep = 0;
    // The same call with just the sheep flag cleared now makes a shot, so it was the flag that
    // held back the first one.
    layer->MonsterSendBulletItem(hero, 0, bomb->nID, nullptr);
    EXPECT_EQ(shots().size(), 1u);
    // A null user and an item number with no row must both be ignored quietly. The shot from the
    // call above is deliberately left on the field, so the count has to stay at one.
    layer->MonsterSendBulletItem(nullptr, 0, bomb->nID, nullptr);
    layer->UseItemWeapon(hero, 8, 987654, nullptr, hero->getPosition());
    EXPECT_EQ(shots().size(), 1u);
}

// Every shot-making kind by facing, side and mode: where the shot starts and ends, how long it
// flies, its depth, flip, turn, tag and damage.
TEST_F(ItemUseTest, ShotsByKindFacingSideAndMode) {
    // Unlike the start-only test above, this one lets each shot fly and compares the whole flight.
    // A case gives offsets from the user's position, with color as the layer's colour, the side of
    // this device, and side as the user's.
    const eng::Vec2 at = hero->getPosition();
    const float t = T(), R = 5 * t;
    constexpr int Z = -1, Z1 = -2, D50 = -3;  // the position's depth, one above it, the shot's default damage
    // A negative time marks a shot that is still on the field when the recording ends, which is
    // also how the recorder reports it.
    constexpr float Stands = -1;
    struct Case {
        int kind, facing, color, side, mode;
        eng::Vec2 start, end;
        float seconds;
        int depth;
        bool flip;
        float rotation;
        int tag, damage, count;
    };
    // End points are measured from the user and not from where the shot starts. With range 5, a
    // shot starting 50 ahead covers 5t - 50, and one starting a tile ahead covers four tiles, both
    // within the same 0.5 s.
    const eng::Vec2 down{0, -R}, up{0, R}, left{-R, 0}, right{R, 0};
    const int B = BattleNodeTag::BombShot, S = BattleNodeTag::SkillShot;
    // Turning depends on more than the facing. Kind 9 from side 0 on colour 1 keeps rotation 0 in
    // mode 1 but gets 180 in mode 2, while side 1 in mode 4 is not turned. Kind 4 from side 0 is
    // turned in mode 1 already, so a kind's rule cannot be carried over to another.
    const Case cases[] = {
        // throws: 0.5 s over five tiles
        {0, 5, 1, 1, 1, {0, -t}, down, 0.5f, 30, false, 0, B, 0, 1},
        {9, 5, 1, 1, 1, {0, -50}, down, 0.5f, 30, false, 0, B, 0, 1},
        {9, 2, 1, 0, 1, {-50, 0}, left, 0.5f, Z1, false, 0, B, 0, 1},
        {9, 2, 1, 0, 2, {-50, 0}, left, 0.5f, Z1, false, 180, B, 0, 1},  // room modes turn the other side's
        {9, 2, 1, 1, 4, {-50, 0}, left, 0.5f, Z1, false, 0, B, 0, 1},
        {18, 3, 0, 0, 1, {-50, 0}, left, 0.5f, Z1, false, 180, B, 0, 1},  // mirrored on the turned field
        {38, 4, 1, 1, 1, {0, 50}, up, 0.5f, 30, false, 0, B, 0, 1},
        {40, 3, 1, 1, 1, {50, 0}, right, 0.5f, Z1, true, 0, B, 0, 1},
        {41, 4, 0, 0, 1, {0, -t}, down, 0.5f, Z, false, 0, B, 0, 1},
        {43, 5, 1, 1, 1, {0, -t}, down, 0.5f, 30, false, 0, B, 0, 1},
        {43, 3, 1, 1, 1, {50, 0}, right, 0.5f, 30, true, 0, B, 0, 1},
        {44, 2, 1, 1, 1, {-50, 0}, left, 0.5f, 30, false, 0, B, 0, 1},
        // barrages: the first of two shots, along row (or column) 0 from the field's edge
        {4, 2, 1, 1, 1, {-50, 0}, left, 0.5f, 1, false, 0, B, D50, 2},
        {4, 2, 1, 0, 1, {-50, 0}, left, 0.5f, 1, false, 180, B, D50, 2},
        {6, 4, 1, 1, 1, {0, 50}, up, 0.5f, 30, false, 0, S, 0, 2},
        {7, 3, 1, 1, 1, {50, 0}, right, 0.5f, 30, true, 0, B, 0, 2},
        // trap and pad stand until a contact removes them
        {11, 2, 1, 1, 1, {0, 0}, {0, 0}, Stands, 1, false, 0, S, 0, 1},
        {39, 2, 1, 0, 2, {0, 0}, {0, 0}, Stands, 0, false, 180, B, 0, 1},
        {39, 2, 1, 0, 1, {0, 0}, {0, 0}, Stands, 0, false, 0, B, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " facing " << c.facing << " color " << c.color
                                          << " side " << c.side << " mode " << c.mode);
        _item_data_Info* item = itemOfKind(c.kind);
        ASSERT_NE(item, nullptr);
        // One set of values serves all rows of the table: range 5 gives R, flight time 50 gives
        // 0.5 s, and a count of 2 affects the barrages while single throws still make one shot.
        item->nRange = 5;
        item->nFlyTime = 50;
        item->nShotCount = 2;
        GamePlayMode = c.mode;
        layer->nColor = c.color;
        hero->nHeroColor = c.side;
        hero->nTankRotaion = c.facing;
        const int z = layer->GetZOrderValue(at);
        // The recorder is set up before the use so that it can follow the shots from their start.
        // Recording for 2 s is four times the flight time, so a shot still there at the end is one
        // that stands.
        ShotRecorder record(layer);
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        std::vector<ShotMade> made = record.flown(2.0f);
        ASSERT_EQ(int(made.size()), c.count);
        const ShotMade& m = made[0];
        const bool barrage = c.kind == 4 || c.kind == 6 || c.kind == 7;
        // Turns a table offset into a field position. A barrage flying left or right keeps the x
        // offset but starts in row 0; one flying up or down keeps the y offset in column 0. Kind 6
        // facing up thus goes from (0, at.y + 50) to (0, at.y + R).
        const auto place = [&](eng::Vec2 d) {
            if (!barrage) return at + d;
            // a barrage's first shot keeps to row or column 0
            return c.facing == 2 || c.facing == 3 ? eng::Vec2(at.x + d.x, 0) : eng::Vec2(0, at.y + d.y);
        };
        const eng::Vec2 start = place(c.start), end = c.seconds == Stands ? start : place(c.end);
        EXPECT_NEAR(m.start.x, start.x, 0.01f);
        EXPECT_NEAR(m.start.y, start.y, 0.01f);
        EXPECT_NEAR(m.end.x, end.x, 0.01f);
        EXPECT_NEAR(m.end.y, end.y, 0.01f);
        if (c.seconds == Stands) EXPECT_LT(m.seconds, 0) << "still standing";
        else EXPECT_NEAR(m.seconds, c.seconds, 1.01f / 60);
        EXPECT_EQ(m.depth, c.depth == Z ? z : c.depth == Z1 ? z + 1 : c.depth);
        EXPECT_EQ(m.flipX, c.flip);
        EXPECT_FLOAT_EQ(m.rotation, c.rotation);
        EXPECT_EQ(m.tag, c.tag);
        EXPECT_EQ(m.damage, c.damage == D50 ? 50 : item->nAttack);
        EXPECT_EQ(m.shot->pShooter.get(), hero);
        EXPECT_EQ(m.shot->nShotID, item->nID);
        // The shot carries the side of its user, not the colour from which the field is seen.
        EXPECT_EQ(m.shot->GetBulletColor(), c.side);
        clearShots();
    }
    // The mode is a global that outlives this test, so it is put back to 1, the value the table
    // starts with.
    GamePlayMode = 1;
}

// The obstacle a disguise takes is the (n + 1)-th object cell of the grid for a draw n.
TEST_F(ItemUseTest, DisguiseTakesAnObjectOfTheGridOrNothing) {
    _item_data_Info* item = itemOfKind(10);
    ASSERT_NE(item, nullptr);
    // Off the centre of cell (3, 2) on purpose. A disguise that works moves the user to the centre
    // at (3.5, 2.5) tiles, and one that finds no object must leave it exactly here.
    const eng::Vec2 at{3.4f * T(), 2.7f * T()};
    hero->setPosition(at);
    // The picture of the obstacle is recognised as a child at depth 30 that is not an effect,
    // since an effect may sit at the same depth.
    const auto disguised = [&] {
        for (eng::Node* n : hero->getChildren())
            if (n->getLocalZOrder() == 30 && !dynamic_cast<EffectSprite*>(n)) return true;
        return false;
    };
    // a field without objects: the draw finds none, the use does nothing
    std::memset(layer->mapGrid, 0, sizeof layer->mapGrid);
    std::vector<int> extra;
    scriptRandom({3});
    layer->SetSkillExtValue(10, item->nID, &extra);
    EXPECT_EQ(extra, std::vector<int>{0});
    scriptRandom({3});
    // Without an event the use makes its own draw, which is why the random script is set again
    // just before it.
    layer->UseItemWeapon(hero, 10, item->nID, nullptr, at);
    EXPECT_FALSE(disguised());
    EXPECT_FALSE(hero->bBodyHidden);
    EXPECT_TRUE(hero->listItemAttk.empty());
    EXPECT_EQ(hero->getPosition(), at);

    // objects 1 (brick) at cell (4, 0), 2 at (1, 1) and 1 at (5, 1), walked row by row
    layer->SetMapItemInfo(4, 0, 1);
    layer->SetMapItemInfo(5, 1, 1);
    layer->SetMapItemInfo(1, 1, 2);
    // Draws 0 to 2 pick the three objects in turn and draw 3 runs past the last, which gives 0. A
    // draw of 21 gives the same object as draw 1, as the number drawn wraps at 20.
    struct Draw { long n; int id; } draws[] = {{0, 1}, {1, 2}, {2, 1}, {3, 0}, {20 + 1, 2}};
    for (const Draw& d : draws) {
        extra.clear();
        scriptRandom({d.n});
        layer->SetSkillExtValue(9, item->nID, &extra);
        EXPECT_EQ(extra, std::vector<int>{d.id}) << d.n;
    }
    // other items carry nothing, nor do other kinds of event
    extra.clear();
    layer->SetSkillExtValue(8, itemOfKind(9)->nID, &extra);
    layer->SetSkillExtValue(6, item->nID, &extra);
    EXPECT_TRUE(extra.empty());

    // the event's obstacle is taken as sent, without a draw of its own
    _Event_Data_Info event;
    event.nExtAttr[0] = 2;
    int drawn = 0;
    // Replaces the generator with one that counts its calls. Clients in a room must show the same
    // obstacle, so the id in the event has to decide it with no local draw.
    eng::platform::setRandom([&drawn] { return ++drawn, 0L; });
    layer->UseItemWeapon(hero, 10, item->nID, &event, at);
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(disguised());
    EXPECT_TRUE(hero->bBodyHidden);
    ASSERT_EQ(hero->listItemAttk.size(), 1u);
    EXPECT_EQ(hero->listItemAttk.front().nKind, 10);
    EXPECT_NE(hero->listItemAttk.front().pSource.get(), nullptr) << "the timer holds the picture";
    EXPECT_FLOAT_EQ(hero->getPosition().x, 3.5f * T());
    EXPECT_FLOAT_EQ(hero->getPosition().y, 2.5f * T());

    // a cloaked user cannot disguise
    hero->listItemAttk.clear();
    hero->bEffectFlags.bStealth = 1;
    layer->UseItemWeapon(hero, 10, item->nID, &event, at);
    EXPECT_TRUE(hero->listItemAttk.empty());
}

// The copy takes over the user's maximum of 777 but has 5 HP of its own. It is tied to the user
// through the source of a timer entry, and the end of that timer removes it; a stand time of 100
// is 60 frames, so 61 are run.
TEST_F(ItemUseTest, MirrorCopyHasFiveHpAndLeavesWithItsTimer) {
    _item_data_Info* item = itemOfKind(12);
    ASSERT_NE(item, nullptr);
    item->nStandTime = 100;
    hero->nHeroMaxBlood = 777;
    hero->nHeroColor = 0;
    const eng::Vec2 at = hero->getPosition() + eng::Vec2(T(), 0);
    layer->UseItemWeapon(hero, 9, item->nID, nullptr, at);
    ASSERT_EQ(layer->vecMirrorHeroes.size(), 1u);
    TankSprite* copy = layer->vecMirrorHeroes[0].get();
    EXPECT_EQ(copy->nHeroBlood, 5);
    EXPECT_EQ(copy->nHeroMaxBlood, 777);
    EXPECT_EQ(copy->nPlayerID, kMe);
    EXPECT_EQ(copy->GetHeroColor(), 0);
    EXPECT_EQ(copy->getTag(), BattleNodeTag::Hero);
    EXPECT_EQ(copy->bSpecialShot, 1);
    EXPECT_EQ(copy->bSpecialShotIsSkill, 0) << "an item copy does not fire";
    EXPECT_EQ(copy->nWeaponID, hero->nWeaponID);
    EXPECT_EQ(copy->getParent(), layer);
    EXPECT_EQ(copy->getLocalZOrder(), 4);
    EXPECT_EQ(copy->getPosition(), at);
    ASSERT_EQ(hero->listItemAttk.size(), 1u);
    EXPECT_EQ(hero->listItemAttk.front().pSource.get(), copy);
    // Keeps the copy alive past its removal so that it can still be examined. A count of one
    // afterwards means this is the last reference left.
    eng::RefPtr<TankSprite> watch(copy);
    frames(61);
    EXPECT_TRUE(layer->vecMirrorHeroes.empty()) << "the timer's end takes the copy away";
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(watch->getReferenceCount(), 1u) << "its factory's reference was given back";
}

TEST_F(ItemUseTest, TeamCloakFromEitherSide) {
    _item_data_Info* item = itemOfKind(19);
    ASSERT_NE(item, nullptr);
    TankSprite* mate = TankSprite::initHeroType(kZuzu);
    ASSERT_NE(mate, nullptr);
    layer->addChild(mate, 4);
    // Teammates are added to the layer's hero list as well as to its children, since a team effect
    // has to reach units other than its user.
    layer->vecHeroList.emplace_back(mate);
    TankSprite* enemy = TankSprite::initHeroType(kZuzu);
    ASSERT_NE(enemy, nullptr);
    layer->addChild(enemy, 4);
    layer->vecHeroList.emplace_back(enemy);
    layer->nColor = 1;
    // The viewing side stays at 1 while the user's side changes. The unit on the opposite side
    // must keep full opacity and get no timer entry in either round.
    for (int side : {1, 0}) {
        hero->nHeroColor = mate->nHeroColor = side;
        enemy->nHeroColor = 1 - side;
        for (TankSprite* u : {hero, mate, enemy}) {
            u->setVisible(true);
            u->SetHeroOpacity(255);
            u->listItemAttk.clear();
        }
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, hero->getPosition());
        for (TankSprite* u : {hero, mate}) {
            if (side == 1) {  // this device's side: seen half-transparent
                EXPECT_TRUE(u->isVisible());
                EXPECT_EQ(u->GetOpacityValue(), 100);
            } else {  // the other side: hidden here
                EXPECT_FALSE(u->isVisible());
            }
            EXPECT_EQ(u->listItemAttk.size(), 1u);
        }
        EXPECT_TRUE(enemy->isVisible());
        EXPECT_EQ(enemy->GetOpacityValue(), 255);
        EXPECT_TRUE(enemy->listItemAttk.empty());
    }
}

// The kinds that change the user itself: buff, decoy, flag, flying-bomb form, shrink, radar and
// the screen effect.
TEST_F(ItemUseTest, KindsThatChangeTheUser) {
    layer->nColor = 1;
    hero->nHeroColor = 1;
    const eng::Vec2 at = hero->getPosition();
    // Finds the first direct child at a given depth, or null. It is used below for parts that have
    // no tag of their own.
    const auto childAt = [](eng::Node* parent, int z) -> eng::Node* {
        for (eng::Node* n : parent->getChildren())
            if (n->getLocalZOrder() == z) return n;
        return nullptr;
    };

    _item_data_Info* buff = itemOfKind(2);
    ASSERT_NE(buff, nullptr);
    buff->nAddDefense = 40;
    buff->nAddBlood = 30;
    hero->nHeroMaxBlood = 1000;
    hero->SetHeroBlood(500);
    const int defence = hero->nHeroDefense;
    layer->UseItemWeapon(hero, 8, buff->nID, nullptr, at);
    EXPECT_EQ(hero->nHeroBlood, 530);
    EXPECT_EQ(hero->nHeroDefense, defence + 40);
    ASSERT_EQ(hero->listItemAttk.size(), 1u);
    EXPECT_EQ(hero->listItemAttk.front().nKind, 2);
    // The timer list is emptied between the parts of this test, so that its front or back entry
    // belongs to the item just used.
    hero->listItemAttk.clear();

    _item_data_Info* decoy = itemOfKind(8);
    ASSERT_NE(decoy, nullptr);
    layer->UseItemWeapon(hero, 8, decoy->nID, nullptr, at);
    EXPECT_EQ(hero->bEffectFlags.bDecoy, 1);
    TankNBodySprite* figure = nullptr;
    for (eng::Node* n : hero->getChildren())
        if (auto* f = dynamic_cast<TankNBodySprite*>(n)) figure = f;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(figure->getPosition().x, hero->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(figure->getPosition().y, 0);
    EXPECT_EQ(hero->listItemAttk.back().pSource.get(), figure);
    hero->listItemAttk.clear();

    _item_data_Info* flag = itemOfKind(21);
    ASSERT_NE(flag, nullptr);
    layer->UseItemWeapon(hero, 8, flag->nID, nullptr, at);
    EXPECT_EQ(hero->bEffectFlags.bFlagHidden, 1);
    auto* shown = dynamic_cast<EffectSprite*>(hero->getChildByTag(BattleNodeTag::ColorFlag));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->nEffectID, 688) << "side 1 shows side 0's flag";
    hero->listItemAttk.clear();

    _item_data_Info* form = itemOfKind(23);
    ASSERT_NE(form, nullptr);
    layer->UseItemWeapon(hero, 8, form->nID, nullptr, at);
    EXPECT_EQ(hero->bEffectFlags.bFlyBombMode, 1);
    EXPECT_EQ(hero->nFlagHeight, 70);
    auto* formEffect = dynamic_cast<EffectSprite*>(childAt(hero, 100));
    ASSERT_NE(formEffect, nullptr);
    EXPECT_EQ(formEffect->nEffectID, form->nItemEffectID);
    EXPECT_NE(childAt(formEffect, 100), nullptr) << "the shadow on the ground";
    EXPECT_EQ(hero->listItemAttk.back().pSource.get(), formEffect);
    // While the form lasts the side flag rides 70 higher over the field; at its end it comes back.
    eng::Node* sideFlag = hero->getChildByTag(BattleNodeTag::ColorFlag);
    ASSERT_NE(sideFlag, nullptr);
    // The flag's normal height on the unit: half the unit's height less 17. The form adds its
    // nFlagHeight of 70 to this.
    const float flagY = hero->fHeroHeight / 2 - 17;
    hero->CheckHeroStatus();
    EXPECT_FLOAT_EQ(sideFlag->getPosition().y, flagY + 70);
    EXPECT_EQ(hero->getLocalZOrder(), 100);
    // Hidden by hand so that the later visibility check proves that ending the form shows the flag
    // again.
    sideFlag->setVisible(false);
    // Moves the timer straight to its end. The next CheckHeroStatus then runs the ending without
    // the frames in between, a step the later tests use too.
    hero->listItemAttk.back().nFrameCount = hero->listItemAttk.back().nDuration;
    hero->CheckHeroStatus();
    EXPECT_TRUE(hero->listItemAttk.empty());
    EXPECT_EQ(hero->bEffectFlags.bFlyBombMode, 0);
    EXPECT_FLOAT_EQ(sideFlag->getPosition().y, flagY);
    EXPECT_TRUE(sideFlag->isVisible());
    hero->listItemAttk.clear();

    _item_data_Info* shrink = itemOfKind(25);
    ASSERT_NE(shrink, nullptr);
    for (int color : {1, 0}) {
        layer->nColor = color;
        hero->setRotation(0);
        // Differs from where the hero stands, so the check shows that the shrink also moves the
        // user to the position it was given.
        const eng::Vec2 to = at + eng::Vec2(10, 20);
        layer->UseItemWeapon(hero, 8, shrink->nID, nullptr, to);
        EXPECT_FLOAT_EQ(hero->getScale(), 0.3f);
        EXPECT_EQ(hero->getPosition(), to);
        EXPECT_FLOAT_EQ(hero->getRotation(), color == 0 ? 180 : 0);
    }
    layer->nColor = 1;

    InputLayer* hud = GetRunningInputLayer();
    ASSERT_NE(hud, nullptr);
    // the radar, with the HUD's pictures loaded, in a mode that hides it until the item
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "data/res/resources/IronquilResourcesData.plist"));
    hud->AddRadar();
    ASSERT_NE(hud->GetRadar(), nullptr);
    GamePlayMode = 2;
    TankSprite* other = TankSprite::initHeroType(kZuzu);
    ASSERT_NE(other, nullptr);
    layer->addChild(other, 4);
    layer->vecHeroList.emplace_back(other);
    hud->GetRadar()->setVisible(false);
    // The other unit uses the item first, while the radar is hidden. In the opposite order the
    // radar would already be showing and this check could tell nothing.
    layer->UseItemWeapon(other, 8, itemOfKind(56)->nID, nullptr, at);
    EXPECT_FALSE(hud->GetRadar()->isVisible()) << "only for the local player";
    layer->UseItemWeapon(hero, 8, itemOfKind(56)->nID, nullptr, at);
    EXPECT_TRUE(hud->GetRadar()->isVisible());
    GamePlayMode = 1;

    // the screen effect on the HUD: the enemy's view or the ally's
    _item_data_Info* screen = itemOfKind(14);
    ASSERT_NE(screen, nullptr);
    for (int side : {1, 0}) {
        hero->nHeroColor = side;
        // The HUD already has children of its own, so the new effect is found by comparing with
        // the set from before the use.
        std::set<eng::Node*> before(hud->getChildren().begin(), hud->getChildren().end());
        layer->UseItemWeapon(hero, 8, screen->nID, nullptr, at);
        EffectSprite* e = nullptr;
        for (eng::Node* n : hud->getChildren())
            if (!before.count(n)) e = dynamic_cast<EffectSprite*>(n);
        ASSERT_NE(e, nullptr) << side;
        EXPECT_EQ(e->nEffectID, side == 1 ? screen->nItemEffectID : screen->nUseEffectID);
        EXPECT_EQ(e->getLocalZOrder(), 2);
    }
}

// At their end the shrink and the cloak give the user back its size, turn and looks, on a field
// seen as it is or turned; while the sheep lasts it shows the view the user faces.
TEST_F(ItemUseTest, ShrinkCloakAndSheepShowTheUserAsItIs) {
    _item_data_Info* shrink = itemOfKind(25);
    _item_data_Info* cloak = itemOfKind(20);
    ASSERT_NE(shrink, nullptr);
    ASSERT_NE(cloak, nullptr);
    ASSERT_NE(hero->pHeroFace, nullptr);
    struct Case {
        const char* name;
        _item_data_Info* item;
        int viewer, side;  // the layer's colour and the user's side
    };
    const Case cases[] = {
        {"shrink, field as it is", shrink, 1, 1},
        {"shrink, field turned", shrink, 0, 0},
        {"cloak on this device's side: faded", cloak, 1, 1},
        {"cloak on the other side: hidden", cloak, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->nColor = c.viewer;
        hero->nHeroColor = c.side;
        hero->setVisible(true);
        hero->SetHeroOpacity(255);
        hero->setScale(nScaleUIPercent);
        hero->listItemAttk.clear();
        layer->UseItemWeapon(hero, 8, c.item->nID, nullptr, hero->getPosition());
        ASSERT_EQ(hero->listItemAttk.size(), 1u);
        if (c.item == shrink) {
            EXPECT_FLOAT_EQ(hero->getScale(), 0.3f);
            // Tells apart the two ways the turn ends: on the turned field it is set to 180, while
            // on the field as it is this 90 stays untouched.
            hero->setRotation(90);  // whatever turned the figure meanwhile
        } else {
            layer->DoHeroHideAction(hero);  // what the use runs after 0.4 s
            EXPECT_EQ(hero->isVisible(), c.side == c.viewer);
            if (c.side == c.viewer) {
                EXPECT_EQ(hero->GetOpacityValue(), 100);
            }
        }
        hero->listItemAttk.back().nFrameCount = hero->listItemAttk.back().nDuration;
        hero->CheckHeroStatus();
        EXPECT_TRUE(hero->listItemAttk.empty());
        EXPECT_EQ(hero->bEffectFlags.bScaled, 0);
        EXPECT_EQ(hero->bEffectFlags.bInvisible, 0);
        EXPECT_FLOAT_EQ(hero->getScale(), nScaleUIPercent);
        if (c.item == shrink) {
            EXPECT_FLOAT_EQ(hero->getRotation(), c.viewer == 0 ? 180 : 90);
        }
        EXPECT_TRUE(hero->isVisible());
        EXPECT_EQ(hero->GetOpacityValue(), 255);
        // The face is checked apart from the unit, because a child keeps its own visible flag and
        // opacity and could stay hidden after its parent is shown.
        EXPECT_TRUE(hero->pHeroFace->isVisible());
        EXPECT_EQ(hero->pHeroFace->getOpacity(), 255);
    }
    layer->nColor = 1;

    // From here to the end of the test this local hides the helper frames(n), so time cannot be
    // stepped under that name. The sheep's picture must be loaded before the sprite is made and is
    // unloaded again at the end.
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("IronquilSand.plist"));  // the sheep's picture
    SheepSprite* sheep = SheepSprite::initSheepWithViews();
    ASSERT_NE(sheep, nullptr);
    // Listed in the order of the facings 2 to 5, so the view expected is number facing - 2; facing
    // 4, for example, shows index 2, the up view.
    EffectSprite* const views[4] = {sheep->pLeftEffect, sheep->pRightEffect, sheep->pUpEffect, sheep->pDownEffect};
    for (EffectSprite* v : views) ASSERT_NE(v, nullptr);
    hero->addChild(sheep, 1);
    _item_data_Info* sheepItem = itemOfKind(9);
    ASSERT_NE(sheepItem, nullptr);
    // Five seconds, far more than the four status passes below, so the sheep does not run out
    // during the loop.
    sheepItem->nStandTime = 500;
    hero->AddItemAttkList(sheepItem, sheep);
    for (int facing : {2, 3, 4, 5}) {
        hero->SetTankRotation(facing);
        hero->ShowTankRotation(facing);
        hero->CheckHeroStatus();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(views[i]->isVisible(), i == facing - 2) << "facing " << facing;
    }
    frames->removeSpriteFramesFromFile("IronquilSand.plist");
}

// While the decoy lasts its figure shivers along the unit's feet and faces the unit's way, and
// the shivering takes nothing from the generator room clients share.
TEST_F(ItemUseTest, DecoyShiversAtTheFeetWithoutTheSharedDraws) {
    _item_data_Info* decoy = itemOfKind(8);
    ASSERT_NE(decoy, nullptr);
    decoy->nStandTime = 500;
    hero->listItemAttk.clear();
    layer->UseItemWeapon(hero, 8, decoy->nID, nullptr, hero->getPosition());
    ASSERT_EQ(hero->listItemAttk.size(), 1u);
    eng::RefPtr<TankNBodySprite> figure(dynamic_cast<TankNBodySprite*>(hero->listItemAttk.back().pSource.get()));
    ASSERT_NE(figure.get(), nullptr);
    ASSERT_GT(hero->fHeroWidth, 1.0f);
    std::set<float> xs;
    // Eight passes with the facings mixed. Each pass must put the figure at a whole-number x from
    // 0 up to but not including the unit's width, and the positions are gathered to show that it
    // does move.
    for (int facing : {2, 3, 4, 5, 3, 2, 5, 4}) {
        hero->SetTankRotation(facing);
        // Seeding, running the status pass and drawing must give the same number as seeding and
        // drawing at once. A single draw inside the pass would shift the sequence, and the clients
        // of a room would then drift apart.
        eng::platform::seedRandom(77);
        hero->CheckHeroStatus();
        const long next = eng::platform::random();
        eng::platform::seedRandom(77);
        EXPECT_EQ(next, eng::platform::random()) << "the shared generator was drawn from";
        const eng::Vec2 at = figure->getPosition();
        EXPECT_GE(at.x, 0.0f);
        EXPECT_LT(at.x, hero->fHeroWidth);
        EXPECT_EQ(at.x, float(int(at.x)));
        EXPECT_FLOAT_EQ(at.y, 0.0f);
        EXPECT_EQ(figure->nTankRotaion, facing);
        xs.insert(at.x);
    }
    EXPECT_GT(xs.size(), 1u) << "the figure stood still";
    hero->listItemAttk.back().nFrameCount = hero->listItemAttk.back().nDuration;
    hero->CheckHeroStatus();
    EXPECT_EQ(hero->bEffectFlags.bDecoy, 0);
    EXPECT_EQ(figure->getParent(), nullptr) << "the figure goes with the decoy";
}

// A battle that ends while item shots fly, stand or wait leaves none of them held: every
// factory's reference is given back with the field.
TEST_F(ItemUseTest, ShotsStillOnTheFieldAtTheEndAreLetGo) {
    // The kinds chosen leave shots in different states: single throws, one of them also on the
    // thrown list, a standing trap, a barrage and a waiting time bomb. Each shot is held by one
    // reference here, so any other left at the end shows in its count.
    hero->nTankRotaion = 2;
    std::vector<eng::RefPtr<SkillBulletSprite>> held;
    for (int kind : {9, 0, 11, 4, 54}) {
        ShotRecorder record(layer);
        layer->UseItemWeapon(hero, 8, itemOfKind(kind)->nID, nullptr, hero->getPosition());
        auto made = record.made();
        ASSERT_FALSE(made.empty()) << kind;
        for (const ShotMade& m : made) held.push_back(m.shot);
    }
    // Keeps the layer alive so its count can be read after the director lets it go. The fixture's
    // pointer is cleared because the battle is gone from here on, and hero must not be used after
    // this either.
    eng::RefPtr<GamePalyLayer> field(layer);
    layer = nullptr;
    director()->reset();
    // References waiting in the pool still count, so it is drained before any count is read.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(field->getReferenceCount(), 1u) << "the battle layer itself is let go";
    // Lets the layer go together with the lists it keeps, which may still hold shots. The shots'
    // own counts are meaningful only after this.
    field = nullptr;
    for (const auto& shot : held) EXPECT_EQ(shot->getReferenceCount(), 1u) << "kind of item " << shot->nShotID;
}
}  // namespace

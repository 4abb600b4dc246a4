// Bomb mode in a running room battle on small map fixtures, this device the room master: bombs
// dropped by the weapon event, the flame arms' growth against bricks, stones and grass, bricks
// broken half a second later, flames setting off a second bomb, the bombs-on-a-cell tests, and
// the trap, rescue and death of a unit through the status events.
#include <algorithm>
#include <cstring>

#include "Protocol/Packing.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/RoomReports.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle_fixture.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {

// Player id of the second seat. The hero lookup by id uses it, while the events and reports name
// units by seat number, so the two must not be mixed.
constexpr uint64_t kOther = 9001;
constexpr int kOtherSeat = 4;  // the red side's first seat
// Obstacle ids for the fixture's cells. In the cases below bricks and stones stop a flame arm,
// grass lets it through, and of the three only a brick is ever broken.
constexpr int kBrick = 1, kStone = 2, kGrass = 3;
constexpr int kCols = 10, kRows = 8;
// Index order of a centre's pBombEffect array and of the percent column in the growth cases.
// Reordering it would compare the wrong arms.
enum Arm { kUp, kDown, kLeft, kRight };

// Stands in for the room's reporting and records calls instead of passing them on, so a test sees
// what the master would announce. The recorded calls change nothing in the battle: a reported trap
// or death takes effect only when the test plays the matching status event itself.
class Reports : public RoomReports {
public:
    struct Step {
        int kind, v1, v2, target, x, y;
    };
    struct Death {
        int seat, killer;
    };
    // The unnamed fifth argument is dropped, since no test here looks at it. The kind uses the
    // same numbers as the status event's subtype, for example 12 for a trap and 14 for a death.
    void HeroAttrStep(int kind, int v1, int v2, int target, int, int x, int y) override {
        steps.push_back({kind, v1, v2, target, x, y});
    }
    void DestroyHero(int seat, int, int killer) override { deaths.push_back({seat, killer}); }
    void DestroyMonster(int, int, int) override {}
    void PickItem(int, int, int, int) override {}
    std::vector<Step> steps;
    std::vector<Death> deaths;
};

// Each test calls startField first, drops bombs or plays status events through the layer, steps
// time with frames(), and then reads the layer's two maps, its children and the recorded reports.
// mapCrossBombs holds bombs still waiting, mapCrossBombFlames the burning centres. Time runs at 60
// frames a second, so half a second is 30 frames.
class BombModeTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ResetMessageQueues();
        nConnSockfd = 1000;  // requests are queued, not sent
        // The layer's reports go to a member of this fixture, so the pointer stays good only as
        // long as the fixture lives. TearDown has to take it out again.
        RoomReports::Install(&reports);
    }
    void TearDown() override {
        // Both hooks go before the base class tears the battle down. The destroy reporter captures
        // this fixture, and a block or unit destroyed later must not call into it.
        RoomReports::Install(nullptr);
        BlockSprite::SetDestroyReporter(nullptr);
        nConnSockfd = -1;
        ResetMessageQueues();
        BattleTest::TearDown();
    }

    // A running two-seat PVP room in bomb mode, this device seat 0 and the room master, on a
    // kCols × kRows fixture with the obstacle ids given at (column, row). Both heroes wait in the
    // top right corner, out of every flame's way.
    void startField(std::vector<std::tuple<int, int, int>> cells) {
        broken.clear();
        // Assigning a fresh object empties the lists but keeps the address, so the pointer
        // installed in SetUp stays valid.
        reports = Reports();
        GamePlayMode = 2;
        nPlayMapID = kTrainingMap;
        // Mode, map, seats and the room master flag are all set before start(), which builds the
        // battle from them.
        CBattleRoom.nBombMode = 1;
        seat(0, kMe, 2, 1);
        seat(kOtherSeat, kOther, 4, 1);
        CBattleRoom.seats[0].bRoomMaster = 1;
        start();
        // Steps one frame at a time until the layer has sent its start, for at most 600 frames or
        // 10 seconds. If the start never comes the loop ends and the running check below fails,
        // instead of the test hanging.
        for (int waited = 0; !layer->bGameStartSent && waited < 600; ++waited) frames(1);
        layer->SetGamePlayerStart();
        frames(1);
        ASSERT_TRUE(layer->bGameRunning);
        ASSERT_FLOAT_EQ(nScaleUIPercent, 1.0f) << "the percentages below are for one pixel a point";
        // The training map's blocks make way for the fixture's.
        // Each gives back its factory's reference here, as the layer would when the battle ends.
        for (const auto& block : std::vector(layer->vecBlocks.begin(), layer->vecBlocks.end())) {
            // The loop walks a copy of the vector, so removing a block cannot disturb the
            // iteration. The vector, the sprite map and the grid are cleared only afterwards. If
            // one of them kept an old block, the flames would meet obstacles the fixture does not
            // have.
            block->removeFromParentAndCleanup(true);
            block->release();
        }
        layer->vecBlocks.clear();
        layer->mapBlockSprites.clear();
        std::memset(layer->mapGrid, 0, sizeof layer->mapGrid);
        map(MapFixture(kCols, kRows, cells));
        mine = layer->GetHeroBySeatID(0);
        other = layer->GetHeroBySeatID(kOtherSeat);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(other, nullptr);
        park(mine, 9, 7);
        park(other, 8, 7);
        // Installed only after the training map's blocks are gone, so broken holds nothing but
        // blocks destroyed in the fixture.
        BlockSprite::SetDestroyReporter([this](int c, int r, int) { broken.emplace_back(c, r); });
        // Drops the requests queued while the battle was starting, so each test begins with empty
        // queues.
        ResetMessageQueues();
    }
    void park(TankSprite* unit, int column, int row) {
        // Stops running moves first, or they would carry the unit away from the cell again. This
        // stops every action of the unit, including the one tagged 667 that a trap runs, so a
        // trapped unit must not be parked if its death is still expected.
        unit->stopAllActions();
        unit->setPosition(layer->GetMapXYPosition(column, row));
    }
    // The weapon event of a seat at a cell, as the room echo brings it: a bomb in bomb mode.
    SkillBulletSprite* drop(int seat, int column, int row) {
        _Event_Data_Info e;
        e.nType = 6;
        e.nSeatID = seat;
        e.nTargetID = 1;
        // The offset of 7 and -11 points stays inside the cell but misses its centre. A bomb that
        // then stands exactly on the centre shows that the position was snapped to the grid and
        // not just copied.
        const eng::Vec2 at = layer->GetMapXYPosition(column, row) + eng::Vec2(7, -11);  // off the centre
        e.nPosX = int(at.x);
        e.nPosY = int(at.y);
        e.nShotExtra = 2;
        layer->ApplyRoomEvent(e);
        for (const auto& [bomb, mark] : layer->mapCrossBombs)
            if (bomb->nCellColumn == column && bomb->nCellRow == row) return bomb;
        return nullptr;
    }
    // Plays a status event for a seat: 12 traps, 13 rescues, 14 kills. The extra values fill
    // nExtAttr from index 0. For a trap these are the shot id 501 and the position packed as two
    // halves, and the list must not be longer than that array.
    void status(int sub, int seat, std::vector<int> extra) {
        _Event_Data_Info e;
        e.nType = 15;
        e.nSubType = sub;
        e.nTargetID = seat;
        for (size_t i = 0; i < extra.size(); ++i) e.nExtAttr[i] = extra[i];
        layer->ApplyRoomEvent(e);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. It gives null
    // when no centre burns, so callers assert on the result before using it.
    SkillBulletSprite* onlyCentre() const {
        EXPECT_EQ(layer->mapCrossBombFlames.size(), 1u);
        return layer->mapCrossBombFlames.empty() ? nullptr : layer->mapCrossBombFlames.begin()->first;
    }
    // The flame pieces on the field by cell.
    std::vector<GridCell> pieces() const {
        std::vector<GridCell> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* s = dynamic_cast<SkillBulletSprite*>(n);
                s && s->nShotID == 501 && !s->bReleased && !layer->mapCrossBombFlames.count(s))
                out.emplace_back(s->nCellColumn, s->nCellRow);
        // Sorting makes the result independent of the order of the layer's children. Duplicates
        // stay in, so two pieces on one cell count twice and a comparison would show it.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Looks only at direct children of the layer. Effects attached to a unit, such as those tagged
    // 666 and 668, are not counted.
    int effectsOnLayer(int id) const {
        int count = 0;
        for (eng::Node* n : layer->getChildren())
            if (auto* e = dynamic_cast<EffectSprite*>(n); e && e->nEffectID == id) ++count;
        return count;
    }

    Reports reports;
    std::vector<GridCell> broken;
    TankSprite* mine = nullptr;
    TankSprite* other = nullptr;
};

// ------------------------------------------------------------------ dropping

TEST_F(BombModeTest, TheWeaponEventDropsABombOnTheCellCentreThatExplodesAtTheFuseEnd) {
    startField({});
    // Set before the drop, because the bomb has to carry its owner's length from the moment it is
    // placed.
    other->nBombLength = 3;
    SkillBulletSprite* bomb = drop(kOtherSeat, 4, 3);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->getPosition(), layer->GetMapXYPosition(4, 3));
    EXPECT_EQ(bomb->getTag(), BattleNodeTag::BombShot);
    EXPECT_EQ(bomb->pShooter.get(), other);
    EXPECT_EQ(bomb->nBombLength, 3);
    EXPECT_EQ(bomb->GetBulletColor(), other->nHeroColor);
    EXPECT_EQ(bomb->getLocalZOrder(), other->getLocalZOrder() - 1);
    EXPECT_EQ(bomb->ptOrigin, other->getPosition());
    EXPECT_EQ(other->nBombsPlaced, 1);
    EXPECT_EQ(bomb->getRotation(), layer->GetColor() != other->nHeroColor ? 180 : 0);

    // Item 500's fuse: 250 hundredths.
    frames(148);
    EXPECT_EQ(layer->mapCrossBombs.size(), 1u);
    EXPECT_TRUE(layer->mapCrossBombFlames.empty());
    frames(4);
    EXPECT_TRUE(layer->mapCrossBombs.empty());
    EXPECT_EQ(other->nBombsPlaced, 0);
    SkillBulletSprite* centre = onlyCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->getPosition(), layer->GetMapXYPosition(4, 3));
    EXPECT_EQ(centre->nBombLength, 3);
    EXPECT_EQ(GridCell(centre->nCellColumn, centre->nCellRow), GridCell(4, 3));
    EXPECT_EQ(centre->pShooter.get(), other);
    for (int k = 0; k < 4; ++k) {
        ActionProcessSprite* arm = centre->pBombEffect[k].get();
        ASSERT_NE(arm, nullptr) << k;
        // 456 / 30 is 15.2, which is cut to a whole 15. The timing of the flame pieces in the
        // burn-out test rests on this step.
        EXPECT_EQ(arm->GetSpeedValue(), 15) << "76 × 6 / 30 percent a frame";
        EXPECT_EQ(arm->getLocalZOrder(), -4);
    }
    const float T = GamePalyLayer::TileSize();
    const eng::Vec2 P = centre->getPosition();
    // Each arm starts on the edge of the bomb's cell, half a tile from the centre, and is rotated
    // to point outwards. The right arm is the unrotated one, at 0 degrees.
    EXPECT_EQ(centre->pBombEffect[kUp].get()->getPosition(), P + eng::Vec2(0, T / 2));
    EXPECT_EQ(centre->pBombEffect[kUp].get()->getRotation(), -90);
    EXPECT_EQ(centre->pBombEffect[kDown].get()->getRotation(), 90);
    EXPECT_EQ(centre->pBombEffect[kLeft].get()->getPosition(), P - eng::Vec2(T / 2, 0));
    EXPECT_EQ(centre->pBombEffect[kRight].get()->getRotation(), 0);

    // The centre lives 0.7 s and takes its arms with it.
    ActionProcessSprite* arm = centre->pBombEffect[kUp].get();
    // Holds the arm alive after the layer has let go of it, so that its parent can still be asked
    // for below. The reference must be taken before the centre dies.
    eng::RefPtr<ActionProcessSprite> keepArm(arm);
    // 0.7 seconds are 42 frames, so 44 more frames are enough even if the centre appeared on the
    // last frame stepped above.
    frames(44);
    EXPECT_TRUE(layer->mapCrossBombFlames.empty());
    EXPECT_EQ(arm->getParent(), nullptr);
}

// ------------------------------------------------------------------ the flame arms

TEST_F(BombModeTest, ArmsGrowCellByCellAndStopAtTheBombLengthOrABlock) {
    // The bomb always lies on (4, 3), and up means a larger row, so (4, 4) is the cell right
    // above. An arm's percentage is its reached cells × 100 / 6 in whole numbers: 1 gives 16, 2
    // gives 33, 3 gives 50 and 6 gives 100. A stone on the second cell leaves one free cell, hence
    // 16 for that arm.
    struct Case {
        const char* what;
        int length;
        std::vector<std::tuple<int, int, int>> cells;
        int percent[4];  // up, down, left, right
        std::vector<GridCell> pieces;  // empty: only counted
        std::vector<GridCell> broken;
        size_t pieceCount = 0;
    } cases[] = {
        {"length 1 on an open field: one piece an arm at 1 × 100 / 6", 1, {}, {16, 16, 16, 16},
         {{3, 3}, {4, 2}, {4, 4}, {5, 3}}, {}},
        {"a brick right above: that arm stops at 0 with no piece, the brick breaks", 2, {{4, 4, kBrick}},
         {0, 33, 33, 33}, {{2, 3}, {3, 3}, {4, 1}, {4, 2}, {5, 3}, {6, 3}}, {{4, 4}}},
        {"a brick just beyond the reach holds the arm and stays", 1, {{4, 5, kBrick}}, {16, 16, 16, 16},
         {{3, 3}, {4, 2}, {4, 4}, {5, 3}}, {}},
        {"a stone on the second cell left: the arm stops in front and the stone stays", 3, {{2, 3, kStone}},
         {50, 50, 16, 50}, {{3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 4}, {4, 5}, {4, 6}, {5, 3}, {6, 3}, {7, 3}}, {}},
        {"grass does not stop the flames: its cell gets a piece", 2, {{5, 3, kGrass}}, {33, 33, 33, 33},
         {{2, 3}, {3, 3}, {4, 1}, {4, 2}, {4, 4}, {4, 5}, {5, 3}, {6, 3}}, {}},
        // Beyond the field's edge too: flames are not held by the edge.
        {"the longest arm is the whole bar", 6, {}, {100, 100, 100, 100}, {}, {}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startField(c.cells);
        other->nBombLength = c.length;
        SkillBulletSprite* bomb = drop(kOtherSeat, 4, 3);
        ASSERT_NE(bomb, nullptr);
        // Ends the bomb directly instead of waiting out its fuse, so frames are counted from the
        // explosion.
        layer->SendCorssBombEnd(bomb);
        SkillBulletSprite* centre = onlyCentre();
        ASSERT_NE(centre, nullptr);
        // At 15 percent a frame even the full bar of 100 is reached in seven steps, well within
        // these 12 frames.
        frames(12);  // every arm has stopped; the first pieces still burn (0.555 s)
        for (int k = 0; k < 4; ++k) {
            ActionProcessSprite* arm = centre->pBombEffect[k].get();
            ASSERT_NE(arm, nullptr);
            EXPECT_TRUE(arm->bStopped) << "arm " << k;
            EXPECT_EQ(arm->GetProcessValue(), c.percent[k]) << "arm " << k;
        }
        std::vector<GridCell> want = c.pieces;
        std::sort(want.begin(), want.end());
        // The longest arms reach past the field on some sides, so that case checks only the total:
        // 4 arms × 6 cells = 24 pieces.
        if (c.pieceCount) EXPECT_EQ(pieces().size(), c.pieceCount);
        else EXPECT_EQ(pieces(), want);
        EXPECT_TRUE(broken.empty()) << "a block breaks half a second later";
        // Together with the 12 frames above this makes 36 frames or 0.6 seconds, just past the
        // half second after which a brick breaks. The whole list is compared, so a brick reported
        // twice fails too.
        frames(24);
        EXPECT_EQ(broken, c.broken) << "the master reports each broken block once";
        for (auto [col, row, id] : c.cells)
            if (id != kBrick) EXPECT_NE(layer->GetPostionBlock(col, row), nullptr) << "only bricks break";
        // Each case gets a new battle, as a leftover flame or block would spoil the next one. The
        // SetUp after the last case pairs with the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(BombModeTest, FlamePiecesBurnOutOneAfterAnotherAndTheArmsLeaveWithTheCentre) {
    startField({});
    other->nBombLength = 3;
    layer->SendCorssBombEnd(drop(kOtherSeat, 4, 3));
    // Each arm makes its pieces in frames 1, 2 and 4 (values 0, 15 and 45 of 50 percent); piece j
    // burns 0.6 − 0.045 j seconds: the third (28 frames) goes first, the first (34 frames) last.
    frames(4);
    // Four arms with three pieces each. Counted from the explosion, the third pieces end at frame
    // 4 + 28 = 32, the second at 2 + 31 = 33 and the first at 1 + 34 = 35. The steps below stop at
    // frames 31, 32, 33, 35 and 43, and the centre ends at 42.
    ASSERT_EQ(pieces().size(), 12u);
    frames(27);
    EXPECT_EQ(pieces().size(), 12u);
    frames(1);
    EXPECT_EQ(pieces().size(), 8u);
    frames(1);
    EXPECT_EQ(pieces().size(), 4u);
    frames(2);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(layer->mapCrossBombFlames.size(), 1u) << "the centre burns 0.7 s";
    frames(8);
    EXPECT_TRUE(layer->mapCrossBombFlames.empty());
    int arms = 0;
    for (eng::Node* n : layer->getChildren())
        if (n->getLocalZOrder() == -4 && dynamic_cast<ActionProcessSprite*>(n)) ++arms;
    EXPECT_EQ(arms, 0);
}

TEST_F(BombModeTest, FlamesThatReachASecondBombExplodeItAtOnce) {
    startField({});
    other->nBombLength = 2;
    mine->nBombLength = 1;
    SkillBulletSprite* first = drop(kOtherSeat, 4, 3);
    // Both bombs have the full fuse of 2.5 seconds, so an explosion within ten frames can only
    // come from the flames. The two owners have different lengths, which shows whose length the
    // second explosion uses.
    SkillBulletSprite* second = drop(0, 6, 3);  // two cells to the right
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The bomb is released during the loop and its flag is read afterwards, so a reference has to
    // keep it alive.
    eng::RefPtr<SkillBulletSprite> keep(second);
    EXPECT_EQ(mine->nBombsPlaced, 1);
    layer->SendCorssBombEnd(first);
    // Stops on the very frame the bomb goes off. The checks that follow therefore see the owner's
    // count and the new centre without any further frame.
    for (int i = 0; i < 10 && !second->bReleased; ++i) frames(1);
    ASSERT_TRUE(second->bReleased) << "the right arm's second piece touches it";
    EXPECT_TRUE(layer->mapCrossBombs.empty());
    EXPECT_EQ(mine->nBombsPlaced, 0) << "its owner's count drops at that moment";
    ASSERT_EQ(layer->mapCrossBombFlames.size(), 2u);
    bool atSecond = false;
    for (const auto& [centre, mark] : layer->mapCrossBombFlames)
        atSecond |= centre->nCellColumn == 6 && centre->nBombLength == 1 && centre->pShooter.get() == mine;
    EXPECT_TRUE(atSecond) << "the second bomb's own explosion, of its own length";
    // The first bomb's pieces still burn on that cell, so one more frame would show a second
    // explosion of the same bomb.
    frames(1);
    EXPECT_EQ(layer->mapCrossBombFlames.size(), 2u) << "and it explodes once";
}

TEST_F(BombModeTest, FlamesTouchingAHeroMakeTheMasterReportATrapAtItsPosition) {
    startField({});
    other->nBombLength = 2;
    // Length 2 reaches exactly this cell, so it is the arm's last piece that catches the hero.
    park(mine, 4, 5);  // two cells above the bomb
    layer->SendCorssBombEnd(drop(kOtherSeat, 4, 3));
    for (int i = 0; i < 12 && reports.steps.empty(); ++i) frames(1);
    ASSERT_FALSE(reports.steps.empty());
    // Only the first report is checked, and the loop ends as soon as one arrives. The hero's
    // position is sent as whole numbers, with the fraction cut off.
    const Reports::Step s = reports.steps.front();
    EXPECT_EQ(s.kind, 12);
    EXPECT_EQ(s.v1, 501);
    EXPECT_EQ(s.target, 0);
    EXPECT_EQ(s.x, int(mine->getPositionX()));
    EXPECT_EQ(s.y, int(mine->getPositionY()));
    EXPECT_EQ(mine->nLastAttackerSeat, kOtherSeat) << "the bomb's owner is the one who caught it";
}

// ------------------------------------------------------------------ bombs and cells

TEST_F(BombModeTest, ABombFillsItsWholeCellUntilItExplodes) {
    startField({});
    const float T = GamePalyLayer::TileSize();
    ASSERT_NE(drop(kOtherSeat, 4, 3), nullptr);
    EXPECT_TRUE(layer->FindCcrossBombSamePostion(4, 3));
    // The same numbers swapped, which fails if column and row are mixed up.
    EXPECT_FALSE(layer->FindCcrossBombSamePostion(3, 4));
    struct Probe {
        float x, y;
        bool bomb;
    } probes[] = {
        {4 * T, 3 * T, true},          {5 * T - 0.01f, 4 * T - 0.01f, true}, {4.5f * T, 3.5f * T, true},
        {4 * T - 0.01f, 3.5f * T, false}, {4.5f * T, 4 * T, false},          {5 * T, 3.5f * T, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(layer->FindCcrossBombAtSamePostion({p.x, p.y}), p.bomb) << p.x << "," << p.y;
    // Far from the cell's centre but still inside it, so the test by hero must compare cells and
    // not exact positions.
    other->setPosition(4.9f * T, 3.1f * T);
    EXPECT_TRUE(layer->FindCcrossBombSamePostionAtHero(kOther));
    EXPECT_FALSE(layer->FindCcrossBombSamePostionAtHero(kMe));
    EXPECT_FALSE(layer->FindCcrossBombSamePostionAtHero(424242)) << "no such hero";
    // The bomb leaves its map within this call. No frame is needed before its cell counts as free.
    layer->SendCorssBombEnd(layer->mapCrossBombs.begin()->first);
    EXPECT_FALSE(layer->FindCcrossBombAtSamePostion({4.5f * T, 3.5f * T}));
}

TEST_F(BombModeTest, ARemovedBombOrCentreLeavesItsMapAndCountsOnce) {
    startField({});
    SkillBulletSprite* bomb = drop(kOtherSeat, 4, 3);
    ASSERT_NE(bomb, nullptr);
    eng::RefPtr<SkillBulletSprite> keepBomb(bomb);
    // The second release must do nothing: the owner's count goes from 1 to 0 and not on to -1. The
    // reference held above keeps the bomb valid for this call and for the later attempt to explode
    // it.
    layer->release_sprite(bomb);
    layer->release_sprite(bomb);
    EXPECT_TRUE(layer->mapCrossBombs.empty());
    EXPECT_EQ(other->nBombsPlaced, 0);
    layer->SendCorssBombEnd(bomb);
    EXPECT_TRUE(layer->mapCrossBombFlames.empty()) << "a removed bomb does not explode";

    SkillBulletSprite* second = drop(kOtherSeat, 5, 3);
    ASSERT_NE(second, nullptr);
    layer->SendCorssBombEnd(second);
    SkillBulletSprite* centre = onlyCentre();
    ASSERT_NE(centre, nullptr);
    ActionProcessSprite* arm = centre->pBombEffect[kLeft].get();
    ASSERT_NE(arm, nullptr);
    eng::RefPtr<ActionProcessSprite> keepArm(arm);
    // Releasing the centre early has to take its arms along just as its normal end does.
    layer->release_sprite(centre);
    EXPECT_TRUE(layer->mapCrossBombFlames.empty());
    EXPECT_EQ(arm->getParent(), nullptr);
    frames(2);  // the spread runs over an empty map
}

// ------------------------------------------------------------------ trap, rescue and death

TEST_F(BombModeTest, ATrappedUnitNobodyTouchesDiesEightPointOneSecondsLater) {
    startField({});
    // The trap event carries no attacker, so the killer reported at the end is whatever seat is
    // stored on the unit here.
    other->nLastAttackerSeat = 0;
    status(12, kOtherSeat, {501, wire::packHalves(300, 200)});
    EXPECT_EQ(other->getPosition(), eng::Vec2(300, 200));
    EXPECT_TRUE(other->bBombTrapped);
    EXPECT_NE(other->getChildByTag(666), nullptr) << "the hit effect";
    EXPECT_EQ(other->getChildByTag(668), nullptr);
    // 0.1 seconds are six frames, and one more makes sure the effect has come.
    frames(7);
    EXPECT_NE(other->getChildByTag(668), nullptr) << "the trap effect 0.1 s later";
    frames(100);
    status(12, kOtherSeat, {501, wire::packHalves(320, 210)});  // a further trap only moves it
    EXPECT_EQ(other->getPosition(), eng::Vec2(320, 210));
    // 7 + 100 + 376 = 483 frames, while 8.1 seconds are 486. Had the second trap event started the
    // wait afresh, death would come only at 107 + 486 = 593, and the check after the next five
    // frames would fail.
    frames(376);  // 8.05 s after the first trap
    EXPECT_TRUE(reports.deaths.empty());
    EXPECT_GT(other->nHeroBlood, 0);
    // Taken just before death, so the comparison below counts only the effect that the death adds.
    const int rescueEffects = effectsOnLayer(1127);
    frames(5);  // 8.133 s
    ASSERT_EQ(reports.deaths.size(), 1u);
    EXPECT_EQ(reports.deaths[0].seat, kOtherSeat);
    EXPECT_EQ(reports.deaths[0].killer, 0) << "the seat that last touched it";
    EXPECT_EQ(other->nHeroBlood, 0);
    EXPECT_EQ(other->nHeroDefense, 0);
    EXPECT_EQ(other->getChildByTag(666), nullptr);
    EXPECT_EQ(effectsOnLayer(1127), rescueEffects + 1);
}

TEST_F(BombModeTest, RescueAndDeathEventsEndTheTrap) {
    startField({});
    const int hp = other->nHeroBlood;
    status(12, kOtherSeat, {501, wire::packHalves(300, 200)});
    // Lets the delayed effect tagged 668 appear first, so that the rescue has both effects to
    // remove.
    frames(10);
    status(13, kOtherSeat, {});
    EXPECT_FALSE(other->bBombTrapped);
    EXPECT_EQ(other->getChildByTag(666), nullptr);
    EXPECT_EQ(other->getChildByTag(668), nullptr);
    EXPECT_EQ(other->getActionByTag(667), nullptr);
    EXPECT_EQ(effectsOnLayer(1127), 1) << "the rescue effect";
    // 540 frames are nine seconds, longer than the whole 8.1 second wait. A trap action that
    // survived the rescue would show up as a death.
    frames(540);
    EXPECT_TRUE(reports.deaths.empty()) << "a rescued unit lives on";
    EXPECT_EQ(other->nHeroBlood, hp);

    other->nLastAttackerSeat = 0;
    status(12, kOtherSeat, {501, wire::packHalves(300, 200)});
    // No frame runs between trap and death, so the report must come from within the event itself.
    status(14, kOtherSeat, {});
    EXPECT_FALSE(other->bBombTrapped);
    EXPECT_EQ(other->getActionByTag(667), nullptr);
    ASSERT_EQ(reports.deaths.size(), 1u) << "death at once";
    EXPECT_EQ(reports.deaths[0].killer, 0);
    frames(540);
    EXPECT_EQ(reports.deaths.size(), 1u) << "the stopped trap reports nothing more";
}

TEST_F(BombModeTest, AnEnemyTouchingATrappedUnitKillsItWithItsSeatAsTheKiller) {
    startField({});
    const eng::Vec2 at = layer->GetMapXYPosition(4, 3);
    // Traps this device's own hero. The position is packed as whole numbers and so may lie a
    // fraction off the cell centre.
    status(12, 0, {501, wire::packHalves(int(at.x), int(at.y))});
    ASSERT_TRUE(mine->bBombTrapped);
    park(other, 4, 3);  // the red side's hero drives onto it
    for (int i = 0; i < 5 && reports.steps.empty(); ++i) frames(1);
    ASSERT_FALSE(reports.steps.empty()) << "the master reports the touch";
    const Reports::Step s = reports.steps.front();
    EXPECT_EQ(s.kind, 14);
    EXPECT_EQ(s.target, 0);
    EXPECT_EQ(mine->nLastAttackerSeat, kOtherSeat);
    // The touch has only been reported so far. The test plays the death event by hand, as the room
    // would echo it, and the killer comes from the seat stored at the touch.
    status(14, 0, {});
    ASSERT_EQ(reports.deaths.size(), 1u);
    EXPECT_EQ(reports.deaths[0].seat, 0);
    EXPECT_EQ(reports.deaths[0].killer, kOtherSeat);
}

TEST_F(BombModeTest, TrapEventsForASeatWithoutAHeroDoNothing) {
    startField({});
    for (int sub : {12, 13, 14})
        for (int seat : {3, 9, -1}) status(sub, seat, {501, wire::packHalves(300, 200)});
    frames(540);
    EXPECT_TRUE(reports.deaths.empty());
    EXPECT_FALSE(mine->bBombTrapped);
    EXPECT_FALSE(other->bBombTrapped);
}

}  // namespace

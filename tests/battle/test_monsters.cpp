// Units no player steers, on small map fixtures: the line of fire, the straight walks, the chase
// chance, the finders, spawning at the doors (on this device and by the room master's request),
// the mode records' monster lists and the grid's path search.
#include <algorithm>

#include "Protocol/Game.pb.h"
#include "battle/InputLayer.h"
#include "battle/units/BlockSprite.h"
#include "battle_fixture.h"
#include "foundation/tables/MapTables.h"
#include "net/Frame.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"

namespace game = com::vurmelox::protocol::game;
using namespace battletest;

namespace {

// Obstacle ids as they stand in the map text; the tests place them as (column, row, id).
constexpr int kBrick = 1, kStone = 2, kGrass = 3, kDoor = 12, kTower = 14;

// Puts units on small fields by cell instead of by pixel. A test lays the field first, adds units,
// calls one decision of the layer and then steps frames until the walk is over. Facings are 2
// left, 3 right, 4 up and 5 down.
class MonsterTest : public BattleTest {
protected:
    // A field of the fixture, the battle layer not yet running.
    void field(int cols, int rows, std::vector<std::tuple<int, int, int>> cells) {
        // start() makes the layer the next lines use, and the side must be known before the map is
        // laid because the blocks take their depth from it.
        start();
        layer->SetColor(1);
        map(MapFixture(cols, rows, cells));
    }
    // A unit of a side at a cell's centre, facing f; monsters join the monster list, the others
    // the hero list.
    TankSprite* unit(int side, int column, int row, int f) {
        TankSprite* u = addUnit(kSlime, side, layer->GetMapXYPosition(column, row), f);
        if (!u) return nullptr;
        // Defaults for the tests: a look of three cells and a tenth of a second per tile. Tests
        // that depend on other values set them after this call.
        u->nSearchRange = 3;
        u->nSpeedValue = 10;
        // Side 2 is the monsters' side; heroes are left inactive here.
        u->bMonsterActive = side == 2;
        return u;
    }
    // Cuts the position down to a cell. Units rest at cell centres, for example 5.5 tiles, so a
    // small rounding error at the end of a walk does not change the answer.
    int columnOf(const TankSprite* u) const { return int(u->getPositionX() / T()); }
    int rowOf(const TankSprite* u) const { return int(u->getPositionY() / T()); }
    // Runs a unit's walk to its end.
    void walkOut(TankSprite* u) {
        // Action 1000 is the walk. The limit of 600 frames turns a walk that never ends into a
        // failed test instead of an endless loop.
        for (int i = 0; i < 600 && u->getActionByTag(1000); ++i) frames(1);
        // In a helper a failed ASSERT leaves only the helper; the calling test goes on with its
        // own checks.
        ASSERT_EQ(u->getActionByTag(1000), nullptr);
    }
};

// ------------------------------------------------------------------ line of fire

TEST_F(MonsterTest, LineOfFireLooksAheadForBlocksThenForTowersAndHeroes) {
    // Results are 1 for a brick ahead, 2 for a tower or hero in line and 0 for nothing to shoot
    // at. Blocks are judged first, within the search range: a stone at column 5 gives 0 although
    // the hero at column 3 is nearer. The range does not limit heroes or towers: a hero five cells
    // above is found with range 3.
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int>> cells;
        // The monster's column and row come first, then its facing and search range. The hero's
        // cell is used only when hero is true.
        int mc, mr, facing, range;
        bool hero;
        int hc, hr;
        int expected;
    } cases[] = {
        {"a brick two cells below at range 3", {{2, 2, kBrick}}, 2, 4, 5, 3, true, 7, 7, 1},
        {"the same brick out of a range of 1", {{2, 2, kBrick}}, 2, 4, 5, 1, true, 7, 7, 0},
        {"a brick but no hero on the field", {{2, 2, kBrick}}, 2, 4, 5, 3, false, 0, 0, 0},
        {"a stone beyond a nearer hero in the row", {{5, 1, kStone}}, 1, 1, 3, 5, true, 3, 1, 0},
        {"the hero in the row without the stone", {}, 1, 1, 3, 5, true, 3, 1, 2},
        {"the hero in the row behind the unit", {}, 4, 1, 3, 5, true, 1, 1, 0},
        {"a hero in the column above", {}, 2, 1, 4, 3, true, 2, 6, 2},
        {"grass does not stop the look", {{2, 2, kGrass}}, 2, 1, 4, 3, true, 2, 6, 2},
        {"a tower in line whatever the hero", {{6, 0, kTower}}, 1, 0, 3, 2, true, 0, 7, 2},
        {"the edge ends the look: column 0 facing left", {}, 0, 3, 2, 3, true, 7, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field(9, 8, c.cells);
        TankSprite* m = unit(2, c.mc, c.mr, c.facing);
        // Replaces the range of 3 that unit() sets, since the cases differ in it.
        m->nSearchRange = c.range;
        if (c.hero) unit(1, c.hc, c.hr, 4);
        EXPECT_EQ(layer->CheckMonsterSendBomb(m, false), c.expected);
        EXPECT_EQ(layer->CheckMonsterSendBomb(m, true), c.expected) << "the flag changes nothing";
        director()->reset();
    }
}

TEST_F(MonsterTest, LineOfFireSkipsHeroesThatLeftAndBrokenBlocks) {
    field(9, 8, {{3, 1, kBrick}});
    TankSprite* m = unit(2, 1, 1, 3);
    TankSprite* gone = unit(1, 5, 1, 2);
    // The sprite stays in the hero list; only this mark takes it out of the search.
    gone->bRemovedFromRoom = 1;
    // The brick two cells ahead is in range, yet the result is 0: a field without a hero that
    // counts ends the check before blocks are looked at.
    EXPECT_EQ(layer->CheckMonsterSendBomb(m, false), 0) << "no hero counts: nothing is looked at";
    gone->bRemovedFromRoom = 0;
    EXPECT_EQ(layer->CheckMonsterSendBomb(m, false), 1);
    BlockSprite* broken = layer->GetPostionBlock(3, 1);
    // The broken brick stays on the grid but no longer stops the look, so the hero at column 5 in
    // the same row is found.
    broken->bReleased = 1;  // broken: no more hit points
    EXPECT_EQ(layer->CheckMonsterSendBomb(m, false), 2) << "the look goes on to the hero";
    broken->bReleased = 0;  // never removed: the layer gives its reference back at the end
}

// ------------------------------------------------------------------ walks

TEST_F(MonsterTest, RandomWalkCountsFreeCellsUpToTheEdge) {
    // The facing draw 0 to 3 means left, right, up and down. The length draw plus 1 is the number
    // of tiles wanted: draw 1 from column 3 facing right gives two tiles and ends in column 5. The
    // edge or a stone shortens the walk; a brick does not.
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int>> cells;
        int column, facingDraw, lengthDraw;
        int endColumn, endRow;
    } cases[] = {
        {"eight tiles from column 3 facing left end in column 0", {}, 3, 0, 7, 0, 2},
        {"column 0 facing left does not move", {}, 0, 0, 7, 0, 2},
        {"two tiles right", {}, 3, 1, 1, 5, 2},
        {"a stone stops the walk before it", {{6, 2, kStone}}, 3, 1, 7, 5, 2},
        {"a brick does not stop it", {{5, 2, kBrick}}, 3, 1, 2, 6, 2},
        {"up three", {}, 3, 2, 2, 3, 5},
        {"down to row 0", {}, 3, 3, 7, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field(9, 8, c.cells);
        TankSprite* m = unit(2, c.column, 2, 5);
        // Without a local hero the monster would turn but not walk, and the end cells could not be
        // checked.
        layer->pMyHero = unit(1, 8, 7, 4);
        // The order is fixed: the facing is drawn first, then the length.
        scriptRandom({c.facingDraw, c.lengthDraw});
        int count = 0;
        layer->ComputerMonsterRandMove(m, false, nullptr, count);
        // count is for events to be sent. A local walk adds none, so the message pointer may be
        // null here.
        EXPECT_EQ(count, 0);
        walkOut(m);
        EXPECT_EQ(columnOf(m), c.endColumn);
        EXPECT_EQ(rowOf(m), c.endRow);
        EXPECT_EQ(m->GetTankMove(), 0) << "the walk's end clears the flag";
        director()->reset();
    }
}

TEST_F(MonsterTest, AMonsterWandersOnlyWithATargetAndAWalkTakesItsSpeed) {
    field(9, 8, {});
    TankSprite* m = unit(2, 3, 2, 5);
    int count = 0;
    // Facing right, four tiles; the monster has no target yet.
    scriptRandom({1, 3});
    layer->ComputerMonsterRandMove(m, false, nullptr, count);
    EXPECT_EQ(m->GetnTankRotaion(), 3) << "it turns all the same";
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "but without a local hero it does not walk";
    layer->pMyHero = unit(1, 8, 7, 4);
    // Speed is hundredths of a second per tile, so a larger number is slower: four tiles take 4 *
    // 0.5 = 2 s, or 120 frames.
    m->nSpeedValue = 50;  // half a second a tile
    // The first call used up its draws, so the same two are scripted again.
    scriptRandom({1, 3});
    layer->ComputerMonsterRandMove(m, false, nullptr, count);
    EXPECT_EQ(m->GetTankMove(), 1);
    // After 100 of 120 frames the walk still runs; the next 30 take it past the end at column 3 +
    // 4 = 7.
    frames(100);
    EXPECT_NE(m->getActionByTag(1000), nullptr) << "four tiles take two seconds";
    frames(30);
    EXPECT_EQ(m->getActionByTag(1000), nullptr);
    EXPECT_EQ(columnOf(m), 7);
}

TEST_F(MonsterTest, ChaseGoesAlongTheLongerAxisAndFiresAtBricksOnTheWay) {
    // The brick lies on the monster's row between it and the hero: in the way, but breakable.
    field(12, 8, {{5, 2, kBrick}});
    TankSprite* m = unit(2, 2, 2, 5);
    TankSprite* hero = unit(1, 9, 3, 4);
    layer->pMyHero = hero;
    m->nWeaponSlotID[0] = 10;  // the monster gun, ready
    // A slot is ready when its count equals its cool-down.
    m->nWeaponSlotCD[0] = m->nWeaponSlotCount[0] = 1;
    int count = 0;
    // The hero is seven columns across and one row up, so the monster turns right first. The brick
    // is three cells ahead, just within its range, and it shoots instead of walking.
    layer->ComputerMonsterFindPath(m, false, hero, nullptr, count);
    EXPECT_EQ(m->GetnTankRotaion(), 3) << "farther across than up";
    EXPECT_NE(m->getActionByTag(900), nullptr) << "it fired at the brick: the shot's pause holds it";
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "a paused monster starts no walk";
    bool bullet = false;
    // The layer gives no list of bullets here, so a new one is looked for among the children by
    // its tag.
    for (eng::Node* n : layer->getChildren()) bullet |= n->getTag() == BattleNodeTag::WeaponBullet;
    EXPECT_TRUE(bullet);
    // Two frames let the pause run out. Only then can the second call start the walk that this one
    // refused.
    frames(2);
    EXPECT_EQ(m->GetTankMove(), 0);
    layer->ComputerMonsterFindPath(m, false, hero, nullptr, count);
    walkOut(m);
    // 2 + 7 = 9: the walk covers the whole distance across in one go and leaves the row alone.
    EXPECT_EQ(columnOf(m), 9) << "the brick does not stop the count";
    EXPECT_EQ(rowOf(m), 2);
    // The monster is now right below the hero, so this third call has one tile left, straight up.
    layer->ComputerMonsterFindPath(m, false, hero, nullptr, count);
    EXPECT_EQ(m->GetnTankRotaion(), 4) << "same column: a tie goes vertical";
    walkOut(m);
    EXPECT_EQ(rowOf(m), 3);
}

TEST_F(MonsterTest, RoomWalksGoOutAsMoveEvents) {
    field(9, 8, {});
    TankSprite* m = unit(2, 3, 2, 5);
    // An id that is not 0, so that its place in the packed word can be checked.
    m->SetMonsterID(4);
    m->nSpeedValue = 30;
    GamePlayMode = 3;
    unit(1, 3, 6, 4);
    game::ProtocolMonsterCtrlEvent_2500 message;
    int count = 0;
    // The walk is written into the message instead of being carried out. No target is passed; the
    // hero at (3, 6) is found by the call itself.
    layer->ComputerMonsterFindPath(m, true, nullptr, &message, count);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(message.eventinfo_size(), 1);
    // One number holds the id, the tiles and the time per tile. The hero is at row 6 and the
    // monster at row 2, hence four tiles; the low half of firetype holds the facing, 4 for up.
    const wire::MonsterWord word = wire::unpackMonsterWord(message.eventinfo(0).nmonster());
    EXPECT_EQ(word.id, 4);
    EXPECT_EQ(word.tiles, 4);
    EXPECT_EQ(word.timePerTile, 30);
    EXPECT_EQ(wire::lowHalf(message.eventinfo(0).firetype()), 4);
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "the room's echo moves it";
    // The mode is a global, so it is put back for what runs after this test.
    GamePlayMode = 0;
}

// ------------------------------------------------------------------ decisions

TEST_F(MonsterTest, ChaseChanceZeroOnlyWandersAndOneHundredAndOneAlwaysChases) {
    // The monster chases when r1 + 1 is less than its chance. With 31, a draw of 29 gives 30 and
    // chases, while 30 gives 31 and wanders. Draws run from 0 to 99, so 0 never chases, and it
    // takes 101, not 100, to chase at every draw.
    struct Case {
        int chance;
        long r1;
        int facing;
    } cases[] = {{0, 0, 3}, {0, 99, 3}, {101, 99, 2}, {101, 0, 2}, {31, 29, 2}, {31, 30, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chance " << c.chance << ", draw " << c.r1);
        field(9, 8, {});
        TankSprite* m = unit(2, 5, 2, 5);
        m->nChaseChance = c.chance;
        // The hero stands to the left while the scripted wander goes right, so the facing alone
        // tells which decision was made.
        layer->pMyHero = unit(1, 1, 2, 4);
        // r1, then the wander's facing (right) and length
        scriptRandom({c.r1, 1, 0});
        layer->ComputerMonsterMoveing(m);
        EXPECT_EQ(m->GetnTankRotaion(), c.facing);
        director()->reset();
    }
}

TEST_F(MonsterTest, AMonsterWithATargetInLineUsesItsItemWhenReadyElseItsWeapon) {
    field(9, 8, {});
    // The hero is five cells ahead in the same row, beyond the search range of 3, and still counts
    // as in line.
    TankSprite* m = unit(2, 1, 2, 3);
    layer->pMyHero = unit(1, 6, 2, 4);
    // The first number is the item, the second how many are left.
    m->arrMonsterItem[1][0] = 101;
    m->arrMonsterItem[1][1] = 2;
    m->nItemChance = 50;
    m->nItemSlotCD = m->nItemSlotCount = 5;  // ready
    m->nWeaponSlotID[0] = 10;
    m->nWeaponSlotCD[0] = m->nWeaponSlotCount[0] = 1;
    // r1; the slot draw; the item chance draw (48 + 1 < 50)
    scriptRandom({0, 0, 48});
    layer->ComputerMonsterMoveing(m);
    // Only one of the two is used in a step: when the item goes, the weapon keeps its charge and
    // no shot pause starts.
    EXPECT_EQ(m->arrMonsterItem[1][1], 1) << "one item used";
    EXPECT_EQ(m->nWeaponSlotCount[0], 1) << "the weapon stays ready";
    EXPECT_EQ(m->getActionByTag(900), nullptr);
    // the item cool-down now restarts: the weapon fires instead
    scriptRandom({0, 0, 0});
    m->SetTankMove(1);  // walking: no walk decision
    layer->ComputerMonsterMoveing(m);
    EXPECT_EQ(m->arrMonsterItem[1][1], 1);
    // Firing sets the count to 0, from which the slot has to fill up again.
    EXPECT_EQ(m->nWeaponSlotCount[0], 0) << "the weapon was taken";
    EXPECT_NE(m->getActionByTag(900), nullptr);
}

TEST_F(MonsterTest, TheMonsterFrameStepsOnlyActiveFreeMonstersOnceThePlayHasStarted) {
    field(9, 8, {});
    TankSprite* m = unit(2, 4, 4, 5);
    TankSprite* idle = unit(2, 6, 4, 5);
    // This second monster stands free on the field and differs only in being inactive.
    idle->bMonsterActive = 0;
    layer->pMyHero = unit(1, 0, 0, 4);
    // With a chance of 0 the monster can only wander, so the scripted facing and length decide the
    // walk.
    m->nChaseChance = 0;
    scriptRandom({0, 0, 1, 3, 0, 0});
    layer->ComputerActions();
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "before the play starts nothing walks";
    // From here on each reason to stand still is set alone and then cleared again, so that a
    // missing walk has just one cause.
    layer->SetStartPlayGame();
    m->bEffectFlags.bFrozen = 1;
    scriptRandom({0, 0, 1, 3});
    layer->ComputerActions();
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "frozen";
    m->bEffectFlags.bFrozen = 0;
    m->bHeroLocked = 1;
    // MonsterCanMove is asked directly as well, so that the lock is seen in the check itself and
    // not only in the missing walk.
    EXPECT_FALSE(layer->MonsterCanMove(m));
    layer->ComputerActions();
    EXPECT_EQ(m->getActionByTag(1000), nullptr) << "locked";
    m->bHeroLocked = 0;
    EXPECT_TRUE(layer->MonsterCanMove(m));
    // Both units get the current time here, so that the step's draws are the three scripted next.
    m->nLastFaceActionTime = int(eng::platform::now());
    idle->nLastFaceActionTime = int(eng::platform::now());
    // r1 of the step, then the wander's facing (right) and length (1)
    scriptRandom({0, 1, 0});
    // The same call that did nothing three times now starts a walk, for the active monster only.
    layer->ComputerActions();
    EXPECT_NE(m->getActionByTag(1000), nullptr);
    EXPECT_EQ(m->GetnTankRotaion(), 3);
    EXPECT_EQ(idle->getActionByTag(1000), nullptr) << "an inactive monster only ticks";
}

// ------------------------------------------------------------------ finders

TEST_F(MonsterTest, FindersTakeTheNearestAndTheFirstOnATie) {
    // Distances from me at (5, 4): the mate 1, enemy and enemyTie 3 each, farEnemy 5. The far one
    // is added first, so taking the first enemy in the list would fail.
    field(12, 8, {});
    TankSprite* me = unit(0, 5, 4, 4);
    TankSprite* mate = unit(0, 5, 5, 4);
    TankSprite* farEnemy = unit(1, 0, 4, 4);
    TankSprite* enemy = unit(1, 8, 4, 4);
    TankSprite* enemyTie = unit(1, 2, 4, 4);
    // A unit is at distance 0 from itself, so a caller that wants another hero cannot use this
    // finder.
    EXPECT_EQ(layer->GetNearestHero(me), me) << "any side, itself included";
    EXPECT_EQ(layer->ComputerHeroFindEnemy(me), enemy) << "the first of two at the same distance";
    (void)farEnemy, (void)enemyTie, (void)mate;
    // Also three cells away, so heroes and monsters now tie; a monster has to be strictly nearer
    // to be chosen.
    TankSprite* monster = unit(2, 5, 7, 5);
    EXPECT_EQ(layer->ComputerHeroFindEnemy(me), enemy) << "the hero on a tie";
    // At distance 2 the monster is nearer than both enemy heroes.
    monster->setPosition(layer->GetMapXYPosition(5, 6));
    EXPECT_EQ(layer->ComputerHeroFindEnemy(me), monster);
    monster->bMonsterActive = 0;
    EXPECT_EQ(layer->ComputerHeroFindEnemy(me), enemy) << "inactive monsters are no enemies";
    // Null is accepted and gives null.
    EXPECT_EQ(layer->GetNearestHero(nullptr), nullptr);
    EXPECT_EQ(layer->GetMonsterByID(monster->GetMonsterID()), monster);
}

// ------------------------------------------------------------------ doors and spawning

TEST_F(MonsterTest, DevicesSpawnInListOrderAtTheDoorsUpToTheCap) {
    field(9, 8, {{1, 6, kDoor}, {7, 1, kDoor}});
    ASSERT_EQ(layer->vecMonsterDoors.size(), 2u);
    GamePlayMode = 0;
    _monster_data_Info rec;
    rec.nHeroID = kSlime;
    rec.nHp = 40;
    for (int i = 0; i < 4; ++i) {
        // The speed differs per record, so a spawned monster can be traced back to the record it
        // came from.
        rec.nSpeed = 20 + i;
        layer->vecMonsterData.push_back(rec);
    }
    layer->vecMonsterData[1].nHeroID = 999999;  // no such hero: passed over
    // The cap is on monsters alive at once, not on the total.
    layer->nMonsterGroupCount = 2;
    // Fills the field up to the cap in one call: record 0 is spawned, record 1 passed over, record
    // 2 spawned, and the index stops at 3.
    layer->UpdateMonsterData();
    ASSERT_EQ(layer->vecMonsterList.size(), 2u);
    TankSprite* a = layer->vecMonsterList[0].get();
    TankSprite* b = layer->vecMonsterList[1].get();
    EXPECT_EQ(a->GetMonsterID(), 0);
    // A monster's id is its place in the list, so the record passed over leaves a gap in the ids.
    EXPECT_EQ(b->GetMonsterID(), 2);
    EXPECT_EQ(a->nSpeedValue, 20);
    EXPECT_EQ(a->nHeroBlood, 40);
    EXPECT_EQ(a->GetHeroColor(), 2);
    // Looks the door up in the layer's own list, so the checks do not rest on the order in which
    // the map filled it.
    const auto doorAt = [this](int i) {
        return layer->GetMapXYPosition(layer->vecMonsterDoors[i].first, layer->vecMonsterDoors[i].second);
    };
    EXPECT_EQ(a->getPosition(), doorAt(0)) << "door 0";
    // The record without a hero used up no door: the second monster stands at door 1.
    EXPECT_EQ(b->getPosition(), doorAt(1)) << "then door 1";
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->GetTankMove(), 1) << "walking while it enters";
    EXPECT_EQ(layer->nMonsterArrayIndex, 3);
    layer->UpdateMonsterData();
    EXPECT_EQ(layer->vecMonsterList.size(), 2u) << "the cap holds";
    // A monster enters hidden and marked as walking, which keeps it from making walk decisions;
    // after about half a second it is shown and free.
    frames(31);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->GetTankMove(), 0);
    // Frees a place under the cap. From here on a must not be used.
    layer->release_sprite(a);
    layer->UpdateMonsterData();
    ASSERT_EQ(layer->vecMonsterList.size(), 2u) << "one died: the next comes";
    EXPECT_EQ(layer->vecMonsterList[1]->GetMonsterID(), 3);
    // Two doors were used, so the third monster is back at door 0.
    EXPECT_EQ(layer->vecMonsterList[1]->getPosition(), doorAt(0)) << "round the doors";
    layer->release_sprite(b);
    layer->UpdateMonsterData();
    EXPECT_EQ(layer->vecMonsterList.size(), 1u) << "the list is used up";
    // The index equals the list's size, 4, so later updates find no record to spawn even though a
    // place is free.
    EXPECT_EQ(layer->nMonsterArrayIndex, 4);
}

TEST_F(MonsterTest, WithoutDoorsMonstersAppearAtTheOrigin) {
    field(9, 8, {});
    GamePlayMode = 0;
    _monster_data_Info rec;
    rec.nHeroID = kSlime;
    // Two records under a cap of five: the list, not the cap, ends the spawning.
    layer->vecMonsterData = {rec, rec};
    layer->nMonsterGroupCount = 5;
    layer->UpdateMonsterData();
    ASSERT_EQ(layer->vecMonsterList.size(), 2u);
    for (const auto& m : layer->vecMonsterList) EXPECT_EQ(m->getPosition(), eng::Vec2(0, 0));
    // The lookups differ without doors: this one gives null, which callers must test, while the
    // position falls back to the origin and the door id to 0.
    EXPECT_EQ(layer->GetShowMonsterPostion(0), nullptr);
    EXPECT_EQ(layer->GetMonsterDoorPostion(3), eng::Vec2(0, 0));
    EXPECT_EQ(layer->ShowMonsterDoorID(), 0);
}

TEST_F(MonsterTest, DoorIndexGoesRoundAndAnOutOfRangeDoorIsDoorZero) {
    field(9, 8, {{1, 6, kDoor}, {7, 1, kDoor}, {4, 4, kDoor}});
    // Each call returns the current door and moves the index on, so even a call made just to look
    // changes where the next monster appears.
    EXPECT_EQ(layer->GetMonsterDoor(), 0);
    EXPECT_EQ(layer->GetMonsterDoor(), 1);
    EXPECT_EQ(layer->GetMonsterDoor(), 2);
    EXPECT_EQ(layer->GetMonsterDoor(), 0);
    // A negative index must not reach the door list; it starts again at door 0.
    layer->nMonsterDoorIndex = -4;
    EXPECT_EQ(layer->GetMonsterDoor(), 0);
    const GridCell first = layer->vecMonsterDoors[0];
    EXPECT_EQ(layer->GetMonsterDoorPostion(9), layer->GetMapXYPosition(first.first, first.second));
    // The result is a pointer to the door's cell, null when there is none, hence the check before
    // it is read.
    ASSERT_NE(layer->GetShowMonsterPostion(2), nullptr);
    EXPECT_EQ(*layer->GetShowMonsterPostion(2), layer->vecMonsterDoors[2]);
}

TEST_F(MonsterTest, ModeRecordsFillTheMonsterListGroupByGroup) {
    start();
    GamePlayMode = 0;
    nGamePlayPVEID = 11;  // groups of 4, 3 and 1; at most 3 alive; item cool-down 300; drops 3
    layer->InitComputerMonster();
    // 4 + 3 + 1 = 8 records, one per monster: places 0 to 3 hold the first group, 4 to 6 the
    // second and 7 the third.
    ASSERT_EQ(layer->vecMonsterData.size(), 8u);
    EXPECT_EQ(layer->vecMonsterData[0].nHeroID, 200001);
    EXPECT_EQ(layer->vecMonsterData[3].nHeroID, 200001);
    EXPECT_EQ(layer->vecMonsterData[4].nHeroID, 200002);
    EXPECT_EQ(layer->vecMonsterData[7].nHeroID, 200003);
    // The cool-down belongs to the mode record and is copied into every monster's own record.
    for (const auto& rec : layer->vecMonsterData) EXPECT_EQ(rec.Member(25), 300);
    EXPECT_EQ(layer->nMonsterGroupCount, 3);
    EXPECT_EQ(layer->nMonsterArrayIndex, 0);
    EXPECT_EQ(layer->nAwardID, 111);
    EXPECT_TRUE(layer->bLocalGame);
    EXPECT_GT(layer->nPickItemCount, 0) << "the drop table's list is dealt";
    // The result points into the list itself, so it does not outlast a refill of the list. Indexes
    // outside 0 to 7 give null.
    EXPECT_EQ(layer->GetMonsterDataInfo(7), &layer->vecMonsterData[7]);
    EXPECT_EQ(layer->GetMonsterDataInfo(8), nullptr);
    EXPECT_EQ(layer->GetMonsterDataInfo(-1), nullptr);

    // a trial past the table's end plays its level modulo the size, the quotient its degree
    GamePlayMode = 1;
    const int rows = Singleton<TablesManager>::instance()->GetVecPVELiLianDataSize();
    // With a single row, rows + 1 = 2 would give level 0 and degree 2 instead of the 1 and 1
    // expected below.
    ASSERT_GT(rows, 1);
    // For ten rows this is trial 11: 11 modulo 10 plays level 1, and 11 / 10 gives degree 1.
    nPVELiLianID = rows + 1;
    layer->InitComputerMonster();
    EXPECT_EQ(nPVELiLianDegree, 1);
    const _pve_lilian_data_Info* level = Singleton<TablesManager>::instance()->GetVecPVELiLianDataInfo(1);
    int expected = 0;
    // Each group's number of monsters is added up; the refilled list must hold just these and none
    // of the eight from before.
    for (const auto& g : level->monster) expected += g.nMember3;
    EXPECT_EQ(int(layer->vecMonsterData.size()), expected);
    EXPECT_EQ(layer->nAwardID, 0);

    // a missing record leaves the field without monsters
    GamePlayMode = 0;
    nGamePlayPVEID = 424242;
    // Emptied by hand, so the check below shows that a missing record adds no monsters.
    layer->vecMonsterData.clear();
    layer->InitComputerMonster();
    EXPECT_TRUE(layer->vecMonsterData.empty());
}

// Adds an outgoing message queue that can be read back, so that room tests see what would be sent
// without a connection.
class RoomSpawnTest : public MonsterTest {
protected:
    void SetUp() override {
        MonsterTest::SetUp();
        // The queues are global, so messages left by an earlier test would be counted as this
        // test's.
        ResetMessageQueues();
        nConnSockfd = 1000;  // requests are queued, not sent
    }
    void TearDown() override {
        nConnSockfd = -1;
        ResetMessageQueues();
        MonsterTest::TearDown();
    }
    // Takes everything out of the send queue and returns the show requests. Reading empties the
    // queue, so a second call sees only what was queued since the first.
    static std::vector<game::ProtocolMonsterShowEvent_2510> sentShows() {
        std::vector<game::ProtocolMonsterShowEvent_2510> out;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            // The body begins with the message number; other kinds of message are dropped.
            if (frame::GetWord(reinterpret_cast<const unsigned char*>(m->body.data())) == 2510) {
                out.emplace_back();
                // The protobuf part starts after a head of 12 bytes.
                out.back().ParseFromString(m->body.substr(12));
            }
            // A message taken from the queue belongs to the caller, so it is freed whether it was
            // wanted or not.
            delete m;
        }
        return out;
    }
};

TEST_F(RoomSpawnTest, TheRoomMasterAsksForAsManyAsFitAndWaitsForTheAnswer) {
    field(9, 8, {{1, 6, kDoor}, {7, 1, kDoor}});
    GamePlayMode = 3;
    CBattleRoom.nRoomID = 77;
    seat(0, kMe, 2, 2);
    _monster_data_Info rec;
    rec.nHeroID = kSlime;
    layer->vecMonsterData.assign(5, rec);
    // Three may be alive and one already is, so there is room for two of the five records.
    layer->nMonsterGroupCount = 3;
    unit(2, 4, 4, 5);  // one on the field already
    // The own player is seated but not marked as master, so this update asks for nothing.
    layer->UpdateMonsterData();
    EXPECT_TRUE(sentShows().empty()) << "only the room master asks";
    CBattleRoom.seats[0].bRoomMaster = 1;
    layer->UpdateMonsterData();
    auto shows = sentShows();
    ASSERT_EQ(shows.size(), 1u);
    const auto& m = shows[0];
    EXPECT_EQ(m.nroomid(), 77);
    EXPECT_EQ(m.nstartid(), 0);
    // The end is one past the last record asked for: 0 to 2 covers records 0 and 1.
    EXPECT_EQ(m.nendid(), 2);
    ASSERT_EQ(m.eventinfo_size(), 2);
    // The high half is the door and the low half the place in the monster list.
    EXPECT_EQ(m.eventinfo(0).nmonsterid(), (0 << 16) | 0);
    EXPECT_EQ(m.eventinfo(1).nmonsterid(), (1 << 16) | 1);
    // The number asked for but not yet answered. While it is above 0 no further request goes out,
    // or the same monsters would be asked for twice.
    EXPECT_EQ(layer->nMonsterCopyCount, 2);
    EXPECT_EQ(layer->vecMonsterList.size(), 1u) << "they come with the answer";
    layer->UpdateMonsterData();
    EXPECT_TRUE(sentShows().empty()) << "a request is pending";
    // Plays the answer: one call per monster, then the pending count is cleared to allow the next
    // request.
    layer->ShowStepMonsterData(0, 0);
    layer->ShowStepMonsterData(1, 1);
    layer->ClearMonsterCopyCount();
    // With the two new ones the field is at its cap of three; taking one away leaves room for a
    // single monster.
    layer->release_sprite(layer->vecMonsterList[0].get());
    layer->UpdateMonsterData();
    shows = sentShows();
    ASSERT_EQ(shows.size(), 1u);
    // The next request starts where the last one ended. Record 2 is sent to door 0, as both doors
    // have been used once.
    EXPECT_EQ(shows[0].nstartid(), 2);
    ASSERT_EQ(shows[0].eventinfo_size(), 1);
    EXPECT_EQ(shows[0].eventinfo(0).nmonsterid(), (0 << 16) | 2) << "the doors go round";
    GamePlayMode = 0;
}

// ------------------------------------------------------------------ path search

TEST_F(MonsterTest, PathSearchReachesTheLastColumnAndRowAndLeavesThePathOnTheUnit) {
    start();
    layer->SetColor(1);
    // 26 × 26: a corridor along row 0 from column 20, then up the last column to the top row
    std::vector<std::tuple<int, int, int>> walls = {{19, 0, kStone}};
    // Stones above row 0 close the corridor from the top, so that from column 20 the only way on
    // is to the right.
    for (int c = 20; c < 25; ++c) walls.emplace_back(c, 1, kStone);
    // Column 24 is walled from row 1 up, which leaves the last column as a shaft one cell wide.
    for (int r = 1; r < 26; ++r) walls.emplace_back(24, r, kStone);
    map(MapFixture(26, 26, walls));
    TankSprite* u = unit(2, 20, 0, 5);
    const eng::Vec2 from = layer->GetMapXYPosition(20, 0), to = layer->GetMapXYPosition(25, 25);
    ::testing::internal::CaptureStdout();
    // The search prints its path, so the output is caught and checked further down.
    const bool found = layer->FindPath(u, from, to);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(found);
    EXPECT_EQ(u->bPathFound, 1);
    // nPathTop is the index of the last entry, not the number of cells: 5 + 25 = 30 steps touch 31
    // cells, 0 to 30. It is an ASSERT because the loop below reads the stack up to it.
    ASSERT_EQ(u->nPathTop, 30) << "five cells right, twenty-five up";
    EXPECT_EQ(u->pathStack[0].nColumn, 20);
    for (int i = 1; i <= u->nPathTop; ++i) {
        const _element_data& e = u->pathStack[i];
        const _element_data& p = u->pathStack[i - 1];
        // The column and row differences add up to 1, which rules out diagonal steps, repeated
        // cells and jumps.
        EXPECT_EQ(std::abs(e.nColumn - p.nColumn) + std::abs(e.nRow - p.nRow), 1) << "steps of one cell";
    }
    EXPECT_EQ(u->pathStack[u->nPathTop].nColumn, 25);
    EXPECT_EQ(u->pathStack[u->nPathTop].nRow, 25);
    EXPECT_NE(printed.find("the path is: "), std::string::npos);

    // closed off half way up: no path, the stack left empty
    layer->SetMapItemInfo(25, 13, kStone);
    // The unit still holds the path found before, so this also shows that a failed search clears
    // the old result.
    EXPECT_FALSE(layer->FindPath(u, from, to));
    EXPECT_EQ(u->bPathFound, 0);
    // -1 marks the empty stack; 0 would mean a path of one cell.
    EXPECT_EQ(u->nPathTop, -1);
}

}  // namespace

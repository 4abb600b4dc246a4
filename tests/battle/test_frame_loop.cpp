// The running phase: the field's border, the room heartbeat, the decided battle, the red side's
// turned view, the event hand-over and the leave step.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "battle_fixture.h"
#include "engine/physics/Physics.h"
#include "foundation/ResourcePath.h"
#include "foundation/tables/UnitTables.h"

using namespace battletest;

namespace {

// Brings battles into their running phase. Room modes need a seated hero and a start answer,
// device modes get there by frames alone. Tests that depend on time replace the platform clock
// through clockAt.
class FrameTest : public BattleTest {
protected:
    void TearDown() override {
        // Removes the test's clock, if one was set, so that the following tests run on the
        // platform's own time again.
        eng::platform::setClock(nullptr);
        BattleTest::TearDown();
    }
    void clockAt(int64_t seconds) {
        // The clock function holds its own share of the counter, so the value it reads stays alive
        // for as long as the function is installed, even past the fixture.
        auto now = clock_;
        *now = seconds;
        // The clock counts in millionths of a second: 1016 seconds is handed over as 1016000000.
        eng::platform::setClock([now] { return *now * 1000000; });
    }
    // A room battle of mode `mode` with the own hero in seat `own`, run past its start answer.
    void runRoom(int mode, int own) {
        // Mode, map and seat are set before start(), which builds the battle from them.
        GamePlayMode = mode;
        nPlayMapID = kTrainingMap;
        seat(own, kMe, 3, 3);
        start();
        frames(122);
        layer->SetGamePlayerStart();
        frames(1);
        // A failed ASSERT only leaves this helper, not the test that called it, so the test goes
        // on with a battle that is not running.
        ASSERT_TRUE(layer->bGameRunning);
    }
    // A device battle of mode `mode` run into its running phase, kept undecided.
    void runDevice(int mode) {
        GamePlayMode = mode;
        nPlayMapID = kTrainingMap;
        start();
        // Stops at the first running frame. The limit of 400 turns a battle that never starts into
        // a failure instead of an endless loop.
        for (int i = 0; i < 400 && !layer->bGameRunning; ++i) frames(1);
        ASSERT_TRUE(layer->bGameRunning);
        // StartPlayGame writes nMonsterTotal from the layer's group count, so a value set before
        // it would be lost.
        CBattleRoom.nMonsterTotal = 1;  // a monster still to kill keeps the copy going
    }
    // Modes 0 and 1 are played on the device; higher ones are room battles, with the own hero in
    // seat 0.
    void run(int mode) {
        if (mode <= 1)
            runDevice(mode);
        else
            runRoom(mode, 0);
    }
    std::shared_ptr<int64_t> clock_ = std::make_shared<int64_t>(0);
};

}  // namespace

TEST_F(FrameTest, BorderIsFourStaticEdgesAroundTheField) {
    GamePlayMode = 1;
    nPlayMapID = kTrainingMap;
    start();
    frames(200);
    ASSERT_TRUE(layer->bGameRunning);
    int edges = 0;
    // Start values beyond any real coordinate, so the first edge found replaces them.
    float maxX = -1e9f, maxY = -1e9f, minY = 1e9f;
    for (eng::Node* child : layer->getChildren()) {
        if (child->getTag() != BattleNodeTag::MapEdge) continue;
        ++edges;
        eng::PhysicsBody* body = child->getPhysicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isDynamic());
        EXPECT_EQ(body->getCategoryBitmask(), 19u);
        EXPECT_EQ(body->getContactTestBitmask(), 27u);
        // The node and its body carry different tags: the node is found by MapEdge, while the body
        // reports the scene's tag in contacts.
        EXPECT_EQ(body->getTag(), GamePalyLayer::kSceneTag);
        const eng::Rect box = body->getShapesBoundingBox();
        maxX = std::max(maxX, box.getMaxX());
        maxY = std::max(maxY, box.getMaxY());
        minY = std::min(minY, box.getMinY());
    }
    EXPECT_EQ(edges, 4);
    const float t = T(), s = nScaleUIPercent;
    // The right side ends exactly at the last column, but the top and bottom lie 12 scaled units
    // outside the rows. With a scale of 1 the bottom is at -12.
    EXPECT_NEAR(maxX, layer->nMapCols * t, 1.5f);
    EXPECT_NEAR(maxY, layer->nMapRows * t + 12 * s, 1.5f);
    EXPECT_NEAR(minY, -12 * s, 1.5f);
}

TEST_F(FrameTest, RoomHeartbeatOnlyInModeTwoAfterFifteenSeconds) {
    clockAt(1000);
    runRoom(2, 0);
    // The first running frame has already stamped the time, so the wait counts from 1000.
    EXPECT_EQ(layer->ttLastRoomHeartBeat, 1000);
    // Exactly 15 seconds is not enough: 1015 - 1000 = 15 leaves the stamp alone, and 1016, a
    // difference of 16, renews it.
    clockAt(1015);
    frames(1);
    EXPECT_EQ(layer->ttLastRoomHeartBeat, 1000);
    clockAt(1016);
    frames(1);
    EXPECT_EQ(layer->ttLastRoomHeartBeat, 1016);
    director()->reset();

    clockAt(2000);
    runRoom(3, 0);
    // A hundred seconds would be ample in mode 2, yet in mode 3 the stamp stays at the zero it
    // started with.
    clockAt(2100);
    frames(1);
    EXPECT_EQ(layer->ttLastRoomHeartBeat, 0);
}

TEST_F(FrameTest, DecidedBattleStopsTheModeStepsButNotThePhysics) {
    runRoom(3, 0);
    TankSprite* hero = layer->GetMyHero();
    ASSERT_NE(hero, nullptr);
    // Move state 3 walks the hero toward +x. It stays set after the battle is decided, so the
    // later standstill comes from bBattleOver and not from a missing order.
    CBattleRoom.seats[0].nMoveState = 3;
    const float x0 = hero->getPositionX();
    frames(5);
    EXPECT_GT(hero->getPositionX(), x0) << "the room step walks the hero";
    layer->bBattleOver = true;
    const float x1 = hero->getPositionX();
    const int running = layer->nRunningFrames;
    frames(5);
    EXPECT_FLOAT_EQ(hero->getPositionX(), x1);
    EXPECT_EQ(layer->nRunningFrames, running + 5) << "the frame itself goes on";
}

TEST_F(FrameTest, RedSideTurnsTheFieldAndItsHeroes) {
    GamePlayMode = 2;
    seat(5, kMe, 3, 3);
    seat(1, 9001, 4, 4);
    start();
    ::testing::internal::CaptureStdout();
    // Only the header is given, 26 columns by 20 rows; the position checks below rest on these two
    // numbers.
    layer->LoadMapGridText("26,20,m,\n");
    ::testing::internal::GetCapturedStdout();
    layer->addMyHeroSprite();
    ASSERT_EQ(layer->GetColor(), 0);
    // Needs the heroes on the field first, since it turns them along with the layer.
    layer->InitHeroPostion();
    EXPECT_FLOAT_EQ(layer->getRotation(), 180);
    // A child's rotation adds to its parent's, so 180 + 180 makes a full turn and the heroes look
    // upright on the turned field.
    for (auto& hero : layer->vecHeroList) EXPECT_FLOAT_EQ(hero->getRotation(), 180);
    const float t = T();
    // The turned field is shifted by what its 26 columns and 20 rows measure beyond 1136 and 640.
    EXPECT_FLOAT_EQ(layer->getPositionX(), 26 * t - 1136);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 20 * t - 640);
}

TEST_F(FrameTest, BlueSideKeepsTheFieldUnturned) {
    GamePlayMode = 2;
    // Seat 0 is on the blue side, where seat 5 in the test before is on the red one.
    seat(0, kMe, 3, 3);
    start();
    layer->addMyHeroSprite();
    layer->InitHeroPostion();
    EXPECT_FLOAT_EQ(layer->getRotation(), 0);
    EXPECT_EQ(layer->getPosition(), eng::Vec2(0, 0));
}

TEST_F(FrameTest, EventsFromAnotherThreadAreQueuedWholeAndCapped) {
    start();
    // Ten values more than an event can hold, numbered from 1 so that a slot's content tells which
    // value landed there.
    std::vector<int> extras(60);
    for (int i = 0; i < 60; ++i) extras[i] = i + 1;
    // The thread reads extras by reference, so it must be joined before the vector goes out of
    // scope.
    std::thread network([&] {
        for (int i = 0; i < 100; ++i) layer->AddEventToList(3, 4, 10, 20, i, 1, 2, 3, 5, 0, 0, &extras, 7);
    });
    // Added while the other thread is adding too. Type 2 marks this thread's events, and a null
    // list of extras is allowed.
    for (int i = 0; i < 100; ++i) layer->AddEventToList(2, 4, 0, 0, i, 0, 0, 0, 1, 0, 0, nullptr, 0);
    // Counting has to wait for the join; after it, fewer than 200 would mean that simultaneous
    // additions lost events.
    network.join();
    ASSERT_EQ(layer->PendingEventCount(), 200);
    const _Event_Data_Info* sample = nullptr;
    // The sample points into this vector, which therefore has to stay unchanged until the last
    // check.
    const std::vector<_Event_Data_Info> events = layer->TakeEvents();
    for (const auto& e : events)
        if (e.nType == 3) sample = &e;
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->nSeatFacing, 4);
    EXPECT_EQ(sample->nPosX, 10);
    EXPECT_EQ(sample->nSeatID, 5);
    EXPECT_EQ(sample->nShotExtra, 7);
    // Slot 49 is the fiftieth, so it holds 50; the values 51 to 60 are dropped.
    EXPECT_EQ(sample->nExtAttr[49], 50) << "at most 50 extra values";
}

TEST_F(FrameTest, LeavingStopsTheSoundsAndResetsTheBombScale) {
    start();
    // Any value other than 1 would do; it makes the reset visible.
    nScaleBombModeUIPercent = 0.6f;
    director()->reset();
    EXPECT_FLOAT_EQ(nScaleBombModeUIPercent, 1.0f);
    bool effects = false, music = false;
    for (const auto& c : eng::Audio::recording()->calls()) {
        effects |= c.op == "stopAllEffects";
        music |= c.op == "stopBackgroundMusic";
    }
    EXPECT_TRUE(effects);
    EXPECT_TRUE(music);
}

// A running battle remembers its file lookups (its units ask for the same pictures every frame);
// once it is left, a copy downloaded meanwhile is found.
TEST_F(FrameTest, FileLookupsAreHeldOnlyWhileTheBattleRuns) {
    const std::filesystem::path copy = eng::FileUtils::getInstance()->getWritablePath() + "data/res/gameEffect/held_probe.png";
    start();
    // This first lookup is the one the battle remembers, so it has to come before the copy is
    // written.
    EXPECT_EQ(GetGameEffectSpritePath("held_probe.png"), "data/res/gameEffect/held_probe.png");
    std::filesystem::create_directories(copy.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next lookup.
    std::ofstream(copy) << "downloaded";
    EXPECT_EQ(GetGameEffectSpritePath("held_probe.png"), "data/res/gameEffect/held_probe.png");
    director()->reset();
    const std::string found = GetGameEffectSpritePath("held_probe.png");
    // Compares the files themselves, because the found path may be spelled differently from the
    // one built here.
    EXPECT_TRUE(std::filesystem::equivalent(found, copy)) << found;
}

TEST_F(FrameTest, StartOfPlayResetsTheMonsterCountersAndFindsTheOwnMasterSeat) {
    seat(2, kMe, 1, 1);
    CBattleRoom.seats[2].bRoomMaster = 1;
    seat(4, 9004, 2, 2);
    CBattleRoom.seats[4].bRoomMaster = 1;  // another master flag: not the local player's
    start();
    EXPECT_EQ(layer->nMySeatID, 2);
    EXPECT_EQ(layer->nRoomMasterSeatID, 2);
    EXPECT_TRUE(layer->isRoomMaster());
    CBattleRoom.seats[2].bRoomMaster = 0;
    // Seat 4 still has its master flag, but only the local player's own seat counts, so the answer
    // is -1 for none.
    layer->SetRoomMasterSeatID();
    EXPECT_EQ(layer->nRoomMasterSeatID, -1);
    EXPECT_FALSE(layer->isRoomMaster());
    // Both counters get values that differ from the expected result: the total must become the
    // group's 12 and the kills must fall from 5 to 0.
    layer->nMonsterGroupCount = 12;
    CBattleRoom.nMonsterKilled = 5;
    layer->StartPlayGame();
    EXPECT_EQ(CBattleRoom.nMonsterTotal, 12);
    EXPECT_EQ(CBattleRoom.nMonsterKilled, 0);
}

// The frame runs the hero's status step in every mode: effects end on time and the speed, attack
// and shield follow what is still running.
TEST_F(FrameTest, StatusTimersRunInTheFrameOfEveryMode) {
    // Each pass builds its own battle and leaves it at the end, so no effect or hero carries over
    // into the next mode.
    for (int mode : {0, 1, 2, 3}) {
        run(mode);
        TankSprite* hero = layer->GetMyHero();
        ASSERT_NE(hero, nullptr) << mode;
        // The speed checks rest on this base: 40 - 5 = 35 while the armour is on, and 40 again
        // afterwards.
        ASSERT_EQ(hero->nBaseSpeed, 40) << mode;
        _item_data_Info armour;
        armour.nEffectType = 2;
        armour.nDefense = 5;  // a shot shield
        armour.nSpeedMalus = 5;
        armour.nStandTime = 100;  // whole seconds: active 59 frames, ends on the 60th
        hero->AddItemAttkList(&armour, nullptr);
        hero->AddSkillAttkList(Singleton<TablesManager>::instance()->GetMapSkillDataInfo(2000), nullptr);
        ASSERT_EQ(hero->listSkillAttk.size(), 1u) << mode;
        frames(1);
        EXPECT_EQ(hero->nSpeedValue, 35) << mode;
        EXPECT_EQ(hero->bShotShield, 1) << mode;
        EXPECT_EQ(hero->listItemAttk.size(), 1u) << mode;
        // Together with the frame above that makes 71, past the 60 frames that both one-second
        // effects last.
        frames(70);
        EXPECT_TRUE(hero->listItemAttk.empty()) << mode;
        EXPECT_TRUE(hero->listSkillAttk.empty()) << mode << ": the burn of 1 s is over";
        EXPECT_EQ(hero->bShotShield, 0) << mode;
        EXPECT_EQ(hero->nSpeedValue, 40) << mode;
        director()->reset();
    }
}

// In a room the status step's per-frame flags steer this frame's step and are cleared after it.
TEST_F(FrameTest, RoomStepReadsTheStatusFlagsOfItsOwnFrame) {
    runRoom(2, 0);
    TankSprite* hero = layer->GetMyHero();
    ASSERT_NE(hero, nullptr);
    hero->nLastFaceActionTime = int(eng::platform::now()) + 1000;  // no face action draws
    _item_data_Info reverse;
    reverse.nEffectType = 18;
    // By the same scale as above, 100 for 60 frames, this lasts 300 frames, so the effect is still
    // listed after the three run here.
    reverse.nStandTime = 500;
    hero->AddItemAttkList(&reverse, nullptr);
    CBattleRoom.seats[0].nMoveState = 2;  // toward -x, reversed toward +x
    const float x0 = hero->getPositionX();
    frames(3);
    EXPECT_GT(hero->getPositionX(), x0) << "reversed controls";
    // A zero between frames does not mean that the effect is over: the status step sets the flag
    // again in each frame for as long as the item stays in the list.
    EXPECT_EQ(hero->bEffectFlags.bReversed, 0) << "cleared once the step is done";
    EXPECT_EQ(hero->listItemAttk.size(), 1u);
}

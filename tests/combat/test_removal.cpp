// Objects leaving the field: what each kind of object's removal counts, drops and plays, and that a
// second removal does nothing.
#include "battle/BattleGlobals.h"
#include "battle/InputLayer.h"
#include "battle/IronquilBlood.h"
#include "battle/battle_fixture.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Audio.h"
#include "foundation/tables/UnitTables.h"

using namespace battletest;

namespace {
// Puts units, blocks, bullets and drops into a running training battle, sends them through
// `release_sprite`, and compares the battle's bookkeeping before and after. The helpers enter each
// object both as a child of the layer and in the list the layer keeps for its kind, because a
// removal has to undo both. Much of the state is global, such as `CBattleRoom` and `GamePlayMode`,
// so a test sets the globals its rule depends on before it releases anything. Where an object is
// released twice or read after its release, a `RefPtr` keeps it alive.
constexpr int kSlime = 200001, kBrick = 1, kTower = 14, kDropItem = 100;

class RemovalTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Mode 0 and the map are chosen before `start()`. Tests of the trial switch to mode 1
        // later, on the battle already running.
        GamePlayMode = 0;
        nPlayMapID = kTrainingMap;
        // the HUD's hp panels are frames of the resource atlas the start flow loads
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "data/res/resources/IronquilResourcesData.plist"));
        start();
        // The wait is bounded: a battle that doesn't begin within 400 frames fails the assertion
        // below instead of hanging the run.
        for (int i = 0; i < 400 && !layer->bGameRunning; ++i) frames(1);
        ASSERT_TRUE(layer->bGameRunning);
        layer->bGameOver = false;
        layer->bBattleOver = true;  // no end rule runs while the table is checked
    }
    TankSprite* monster() {
        // The monster becomes both a child of the layer and an entry of `vecMonsterList`, as the
        // checks look at its parent and at the list.
        TankSprite* m = TankSprite::initHeroType(kSlime);
        EXPECT_NE(m, nullptr);
        m->nHeroColor = 2;
        layer->addChild(m, 20);
        layer->vecMonsterList.emplace_back(m);
        return m;
    }
    // `dropIndex` points into `CBattleRoom.nPickItemList`, and -1 gives a block without a drop
    // entry. Use it for one block at a time: the cell is fixed, so a second block would overwrite
    // the first one's entry in `mapBlockSprites`.
    BlockSprite* block(int obstacleId, int dropIndex) {
        _pyItemInfo* rec = Singleton<TablesManager>::instance()->GetPyItemInfo(obstacleId);
        BlockSprite* b = rec ? BlockSprite::initBlockType(obstacleId, rec->strFrameName.c_str(), 0) : nullptr;
        EXPECT_NE(b, nullptr);
        b->nDropIndex = dropIndex;
        b->nRow = 6, b->nColumn = 7;
        b->setPosition(layer->GetMapXYPosition(7, 6));
        layer->addChild(b, 9);
        layer->vecBlocks.emplace_back(b);
        // `CellKey` and `GetMapXYPosition` take the column first, so row 6 and column 7 are passed
        // as (7, 6).
        layer->mapBlockSprites[GamePalyLayer::CellKey(7, 6)] = b;
        return b;
    }
    // The recording grows for the whole test, so callers compare its size before and after a step.
    static std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& c : eng::Audio::recording()->calls())
            if (c.op == "playEffect") out.push_back(std::filesystem::path(c.path).filename().string());
        return out;
    }
    // The order of the fields matters: the case table fills this struct by position. {1, 0, 0, 0,
    // 0, 0, -1, 0, 1} reads as one side 1 kill more, one hero fewer in the list and one effect
    // more.
    struct Counts {
        int side1, side0, heroes, monsters, drops, blocks, heroList, monsterList, effects;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() const {
        return {CBattleRoom.nSide1Killed, CBattleRoom.nSide0Killed, CBattleRoom.nHeroKilled, CBattleRoom.nMonsterKilled,
                int(layer->vecDropItems.size()), int(layer->vecBlocks.size()), int(layer->vecHeroList.size()),
                int(layer->vecMonsterList.size()), effects()};
    }
    // Counted from the same scan as the ids, so the number and the list agree.
    int effects() const { return int(effectIds().size()); }
    // The ids of the effects playing on the field, in child order.
    std::vector<int> effectIds() const {
        std::vector<int> out;
        for (eng::Node* c : layer->getChildren())
            if (auto* e = dynamic_cast<EffectSprite*>(c)) out.push_back(e->nEffectID);
        return out;
    }
};

TEST_F(RemovalTest, EachKindCountsDropsAndPlaysOnceAndOnlyOnce) {
    // Index 2 holds an item, index 3 is an empty entry and index 9 lies past the count of 4. Only
    // the first of these may drop anything.
    layer->nPickItemCount = 4;
    CBattleRoom.nPickItemList[2] = kDropItem;
    CBattleRoom.nPickItemList[3] = 0;
    struct Case {
        const char* what;
        // Called inside the loop, just before its own removal, so that no object of a later row
        // stands on the field while an earlier row is measured.
        std::function<eng::Node*()> make;
        Counts delta;
        size_t soundCount;
        int effect;
    } cases[] = {
        {"local hero", [&] { return layer->GetMyHero(); }, {1, 0, 0, 0, 0, 0, -1, 0, 1}, 2, 720},
        {"monster", [&] { return monster(); }, {0, 0, 0, 1, 0, 0, 0, -1, 1}, 1, 774},
        {"monster of hero kind 5", [&] { TankSprite* m = monster(); m->nHeroType = 5; return m; },
         {0, 0, 0, 1, 0, 0, 0, -1, 1}, 1, 818},
        {"block dropping an item", [&] { return block(kBrick, 2); }, {0, 0, 0, 0, 1, -1, 0, 0, 1}, 0, 601},
        {"block whose drop entry is empty", [&] { return block(kBrick, 3); }, {0, 0, 0, 0, 0, -1, 0, 0, 1}, 0, 601},
        {"block past the drop list", [&] { return block(kBrick, 9); }, {0, 0, 0, 0, 0, -1, 0, 0, 1}, 0, 601},
    };
    for (const Case& c : cases) {
        eng::Node* n = c.make();
        ASSERT_NE(n, nullptr) << c.what;
        eng::RefPtr<eng::Node> hold(n);  // keeps the object readable for the second removal
        // Taken after `make()`, so adding the object isn't part of the difference: a monster
        // raises its list from 0 to 1 first, and the removal then shows as -1.
        const Counts before = counts();
        const size_t soundsBefore = sounds().size();
        layer->release_sprite(n);
        const Counts after = counts();
        const Counts delta{after.side1 - before.side1, after.side0 - before.side0, after.heroes - before.heroes,
                           after.monsters - before.monsters, after.drops - before.drops, after.blocks - before.blocks,
                           after.heroList - before.heroList, after.monsterList - before.monsterList,
                           after.effects - before.effects};
        EXPECT_EQ(delta, c.delta) << c.what;
        EXPECT_EQ(sounds().size() - soundsBefore, c.soundCount) << c.what;
        EXPECT_EQ(effectIds().back(), c.effect) << c.what;
        EXPECT_EQ(n->getParent(), nullptr) << c.what;
        layer->release_sprite(n);
        // Compared with the whole snapshot, so a repeated kill count, drop or effect would show,
        // not only a repeated list change.
        EXPECT_EQ(counts(), after) << c.what << ": the second removal does nothing";
    }
    EXPECT_EQ(layer->GetMyHero(), nullptr) << "the local hero is let go in a device game";
    EXPECT_EQ(CBattleRoom.nPickItemList[2], 0) << "a drop is taken once";
    EXPECT_EQ(layer->mapBlockSprites.count(GamePalyLayer::CellKey(7, 6)), 0u);
    // Three blocks were removed and one item lies on the field, at the cell of the block that had
    // index 2.
    ASSERT_EQ(layer->vecDropItems.size(), 1u);
    EXPECT_EQ(layer->vecDropItems[0]->getTag(), BattleNodeTag::DroppedItem);
    EXPECT_EQ(layer->vecDropItems[0]->getPosition(), layer->GetMapXYPosition(7, 6));
    // A dropped item leaves through the same call and is taken out of its own list.
    layer->release_sprite(layer->vecDropItems[0].get());
    EXPECT_TRUE(layer->vecDropItems.empty());
}

TEST_F(RemovalTest, MonsterAddsItsScoreToTheTrialOnce) {
    GamePlayMode = 1;
    _heroInfo* rec = Singleton<TablesManager>::instance()->GetHeroInfo(kSlime);
    ASSERT_NE(rec, nullptr);
    // The record belongs to the shared table, so its value is kept and put back before the check.
    const int saved = rec->nCol25;
    rec->nCol25 = 30;
    nLilianScore = 5;
    TankSprite* m = monster();
    eng::RefPtr<TankSprite> hold(m);
    layer->release_sprite(m);
    layer->release_sprite(m);
    rec->nCol25 = saved;
    // 5 + 30 = 35; counting the second release as well would give 65.
    EXPECT_EQ(nLilianScore, 35);
}

TEST_F(RemovalTest, LeavingHeroEmptiesItsHpOnTheHud) {
    InputLayer* hud = GetRunningInputLayer();
    ASSERT_NE(hud, nullptr);
    IronquilBlood* panel = nullptr;
    for (IronquilBlood* p : hud->GetHeroBlood())
        if (p->GetPlayerID() == kMe) panel = p;
    ASSERT_NE(panel, nullptr);
    // The panel must start above zero, or the zero after the removal would prove nothing.
    ASSERT_GT(panel->GetBloodPercent(), 0);
    layer->release_sprite(layer->GetMyHero());
    EXPECT_EQ(panel->GetBloodPercent(), 0);
    EXPECT_TRUE(panel->IsDead());
}

TEST_F(RemovalTest, TowersAndTheGameOver) {
    BlockSprite* low = block(kTower, -1);
    // Half 1 sets the low flag alone; the check on the high flag shows that the two halves are
    // kept apart.
    low->nTowerHalf = 1;
    layer->release_sprite(low);
    EXPECT_TRUE(layer->bLowTowerDestroyed);
    EXPECT_FALSE(layer->bHighTowerDestroyed);
    // once the game is over, units stay outside the trial
    layer->bGameOver = true;
    TankSprite* m = monster();
    layer->release_sprite(m);
    EXPECT_EQ(m->getParent(), layer);
    GamePlayMode = 1;
    // The same call that left the monster in place in mode 0 removes it in mode 1. No reference is
    // held here, so only the list is read afterwards.
    layer->release_sprite(m);
    EXPECT_TRUE(layer->vecMonsterList.empty());
}

TEST_F(RemovalTest, BulletLeavesItsFlightListOnce) {
    BulletSprite* b = BulletSprite::initBulletType(1, 2);
    ASSERT_NE(b, nullptr);
    b->nWeaponID = 1;
    layer->addChild(b, 5);
    // The bullet is now in two places, the layer's children and the flight list, and one release
    // must clear both.
    layer->AddBulletThrowArray(b);
    eng::RefPtr<BulletSprite> hold(b);
    layer->release_sprite(b);
    EXPECT_TRUE(layer->vecBulletThrow.empty());
    EXPECT_EQ(b->getParent(), nullptr);
    layer->release_sprite(b);
    EXPECT_TRUE(b->bReleased);
}

TEST_F(RemovalTest, UnitsQueuedDuringAPassLeaveAfterIt) {
    TankSprite* a = monster();
    TankSprite* b = monster();
    // A depth above zero stands for a pass over the unit lists in progress. Removals asked for
    // meanwhile only queue, so the lists keep their size until the flush at depth 0.
    layer->nUnitPassDepth = 1;
    layer->DeleteHeroAddArray(a);
    layer->DeleteHeroAddArray(b);
    EXPECT_EQ(layer->vecMonsterList.size(), 2u);
    layer->nUnitPassDepth = 0;
    layer->FlushRemovalQueue();
    EXPECT_TRUE(layer->vecMonsterList.empty());
    EXPECT_EQ(CBattleRoom.nMonsterKilled, 2);
}
TEST_F(RemovalTest, UnitDyingInItsStatusStepLeavesBeforeTheEndRulesCount) {
    // `SetUp` holds the end rules off; this test needs them, so they are let in again.
    layer->bBattleOver = false;
    layer->nMonsterGroupCount = 2;
    CBattleRoom.nMonsterTotal = 2;
    TankSprite* m = monster();
    _item_data_Info item;
    item.nEffectType = 38;
    item.nStandTime = 50;
    m->AddItemAttkList(&item, nullptr);
    m->nHeroBlood = 0;
    m->CheckHeroStatus();  // through the running battle field
    EXPECT_EQ(layer->vecMonsterList.size(), 1u) << "still listed during the pass";
    // The end check first lets the queued unit go and then counts, which gives 1 killed of 2 and
    // keeps the game running.
    layer->CheckGameFinshed();
    EXPECT_TRUE(layer->vecMonsterList.empty());
    EXPECT_EQ(CBattleRoom.nMonsterKilled, 1);
    EXPECT_FALSE(layer->bGameOver) << "one monster of two";
}
}  // namespace

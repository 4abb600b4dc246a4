// The loading phase and its start wait, hero creation per seat layout, the preload list and the
// drop items dealt to blocks.
#include "battle/InputLayer.h"
#include "battle/units/BlockSprite.h"
#include "battle_fixture.h"
#include "engine/Label.h"
#include "engine/physics/Physics.h"
#include "net/EventLayer.h"

using namespace battletest;

namespace {
// The value counts frames, so 2 s means 60 steps a second; the tests below stop just short of it
// and just past it to pin both edges.
constexpr int kStartDelayFrames = 120;  // the loading screen shows 2 s before the loading frames
}

// The input layer lies above the battle layer, which lies above the event layer. After start() the
// battle is still loading, so a test that needs a running battle must step frames or call the
// start functions itself.
TEST_F(BattleTest, SceneHoldsItsLayersByTag) {
    start();
    eng::Scene* scene = director()->getRunningScene();
    // ASSERT rather than EXPECT, because the z-order checks below dereference the same lookups.
    ASSERT_NE(dynamic_cast<EventLayer*>(scene->getChildByTag(0)), nullptr);
    ASSERT_NE(dynamic_cast<InputLayer*>(scene->getChildByTag(2)), nullptr);
    EXPECT_EQ(scene->getChildByTag(0)->getLocalZOrder(), 1);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    EXPECT_EQ(scene->getChildByTag(2)->getLocalZOrder(), 3);
    EXPECT_EQ(layer->pBattleScene, scene);
    EXPECT_EQ(layer->pPhysicsWorld, eng::PhysicsWorld::of(scene));
    EXPECT_EQ(nPlayerInPlayerTag, 1);
    EXPECT_EQ(layer->nBattleResult, 0);
    EXPECT_TRUE(layer->bLoadingPhase);
    EXPECT_FALSE(layer->bGameRunning);
}

// A local battle needs no answer from a server: once the delay is over and the list is loaded,
// stepping frames is enough to make the map and the hero and to end the loading phase.
TEST_F(BattleTest, LocalBattleLoadsOnePicturePerFrameThenStarts) {
    GamePlayMode = 1;
    nPlayMapID = kTrainingMap;
    start();
    const int pictures = layer->nEffectLoadCount;
    ASSERT_GT(pictures, 0);  // the four fixed effects name pictures
    frames(kStartDelayFrames - 1);
    EXPECT_EQ(layer->nEffectLoadIndex, 0) << "nothing loads during the first two seconds";
    // 119 + 3 = 122 frames cross the delay, so loading has begun but the battle has not.
    frames(3);
    EXPECT_GT(layer->nEffectLoadIndex, 0);
    EXPECT_TRUE(layer->bLoadingPhase);
    // One frame for each picture is more than what remains, since loading began above; the surplus
    // covers the step that starts the battle.
    frames(pictures);
    EXPECT_TRUE(layer->bGameRunning);
    EXPECT_FALSE(layer->bLoadingPhase);
    EXPECT_TRUE(layer->bGamePlayerStart);
    EXPECT_EQ(layer->pLoadingLabel, nullptr);
    EXPECT_EQ(layer->pLoadingBackground, nullptr);
    ASSERT_NE(layer->GetMyHero(), nullptr);
    EXPECT_EQ(layer->GetColor(), 1);
    EXPECT_FALSE(layer->vecBlocks.empty());
}

// With nothing to preload, only the answer can hold the battle back, so the test sees that wait
// alone.
TEST_F(BattleTest, RoomBattleWaitsForTheStartAnswerAndSendsTheRequestOnce) {
    GamePlayMode = 3;  // no record: an empty preload list
    nPlayMapID = kTrainingMap;
    seat(0, kMe, 2, 1);
    start();
    EXPECT_EQ(layer->nEffectLoadCount, 0);
    frames(kStartDelayFrames + 1);
    EXPECT_TRUE(layer->bGameStartSent);
    // Ten seconds of frames without an answer: the wait does not start the battle by itself in
    // that time.
    frames(600);
    EXPECT_FALSE(layer->bGameRunning) << "no answer, no battle";
    EXPECT_TRUE(layer->bLoadingPhase);
    ASSERT_NE(layer->pLoadingLabel, nullptr);
    EXPECT_EQ(layer->pLoadingLabel->getParent(), layer);
    EXPECT_TRUE(layer->vecHeroList.empty());
    // the dots keep turning: one, two, three, one... every tenth frame
    std::vector<std::string> shown;
    // Sampling every ten frames, the text's own period, moves each sample on by one state wherever
    // the sampling begins. Three states repeat at the fourth sample, for example one dot, two,
    // three, one, hence shown[0] equals shown[3].
    for (int i = 0; i < 4; ++i) {
        frames(10);
        shown.push_back(layer->pLoadingLabel->getString());
    }
    const std::string base = GetLanguageValue("LoadingYourLife");
    for (const std::string& text : shown)
        EXPECT_TRUE(text == base + "." || text == base + ".." || text == base + "...") << text;
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_EQ(shown[0], shown[3]);
    // Plays the part of the answer. The heroes are made in the frame after it, so the list that
    // was empty above now holds the one seated player.
    layer->SetGamePlayerStart();
    frames(1);
    EXPECT_TRUE(layer->bGameRunning);
    ASSERT_EQ(layer->vecHeroList.size(), 1u);
    EXPECT_EQ(layer->GetMyHero(), layer->vecHeroList[0].get());
}

TEST_F(BattleTest, LoadingTipStartsInsideTheTableAndWraps) {
    const int n = Singleton<TablesManager>::instance()->GetVecGameLoadingDescDataInfoSize();
    ASSERT_GE(n, 3);
    // A draw d shows row d + 1: with ten rows the draw 7 shows row 8 and leaves the index at 9,
    // which is still a valid row for the next tip.
    scriptRandom({long(n - 3)});  // the largest draw: the last row but one
    start();
    EXPECT_EQ(nLoadingIndex, n - 1) << "shown row n - 2, then advanced";
    ASSERT_NE(layer->pLoadingDesc, nullptr);
    EXPECT_EQ(layer->pLoadingDesc->getLocalZOrder(), 100);
    // Row n does not exist, so the index has to be brought back before the lookup; row 0 is shown
    // and the index moves on to 1.
    nLoadingIndex = n;  // past the end wraps to row 0
    layer->ShowLoadingDesc();
    EXPECT_EQ(nLoadingIndex, 1);
}

TEST_F(BattleTest, RoomHeroesBySeatSideCellAndCounters) {
    GamePlayMode = 2;
    // The arguments are seat, player, column and row; the optional fifth is the hero's id.
    seat(0, 9001, 1, 2);
    // The own player sits in the second filled seat and on side 0, so code that took the first
    // hero in the list as the local one would fail below.
    seat(5, kMe, 4, 7);
    // The seat adds neither a sprite nor a count, so three filled seats give two heroes.
    seat(6, 9002, 3, 3, 424242);  // no hero record: skipped
    // The total must be set afresh: adding to the stale 9 would give 11 instead of 2.
    CBattleRoom.nHeroTotal = 9;   // left from an earlier battle
    start();
    layer->addMyHeroSprite();
    ASSERT_EQ(layer->vecHeroList.size(), 2u);
    TankSprite* blue = layer->vecHeroList[0].get();
    TankSprite* red = layer->vecHeroList[1].get();
    EXPECT_EQ(blue->GetSeatID(), 0);
    EXPECT_EQ(blue->GetHeroColor(), 1);
    EXPECT_EQ(blue->GetnTankRotaion(), 4);
    EXPECT_EQ(red->GetSeatID(), 5);
    EXPECT_EQ(red->GetHeroColor(), 0);
    EXPECT_EQ(red->GetnTankRotaion(), 5);
    // The seat numbers its facing differently from the sprite: 3 stands beside rotation 4 and 2
    // beside rotation 5, so the two fields must not be compared or copied directly.
    EXPECT_EQ(CBattleRoom.seats[0].nFacing, 3);
    EXPECT_EQ(CBattleRoom.seats[5].nFacing, 2);
    // A cell's centre lies half a tile in, so column 1, row 2 gives (1.5 t, 2.5 t).
    const float t = T();
    EXPECT_EQ(blue->getPosition(), eng::Vec2(1.5f * t, 2.5f * t));
    EXPECT_EQ(red->getPosition(), eng::Vec2(4.5f * t, 7.5f * t));
    EXPECT_EQ(blue->getTag(), BattleNodeTag::Hero);
    EXPECT_EQ(red->nPlayerID, kMe);
    EXPECT_EQ(layer->GetMyHero(), red);
    EXPECT_EQ(layer->GetColor(), 0);
    EXPECT_EQ(layer->GetMyHeroSeatID(), 5);
    EXPECT_EQ(CBattleRoom.nSide1Heroes, 1);
    EXPECT_EQ(CBattleRoom.nSide0Heroes, 1);
    EXPECT_EQ(CBattleRoom.nSide1HeroCount, 1);
    EXPECT_EQ(CBattleRoom.nSide0HeroCount, 1);
    EXPECT_EQ(CBattleRoom.nHeroTotal, 2);
    EXPECT_EQ(red->nHeroBlood, 300);  // the hero record's hp
    EXPECT_EQ(red->nHeroMaxBlood, 300);
    EXPECT_EQ(red->nSpeedValue, 40);
    // only the own seat gets its cooldowns from the records
    EXPECT_GT(CBattleRoom.seats[5].nWeaponCD, 0u);
    // The count starts at the full cool-down, not at 0.
    EXPECT_EQ(CBattleRoom.seats[5].nWeaponCDCount, CBattleRoom.seats[5].nWeaponCD);
    EXPECT_EQ(CBattleRoom.seats[0].nWeaponCD, 0u);
}

TEST_F(BattleTest, RoomWithoutTheOwnPlayerLeavesNoLocalHero) {
    GamePlayMode = 2;
    seat(1, 9001, 1, 1);
    start();
    // Set beforehand so that the check below can show that hero creation leaves the side alone
    // when no seat holds the own player.
    layer->SetColor(1);
    layer->addMyHeroSprite();
    EXPECT_EQ(layer->vecHeroList.size(), 1u);
    EXPECT_EQ(layer->GetMyHero(), nullptr);
    EXPECT_EQ(layer->GetColor(), 1);
    // These are the answers the getters fall back on without a local hero; callers can tell the
    // case by the seat -1, which no real seat uses.
    EXPECT_TRUE(layer->GetHeroStatus());
    EXPECT_EQ(layer->GetMyHeroSeatID(), -1);
    EXPECT_EQ(layer->GetHeroDriection(), 2);
}

TEST_F(BattleTest, LocalHeroStartsAtCellTwoOneAndTakesOneStepRight) {
    // Only the trial at level 2 takes over the carried 77 hit points. Level 0 of the same mode
    // starts at full strength although 77 is set there too.
    struct Case {
        int mode, trialLevel, carriedHp;
        bool full;
    } cases[] = {{0, 0, 0, true}, {1, 0, 77, true}, {1, 2, 77, false}};
    for (const Case& c : cases) {
        // Gives 0, 10 and 12 in a failure message: the tens are the mode, the ones the trial
        // level.
        SCOPED_TRACE(c.mode * 10 + c.trialLevel);
        GamePlayMode = c.mode;
        nPVELiLianID = c.trialLevel;
        nPVELilianBloodValue = c.carriedHp;
        CPlayerData.nAttr[15] = 1;  // weapon 1
        start();
        layer->SetColor(1);  // as the local battle's start sets it
        ASSERT_EQ(layer->addMyHeroSpriteSingle(), 1);
        TankSprite* hero = layer->GetMyHero();
        ASSERT_NE(hero, nullptr);
        const float t = T();
        // The hero is put at the centre of column 2, row 1, then moved by one step of speed 40.
        // The step goes right, so only x differs from the centre.
        EXPECT_FLOAT_EQ(hero->getPositionX(), 2.5f * t + GamePalyLayer::StepLength(40));
        EXPECT_FLOAT_EQ(hero->getPositionY(), 1.5f * t);
        EXPECT_EQ(hero->GetnTankRotaion(), 3);
        EXPECT_EQ(hero->nHeroBlood, c.full ? hero->nHeroMaxBlood : c.carriedHp);
        EXPECT_EQ(CBattleRoom.seats[0].nPlayerID, kMe);
        EXPECT_EQ(CBattleRoom.seats[0].nMoveState, 4);
        EXPECT_EQ(CBattleRoom.seats[0].nWeaponID, 1);
        EXPECT_EQ(CBattleRoom.nHeroTotal, 1);
        EXPECT_EQ(CBattleRoom.nSide1Heroes, 1);
        EXPECT_EQ(hero->GetHeroColor(), 1);
        EXPECT_EQ(hero->getLocalZOrder(), 4);
        EXPECT_GT(hero->nWeaponAttack, 0);
        EXPECT_EQ(hero->nBaseAttack, hero->nAttackValue);
        // Ends this case's scene so that the next start() begins with a fresh one; layer and hero
        // must not be used after it.
        director()->reset();
    }
}

TEST_F(BattleTest, LocalHeroNeedsAHeroRecord) {
    CPlayerData.nHeroID = 424242;
    start();
    // 0 reports the failure, where a created hero gives 1. Nothing half-made stays behind: neither
    // the local hero nor the list is filled.
    EXPECT_EQ(layer->addMyHeroSpriteSingle(), 0);
    EXPECT_EQ(layer->GetMyHero(), nullptr);
    EXPECT_TRUE(layer->vecHeroList.empty());
}

TEST_F(BattleTest, PreloadListByModeRecord) {
    struct Case {
        int mode;
        // Each flag switches on one check in the loop, so a new case with both false would test
        // nothing.
        bool fixedOnly, empty;
    } cases[] = {{1, true, false}, {0, false, true}, {3, false, true}};  // ids 0: no record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GamePlayMode = c.mode;
        start();
        EffectLoad fixed;
        // The expected list is built with the loader's own function, and whole vectors are
        // compared, so the order of these four ids matters as well as the pictures.
        for (int id : {1102, 1101, 1103, 1100}) fixed.AddEffectPhoto(id);
        if (c.empty) {
            EXPECT_EQ(layer->nEffectLoadCount, 0);
        }
        if (c.fixedOnly) {
            EXPECT_EQ(layer->effectLoad.vecPhotoPath, fixed.vecPhotoPath);
        }
        director()->reset();
    }
}

TEST_F(BattleTest, DropItemsInterleaveAndGoToBricksDrawnUnder29) {
    start();
    layer->SetColor(1);
    // bricks at (0,0), (1,0), (2,0), (0,1); stone at (1,1) is not kind 1
    map("3,2,m,\n1,2,\n1,1,1,\n");
    // key order: (0,0), (1,0), (2,0), (0,1); draws 28 (deal), 29 (skip), 0 (deal), 128 (deal)
    scriptRandom({28, 29, 0, 128});
    // The list takes one of each item per round until its amount is used: 102, 117, 152 in the
    // first round, then the second 102, four in all.
    layer->InitGamePickItemData(2);  // pairs (102, 2), (117, 1), (152, 1)
    EXPECT_EQ(layer->nPickItemCount, 4);
    // Five entries are compared although four are filled, to show that the list ends in 0.
    EXPECT_EQ(std::vector<int>(CBattleRoom.nPickItemList, CBattleRoom.nPickItemList + 5),
              (std::vector<int>{102, 117, 152, 102, 0}));
    struct { int c, r, item, index; } dealt[] = {{0, 0, 102, 0}, {1, 0, 0, 0}, {2, 0, 117, 1}, {0, 1, 152, 2}};
    // The item index moves on only when a brick is dealt: the draw 29 passes over (1,0), and (2,0)
    // then gets entry 1. A draw of 128 still deals, so draws are reduced before they are compared
    // with 29.
    for (auto d : dealt) {
        BlockSprite* b = layer->GetPostionBlock(d.c, d.r);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->nDropItemID, d.item) << d.c << "," << d.r;
        // The passed-over brick has index 0, as has the holder of the first item; only the item id
        // tells them apart.
        EXPECT_EQ(b->nDropIndex, d.index) << d.c << "," << d.r;
    }
}

TEST_F(BattleTest, DropItemsRunOutAndAMissingRowDealsNothing) {
    start();
    layer->SetColor(1);
    map("3,1,m,\n1,1,1,\n");
    // A leftover entry, to show that the list is wiped even when the row asked for does not exist.
    CBattleRoom.nPickItemList[7] = 55;
    layer->InitGamePickItemData(0);
    EXPECT_EQ(layer->nPickItemCount, 0);
    EXPECT_EQ(CBattleRoom.nPickItemList[7], 0);
    for (auto& b : layer->vecBlocks) EXPECT_EQ(b->nDropItemID, 0);
    // One draw for each brick, all low enough to deal, so the third brick gets the third entry,
    // 109, and the other three items stay undealt.
    scriptRandom({0, 0, 0});
    layer->InitGamePickItemData(1);  // (100, 3), (102, 2), (109, 1): 100 102 109 100 102 100
    EXPECT_EQ(layer->nPickItemCount, 6);
    EXPECT_EQ(layer->GetPostionBlock(2, 0)->nDropItemID, 109);
}

TEST_F(BattleTest, BattleAtlasesFollowTheModeRecordsMap) {
    struct Case {
        int mode, pvp, trial, map;
        const char* frame;
    } cases[] = {{1, 0, 0, kTrainingMap, "scene_atlas_1_0.png"}, {1, 0, 1, 2002, "scene_atlas_3_0.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // The cache is shared by the cases; without this a frame from the first could satisfy the
        // check of the second.
        eng::SpriteFrameCache::getInstance()->removeAll();
        GamePlayMode = c.mode;
        nGamePlayPVPID = c.pvp;
        nPVELiLianID = c.trial;
        start();
        layer->LoadGameResource();
        // The test sets only the mode and its record ids; the map id has to follow from them.
        EXPECT_EQ(nPlayMapID, c.map);
        EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.frame), nullptr);
        director()->reset();
    }
}

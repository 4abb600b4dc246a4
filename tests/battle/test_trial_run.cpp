// A trial level played headless on the training map with the battle made directly: the hero
// breaks the brick above it and picks up the potion it held into the first item slot, hides in
// the grass and comes out, kills the two standing monsters and takes the exit door; the next
// level's battle starts with the hero's hp carried over.
#include <filesystem>

#include "battle/BattleGlobals.h"
#include "battle/InputLayer.h"
#include "battle/PlayButtonSprite.h"
#include "battle/battle_fixture.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "engine/Backend.h"
#include "foundation/AppDelegate.h"
#include "foundation/tables/MapTables.h"

using namespace battletest;

namespace {
constexpr int kPotion = 102;
constexpr const char* kHudAtlas = "data/res/resources/IronquilResourcesData.plist";

class TrialRunTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // the HUD's buttons are frames of the resources atlas the loading screen brings in
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kHudAtlas));
        savedLoading_ = GetStartupHooks().loadingScene;
        // What the loading screen does for screen 1: the trial level's map, then the battle.
        GetStartupHooks().loadingScene = [this](int screen) -> eng::Scene* {
            requested.push_back(screen);
            if (screen != 1) return nullptr;
            TablesManager* tables = Singleton<TablesManager>::instance();
            const int levels = tables->GetVecPVELiLianDataSize();
            if (_pve_lilian_data_Info* level = tables->GetVecPVELiLianDataInfo(levels ? nPVELiLianID % levels : 0))
                nPlayMapID = level->MapID();
            return GamePalyLayer::scene();
        };
    }
    void TearDown() override {
        GetStartupHooks().loadingScene = savedLoading_;
        BattleTest::TearDown();
        eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kHudAtlas);
    }
    // Drives the hero with the stick to a cell's centre, x first, then y; false when it never
    // gets there. A walk that asks for another screen ends there: the battle goes at the frame's end.
    bool walkTo(int column, int row, int maxFrames = 600) {
        const eng::Vec2 to = layer->GetMapXYPosition(column, row);
        for (int i = 0; i < maxFrames && requested.empty(); ++i) {
            TankSprite* hero = layer->GetMyHero();
            if (!hero) return false;
            const eng::Vec2 d = to - hero->getPosition();
            const float step = GamePalyLayer::StepLength(hero->nSpeedValue) + 0.5f;
            if (std::fabs(d.x) >= step) layer->moveMyHeroSprite({d.x > 0 ? 1.0f : -1.0f, 0});
            else if (std::fabs(d.y) >= step) layer->moveMyHeroSprite({0, d.y > 0 ? 1.0f : -1.0f});
            else return true;
            frames(1);
        }
        return !requested.empty();
    }
    void face(const eng::Vec2& direction) {
        for (int i = 0; i < 2; ++i) layer->moveMyHeroSprite(direction), frames(1);
    }

    std::vector<int> requested;

private:
    std::function<eng::Scene*(int)> savedLoading_;
};

TEST_F(TrialRunTest, HidePickUpKillAndTakeTheDoorToTheNextLevel) {
    GamePlayMode = 1;
    nPlayMapID = kTrainingMap;
    nPVELiLianID = 0;
    start();
    for (int waited = 0; !layer->bGameRunning && waited < 400; ++waited) frames(1);
    ASSERT_TRUE(layer->bGameRunning);
    TankSprite* hero = layer->GetMyHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(CBattleRoom.nMonsterTotal, layer->nMonsterGroupCount) << "the level's cap is its count to kill";
    // This walk-through fights two standing monsters of its own instead of the level's list.
    layer->vecMonsterData.clear();
    for (const auto& m : layer->vecMonsterList) m->removeFromParent();
    layer->vecMonsterList.clear();
    layer->nMonsterGroupCount = CBattleRoom.nMonsterTotal = 2;
    InputLayer* hud = GetRunningInputLayer();
    ASSERT_NE(hud, nullptr);
    // the start countdown brings the HUD's buttons
    for (int waited = 0; !hud->GetItemButton(0) && waited < 600; ++waited) frames(1);
    ASSERT_NE(hud->GetItemButton(0), nullptr);
    EXPECT_EQ(hud->GetItemButton(0)->GetIcon(), nullptr) << "no item yet";

    // the brick above the start holds a potion
    BlockSprite* crate = layer->GetPostionBlock(2, 3);
    ASSERT_NE(crate, nullptr);
    layer->nPickItemCount = 1;
    CBattleRoom.nPickItemList[0] = kPotion;
    crate->nDropIndex = 0;
    standingMonster(9, 2);
    standingMonster(10, 2);

    face({0, 1});
    ASSERT_EQ(hero->GetnTankRotaion(), 4);
    ASSERT_TRUE(fireUntil([&] { return layer->GetPostionBlock(2, 3) == nullptr; }, 600)) << "the crate breaks";
    ASSERT_EQ(layer->vecDropItems.size(), 1u) << "and drops its potion";
    screenshot("trial_run_drop.png");

    // walking onto the potion's centre puts it into the first slot and on its HUD button
    EXPECT_EQ(CPlayerData.nAttr[20], 0);
    ASSERT_TRUE(walkTo(2, 3));
    frames(2);
    EXPECT_TRUE(layer->vecDropItems.empty()) << "picked up";
    EXPECT_EQ(CPlayerData.nAttr[20], kPotion * 65536 + 257);
    ASSERT_NE(hud->GetItemButton(0), nullptr);
    EXPECT_NE(hud->GetItemButton(0)->GetIcon(), nullptr) << "the potion shows on the first item button";

    // into the grass at (6, 3): hidden on its centre, seen again once out
    ASSERT_TRUE(walkTo(2, 2));
    ASSERT_TRUE(walkTo(6, 2));
    EXPECT_TRUE(hero->isVisible());
    BlockSprite* grass = layer->GetPostionBlock(6, 3);
    ASSERT_NE(grass, nullptr);
    ASSERT_EQ(grass->nBlockKind, 3);
    bool hidden = false, offCentreHidden = false;
    for (int i = 0; i < 200 && !hidden; ++i) {
        layer->moveMyHeroSprite({0, 1});
        frames(1);
        hidden = !hero->isVisible();
        if (hidden && hero->getPosition() != grass->getPosition()) offCentreHidden = true;
    }
    ASSERT_TRUE(hidden) << "the hero hides in the grass";
    EXPECT_FALSE(offCentreHidden) << "hidden only on the block's centre";
    EXPECT_TRUE(hero->bHidingInBlock);
    screenshot("trial_run_hidden.png");
    ASSERT_TRUE(walkTo(6, 4));
    frames(2);
    EXPECT_TRUE(hero->isVisible()) << "out of the grass";
    EXPECT_FALSE(hero->bHidingInBlock);

    // the door does nothing while monsters stand
    ASSERT_TRUE(walkTo(6, 2));
    ASSERT_TRUE(walkTo(7, 2));
    frames(3);
    EXPECT_TRUE(requested.empty());
    ASSERT_TRUE(walkTo(6, 2));

    // shoot the two monsters standing to the right, past the door
    face({1, 0});
    ASSERT_EQ(hero->GetnTankRotaion(), 3);
    ASSERT_TRUE(fireUntil([&] { return layer->vecMonsterList.empty(); }, 900)) << "both monsters die";
    frames(2);
    EXPECT_EQ(CBattleRoom.nMonsterKilled, 2);
    EXPECT_TRUE(layer->bLiLianDoorShown);
    screenshot("trial_run_cleared.png");

    // the door now leads on, once, with the hero's hp and defence
    hero->nHeroBlood = 123;
    const int defence = hero->nHeroDefense;
    ASSERT_TRUE(walkTo(7, 2, 300));
    EXPECT_EQ(requested, std::vector<int>{1}) << "the next level is asked for once";
    EXPECT_EQ(nPVELiLianID, 1);
    EXPECT_EQ(nPVELilianBloodValue, 123);
    EXPECT_EQ(nPVELilianDefValue, defence);
    EXPECT_EQ(GamePlayMode, 1);

    // the scene change happened at that frame's end: the next level's battle runs
    auto* next = dynamic_cast<GamePalyLayer*>(director()->getRunningScene()->getChildByTag(GamePalyLayer::kSceneTag));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, layer);
    layer = next;
    for (int waited = 0; !layer->bGameRunning && waited < 400; ++waited) frames(1);
    ASSERT_TRUE(layer->bGameRunning);
    ASSERT_NE(layer->GetMyHero(), nullptr);
    EXPECT_EQ(layer->GetMyHero()->nHeroBlood, 123) << "hp carried into the next level";
    EXPECT_EQ(nPlayMapID, 2002);
    frames(5);
    screenshot("trial_run_next_level.png");
}
}  // namespace

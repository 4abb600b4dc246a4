// A PVE copy played headless on the training map: the scripted player shoots the crate in its
// way, nothing is dropped, then it shoots a standing monster and the copy ends won with no report.
#include <filesystem>

#include "battle/BattleGlobals.h"
#include "battle/battle_fixture.h"
#include "battle/units/RoomReports.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Backend.h"

using namespace battletest;

namespace {
// The battle reports recorded instead of sent.
class ReportRecorder : public RoomReports {
public:
    void BattleReport(int type, int id, int room, int score, int result) override {
        reports.push_back({type, id, room, score, result});
    }
    std::vector<std::vector<int>> reports;
};

class PveRunTest : public BattleTest {
protected:
    void TearDown() override {
        RoomReports::Install(nullptr);
        BattleTest::TearDown();
    }
    ReportRecorder recorder;
};

TEST_F(PveRunTest, CrateBrokenMonsterKilledCopyWonWithoutReport) {
    RoomReports::Install(&recorder);
    ASSERT_TRUE(startTrainingCopy());
    TankSprite* hero = layer->GetMyHero();
    ASSERT_NE(hero, nullptr);

    // a monster stands two cells right of the hero's start
    ASSERT_NE(standingMonster(5, 1), nullptr);
    EXPECT_EQ(CBattleRoom.nMonsterTotal, 1);

    // face the brick above and shoot it away
    BlockSprite* crate = layer->GetPostionBlock(2, 3);
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->nBlockKind, 1);
    for (int i = 0; i < 3; ++i) layer->moveMyHeroSprite({0, 1}), frames(1);
    ASSERT_EQ(hero->GetnTankRotaion(), 4);
    const int pickBefore = int(layer->vecDropItems.size());
    EXPECT_TRUE(fireUntil([&] { return layer->GetPostionBlock(2, 3) == nullptr; }, 600)) << "the crate breaks";
    EXPECT_EQ(int(layer->vecDropItems.size()), pickBefore) << "no item table: nothing drops";
    EXPECT_FALSE(layer->bGameOver);
    screenshot("combat_pve_crate.png");

    // turn right and shoot the monster
    layer->moveMyHeroSprite({1, 0});
    frames(1);
    ASSERT_EQ(hero->GetnTankRotaion(), 3);
    EXPECT_TRUE(fireUntil([&] { return layer->vecMonsterList.empty(); }, 600)) << "the monster dies";
    frames(2);
    EXPECT_EQ(CBattleRoom.nMonsterKilled, 1);
    EXPECT_TRUE(layer->bGameOver);
    EXPECT_TRUE(layer->bBattleOver);
    EXPECT_EQ(layer->nBattleResult, 1);
    EXPECT_EQ(nGameBattleResult, 1);
    EXPECT_EQ(bGameFinished, 1);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(layer->GetMyHero(), hero) << "the hero lives";
    screenshot("combat_pve_won.png");
}
}  // namespace

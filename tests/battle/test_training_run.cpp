// The training map in mode 1 run headless for 600 frames: the hero walks on the grid under a
// scripted stick and the physics world stops it at a wall.
#include <filesystem>

#include "battle/units/BlockSprite.h"
#include "battle_fixture.h"
#include "engine/Backend.h"

using namespace battletest;

TEST_F(BattleTest, TrainingMapWalkStopsAtTheWall) {
    GamePlayMode = 1;
    nPlayMapID = kTrainingMap;
    start();
    int waited = 0;
    while (!layer->bGameRunning && waited < 400) {
        frames(1);
        ++waited;
    }
    ASSERT_TRUE(layer->bGameRunning);
    TankSprite* hero = layer->GetMyHero();
    ASSERT_NE(hero, nullptr);
    const float t = T();
    // the brick two rows above the start cell (2, 1) is the wall
    BlockSprite* wall = layer->GetPostionBlock(2, 3);
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->nBlockKind, 1);
    const float startX = hero->getPositionX();

    int frame = 0;
    std::vector<float> ys;
    for (; frame < 300; ++frame) {  // up
        layer->moveMyHeroSprite({0, 1});
        frames(1);
        ys.push_back(hero->getPositionY());
    }
    EXPECT_GT(ys[10], ys[0]) << "the hero walks";
    EXPECT_LT(hero->getPositionY(), 3 * t) << "it does not pass into the wall's cell";
    EXPECT_GT(hero->getPositionY(), 2 * t);
    EXPECT_NEAR(ys[299], ys[250], 4.0f) << "it stays stopped while pushing";
    EXPECT_NEAR(hero->getPositionX(), startX, 1.0f);
    EXPECT_EQ(hero->GetnTankRotaion(), 4);

    const float turnX = hero->getPositionX();
    for (; frame < 600; ++frame) {  // then left, to the field's left edge
        layer->moveMyHeroSprite({-1, 0});
        frames(1);
    }
    EXPECT_LT(hero->getPositionX(), turnX - t);
    EXPECT_GT(hero->getPositionX(), 0) << "the map edge holds it inside";
    EXPECT_EQ(hero->GetnTankRotaion(), 2);
    EXPECT_EQ(layer->nRunningFrames, 600);
    EXPECT_EQ(layer->getPosition(), layer->ptCamera);

    screenshot("battle_training_run.png");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TB_BINARY_DIR) / "battle_training_run.png"));
}

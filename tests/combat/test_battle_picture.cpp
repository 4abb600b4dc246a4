// A picture of the training map mid-fight, for a look: the hero shoots the brick in its way
// and the picture is taken while the brick's breaking shows and the next bullet flies.
#include <filesystem>

#include "battle/battle_fixture.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "support/gallery_picture.h"

using namespace battletest;

namespace {

void picture(const char* name) { testsupport::GalleryPicture(name); }

TEST_F(BattleTest, TrainingMapMidFightPicture) {
    ASSERT_TRUE(startTrainingCopy());
    TankSprite* hero = layer->GetMyHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(layer->GetPostionBlock(2, 3), nullptr);
    for (int i = 0; i < 3; ++i) layer->moveMyHeroSprite({0, 1}), frames(1);
    ASSERT_EQ(hero->GetnTankRotaion(), 4);

    // fire whenever the weapon is ready; once the brick is gone, wait for a bullet in flight
    auto flying = [&] { return layer->getChildByTag(BattleNodeTag::WeaponBullet) != nullptr; };
    int broke = -1, frame = 0;
    for (; frame < 900; ++frame) {
        if (layer->GetWeaponCanUse(kMe)) layer->SendBulletBomb(kMe, 6, hero->nWeaponID, hero->getPosition());
        frames(1);
        if (broke < 0 && layer->GetPostionBlock(2, 3) == nullptr) broke = frame;
        if (broke >= 0 && frame - broke >= 2 && flying()) break;
    }
    ASSERT_GE(broke, 0) << "the brick breaks";
    ASSERT_TRUE(flying()) << "a bullet flies";
    EXPECT_LT(frame - broke, 40) << "taken while the breaking still shows";

    picture("battle_training.png");

    // then the hero drives right along its row, out from under the stick
    const float startX = hero->getPositionX();
    for (int i = 0; i < 90; ++i) layer->moveMyHeroSprite({1, 0}), frames(1);
    EXPECT_GT(hero->getPositionX(), startX + 2 * T());
    picture("battle_training_clear.png");
}

}  // namespace

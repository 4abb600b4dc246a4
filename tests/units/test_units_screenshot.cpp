// A picture of the units as the battle draws them: a hero in each facing, a monster, a boss, a
// block, a sheep and the display-only hero figure. Written to the build tree for a look.
#include "battle/units/BlockSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/SheepSprite.h"
#include "battle/units/TankNBodySprite.h"
#include "battle/units/TankSprite.h"
#include "units/units_fixture.h"

using namespace unitstest;

namespace {
class UnitsScreenshotTest : public UnitsTest {};

eng::Color3B rgb(uint32_t px) { return {uint8_t(px >> 24), uint8_t(px >> 16), uint8_t(px >> 8)}; }
}  // namespace

TEST_F(UnitsScreenshotTest, HeroesInEachFacingBlockSheepAndFigure) {
    director()->setWinSize({900, 640});
    auto* bg = eng::LayerColor::create({235, 235, 220, 255});
    scene->addChild(bg, -1);
    std::vector<std::unique_ptr<Owned<TankSprite>>> units;
    const int facings[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        TankSprite* hero = TankSprite::initHeroType(100001);
        ASSERT_NE(hero, nullptr);
        units.emplace_back(std::make_unique<Owned<TankSprite>>(hero));
        layer->addChild(hero);
        hero->setPosition(90 + 120 * i, 420);
        hero->SetTankSpriteCached(false);
        hero->ShowTankRotation(facings[i]);
        hero->AddHeroColorFlag(i % 2);
        hero->nHeroMaxBlood = 400;
        hero->SetHeroBlood(100 * (i + 1));
        if (i == 0) hero->ShowChatMessage(1);
    }
    for (auto [id, x] : {std::pair{200001, 590}, std::pair{300005, 760}}) {
        TankSprite* other = TankSprite::initHeroType(id);
        ASSERT_NE(other, nullptr);
        units.emplace_back(std::make_unique<Owned<TankSprite>>(other));
        layer->addChild(other);
        other->setPosition(float(x), 420);
        other->ShowTankRotation(5);
        other->AddHeroColorFlag(2);
    }
    _pyItemInfo* rec = tables()->GetPyItemInfo(4);
    Owned<BlockSprite> block(BlockSprite::initBlockType(4, rec->strFrameName.c_str(), 0));
    ASSERT_TRUE(block);
    layer->addChild(block.get());
    block->setPosition(120, 150);

    TankSprite* sheeped = TankSprite::initHeroType(100001);
    units.emplace_back(std::make_unique<Owned<TankSprite>>(sheeped));
    layer->addChild(sheeped);
    sheeped->setPosition(330, 150);
    sheeped->ShowTankRotation(2);
    SheepSprite* sheep = SheepSprite::initSheepWithViews();
    ASSERT_NE(sheep, nullptr);
    sheep->setPosition(sheeped->fHeroWidth / 2, sheeped->fHeroHeight / 2);
    sheeped->addChild(sheep, 1);
    sheeped->HideHeroBody();
    sheep->setRotationValue(2);

    TankNBodySprite* fig = TankNBodySprite::initHeroType(100001);
    ASSERT_NE(fig, nullptr);
    layer->addChild(fig);
    fig->setPosition(560, 150);
    fig->ShowTankRotation(5);

    frames(2);
    std::string png = (fs::path(TB_BINARY_DIR) / "screenshots" / "units.png").string();
    fs::create_directories(fs::path(png).parent_path());
    auto backend = eng::createHeadlessBackend();
    ASSERT_TRUE(backend->open("units", eng::Size(900, 640)));
    director()->setBackend(backend.get());
    bool saved = director()->saveScreenshot(png);
    director()->setBackend(nullptr);
    ASSERT_TRUE(saved);

    eng::Texture2D* shot = eng::TextureCache::getInstance()->addImage(png);
    ASSERT_NE(shot, nullptr);
    auto at = [&](float x, float y) { return rgb(shot->getPixel(int(x), shot->getPixelsHigh() - 1 - int(y))); };
    // down view (the fourth hero): the face covers the lower middle; the back view has none there
    float W = units[0]->get()->fHeroWidth, H = units[0]->get()->fHeroHeight;
    auto local = [&](int i, float x, float y) { return at(90 + 120 * i - W / 2 + x, 420 - H / 2 + y); };
    EXPECT_EQ(local(3, W / 2, 10), (eng::Color3B{250, 240, 60}));
    EXPECT_NE(local(2, W / 2, 10), (eng::Color3B{250, 240, 60}));
    // the hidden body under the sheep draws no face and no head
    EXPECT_NE(at(330, 150 - H / 2 + 10), (eng::Color3B{250, 240, 60}));
    EXPECT_NE(at(330, 150 - H / 2 + 40), (eng::Color3B{240, 170, 90}));
    // the block's picture stands where it was put
    EXPECT_EQ(at(120, 150), (eng::Color3B{150, 110, 70}));
}

// A headless run of the training map 2001 in the single-device copy mode: the real battle scene,
// driven by injected touches on the stick and the fire button, with a screenshot of the HUD.
#include <filesystem>

#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/JoyStickCtrl.h"
#include "battle/PlayButtonSprite.h"
#include "battle/units/TankSprite.h"
#include "battle/BattleGlobals.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "support/scratch_dir.h"
#include "support/training_battle.h"

namespace {

using namespace eng;

TEST(HudBattleRun, TrainingMapDrivenByTouches) {
    testsupport::ScratchDir writable("tb_hud_run");
    ASSERT_TRUE(testsupport::StartPackagedBattleEngine(writable.path().string()));
    Director* director = Director::getInstance();
    auto* fu = FileUtils::getInstance();
    Scene* battle = testsupport::TrainingBattleScene();
    ASSERT_NE(battle, nullptr);
    director->runWithScene(battle);
    InputLayer* hud = testsupport::StepUntilBattleStarts();
    ASSERT_NE(hud, nullptr);
    GamePalyLayer* field = GetRunningGamePalyLayer();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetMyHero(), nullptr);
    ASSERT_NE(hud->GetJoyStick(), nullptr);

    const Vec2 stick = hud->GetJoyStick()->getPosition();
    const Vec2 before = field->GetMyHero()->getPosition();
    EventDispatcher* input = director->getEventDispatcher();
    input->touchBegan(1, stick + Vec2(100, 0));  // past the dead radius (80), on the pad
    director->stepFrames(40);
    const Vec2 during = field->GetMyHero()->getPosition();
    input->touchBegan(2, hud->GetAttackButton()->getPosition());
    input->touchEnded(2, hud->GetAttackButton()->getPosition());
    director->stepFrames(2);
    const std::string shot = std::string(TB_BINARY_DIR) + "/hud_battle_2001.png";
    std::unique_ptr<Backend> backend = createHeadlessBackend();
    ASSERT_TRUE(backend->open("hud", director->getWinSize()));
    director->setBackend(backend.get());
    const bool saved = director->saveScreenshot(shot);
    director->setBackend(nullptr);
    ASSERT_TRUE(saved);
    input->touchEnded(1, stick);
    director->stepFrames(5);
    EXPECT_NE(before, during);  // the stick walked the hero
    EXPECT_EQ(hud->GetJoyStick()->getVelocity(), Vec2(0, 0));
    EXPECT_TRUE(std::filesystem::exists(shot));

    director->reset();
    fu->reset();
    ResetGlobalData();
}

}  // namespace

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

// One finger works the stick and another the fire button, so the test also shows that a held walk
// does not block a shot.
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
    // Finger 1 stays down until the end of the test, so all that follows up to its touchEnded
    // happens on a walking hero.
    input->touchBegan(1, stick + Vec2(100, 0));  // past the dead radius (80), on the pad
    director->stepFrames(40);
    const Vec2 during = field->GetMyHero()->getPosition();
    // Counted after the walk and just before the tap, so bullets already in the list cannot
    // satisfy the check below.
    const size_t shotsBefore = field->vecBulletThrow.size();
    input->touchBegan(2, hud->GetAttackButton()->getPosition());  // fires while the stick is held
    input->touchEnded(2, hud->GetAttackButton()->getPosition());
    director->stepFrames(2);
    EXPECT_GT(field->vecBulletThrow.size(), shotsBefore);
    const std::string shot = std::string(TB_BINARY_DIR) + "/hud_battle_2001.png";
    // The backend serves the screenshot alone; the frames before it are stepped without this one.
    std::unique_ptr<Backend> backend = createHeadlessBackend();
    ASSERT_TRUE(backend->open("hud", director->getWinSize()));
    director->setBackend(backend.get());
    // The result is kept and asserted only after the backend is detached. A failing ASSERT returns
    // from the test and destroys the backend, and the director would still hold the plain pointer
    // to it.
    const bool saved = director->saveScreenshot(shot);
    director->setBackend(nullptr);
    ASSERT_TRUE(saved);
    input->touchEnded(1, stick);
    director->stepFrames(5);
    EXPECT_NE(before, during);  // the stick walked the hero
    EXPECT_EQ(hud->GetJoyStick()->getVelocity(), Vec2(0, 0));
    EXPECT_TRUE(std::filesystem::exists(shot));

    // This test has no fixture, so it resets the director, the file lookup and the global data
    // itself, in the order HeldStickTest uses in TearDown.
    director->reset();
    fu->reset();
    ResetGlobalData();
}

// The training battle started and stepped to its first playable frame; every test ends it.
class HeldStickTest : public ::testing::Test {
protected:
    // Each step needs the one before it: engine, scene, running scene, HUD, field. A failed ASSERT
    // here makes the test framework skip the test body, so the tests use hud, field and input
    // without checking them.
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartPackagedBattleEngine(writable.path().string()));
        Scene* battle = testsupport::TrainingBattleScene();
        ASSERT_NE(battle, nullptr);
        Director::getInstance()->runWithScene(battle);
        hud = testsupport::StepUntilBattleStarts();
        ASSERT_NE(hud, nullptr);
        field = GetRunningGamePalyLayer();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->GetMyHero(), nullptr);
        ASSERT_NE(hud->GetJoyStick(), nullptr);
        stick = hud->GetJoyStick()->getPosition();
        input = Director::getInstance()->getEventDispatcher();
    }
    // Runs even when SetUp stopped halfway, so it goes through the singletons and touches none of
    // the pointers below.
    void TearDown() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->reset();
        ResetGlobalData();
    }
    float heroX() const { return field->GetMyHero()->getPosition().x; }

    // With the finger held still, the hero keeps walking right frame after frame; once lifted it
    // stands.
    void ExpectWalksRightWhileHeldThenStops() {
        // Each window of 8 frames is measured from where the last one ended and must gain more
        // than 8 points. From 200 the hero must pass 208; if he reached 214, the next window must
        // pass 222. One early jump followed by standing still therefore fails.
        float x = heroX();
        for (int window = 0; window < 3; ++window) {
            Director::getInstance()->stepFrames(8);
            EXPECT_GT(heroX(), x + 8) << "window " << window << " of the held stick";
            x = heroX();
        }
        // Lifted while still 100 points off centre, so the stop must come from the release and not
        // from a return to the middle.
        input->touchEnded(1, stick + Vec2(100, 0));
        // One frame lets the release take effect; after that x may not change at all in ten
        // frames.
        Director::getInstance()->stepFrames(1);
        x = heroX();
        Director::getInstance()->stepFrames(10);
        EXPECT_EQ(heroX(), x) << "the lifted stick still walks the hero";
        EXPECT_EQ(hud->GetJoyStick()->getVelocity(), Vec2(0, 0));
    }

    // Destroyed with the fixture, after TearDown, so it outlives the engine started on its path.
    testsupport::ScratchDir writable{"tb_hud_held"};
    InputLayer* hud = nullptr;
    GamePalyLayer* field = nullptr;
    EventDispatcher* input = nullptr;
    Vec2 stick;
};

TEST_F(HeldStickTest, FingerPutDownOffCentreAndHeld) {
    input->touchBegan(1, stick + Vec2(100, 0));
    ExpectWalksRightWhileHeldThenStops();
}

// The finger lands on the exact centre, which gives no direction, and then jumps 100 points
// without any step between. The single move event has to be enough to start the walk.
TEST_F(HeldStickTest, FingerSlidOutFromTheCentreInOneMoveAndHeld) {
    input->touchBegan(1, stick);
    Director::getInstance()->stepFrames(2);
    input->touchMoved(1, stick + Vec2(100, 0));
    ExpectWalksRightWhileHeldThenStops();
}

// The one move crosses the centre from 100 points left to 100 points right. A single frame later
// the velocity must already point right, before the longer walk is checked.
TEST_F(HeldStickTest, FingerSlidFromOneSideToTheOtherFollowsTheFinger) {
    input->touchBegan(1, stick + Vec2(-100, 0));
    Director::getInstance()->stepFrames(4);
    input->touchMoved(1, stick + Vec2(100, 0));
    Director::getInstance()->stepFrames(1);
    EXPECT_GT(hud->GetJoyStick()->getVelocity().x, 0) << "the stick lags behind the finger";
    ExpectWalksRightWhileHeldThenStops();
}

}  // namespace

// A driven run of the training map 2001 with the TV controller on top of the real battle scene:
// the host's input script (the --input format) plays a game controller's d-pad, stick, fire
// button and pointer mode and the back key through the engine's dispatch, frame by frame; screenshots are written
// beside the build (tv_drive_*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleGlobals.h"
#include "battle/ExitGameLayer.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/TVGameController.h"
#include "battle/TVGameCtrlDescLayer.h"
#include "battle/units/TankSprite.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "host/InputScript.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/StartFlowScenes.h"
#include "support/scratch_dir.h"
#include "support/training_battle.h"

namespace {

using namespace eng;

// Frames count from the first frame after the countdown let the player move.
constexpr const char* kScript = R"(# a controller drives the hero right, stops, walks up by the stick, fires, then the back key
1 pad 0 connect
10 pad 0 down dpright
70 pad 0 up dpright
90 pad 0 axis lefty -0.9
150 pad 0 axis lefty 0
160 pad 0 down a
161 pad 0 up a
180 key down back
181 key up back
# pointer mode: the d-pad takes the pointer (4 px a frame) onto the dialog's no button, the left
# shoulder clicks there, and pointer mode is switched off again
190 pad 0 down start
191 pad 0 up start
200 pad 0 down dpright
225 pad 0 up dpright
230 pad 0 down dpdown
245 pad 0 up dpdown
250 pad 0 down leftshoulder
251 pad 0 up leftshoulder
270 pad 0 down start
271 pad 0 up start
)";

class TvBattleDrive : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TB_TV_REMOTE_PORT", "0", 1);
        ASSERT_TRUE(testsupport::StartPackagedBattleEngine(writable.path().string()));
    }
    void TearDown() override {
        director()->reset();
        FileUtils::getInstance()->reset();
        ResetGlobalData();
        unsetenv("TB_TV_REMOTE_PORT");
    }
    static Director* director() { return Director::getInstance(); }
    static void screenshot(const std::string& name) {
        std::unique_ptr<Backend> backend = createHeadlessBackend();
        ASSERT_TRUE(backend->open("tv", director()->getWinSize()));
        director()->setBackend(backend.get());
        const std::string path = std::string(TB_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(director()->saveScreenshot(path));
        director()->setBackend(nullptr);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    testsupport::ScratchDir writable{"tb_tv_drive"};
};

TEST_F(TvBattleDrive, ControllerScriptMovesTheHeroAndTheBackKeyAsksToExit) {
    std::vector<host::ScriptedInput> script;
    std::string error;
    ASSERT_TRUE(host::parseInputScript(kScript, host::InputScriptLimits{1136, 640, 400}, script, error)) << error;

    Scene* battle = testsupport::TrainingBattleScene();
    ASSERT_NE(battle, nullptr);
    auto* tvc = TVGameController::create();
    ASSERT_NE(tvc, nullptr);
    battle->addChild(tvc, 3, TVGameController::kSceneTag);
    director()->runWithScene(battle);

    ASSERT_NE(testsupport::StepUntilBattleStarts(), nullptr);
    GamePalyLayer* field = GetRunningGamePalyLayer();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetMyHero(), nullptr);

    host::InputPlayer player(script, 640);
    std::vector<Vec2> at(1, field->GetMyHero()->getPosition());  // at[f]: the hero after frame f
    for (int frame = 1; frame <= 400; ++frame) {
        player.post(frame, *director()->getEventDispatcher());
        director()->stepFrames(1);
        ASSERT_NE(field->GetMyHero(), nullptr) << "frame " << frame;
        at.push_back(field->GetMyHero()->getPosition());
        if (frame == 50) screenshot("tv_drive_right.png");
        if (frame == 130) screenshot("tv_drive_stick_up.png");
        if (frame == 185) {
            screenshot("tv_drive_exit_dialog.png");
            auto* d = dynamic_cast<ExitGameLayer*>(tvc->getChildByTag(TVGameController::kExitDialogTag));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->GetQuestionLabel()->getString(), ExitGameLayer::kQuestion);
        }
        if (frame == 248) screenshot("tv_drive_pointer_on_no.png");
    }
    EXPECT_TRUE(player.done());

    // The d-pad walks the hero right while held, and the key-up stops it.
    EXPECT_GT(at[69].x, at[10].x + 20);
    EXPECT_FLOAT_EQ(at[69].y, at[10].y);
    EXPECT_EQ(at[89], at[75]);
    // The stick pushed up walks it up, and back at rest stops it.
    EXPECT_GT(at[149].y, at[90].y + 20);
    EXPECT_EQ(at[175], at[155]);
    // The back key opened the confirmation (checked at frame 185); in pointer mode the d-pad left
    // the hero where it stood, and the simulated touch on no closed the dialog.
    EXPECT_EQ(at[265], at[185]);
    EXPECT_EQ(tvc->GetPointer()->getPosition(), Vec2(668, 260));
    EXPECT_EQ(tvc->getChildByTag(TVGameController::kExitDialogTag), nullptr);
    EXPECT_FALSE(bSwitchPadBeMouse);
}

// The help scene from outside: its layout picture, then a controller key leads on to the real
// network selection screen through the start flow's wiring.
TEST_F(TvBattleDrive, HelpSceneLeadsToNetworkSelectionOnAControllerKey) {
    std::vector<host::ScriptedInput> script;
    std::string error;
    ASSERT_TRUE(host::parseInputScript("1 pad 0 connect\n5 pad 0 down a\n6 pad 0 up a\n",
                                       host::InputScriptLimits{1136, 640, 20}, script, error))
        << error;
    RegisterStartFlowScenes();
    director()->runWithScene(TVGameCtrlDescLayer::scene());
    host::InputPlayer player(script, 640);
    for (int frame = 1; frame <= 20; ++frame) {
        player.post(frame, *director()->getEventDispatcher());
        director()->stepFrames(1);
        if (frame == 3) {
            ASSERT_NE(director()->getRunningScene()->getChildByTag(TVGameCtrlDescLayer::kSceneTag), nullptr);
            screenshot("tv_help.png");
        }
    }
    Scene* now = director()->getRunningScene();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->getChildByTag(TVGameCtrlDescLayer::kSceneTag), nullptr);
    bool selection = false;
    for (Node* c : now->getChildren()) selection |= dynamic_cast<NetowrkSelectLayer*>(c) != nullptr;
    EXPECT_TRUE(selection);
    EXPECT_EQ(VJoyStickSocket, -1);  // the help scene's controller is gone, and with it the socket
    screenshot("tv_help_then_selection.png");
}

}  // namespace

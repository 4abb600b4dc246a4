#pragma once
// The packaged training battle on the headless engine, as the driven runs start it: every table
// and the battle's atlases loaded over the packaged root, the training map 2001 in the copy mode
// with the packaged hero, and the frames stepped until the countdown lets the player move.
#include <string>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace testsupport {

// The engine over the packaged root with a 1136 × 640 window; false when it cannot start.
inline bool StartPackagedBattleEngine(const std::string& writable) {
    if (!eng::initEngineHeadless()) return false;
    ResetGlobalData();
    ResetBattleGlobals();
    eng::Audio::install(std::make_unique<eng::RecordingAudio>());
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    fu->setWritablePath(writable);
    strWritePath = writable + "/";
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setWinSize({1136, 640});
    Singleton<TablesManager>::instance()->LoadTables();
    for (const char* atlas : {"IronquilSand.plist", "data/res/resources/IronquilResourcesData.plist",
                              "data/res/resources/IronquilResourcesbk.plist",
                              "data/res/resources/IronquilResourceIcon.plist"})
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas);
    return true;
}

// The training battle's scene (not yet running), or null.
inline eng::Scene* TrainingBattleScene() {
    GamePlayMode = 0;
    nPlayMapID = 2001;
    nGamePlayPVEID = 11;
    CPlayerData.nPlayerID = 7;
    CPlayerData.nHeroID = 100001;
    CPlayerData.nAttr[15] = 1;
    CPlayerData.nAttr[17] = 1100;
    CPlayerData.nAttr[20] = (101 << 16) | 3;
    return GamePalyLayer::scene();
}

// Steps the running battle until its HUD lets the player move, at most 3000 frames; the HUD, or
// null when it never did.
inline InputLayer* StepUntilBattleStarts() {
    InputLayer* hud = nullptr;
    for (int i = 0; i < 3000 && !(hud && hud->IsGameStarted()); ++i) {
        eng::Director::getInstance()->stepFrames(1);
        hud = GetRunningInputLayer();
    }
    return hud && hud->IsGameStarted() ? hud : nullptr;
}

}  // namespace testsupport

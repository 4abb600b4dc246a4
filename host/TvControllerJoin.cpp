/*
 * Looks for a controller by its tag in the running scene before creating one, so repeated calls,
 * even one per frame, leave a single layer.
 */
#include "host/TvControllerJoin.h"

#include "battle/GamePalyLayer.h"
#include "battle/TVGameController.h"
#include "engine/Director.h"

namespace host {

void JoinTvController() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || !GetRunningGamePalyLayer() || scene->getChildByTag(TVGameController::kSceneTag)) return;
    if (TVGameController* controller = TVGameController::create())
        scene->addChild(controller, 3, TVGameController::kSceneTag);
}

}  // namespace host

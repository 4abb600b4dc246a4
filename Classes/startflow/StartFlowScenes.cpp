#include "startflow/StartFlowScenes.h"

#include "foundation/AppDelegate.h"
#include "startflow/CreateRoleLayer.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/StoryLayer.h"
#include "startflow/StratGameLayer.h"
#include "startflow/TransitionLoadingLayer.h"
#include "startflow/UserLoginLayer.h"

void RegisterStartFlowScenes() {
    TransitionLoadingLayer::RegisterScene(kScreenNetworkSelect, [] { return NetowrkSelectLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenUpdate, [] { return StratGameLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenStory, [] { return StoryLayer::scene(1); });
    TransitionLoadingLayer::RegisterScene(kScreenLogin, [] { return UserLoginLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenRoleCreate, [] { return CreateRoleLayer::scene(); });
    StartupHooks& hooks = GetStartupHooks();
    hooks.firstScene = [] { return NetowrkSelectLayer::scene(); };
    hooks.loadingScene = [](int id) { return TransitionLoadingLayer::scene(id); };
}

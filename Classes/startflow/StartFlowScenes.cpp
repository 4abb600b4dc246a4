/*
 * Fills the tables and hooks through which other code reaches the start flow's screens without
 * including them. What is stored are functions, so no screen is built until one is called. It has
 * to run before a loading screen is asked for one of these targets or the first scene is
 * requested.
 */
#include "startflow/StartFlowScenes.h"

#include "battle/GamePalyLayer.h"
#include "foundation/AppDelegate.h"
#include "net/EventLayer.h"
#include "startflow/CreateRoleLayer.h"
#include "startflow/GuideLayer.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/StoryLayer.h"
#include "startflow/StratGameLayer.h"
#include "startflow/TransitionLoadingLayer.h"
#include "startflow/UserLoginLayer.h"

void RegisterStartFlowScenes() {
    TransitionLoadingLayer::RegisterScene(kScreenNetworkSelect, [] { return NetowrkSelectLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenUpdate, [] { return StratGameLayer::scene(); });
    // The story is entered at page 1; StoryLayer builds the later pages itself, outside this
    // registry.
    TransitionLoadingLayer::RegisterScene(kScreenStory, [] { return StoryLayer::scene(1); });
    TransitionLoadingLayer::RegisterScene(kScreenLogin, [] { return UserLoginLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenRoleCreate, [] { return CreateRoleLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenMainMenu, [] { return MainMenuLayer::scene(); });
    EventLayer::guideAction = RunGuideAction;
    GamePalyLayer::GuideLayerFactory() = []() -> eng::Layer* { return GuideLayer::create(); };
    StartupHooks& hooks = GetStartupHooks();
    hooks.firstScene = [] { return NetowrkSelectLayer::scene(); };
    hooks.loadingScene = [](int id) { return TransitionLoadingLayer::scene(id); };
}

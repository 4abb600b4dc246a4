/*
 * Stores functions that build the first scene and the loading screen, and registers network
 * selection as a loading target; nothing is built here.
 */
#include "startflow/StartFlowSetup.h"

#include "foundation/AppDelegate.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

void InstallStartFlow() {
    StartupHooks& hooks = GetStartupHooks();
    hooks.firstScene = [] { return NetowrkSelectLayer::scene(); };
    hooks.loadingScene = [](int id) { return TransitionLoadingLayer::scene(id); };
    TransitionLoadingLayer::RegisterScene(kScreenNetworkSelect, [] { return NetowrkSelectLayer::scene(); });
}

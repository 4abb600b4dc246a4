#include "host/GameSetup.h"

#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

GameSetup InstallGame(const DesktopHostSettings& settings, bool useSecretService) {
    GameSetup g;
    g.activity = std::make_unique<DesktopHostActivity>(settings);
    SetHostActivity(g.activity.get());

    StartupHooks& hooks = GetStartupHooks();
    hooks.firstScene = [] { return NetowrkSelectLayer::scene(); };
    hooks.loadingScene = [](int id) { return TransitionLoadingLayer::scene(id); };
    TransitionLoadingLayer::RegisterScene(kScreenNetworkSelect, [] { return NetowrkSelectLayer::scene(); });

    AppDelegate::StoreFactory store;
    if (useSecretService) store = [] { return CreateSecretServiceStore(); };
    g.delegate = std::make_unique<AppDelegate>(store);
    return g;
}

void UninstallGame(GameSetup& g) {
    SetHostActivity(nullptr);
    GetStartupHooks() = {};
    TransitionLoadingLayer::ClearScenes();
    g.delegate.reset();
    g.activity.reset();
}

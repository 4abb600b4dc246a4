#include "host/GameSetup.h"

#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

#include "net/MessageCommand.h"

HostedGame::HostedGame(const DesktopHostSettings& settings, bool useSecretService)
    : activity_(std::make_unique<DesktopHostActivity>(settings)) {
    SetHostActivity(activity_.get());

    StartupHooks& hooks = GetStartupHooks();
    hooks.firstScene = [] { return NetowrkSelectLayer::scene(); };
    hooks.loadingScene = [](int id) { return TransitionLoadingLayer::scene(id); };
    hooks.exitRoom = [](int roomId, int seat) {
        return Singleton<MessageCommand>::instance()->ProcessExitRoomPacket(roomId, seat);
    };
    TransitionLoadingLayer::RegisterScene(kScreenNetworkSelect, [] { return NetowrkSelectLayer::scene(); });

    AppDelegate::StoreFactory store;
    if (useSecretService) store = [] { return CreateSecretServiceStore(); };
    delegate_ = std::make_unique<AppDelegate>(store);
}

HostedGame::~HostedGame() {
    SetHostActivity(nullptr);
    GetStartupHooks() = {};
    TransitionLoadingLayer::ClearScenes();
}

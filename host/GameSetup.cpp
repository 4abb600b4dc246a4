#include "host/GameSetup.h"

#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/dispatch/PacketDispatcher.h"
#include "startflow/StartFlowSetup.h"
#include "startflow/TransitionLoadingLayer.h"

HostedGame::HostedGame(const DesktopHostSettings& settings, bool useSecretService)
    : activity_(std::make_unique<DesktopHostActivity>(settings)) {
    SetHostActivity(activity_.get());

    InstallStartFlow();
    dispatch::InstallDispatcher();
    StartupHooks& hooks = GetStartupHooks();
    hooks.exitRoom = [](int roomId, int seat) {
        return Singleton<MessageCommand>::instance()->ProcessExitRoomPacket(roomId, seat);
    };

    AppDelegate::StoreFactory store;
    if (useSecretService) store = [] { return CreateSecretServiceStore(); };
    delegate_ = std::make_unique<AppDelegate>(store);
}

HostedGame::~HostedGame() {
    SetHostActivity(nullptr);
    GetStartupHooks() = {};
    EventLayer::dispatcher = nullptr;
    TransitionLoadingLayer::ClearScenes();
}

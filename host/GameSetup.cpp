#include "host/GameSetup.h"

#include <cstdlib>

#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "lobby/LobbyScenes.h"
#include "net/NetThreads.h"
#include "net/dispatch/PacketDispatcher.h"
#include "screens/ScreenPopups.h"
#include "startflow/StartFlowScenes.h"
#include "startflow/StratGameLayer.h"
#include "startflow/TransitionLoadingLayer.h"

HostedGame::HostedGame(const DesktopHostSettings& settings, bool useSecretService)
    : activity_(std::make_unique<DesktopHostActivity>(settings)) {
    SetHostActivity(activity_.get());

    StartupHooks& hooks = GetStartupHooks();
    RegisterStartFlowScenes();
    RegisterLobbyScenes();
    RegisterScreenPopups();
    dispatch::InstallDispatcher();
    // The update host's port is 8081; a run against a local test host names its own.
    if (const char* v = std::getenv("TB_UPDATE_PORT"); v && *v) {
        const int port = std::atoi(v);
        if (port > 0 && port < 65536) nUpdateHostPort = port;
    }
    hooks.exitRoom = [](int roomId, int seat) {
        return Singleton<MessageCommand>::instance()->ProcessExitRoomPacket(roomId, seat);
    };

    AppDelegate::StoreFactory store;
    if (useSecretService) store = [] { return CreateSecretServiceStore(); };
    delegate_ = std::make_unique<AppDelegate>(store);
}

HostedGame::~HostedGame() {
    // The connection threads end before the program does (a thread object still running at exit
    // would abort it).
    ResetConnectionState(1000);
    SetHostActivity(nullptr);
    GetStartupHooks() = {};
    EventLayer::dispatcher = nullptr;
    TransitionLoadingLayer::ClearScenes();
}

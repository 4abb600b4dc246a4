#include "lobby/LobbyScenes.h"

#include "lobby/CreateRoomLayer.h"
#include "lobby/PlayerInfoLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

void RegisterLobbyScenes() {
    TransitionLoadingLayer::RegisterScene(kScreenRoom, [] { return CreateRoomLayer::scene(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kPlayerCard, [](int) { return PlayerInfoLayer::create(); });
}

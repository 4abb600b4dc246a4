#include "lobby/LobbyScenes.h"

#include "lobby/ArenaLayer.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/PlayerInfoLayer.h"
#include "lobby/SelectMapLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

void RegisterLobbyScenes() {
    TransitionLoadingLayer::RegisterScene(kScreenRoom, [] { return CreateRoomLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenArena, [] { return ArenaLayer::scene(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kPlayerCard, [](int) { return PlayerInfoLayer::create(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kMapPicker, [](int) -> eng::Node* {
        SelectMapLayer* picker = SelectMapLayer::create();
        if (picker) picker->CreateLayer(0);
        return picker;
    });
}

/*
 * Ties the lobby's screens to the places that open them by id. One call hands creation functions
 * to the scene loader, the room and the main menu. Nothing is built at that moment: each function
 * makes its screen when it is run. The call has to come before the first request for one of these
 * ids.
 */
#include "lobby/LobbyScenes.h"

#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "lobby/CreateMapLayer.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/FightChoiceLayer.h"
#include "lobby/PlayerInfoLayer.h"
#include "lobby/PveSelectLayer.h"
#include "lobby/RoomWarLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

void RegisterLobbyScenes() {
    TransitionLoadingLayer::RegisterScene(kScreenRoom, [] { return CreateRoomLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenPveWorld, [] { return FightChoiceLayer::scene(); });
    TransitionLoadingLayer::RegisterScene(kScreenMapEditor, [] { return CreateMapLayer::scene(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kPlayerCard, [](int) { return PlayerInfoLayer::create(); });
    // Co-op and union rooms pick their copy in the copy list, at 1.15 times the UI scale.
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kCopyPicker, [](int) -> eng::Node* {
        // A failed creation skips the scaling and is passed on as null.
        PveSelectLayer* list = PveSelectLayer::create();
        if (list) list->SetScaleValue(1.15f * nScaleUIPercent);
        return list;
    });
    MainMenuExtLayer::RegisterPopup(FriendWarLayer::kTag, [] { return FriendWarLayer::create(); });
    MainMenuExtLayer::RegisterPopup(BossWarLayer::kTag, [] { return BossWarLayer::create(); });
}

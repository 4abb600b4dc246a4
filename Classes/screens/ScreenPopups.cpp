#include "screens/ScreenPopups.h"

#include "lobby/CreateRoomLayer.h"
#include "screens/BackpackLayer.h"
#include "screens/MailLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/TransitionLoadingLayer.h"

void RegisterScreenPopups() {
    // One line per screen: MainMenuExtLayer::RegisterPopup(id, factory) and, for the popups the
    // rooms open too, CreateRoomLayer::RegisterPopup(kind, factory).
    MainMenuExtLayer::RegisterPopup(BackpackLayer::kTag, [] { return BackpackLayer::create(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kBackpack, [](int) { return BackpackLayer::create(); });
    TransitionLoadingLayer::RegisterScene(BackpackLayer::kTag, [] { return BackpackLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(MailLayer::kTag, [] { return MailLayer::create(); });
    TransitionLoadingLayer::RegisterScene(MailLayer::kTag, [] { return MailLayer::scene(); });
}

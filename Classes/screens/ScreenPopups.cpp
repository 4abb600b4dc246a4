#include "screens/ScreenPopups.h"

#include "screens/FriendLayer.h"
#include "screens/GameShareLayer.h"
#include "screens/HeroLeaderLayer.h"
#include "screens/ShareLayer.h"
#include "screens/TaskLayer.h"
#include "screens/WebPageLayers.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/TransitionLoadingLayer.h"

void RegisterScreenPopups() {
    // One line per screen: MainMenuExtLayer::RegisterPopup(id, factory) and, for the popups the
    // rooms open too, CreateRoomLayer::RegisterPopup(kind, factory).
    MainMenuExtLayer::RegisterPopup(TaskLayer::kTag, [] { return TaskLayer::create(); });
    MainMenuExtLayer::RegisterPopup(HeroLeaderLayer::kTag, [] { return HeroLeaderLayer::create(); });
    MainMenuExtLayer::RegisterPopup(FriendLayer::kTag, [] { return FriendLayer::create(); });
    TransitionLoadingLayer::RegisterScene(FriendLayer::kTag, [] { return FriendLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(ClientServiceLayer::kTag, [] { return ClientServiceLayer::create(); });
    MainMenuExtLayer::RegisterPopup(NoticeLayer::kTag, [] { return NoticeLayer::create(); });
    TransitionLoadingLayer::RegisterScene(NoticeLayer::kTag, [] { return NoticeLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(GameShareLayer::kTag, [] { return GameShareLayer::create(); });
    MainMenuExtLayer::ShareLayerFactory() = [] { return ShareLayer::create(); };
}

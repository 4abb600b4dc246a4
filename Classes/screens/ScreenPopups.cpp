/*
 * Connects the popup and scene classes to the hosts that open them, by storing small factory
 * functions in each host's registry. The town's menu and the transition loader are keyed by the
 * screen's own tag, the room screen and the arena by their own kind constants. Nothing is created
 * during registration: a factory makes a new layer when its host calls it. The two templates serve
 * the room screen and the arena, which need the popup scaled, and for chat also fitted with a text
 * box, before they get it.
 */
#include "screens/ScreenPopups.h"

#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "lobby/ArenaLayer.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/FightChoiceLayer.h"
#include "screens/BackpackLayer.h"
#include "screens/CastleLayer.h"
#include "screens/ChatDialogLayer.h"
#include "screens/ChongZhiLayer.h"
#include "screens/DailyGiftLayer.h"
#include "screens/DailyPrivilegeLayer.h"
#include "screens/DailySignInLayer.h"
#include "screens/FriendLayer.h"
#include "screens/GameSettingLayer.h"
#include "screens/GameShareLayer.h"
#include "screens/HeroLeaderLayer.h"
#include "screens/MailLayer.h"
#include "screens/MineLayer.h"
#include "screens/OnlineGiftLayer.h"
#include "screens/ShareLayer.h"
#include "screens/ShopLayer.h"
#include "screens/TaskLayer.h"
#include "screens/WebPageLayers.h"
#include "screens/WinHouseLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/PopupHost.h"

namespace {

// The room screen and the room list ask only for the popup: its scale and its text box are made
// here, as the town's host makes them.
template <class Host>
eng::Node* HostedChatPopup(int hostTag) {
    // The chat layer is made before the host is looked up, so a missing host still yields a popup,
    // only without scale and text box. A failed creation yields null.
    ChatDialogLayer* chat = ChatDialogLayer::create();
    Host* host = FindScreenHost<Host>(hostTag);
    if (!chat || !host) return chat;
    // A tenth larger than the interface scale: with nScaleUIPercent at 0.8 the popup gets 0.88.
    chat->SetScaleValue(nScaleUIPercent * 1.1f);
    if (eng::EditBox* box = MakeChatInputBox(eng::Director::getInstance()->getWinSize())) {
        // The box becomes a child of the host and not of the chat layer, so it does not follow the
        // chat's own scale or position, and taking the chat out of the node tree does not by
        // itself take the box along. The chat gets the pointer in the next step to work with it.
        host->addChild(box, ChatDialogLayer::kInputBoxZ);
        chat->SetInpubBox(box);
    }
    return chat;
}

// The room screen and the room list open their popups as they are made: their lists take the
// scale the town's host gives.
template <class T>
eng::Node* RoomPopup() {
    T* popup = T::create();
    // The scale has to be set before the popup is returned, because the caller opens it as it
    // comes. A failed creation passes through as null.
    if (popup) popup->SetScaleValue(nScaleUIPercent * 1.1f);
    return popup;
}

}  // namespace

// Has to run before a host is asked for one of these popups, as the registries are filled here.
// The lambdas capture nothing, so they stay usable however long a registry keeps them.
void RegisterScreenPopups() {
    // One line per screen: MainMenuExtLayer::RegisterPopup(id, factory) and, for the popups the
    // rooms open too, CreateRoomLayer::RegisterPopup(kind, factory).
    MainMenuExtLayer::RegisterPopup(ChatDialogLayer::kTag, [] { return ChatDialogLayer::create(); });
    // The template argument and the tag belong together: the host is searched by this tag as this
    // type, so a mismatched pair would leave the chat without its text box. The factory's int
    // argument is ignored.
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kChat, [](int) { return HostedChatPopup<CreateRoomLayer>(kTagRoom); });
    ArenaLayer::RegisterPopup(ArenaLayer::kChat, [](int) { return HostedChatPopup<ArenaLayer>(kTagArena); });
    // The world map scales the chat popup and makes its text box itself.
    FightChoiceLayer::RegisterChatPopup([] { return ChatDialogLayer::create(); });
    MainMenuExtLayer::RegisterPopup(GameSettingLayer::kTag, [] { return GameSettingLayer::create(); });
    MainMenuExtLayer::RegisterPopup(OnlineGiftLayer::kTag, [] { return OnlineGiftLayer::create(); });
    MainMenuExtLayer::RegisterPopup(DailyGiftLayer::kTag, [] { return DailyGiftLayer::create(); });
    MainMenuExtLayer::RegisterPopup(DailySignInLayer::kTag, [] { return DailySignInLayer::create(); });
    MainMenuExtLayer::RegisterPopup(DailyPrivilegeLayer::kTag, [] { return DailyPrivilegeLayer::create(); });
    MainMenuExtLayer::RegisterPopup(TaskLayer::kTag, [] { return TaskLayer::create(); });
    MainMenuExtLayer::RegisterPopup(HeroLeaderLayer::kTag, [] { return HeroLeaderLayer::create(); });
    MainMenuExtLayer::RegisterPopup(FriendLayer::kTag, [] { return FriendLayer::create(); });
    // The same tag goes into two registries: the town opens the layer as a popup over itself,
    // while the loader gets a whole scene built around it.
    TransitionLoadingLayer::RegisterScene(FriendLayer::kTag, [] { return FriendLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(ClientServiceLayer::kTag, [] { return ClientServiceLayer::create(); });
    MainMenuExtLayer::RegisterPopup(NoticeLayer::kTag, [] { return NoticeLayer::create(); });
    TransitionLoadingLayer::RegisterScene(NoticeLayer::kTag, [] { return NoticeLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(GameShareLayer::kTag, [] { return GameShareLayer::create(); });
    // The share panel has a factory slot of its own in the menu instead of an entry under its tag,
    // so this is an assignment through the returned reference.
    MainMenuExtLayer::ShareLayerFactory() = [] { return ShareLayer::create(); };
    MainMenuExtLayer::RegisterPopup(BackpackLayer::kTag, [] { return BackpackLayer::create(); });
    // The rooms go through RoomPopup for the scale, while the town's factory above hands over the
    // bare layer.
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kBackpack, [](int) { return RoomPopup<BackpackLayer>(); });
    ArenaLayer::RegisterPopup(ArenaLayer::kBackpack, [](int) { return RoomPopup<BackpackLayer>(); });
    TransitionLoadingLayer::RegisterScene(BackpackLayer::kTag, [] { return BackpackLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(MailLayer::kTag, [] { return MailLayer::create(); });
    TransitionLoadingLayer::RegisterScene(MailLayer::kTag, [] { return MailLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(ShopLayer::kTag, [] { return ShopLayer::create(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kShop, [](int) { return RoomPopup<ShopLayer>(); });
    ArenaLayer::RegisterPopup(ArenaLayer::kShop, [](int) { return RoomPopup<ShopLayer>(); });
    TransitionLoadingLayer::RegisterScene(ShopLayer::kTag, [] { return ShopLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(MineLayer::kTag, [] { return MineLayer::create(); });
    // The arena's skill shop kind opens MineLayer, the class the town opens under MineLayer::kTag.
    // The room screen gets no such entry here.
    ArenaLayer::RegisterPopup(ArenaLayer::kSkillShop, [](int) { return RoomPopup<MineLayer>(); });
    TransitionLoadingLayer::RegisterScene(MineLayer::kTag, [] { return MineLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(CastleLayer::kTag, [] { return CastleLayer::create(); });
    TransitionLoadingLayer::RegisterScene(CastleLayer::kTag, [] { return CastleLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(WinHouseLayer::kTag, [] { return WinHouseLayer::create(); });
    TransitionLoadingLayer::RegisterScene(WinHouseLayer::kTag, [] { return WinHouseLayer::scene(); });
    MainMenuExtLayer::RegisterPopup(ChongZhiLayer::kTag, [] { return ChongZhiLayer::create(); });
}

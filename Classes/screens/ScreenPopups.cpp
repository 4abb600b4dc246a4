#include "screens/ScreenPopups.h"

#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "lobby/CreateRoomLayer.h"
#include "screens/ChatDialogLayer.h"
#include "screens/DailyGiftLayer.h"
#include "screens/DailyPrivilegeLayer.h"
#include "screens/DailySignInLayer.h"
#include "screens/GameSettingLayer.h"
#include "screens/OnlineGiftLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "ui/PopupHost.h"

namespace {

// The room screen asks only for the popup: its scale and its text box are made here, as the
// town's host makes them.
eng::Node* RoomChatPopup() {
    ChatDialogLayer* chat = ChatDialogLayer::create();
    CreateRoomLayer* room = FindScreenHost<CreateRoomLayer>(kTagRoom);
    if (!chat || !room) return chat;
    chat->SetScaleValue(nScaleUIPercent * 1.1f);
    if (eng::EditBox* box = MakeChatInputBox(eng::Director::getInstance()->getWinSize())) {
        room->addChild(box, ChatDialogLayer::kInputBoxZ);
        chat->SetInpubBox(box);
    }
    return chat;
}

}  // namespace

void RegisterScreenPopups() {
    // One line per screen: MainMenuExtLayer::RegisterPopup(id, factory) and, for the popups the
    // rooms open too, CreateRoomLayer::RegisterPopup(kind, factory).
    MainMenuExtLayer::RegisterPopup(ChatDialogLayer::kTag, [] { return ChatDialogLayer::create(); });
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kChat, [](int) { return RoomChatPopup(); });
    MainMenuExtLayer::RegisterPopup(GameSettingLayer::kTag, [] { return GameSettingLayer::create(); });
    MainMenuExtLayer::RegisterPopup(OnlineGiftLayer::kTag, [] { return OnlineGiftLayer::create(); });
    MainMenuExtLayer::RegisterPopup(DailyGiftLayer::kTag, [] { return DailyGiftLayer::create(); });
    MainMenuExtLayer::RegisterPopup(DailySignInLayer::kTag, [] { return DailySignInLayer::create(); });
    MainMenuExtLayer::RegisterPopup(DailyPrivilegeLayer::kTag, [] { return DailyPrivilegeLayer::create(); });
}

#pragma once
// What the pump and the dispatcher call on the screens that host message boxes and waiting boxes,
// found by node tag among the running scene's children. The screens implement these; the network
// code never includes a screen's header.
#include <string>

#include "engine/Director.h"
#include "engine/Scene.h"

class ScreenMessageHost {
public:
    virtual ~ScreenMessageHost() = default;
    virtual void MessageDialog(const std::string& text) = 0;
    virtual void RemoveWaitingDialog() {}
    virtual void RemoveMessageDialogLayer() {}
};

// The login screen (tag 11), as the local events reach it.
class LoginScreenHost : public ScreenMessageHost {
public:
    virtual void RemoveUserRegisterDialog() {}
    virtual void RemoveRegister() {}
    virtual void RemoveUserRegisterLayer() {}
    virtual void ShowUserSelectServerDialog() {}
    virtual void ShowUserLoginDialogLayer() {}
    virtual void ShowUserRegisterDialog() {}
    virtual void ConnectGameServer() {}
    virtual void ConnectGameServerRegister() {}
    virtual void ConnectServerOneKeyRegister() {}
    // The login server's registration answers and the game server's "client too old".
    virtual void SetRegisterLoginDataInfo() {}
    virtual void ShowWaitingDialog() {}
    virtual void RegisterAutoLogin() {}
    virtual void SetLoginLayerData() {}
    virtual void ShowUpdateDialog(const std::string& /*url*/) {}
};

// The open popups the player-record syncs refresh, each reached through its host.
class MailView {
public:
    virtual ~MailView() = default;
    virtual void ShowPlayerMailData() = 0;
};
class BackpackView {
public:
    virtual ~BackpackView() = default;
    virtual void RefreshAllData() = 0;
};
class FriendView {
public:
    virtual ~FriendView() = default;
    virtual void ReFreashFriendData() = 0;
};

// The main menu's popup host (tag 42) as the answers reach it; null accessors while closed.
class PopupHostView : public ScreenMessageHost {
public:
    virtual void ShowWaitingDialog() {}
    virtual void RefreshPlayerInfo() {}
    virtual MailView* GetMailView() { return nullptr; }
    virtual BackpackView* GetBackpackView() { return nullptr; }
    virtual FriendView* GetFriendView() { return nullptr; }
    virtual void ShowChatMessage() {}    // its chat corner replays the history
    virtual void ShowSystemNotice() {}   // its scrolling notice takes strSystemNotice
    virtual void RemoveDialogLayer() {}  // closes every open popup
    // The open popup of that id, or null.
    virtual eng::Node* GetPopupLayer(int) const { return nullptr; }
};

// The main-menu town (tag 5): marks the plates with new content.
class TownView {
public:
    virtual ~TownView() = default;
    virtual void SetClientUpdateOpenFlag() = 0;
};

// The room screen (tag 9) and its backpack popup.
class RoomHostView : public ScreenMessageHost {
public:
    virtual BackpackView* GetBackpackView() { return nullptr; }
};

// The battle HUD (tag 2): redraws its item buttons after the attributes change.
class HudButtonsView {
public:
    virtual ~HudButtonsView() = default;
    virtual void ShowButtonStatus() = 0;
};

namespace eng {
class Node;
}

// The popups the social and mail answers refresh while they are open; each overrides its own.
class AnswerRefreshedPopup {
public:
    virtual ~AnswerRefreshedPopup() = default;
    virtual void ShowMessageBoard() {}    // the chat popup, after a chat line
    virtual void ReFreashData() {}        // the friends popup, after a gift
    virtual void ShowPlayerMailData() {}  // the mail popup, after a mail answer
    virtual void ShowBoardList() {}       // the leaderboard popup, after the boards
};

// The popup ids of the main menu's host that the social answers refresh.
enum SocialPopupId {
    kPopupFriends = 33,
    kPopupMail = 37,
    kPopupLeaderboard = 46,
    kPopupChat = 55,
};

// The reward popups as their claim answers reach them: the online (51) and login-day (49) gifts
// rebuild their rows, the sign-in grid (48) checks the day's cell, the special offers (50) show
// their toast.
class GiftPopupView {
public:
    virtual ~GiftPopupView() = default;
    virtual void DoActionSingIn(int /*day*/) {}
    virtual void ShowBuySucessfull() {}
};
enum GiftPopupId {
    kPopupSignIn = 48,
    kPopupDailyGift = 49,
    kPopupPrivilege = 50,
    kPopupOnlineGift = 51,
};

// A screen with a chat board of its own (room 9, PVE world map 35, room list 19).
class ChatBoardHost {
public:
    virtual ~ChatBoardHost() = default;
    virtual void ReloadChatDialog() = 0;
};

enum ScreenHostTag {
    kTagMainMenuHost = 42,
    kTagPveWorld = 35,
    kTagRoom = 9,
    kTagLogin = 11,
    kTagRoleCreate = 14,
    kTagArena = 19,
    kTagTown = 5,
    kTagBattleHud = 2,
};

// The running scene's child with that tag, as a host of kind T, or null.
template <class T>
T* FindScreenHost(int tag) {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<T*>(s->getChildByTag(tag)) : nullptr;
}

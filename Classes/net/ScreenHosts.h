#pragma once
// What the pump and the dispatcher call on the screens that host message boxes and waiting boxes,
// found by node tag among the running scene's children. The screens implement these; the network
// code never includes a screen's header.
#include <string>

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

// The main menu's popup host (tag 42) as the social answers reach it.
class SocialMenuHost {
public:
    virtual ~SocialMenuHost() = default;
    virtual void ShowChatMessage() {}    // its chat corner replays the history
    virtual void ShowSystemNotice() {}   // its scrolling notice takes strSystemNotice
    virtual void RemoveDialogLayer() {}  // closes every open popup
    // The open popup of that id, or null.
    virtual eng::Node* GetPopupLayer(int) const { return nullptr; }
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
};

// The running scene's child with that tag, as a host of kind T, or null.
template <class T>
T* FindScreenHost(int tag);

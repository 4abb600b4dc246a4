#pragma once
// The room list (tag 19): the open rooms the server lists, filtered by game mode, in two columns;
// a touched row enters its room (asking for the password when it has one); buttons for quick
// enter, create and find, the shops, the backpack and the chat. The list is asked for again every
// 30 s. The room-list answer reaches it through ArenaScreen; its waiting box, message box and
// popups live in a DialogHost.
#include <ctime>
#include <memory>
#include <vector>

#include "engine/Scene.h"
#include "lobby/LobbyShell.h"
#include "lobby/RoomScreens.h"
#include "ui/BaseLayer.h"
#include "ui/PopupHost.h"
#include "ui/ScreenHooks.h"

class ButtonSprite;
class CellListCtronller;
class ChatBoardLayer;
class TankNBodySprite;
namespace ui {
class DialogHost;
}

class ArenaLayer : public BaseLayer,
                   public ArenaScreen,
                   public ChatBoardHost,
                   public PopupHost,
                   public MessageDialogHost {
public:
    // Button ids; ShowPopDialogLayer takes the popup buttons' ids as kinds.
    enum Button {
        kReturn = 0,
        kCreate = 6,
        kFind = 7,
        kQuickEnter = 8,
        kBackpack = 12,
        kSkillShop = 13,
        kShop = 14,
        kListDown = 15,
        kListUp = 16,
        kChat = 17,
        kAllRooms = 18,
        kShootingRooms = 19,
        kBombRooms = 20,
    };
    // The dialogs kept on the screen, as children with these tags.
    enum DialogTag { kCreateDialogTag = 70, kFindDialogTag = 71, kPasswordDialogTag = 72 };
    static void RegisterPopup(int kind, lobby::PopupFactory factory);
    static void ClearPopups();
    static constexpr int kRefreshSeconds = 30;

    static eng::Scene* scene();
    static ArenaLayer* create();
    ~ArenaLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;
    int InterfaceFunc(int tag) override;

    // ---- what the answers call
    void ClearRoomArray() override { vecRooms.clear(); }
    void SetRoomInfo(const _pvp_room_info& info, int index) override;
    void RefreashRoomInfo() override;
    void MessageDialog(const std::string& text) override;
    void RemoveWaitingDialog() override { RemoveWaitDialog(); }
    void RemoveMessageDialogLayer() override;
    void ReloadChatDialog() override;
    void RemoveDialogLayer() override;

    const _pvp_room_info* GetRoomListInfo(int i) const;
    int RoomCount() const { return static_cast<int>(vecRooms.size()); }
    void EntryRoomClick(int i);
    void ShowWaiting();
    void RemoveWaitDialog();
    void ShowPopDialogLayer(int kind);
    void ShowChatMessage();
    void AddHero();
    eng::Node* GetShopLayer() const;
    eng::Node* GetBackpackLayer() const;
    eng::Node* GetMineLayer() const;
    eng::Node* GetChatDialogLayer() const;
    // The answers reach the waiting box and the open popups through the room-host view.
    void ShowWaitingDialog() override { ShowWaiting(); }
    BackpackView* GetBackpackView() override;
    BuyToastView* GetShopView() override;
    BuyToastView* GetMineView() override;
    void ClearRoomInfo() {}
    void ShowMoreRoomInfoData(int) {}
    void ShowItemDesc(int) {}

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
    // What a released button of that id does; stop: the handling ends there. Also the ids no
    // button carries: 2-5 pick the play mode, 10 steps a counter, 11 opens the map editor.
    void RunButtonAction(int id, bool& stop);

    // ---- for tests
    ui::DialogHost& Dialogs() { return *dialogs_; }
    CellListCtronller* GetList() const { return pList; }
    ButtonSprite* GetButton(int id) const;
    int GetFilter() const { return nFilter; }
    bool IsPopupOpen() const { return bPopupOpen; }
    int GetCounter() const { return nCounter; }
    TankNBodySprite* GetHero() const { return pHero; }

private:
    ButtonSprite* AddButton(const char* picture, int id, const eng::Vec2& pos, int z);
    void DoEventRequest(eng::Node*);
    void OpenDialog(eng::Node* dialog, int tag, bool scaled);

    int nFilter = 2;  // 2 all rooms, 0 shooting, 1 bomb
    std::vector<_pvp_room_info> vecRooms;
    ChatBoardLayer* pChatBoard = nullptr;
    bool bPopupOpen = false;
    eng::Size sizeWin;
    eng::Vec2 ptOrigin;
    TankNBodySprite* pHero = nullptr;
    time_t ttLastListRequest = 0;
    CellListCtronller* pList = nullptr;
    std::vector<ButtonSprite*> vecButtons;  // retained
    int nCounter = 0;  // stepped by an id no button carries
    std::unique_ptr<ui::DialogHost> dialogs_;
};

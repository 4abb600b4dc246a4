#pragma once
// The room screen (tag 9): eight seat tables in the team or the four-seat layout, the seated
// heroes with their badges, the start / ready button, the room's settings for its master, the
// match-making wait and the room heartbeat. The room answers reach it through RoomScreen; its
// waiting box, message box and popups live in a DialogHost.
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "lobby/LobbyShell.h"
#include "lobby/RoomScreens.h"
#include "ui/BaseLayer.h"
#include "ui/PopupHost.h"
#include "ui/ScreenHooks.h"

class ButtonSprite;
class ChatBoardLayer;
class EffectSprite;
class TankNBodySprite;
namespace ui {
class DialogHost;
}

class CreateRoomLayer : public BaseLayer,
                        public RoomScreen,
                        public ChatBoardHost,
                        public PopupHost,
                        public MessageDialogHost {
public:
    // Popup kinds of ShowPopDialogLayer, and the slots of the card and the pickers.
    enum Popup { kBackpack = 3, kChat = 9, kShop = 10, kPlayerCard = 100, kMapPicker = 101, kCopyPicker = 102 };
    // Builds a popup of a kind the screen hosts; later screens register theirs. Null: not opened.
    // The map choice opens kMapPicker in PVP rooms and kCopyPicker in co-op and union PVE rooms.
    using PopupFactory = lobby::PopupFactory;
    static void RegisterPopup(int kind, PopupFactory factory);
    static void ClearPopups();

    static eng::Scene* scene();
    static CreateRoomLayer* create();
    CreateRoomLayer();
    ~CreateRoomLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    // ---- what the answers call
    void MessageDialog(const std::string& text) override;
    void RemoveWaitingDialog() override;
    void RemoveMessageDialogLayer() override;
    void RevmoveSeatHero(int seat) override;
    void ClearSeatHeroData() override;
    void SetSeatHeroData(int seat, int heroType, const char* name, uint64_t playerId) override;
    void RefreshHeroStatus() override;
    void SetRoomType(int type) override;
    void ShowRoomGameMode() override;
    void setselectMapSprite(int mapId) override;
    void ShowRoomWaitingForMatch() override;
    void SetSeatStatus(int seat, int locked) override;
    void SetHeroStatus(int seat, int ready) override;
    void ChangeHero(int seat, int heroType) override;
    BackpackView* GetBackpackView() override;
    BuyToastView* GetShopView() override;
    void RemovePlayerInfoDialogLayer() override;
    void ReloadChatDialog() override;

    // ---- seats
    void ShowPlayerSeat(int type, bool now);
    void ClearSeatHero(int seat);
    void RefreshHeroClosthes(int seat, int itemId) override;
    void ShowReadyClickEffect();
    void RemoveReadyClickEffect();
    void HeroMoveend(void*) { bSeatsMoving = false; }
    bool isRoomMaster() const;
    int GetRoomSeatID() const;
    int GetMyRoomSeatID() const { return GetRoomSeatID(); }
    bool isAllReady() const;
    bool CheckCanPlayNow() const;

    // ---- actions
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
    void MatchRoomEnd(void*);
    void DoEventRequest(eng::Node*);
    void SetSelectClick(int pvpId);
    void ShowModeSwitchButton();
    void ShowPopDialogLayer(int kind);
    void ShowPlayerInfoDialogLayer(uint64_t id, const std::string& name, int level, int vipLevel, int sex, int heroId,
                                   int seat, int wins, int losses);
    void RemoveDialogLayer() override;
    void RemoveMapDialogLayer();
    void ShowMapPicker();
    void ShowWaitingDialog();
    void ShowChatMessage();
    eng::Node* GetSelectMapLayer() const;
    eng::Node* GetCopyPicker() const;
    eng::Node* GetChatDialogLayer() const;
    eng::Node* GetShopLayer() const;
    eng::Node* GetMineLayer() const { return nullptr; }  // the room never opens the skill shop
    void initPhysics() {}

    // ---- for tests and the pickers
    ui::DialogHost& Dialogs() { return *dialogs_; }
    EffectSprite* GetMatchEffect() const { return pMatchEffect; }
    EffectSprite* GetReadyHint() const { return pReadyHint; }
    eng::Sprite* GetSeatTable(int seat) const;
    TankNBodySprite* GetSeatFigure(int seat) const;
    const std::vector<TankNBodySprite*>& GetFigures() const { return vecFigures; }
    ButtonSprite* GetButton(int id) const;
    const std::vector<ButtonSprite*>& GetButtons() const { return vecButtons; }
    eng::Sprite* GetMapPreview() const { return pMapPreview; }
    int GetLayoutFlag() const { return nLayoutFlag; }
    bool IsSeatsMoving() const { return bSeatsMoving; }
    bool IsPopupOpen() const { return bPopupOpen; }
    eng::Label* GetNoticeLabel() const { return pNoticeLabel; }
    ButtonSprite* GetModeIndicator() const { return pModeIndicator; }
    eng::Label* GetUnionMapLabel() const { return pUnionMapLabel; }
    ChatBoardLayer* GetChatBoard() const { return pChatBoard; }
    eng::Vec2 SeatSpot(int seat, bool teamLayout) const;  // the figure spot

    static constexpr int kTableLockTag = 1000;
    static constexpr int kTableBadgeTag = 55;
    static constexpr int kHeartBeatSeconds = 15;

private:
    ButtonSprite* AddButton(const char* picture, int id, const eng::Vec2& pos, int z);
    TankNBodySprite* MakeFigure(int seat, int heroType, bool alwaysDress) const;
    void ShowSystemNotice();
    void RunButtonAction(int id, bool& stop);
    void LeaveRoom();
    void StartOrReady();

    eng::Size sizeWin;
    eng::Vec2 ptOrigin;
    std::vector<TankNBodySprite*> vecFigures;  // retained
    eng::Sprite* pMapPreview = nullptr;
    std::vector<eng::Sprite*> vecTables;       // retained, index = seat
    std::vector<ButtonSprite*> vecButtons;     // retained
    bool bPopupOpen = false;
    eng::Label* pUnionMapLabel = nullptr;
    int nLayoutFlag = 1;
    bool bSeatsMoving = false;
    EffectSprite* pMatchEffect = nullptr;  // retained while the match wait runs
    time_t ttLastHeartBeat = 0;
    eng::Label* pNoticeLabel = nullptr;
    ButtonSprite* pModeIndicator = nullptr;
    ButtonSprite* pModeSwitch = nullptr;
    EffectSprite* pReadyHint = nullptr;
    ChatBoardLayer* pChatBoard = nullptr;
    std::unique_ptr<ui::DialogHost> dialogs_;
};

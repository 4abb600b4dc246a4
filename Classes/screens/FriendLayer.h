#pragma once
// The friends popup (popup 33, also scene 33): the player's friends on the left, the backpack
// things that can be given on the right by tab, and three requests about the selected friend —
// give the selected thing (1055), delete the friend (1118), challenge the friend (5013). The
// answers refresh the lists, each back at the scroll offset it had when its request went out.
#include "net/ScreenHosts.h"
#include "screens/TownPopupLayer.h"

class AddNewFriendLayer;

class FriendLayer : public TownPopupLayer, public AnswerRefreshedPopup, public FriendView {
public:
    static constexpr int kTag = 33;
    static constexpr int kItemsTab = 1, kSkillsTab = 2, kClothesTab = 3, kWeaponsTab = 4;
    static constexpr int kDeleteId = 5, kGiftId = 6, kChallengeId = 7, kAddFriendId = 8;
    static constexpr int kCellButtonTag = 10;
    static constexpr int kSlotCountAttr = 27;  // base attribute: how many backpack slots are read
    static constexpr int kDetailZ = 10;

    static eng::Scene* scene() { return MakeScene<FriendLayer>(kTag); }
    static FriendLayer* create();
    bool init() override;
    void onExit() override;
    void SetScaleValue(float s) override;

    void ShowItemInfo(int tab);
    void ShowAllFriend();
    int InterfaceFunc(int slot) override;
    void ShowItemDesc(int slot);
    void RemoveDetailDailog();
    void ReFreashFriendData() override;
    void ReFreashData() override;
    void ShowWaiting();
    void ShowWaitingChallenge();
    void ShowSucessfull();
    void ShowSpriteActionEnd(eng::Node* toast);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    CellListCtronller* GetGiftList() const { return m_pList; }
    CellListCtronller* GetFriendList() const { return m_pFriendList; }
    DialogLayer* GetDetailDialog() const { return m_pDetail; }
    AddNewFriendLayer* GetAddFriendLayer() const { return m_pAddFriend; }
    int GetCurrentTab() const { return m_nCurrentTab; }
    int GetShownTab() const { return m_nShownTab; }
    ButtonSprite* GetButton(int id) const;

    // The backpack slot kind a tab lists: weapons 1, clothes 4, items 3, skills 2.
    static int SlotKindOfTab(int tab);

private:
    void ButtonPressed(int id);
    // The selected friend's slot, or -1 when none is selected (or the selection is out of range).
    int SelectedFriendSlot() const;

    eng::Vec2 m_giftOffset, m_friendOffset;
    CellListCtronller* m_pFriendList = nullptr;  // no owner: a touch only selects
    DialogLayer* m_pDetail = nullptr;
    int m_nCurrentTab = kWeaponsTab;
    int m_nShownTab = kWeaponsTab;
    bool m_bDetailShown = false;
    AddNewFriendLayer* m_pAddFriend = nullptr;
};

#pragma once
// The backpack (popup and node tag 16): the hero figure with four attribute bars, six equipment
// slots, a five-column grid of the owned goods of one kind or of the owned heroes, and the
// buttons that wear, take off and sell goods and change the hero. It shows only what the player
// record holds; every change goes to the game server, whose answers refresh it (BackpackView).
// Opened by the main menu's host, the room screen and the room list, or as scene 16.
#include <vector>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/widgets/ProgressTimer.h"
#include "net/ScreenHosts.h"
#include "startflow/MenuPopupLayer.h"
#include "ui/ButtonSprite.h"

class TankNBodySprite;

class BackpackLayer : public MenuPopupLayer, public BackpackView {
public:
    static constexpr int kTag = 16;
    enum ButtonId { kClose = 0, kSell = 9, kEquip = 10, kTakeOff = 11 };
    static constexpr int kFreeRowTag = 1000;
    static constexpr int kRowButtonTag = 10;
    static constexpr int kEquipSlots = 6;
    static constexpr int kTakeOffIndex = 6;  // what the take-off button names; the server's meaning
    static constexpr int kSaleSound = 9211;

    static eng::Scene* scene();
    static BackpackLayer* create();
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    // ---- what the hosts and the answers call
    void SetScaleValue(float s) override;
    void RefreshAllData() override;
    void RefreshHero() override;
    void ShowSaleGem(int amount) override;
    int InterfaceFunc(int rowTag) override;
    void ShowWaiting();
    void RemoveDetailDailog();
    static std::string GetIconSpritePath(const char* name);
    void ShowProductInfo(int) {}
    void popupLayer() {}
    void buttonCallback(eng::Node*) {}

    // ---- parts, for the tests and the screenshots
    void ShowItemInfo(int tab);
    void ShowItemDesc(int rowTag);
    int GetCurrentTab() const { return m_nTab; }
    int GetSelection() const { return m_nSelect; }
    DialogLayer* GetDetail() const { return m_pDetail; }
    eng::ProgressTimer* GetBar(int i) const { return m_bars[i]; }
    IconSprite* GetSlot(int i) const { return m_slots[i]; }
    TankNBodySprite* GetHero() const { return m_pHero; }
    eng::Label* GetHeroLabel() const { return m_pHeroLabel; }

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

private:
    void AddHero();
    void RefreshHeroAttr();
    void ShowEquInfo();
    void ShowHeroLabel();
    void AddGoodsRow(int slot);
    void AddFreeRow();
    void AddHeroRow(int heroId);
    void OpenDetail(const std::string& title, const std::string& desc);
    void toExtensionsMainLayer(eng::Node* sender);
    void RememberOffset();
    bool Act(int id);  // false: the touch handling ends
    void Equip();
    void FinishTabStep();
    void TouchSlots(const eng::Vec2& p);

    eng::ProgressTimer* m_bars[4] = {};
    float m_fIconScale = 0.5f;
    TankNBodySprite* m_pHero = nullptr;
    eng::Vec2 m_slotOffsets[kEquipSlots];
    float m_fScale = 0.54f;
    eng::Label* m_pHeroLabel = nullptr;
    ButtonSprite* m_pEquip = nullptr;
    ButtonSprite* m_pSell = nullptr;
    ButtonSprite* m_pTakeOff = nullptr;
    int m_nSelect = -1;  // a slot index on the goods tabs, a hero id on the hero tab
    IconSprite* m_slots[kEquipSlots] = {};
    DialogLayer* m_pDetail = nullptr;
    bool m_bDetailShown = false;
    int m_nTab = 4;
    eng::Vec2 m_offset;
    int m_nHeroID = 0;
};

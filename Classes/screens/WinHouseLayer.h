#pragma once
// The tavern (popup and node tag 38, the hero building): a three-column grid of hero portraits,
// the touched hero's name, recruit price and attributes, and a recruit button that sends 2004.
// Heroes the player's level and VIP level do not yet open show a padlock; owned ones carry the
// recruited mark. The answer 2005 calls ShowAllHero, which rebuilds the grid. Opened by the main
// menu's host or as scene 38.
#include "screens/ProductScreenLayer.h"

class WinHouseLayer : public ProductScreenLayer, public TavernView {
public:
    static constexpr int kTag = 38;
    enum ButtonId { kClose = 0, kHeroes = 1, kRecharge = 2, kRecruit = 3 };
    static constexpr int kPortraitTag = 1;
    static constexpr const char* kOwnedMark = "comm/tavern/yizhaomu.png";

    static eng::Scene* scene();
    static WinHouseLayer* create();
    bool init() override;
    void SetScaleValue(float s) override { MenuPopupLayer::SetScaleValue(s); }

    // ---- what the hosts and the answers call
    void ShowHeroData(int tab);
    void ShowAllHero() override { ShowHeroData(kHeroes); }
    int InterfaceFunc(int heroId) override;
    void ShowHeroInfo(int id);
    void BuyItem(int tab);
    void ShowWaiting() override;
    void toExtensionsMainLayer(eng::Node*) {}

    // The rows the heroes tab lists: every hero offered, locked or not, with the owned mark.
    static std::vector<RowSpec> HeroRows();
    int GetSelection() const { return m_nSelect; }
    int GetTouchedTab() const { return m_nTouchedTab; }
    // What a touch starting on a tab's button records; the recharge tab has no button, so its
    // callers set it here.
    void SetTouchedTab(int tab) { m_nTouchedTab = tab; }

private:
    void TouchStartedOn(ButtonSprite* b) override;
    bool Act(int id) override;
    void ShowTabRows(int tab) override { ShowHeroData(tab); }

    int m_nTouchedTab = kHeroes;  // the tab a touch began on last
    int m_nSelect = -1;           // the touched row's id; -1 while none
};

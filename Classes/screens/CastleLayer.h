#pragma once
// The castle exchange (popup and node tag 32, the castle building): the player's justice and honor
// points exchanged for weapons, skills and items. Tab 2 lists the offers priced in justice points,
// tab 1 those priced in honor points; the exchange button sends 2106 for the touched offer, whose
// answer 2107 shows the toast and rewrites the two balances. Opened by the main menu's host or as
// scene 32.
#include "screens/ProductScreenLayer.h"

struct _exchange_data_info;

class CastleLayer : public ProductScreenLayer, public CastleView {
public:
    static constexpr int kTag = 32;
    enum ButtonId { kClose = 0, kHonor = 1, kJustice = 2, kExchange = 3 };

    static eng::Scene* scene();
    static CastleLayer* create();
    bool init() override;
    void onExit() override;
    void SetScaleValue(float s) override { MenuPopupLayer::SetScaleValue(s); }

    // ---- what the hosts and the answers call
    void ShowCellCtrlData(int tab);
    int InterfaceFunc(int rowTag) override;
    void ShowProductInfo(int rowTag);
    void RefreashData() override;
    void ExchangeBuySucessfull() override { ShowToast(kExchangeToast); }
    void ShowWaiting() override;

    // The offers a tab lists, as rows with their goods icon (and count for the counted items).
    static std::vector<RowSpec> ExchangeRows(int tab);
    int GetSelection() const { return m_nSelect; }
    eng::Label* GetBalanceLabel(int i) const { return i == 1 ? m_pBalance1 : m_pBalance2; }

private:
    bool Act(int id) override;
    void ShowTabRows(int tab) override { ShowCellCtrlData(tab); }
    static RowSpec ExchangeRow(const _exchange_data_info& offer);

    eng::Label* m_pBalance1 = nullptr;
    eng::Label* m_pBalance2 = nullptr;
    int m_nSelect = 0;  // the touched offer's id; 0 until one is touched
};

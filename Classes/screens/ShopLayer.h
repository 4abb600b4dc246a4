#pragma once
// The shop (popup and node tag 30): weapons, props and clothes for game currency, listed from the
// product table with a padlock on what the player's level and VIP level do not yet open. A buy
// sends 2000 for the touched row; the answer 2001 calls ShowBuySucessfull. Opened by the main
// menu's host (its props shortcut opens the props tab), the room screen and the room list, or as
// scene 30. The gift-code button opens the gift-code popup as the shop's own child.
#include "screens/GameCodeLayer.h"
#include "screens/ProductScreenLayer.h"

class ShopLayer : public ProductScreenLayer, public BuyToastView, public GameCodeParent {
public:
    static constexpr int kTag = 30;
    enum ButtonId { kClose = 0, kWeapons = 1, kProps = 3, kClothes = 4, kRecharge = 6, kBuy = 7, kGameCode = 8 };
    static constexpr int kGameCodeZ = 20;
    static constexpr int kBuyImageTag = 99999;  // the image item that buys the remembered product

    static eng::Scene* scene();
    static ShopLayer* create();
    bool init() override;
    void onExit() override;
    void SetScaleValue(float s) override { MenuPopupLayer::SetScaleValue(s); }

    // ---- what the hosts and the answers call
    void ShowProductData(int tab);
    int InterfaceFunc(int rowTag) override;
    void ShowProductInfo(int rowTag);
    void BuyProduct();
    void ShowBuySucessfull() override { ShowToast(kBuyToast); }
    void ShowWaiting() override;
    void RemoveGameCodeLayer() override;
    static std::string GetIconSpritePath(const char* name);
    void toExtensionsMainLayer(eng::Node* sender);
    void toExtensionsMainLayerChongzhi(eng::Node* sender);

    // The rows a tab lists: products of the weapon, props and clothes tabs, the recharge offers.
    static std::vector<RowSpec> ProductRows(int tab);
    GameCodeLayer* GetGameCodeLayer() const { return m_pGameCode; }
    int GetRememberedProduct() const { return m_nImageProduct; }

private:
    bool Act(int id) override;
    void AfterTouch() override;
    void ShowTabRows(int tab) override { ShowProductData(tab); }

    int m_nImageProduct = 0;  // the product last named by an image item
    GameCodeLayer* m_pGameCode = nullptr;
};

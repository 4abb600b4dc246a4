#pragma once
// The daily special offers (popup 50): one cell per "tejia.csv" offer with the thing's icon, its
// count for items, the gem price and a buy item sending 2110 with the offer's id; a bought offer
// shows a rising toast.
#include "screens/GiftPopupLayer.h"

class DailyPrivilegeLayer : public GiftPopupLayer {
public:
    static constexpr int kTag = kPopupPrivilege;
    static constexpr const char* kToastPicture = "SandUIMore/buy_sucess.png";
    static DailyPrivilegeLayer* create();
    static eng::Scene* scene() { return MakeScene<DailyPrivilegeLayer>(kTag); }

    bool init() override;
    void ShowProduct();
    void ShowBuySucessfull() override;
    void ShowSpriteActionEnd(eng::Node* toast);

protected:
    void Claim(int offerId) override;

private:
    eng::Sprite* OfferCell(const _tejia_product_info& offer);
};

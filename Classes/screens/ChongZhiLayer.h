#pragma once
// The recharge popup (popup id and node tag 70 of the main menu's host; tag 51 in a scene of its
// own): one row per recharge offer listed in the popup (class 16 of the recharge table), with the
// offer's icon and amount, its extra picture, the VIP rights it brings (shop discount and gift
// pictures) and its bonus, and a buy button that orders the recharge (7000). The road after the
// order is the dispatcher's (7001) and the pay check's (net/PayCheck.h).
#include "screens/GiftPopupLayer.h"

struct _chongzhi_data_Info;

class ChongZhiLayer : public GiftPopupLayer {
public:
    static constexpr int kTag = 70;
    static constexpr int kSceneTag = 51;
    static constexpr const char* kRowPicture = "comm/chongzhi/recharge_box.png";
    static constexpr const char* kBuyPicture = "comm/chongzhi/recharge_button.png";
    static constexpr int kStep = 82;  // the cursor's step from one picture of a row to the next

    static eng::Scene* scene() { return MakeScene<ChongZhiLayer>(kSceneTag); }
    static ChongZhiLayer* create();
    bool init() override;

    void ShowOnlineGift();  // (re)builds the rows
    void DoActionSingIn(int) override { ShowOnlineGift(); }
    // The buy button of a row: its tag is the recharge id.
    void toExtensionsMainLayer(eng::Node* sender) override;

protected:
    void Claim(int rechargeId) override;
    int ButtonGuideKind() const override { return kGuideFinishMenuItem; }

private:
    eng::Sprite* MakeRow(const _chongzhi_data_Info& offer, int k);
    // The VIP rights of an offer from x on: the discount label, then each gift whose picture
    // exists one step further. Gives the cursor after the last gift.
    int AddVipRights(eng::Sprite* row, int rightsId, int x);
};

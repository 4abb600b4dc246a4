#pragma once
// The online-time gifts (popup 51): six rows from "huoyuedu_reward.csv", each marked from the
// base attributes as not reached, claimed or claimable; a claim sends 2104 with the record's id.
#include "screens/GiftPopupLayer.h"

class OnlineGiftLayer : public GiftPopupLayer {
public:
    static constexpr int kTag = kPopupOnlineGift;
    static constexpr int kRows = 6;
    static OnlineGiftLayer* create();
    static eng::Scene* scene() { return MakeScene<OnlineGiftLayer>(kTag); }
    // The mark of row r from base attributes 48 (reached), 49 (done) and 35 (claimed).
    static Mark RowMark(int r);

    bool init() override;
    void ShowOnlineGift();
    void DoActionSingIn(int) override { ShowOnlineGift(); }

protected:
    void Claim(int recordId) override;
    int ButtonGuideKind() const override { return kGuideFinishMenuItem; }
};

#pragma once
// The login-day gifts (popup 49): thirty rows from "denglu_reward.csv"; a claimed day (base
// attribute 33) shows so, only the first unclaimed day can be claimed, and not once today's gift is
// taken (base attribute 50 bit 1); a claim sends 2102 with the row.
#include "screens/GiftPopupLayer.h"

class DailyGiftLayer : public GiftPopupLayer {
public:
    static constexpr int kTag = kPopupDailyGift;
    static constexpr int kDays = 30;
    static DailyGiftLayer* create();
    static eng::Scene* scene() { return MakeScene<DailyGiftLayer>(kTag); }
    // The marks of the thirty days from base attributes 33 and 50.
    static std::vector<Mark> DayMarks();

    bool init() override;
    void ShowDailyGift();
    void DoActionSingIn(int) override { ShowDailyGift(); }

protected:
    void Claim(int day) override;
};

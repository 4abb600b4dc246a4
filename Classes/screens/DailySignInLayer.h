#pragma once
// The monthly sign-in grid (popup 48): thirty cells, six a row, each with its "qiandao_reward.csv"
// picture and a check for the days base attribute 32 marks; the sign-in button sends 2100 and the
// server's answer names the day it signed, which gets its check.
#include "screens/GiftPopupLayer.h"

class DailySignInLayer : public GiftPopupLayer {
public:
    static constexpr int kTag = kPopupSignIn;
    static constexpr int kDays = 30, kColumns = 6;
    static constexpr int kCheckTag = 700;  // a cell's check is kCheckTag + day
    static constexpr const char* kCheckPicture = "SandUIMore/daily_attendance_checked.png";
    static DailySignInLayer* create();
    static eng::Scene* scene() { return MakeScene<DailySignInLayer>(kTag); }
    // Where day d's cell is, in the popup.
    eng::Vec2 CellPosition(int day) const;

    bool init() override;
    void SetScaleValue(float) override {}
    void ShowSignInData(int);
    // The day the server signed gets its check, whatever the attribute said.
    void DoActionSingIn(int day) override;
    void DoActionSingIn(int day, int, int) { DoActionSingIn(day); }

protected:
    void Claim(int) override;
    void ButtonTouched(int id) override;

private:
    void AddCheck(int day);
};

/*
 * Draws the sign-in grid and sends the sign-in request from its one button. ShowSignInData places
 * the day pictures and the checks for days already signed, and a later DoActionSingIn adds the
 * check for a single day. Both place things through CellPosition, which keeps a check on top of
 * its picture.
 */
#include "screens/DailySignInLayer.h"

#include "net/MessageCommand.h"
#include "ui/ButtonSprite.h"

DailySignInLayer* DailySignInLayer::create() { return eng::makeRef<DailySignInLayer>(); }

bool DailySignInLayer::init() {
    if (!InitPopup(kTag, "SandUIMore/daily_attendance.png", {229, 207})) return false;
    AddButton("SandUIMore/daily_attendance_button.png", kSignInButton, {165, -197}, 10);
    ShowSignInData(0);
    scheduleUpdate();
    return true;
}

eng::Vec2 DailySignInLayer::CellPosition(int day) const {
    // Integer division gives the row and the remainder the column. Day 13 is column 1 of row 2, so
    // its offset from the centre is x -164 + 66 = -98 and y 138 - 130 = 8.
    return Centre({-164.0f + 66 * float(day % kColumns), 138.0f - 65 * float(day / kColumns)});
}

void DailySignInLayer::ShowSignInData(int) {
    TablesManager* tables = Singleton<TablesManager>::instance();
    for (int d = 0; d < kDays; ++d) {
        const _signIn_award_info* record = tables->GetVecSigIndDataInfo(d);
        if (!record) break;
        if (eng::Sprite* p = eng::Sprite::create(IconSprite::GetIconSpritePath((record->strIcon + ".png").c_str()))) {
            p->setScale(0.9f);
            p->setPosition(CellPosition(d));
            addChild(p, 5);
        }
        if (PlayerAttrBit(32, d)) AddCheck(d);
    }
}

void DailySignInLayer::AddCheck(int day) {
    // The tag marks a day as checked, so asking twice for the same day doesn't stack a second
    // picture.
    if (getChildByTag(kCheckTag + day)) return;
    if (eng::Sprite* check = eng::Sprite::create(kCheckPicture)) {
        check->setPosition(CellPosition(day));
        addChild(check, 6, kCheckTag + day);
    }
}

void DailySignInLayer::DoActionSingIn(int day) {
    // A day outside the month names no cell.
    if (day >= 0 && day < kDays) AddCheck(day);
}

void DailySignInLayer::ButtonTouched(int id) {
    if (id != kSignInButton) return;
    ShowWaiting();
    Claim(0);
}

// The server chooses the day it signs.
void DailySignInLayer::Claim(int) { Singleton<MessageCommand>::instance()->ProcessPlayerSignInPacket(0); }

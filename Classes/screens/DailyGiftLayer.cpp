/*
 * Shows the login gifts as a list of day rows and sends a claim for the chosen one. DayMarks works
 * out the state of the days from player attribute bits, and ShowDailyGift rebuilds the rows from
 * those marks and scrolls to the first day still unclaimed. The list must be made before the rows
 * are filled in.
 */
#include "screens/DailyGiftLayer.h"

#include <string>

#include "net/MessageCommand.h"
#include "ui/CellListCtronller.h"

DailyGiftLayer* DailyGiftLayer::create() { return eng::makeRef<DailyGiftLayer>(); }

bool DailyGiftLayer::init() {
    if (!InitPopup(kTag, "SandUIMore/daily_prize.png", {313, 225})) return false;
    MakeGiftList();
    ShowDailyGift();
    scheduleUpdate();
    return true;
}

std::vector<GiftPopupLayer::Mark> DailyGiftLayer::DayMarks() {
    std::vector<Mark> marks(kDays, Mark::Locked);
    const bool takenToday = PlayerAttrBit(50, 1);
    bool firstOpen = true;
    for (int d = 0; d < kDays; ++d) {
        if (PlayerAttrBit(33, d)) {
            marks[d] = Mark::Claimed;
            continue;
        }
        if (firstOpen && !takenToday) marks[d] = Mark::Claimable;
        // The flag drops at the first unclaimed day even when today's gift is taken, so no later
        // day can open in its place. With days 0 to 2 claimed, day 3 is Claimable, or Locked if
        // today's is taken, and days 4 to 29 stay Locked.
        firstOpen = false;
    }
    return marks;
}

void DailyGiftLayer::ShowDailyGift() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    TablesManager* tables = Singleton<TablesManager>::instance();
    const std::vector<Mark> marks = DayMarks();
    int firstUnclaimed = -1;
    for (int d = 0; d < kDays; ++d) {
        // Days count from 0 in the attribute bits, row ids and claims, but from 1 in the table and
        // the picture names.
        const _login_award_info* record = tables->GetMapLoginDataInfo(d + 1);
        eng::Sprite* row = GiftRow(d, record ? record->Pairs() : std::vector<RewardPair>{}, false);
        if (!row) continue;
        const eng::Size rs = row->getContentSize();
        if (eng::Sprite* t = eng::Sprite::create("SandUIMore/daily_prize_" + std::to_string(d + 1) + ".png")) {
            t->setPosition(rs.width / 2 - 252, rs.height / 2);
            row->addChild(t, 1);
        }
        if (marks[d] != Mark::Claimed && firstUnclaimed < 0) firstUnclaimed = d;
        AddMark(row, marks[d], d);
        InsertRow(row, d);
    }
    ScrollToRow(firstUnclaimed < 0 ? 0 : firstUnclaimed, kDays, GiftRowHeight());
}

void DailyGiftLayer::Claim(int day) { Singleton<MessageCommand>::instance()->ProcessPlayerLoginGiftPacket(day); }

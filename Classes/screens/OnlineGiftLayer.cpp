#include "screens/OnlineGiftLayer.h"

#include <string>

#include "net/MessageCommand.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

OnlineGiftLayer* OnlineGiftLayer::create() { return eng::makeRef<OnlineGiftLayer>(); }

bool OnlineGiftLayer::init() {
    if (!InitPopup(kTag, "SandUIMore/online_awards.png", {313, 225})) return false;
    MakeGiftList();
    ShowOnlineGift();
    scheduleUpdate();
    return true;
}

GiftPopupLayer::Mark OnlineGiftLayer::RowMark(int r) {
    if (!PlayerAttrBit(48, 4 + r)) return Mark::Locked;
    if (PlayerAttrBit(49, 4 + r) || PlayerAttrBit(35, r)) return Mark::Claimed;
    return Mark::Claimable;
}

void OnlineGiftLayer::ShowOnlineGift() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    static const char* const kTitles[kRows] = {"30", "60", "90", "120", "150", "180"};
    TablesManager* tables = Singleton<TablesManager>::instance();
    int firstReached = -1;
    for (int r = 0; r < kRows; ++r) {
        const _online_award_info* record = tables->GetVecOnlineDataInfo(r);
        eng::Sprite* row = GiftRow(r, record ? record->Pairs() : std::vector<RewardPair>{}, true);
        if (!row) continue;
        const std::string title = std::string("SandUIMore/online_awards_") + kTitles[r] + ".png";
        if (eng::Sprite* t = eng::Sprite::create(title)) {
            t->setAnchorPoint({0, 0.5f});
            t->setPosition(10, row->getContentSize().height / 2);
            row->addChild(t, 1);
        }
        const Mark mark = RowMark(r);
        if (mark != Mark::Locked && firstReached < 0) firstReached = r;
        // A row without its record has nothing to claim.
        if (mark != Mark::Claimable || record) AddMark(row, mark, record ? record->nID : 0);
        InsertRow(row, r);
    }
    ScrollToRow(firstReached, kRows, GiftRowHeight());
}

void OnlineGiftLayer::Claim(int recordId) { Singleton<MessageCommand>::instance()->ProcessPlayerActiveGiftPacket(recordId); }

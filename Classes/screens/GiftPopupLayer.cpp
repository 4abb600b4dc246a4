/*
 * Supplies the building blocks of a reward popup and the path a claim takes. InitPopup lays the
 * base, MakeList or MakeGiftList adds the list, and InsertRow takes the finished rows with their
 * rewards and marks. A tap on a claim item goes through toExtensionsMainLayer, which shows the
 * waiting box and hands the item's tag to the derived Claim. The popup's own buttons go through
 * TouchEnded instead, to the host or to ButtonTouched.
 */
#include "screens/GiftPopupLayer.h"

#include <algorithm>

#include "foundation/GlobalData.h"
#include "foundation/Utility.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr const char* kGiftRowPicture = "SandUIMore/online_awards_list.png";
constexpr float kGiftListWidth = 598, kGiftListHeight = 440;
}  // namespace

bool PlayerAttrBit(int attr, int bit) {
    // An attribute index outside the array reads as a bit that is not set.
    if (attr < 0 || attr >= int(std::size(CPlayerData.nAttr))) return false;
    return GetIntBit(static_cast<unsigned>(CPlayerData.nAttr[attr]), bit) != 0;
}

bool GiftPopupLayer::InitPopup(int tag, const char* background, eng::Vec2 closeAt) {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    setTag(tag);
    ui::addPicture(this, background, false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, closeAt, 10);
    return true;
}

void GiftPopupLayer::MakeList(eng::Size size, float columnWidth, float cellHeight, int columns, eng::Vec2 corner) {
    // On failure m_pList stays null, which InsertRow and ScrollToRow check for.
    if (!(m_pList = CellListCtronller::create(size))) return;
    m_pList->ShowTableViewList(0, 1, columnWidth, cellHeight, columns);
    m_pList->setAnchorPoint({0, 0});
    m_pList->setPosition(Centre(corner));
    addChild(m_pList, 5);
}

// A sprite is made only to measure the row picture. The 2 added points leave a gap between rows,
// and keep the height above 0 when the picture is missing.
float GiftPopupLayer::GiftRowHeight() const {
    eng::Sprite* probe = eng::Sprite::create(kGiftRowPicture);
    return (probe ? probe->getContentSize().height : 0) + 2;
}

void GiftPopupLayer::MakeGiftList() {
    MakeList({kGiftListWidth, kGiftListHeight}, kGiftListWidth, GiftRowHeight(), 1, {-294, -237});
}

eng::Sprite* GiftPopupLayer::GiftRow(int index, const std::vector<RewardPair>& pairs, bool anyNonZeroCount) {
    eng::Sprite* row = eng::Sprite::create(kGiftRowPicture);
    if (!row) return nullptr;
    // Only the first five pairs are drawn. The x comes from the pair's index, so a skipped pair
    // leaves its place empty: pair 2 stands at 290 even when pair 1 is not shown.
    for (size_t j = 0; j < pairs.size() && j < 5; ++j) {
        const RewardPair& p = pairs[j];
        // With anyNonZeroCount a count of -1 is drawn and only 0 is skipped; without it both are
        // skipped.
        if (p.nItemID <= 0 || (anyNonZeroCount ? p.nCount == 0 : p.nCount <= 0)) continue;
        AddRewardPair(row, p, 150 + 70 * float(j));
    }
    row->setTag(index);
    return row;
}

bool GiftPopupLayer::AddRewardPair(eng::Node* row, const RewardPair& pair, float x) {
    const _item_data_Info* item = Singleton<TablesManager>::instance()->GetMapItemDataInfo(pair.nItemID);
    if (!item) return false;
    const float y = row->getContentSize().height / 2;
    ui::addPicture(row, "comm/backpack/backpack_box1.png", false, {x, y}, 1);
    if (eng::Sprite* icon = eng::Sprite::create(IconSprite::GetIconSpritePath((item->strIconPicture + ".png").c_str()))) {
        icon->setScale(0.7f);
        icon->setPosition(x, y);
        row->addChild(icon, 1);
    }
    if (eng::Label* count = eng::Label::createWithSystemFont("x" + std::to_string(pair.nCount), "", 18)) {
        // Anchored at its lower right corner, so a longer count grows to the left and its right
        // edge stays at x + 28.
        count->setAnchorPoint({1, 0});
        count->setPosition(x + 28, y - 32);
        row->addChild(count, 5);
    }
    return true;
}

eng::MenuItem* GiftPopupLayer::AddClaimItem(eng::Node* node, const char* picture, int tag, eng::Vec2 pos, int z) {
    // The callback holds a plain this, so the item must not outlive the popup.
    auto* item = eng::MenuItemImage::create(picture, picture, [this](eng::Node* n) { toExtensionsMainLayer(n); });
    if (!item) return nullptr;
    item->setTag(tag);
    item->setPosition(pos);
    eng::Menu* menu = eng::Menu::createWithItems({item});
    menu->setPosition(0, 0);
    node->addChild(menu, z);
    return item;
}

void GiftPopupLayer::AddMark(eng::Node* row, Mark mark, int tag) {
    const eng::Size rs = row->getContentSize();
    const eng::Vec2 at{rs.width - 50, rs.height / 2};
    switch (mark) {
        case Mark::Locked: ui::addPicture(row, kLockedPicture, false, at, 10); break;
        case Mark::Claimed: ui::addPicture(row, kClaimedPicture, false, at, 10); break;
        case Mark::Claimable: AddClaimItem(row, kClaimPicture, tag, at, 3); break;
    }
}

void GiftPopupLayer::InsertRow(eng::Node* row, int id) {
    // A null row adds no record, so the result of a failed GiftRow can be passed straight in.
    if (!m_pList || !row) return;
    auto* cell = new _CellInfo();
    cell->nItemID = id;
    // This reference is for the record, so that the row outlives this call while it waits in the
    // list.
    row->retain();
    cell->pNode = row;
    m_pList->InsertStringMessage(cell);
}

void GiftPopupLayer::ScrollToRow(int f, int n, float h) {
    if (!m_pList) return;
    // The list has no scroll buttons: the whole height is rows.
    const float lowest = m_pList->getContentSize().height - float(n) * h;
    // The offset runs from lowest, which shows the first rows, up to 0, which shows the last. With
    // 10 rows of 100 in a list 440 high, lowest is -560: row 4 gives -300, row 0 gives -700 and is
    // held at -560, row 9 gives 200 and is held at 0. When the rows don't fill the list, lowest is
    // positive and wins, which keeps them at the top.
    const float y = std::max(std::min(h * float(f - n + 3), 0.0f), lowest);
    m_pList->SetTableViewContentOffset({0, y});
}

void GiftPopupLayer::ShowWaiting() {
    if (auto* menu = FindScreenHost<PopupHostView>(kTagMainMenuHost)) menu->ShowWaitingDialog();
}

void GiftPopupLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (!sender) return;
    const int tag = sender->getTag();
    FinishGuideStep(kGuideFinishMenuItem);
    ShowWaiting();
    Claim(tag);
}

bool GiftPopupLayer::TouchBegan(eng::Touch* t) {
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {kCloseId, kSignInButton}));
    return true;
}

void GiftPopupLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        if (b->getBoundingBox().containsPoint(p)) {
            FinishGuideStep(ButtonGuideKind());
            if (b->nButtonID == kCloseId) {
                if (auto* menu = FindScreenHost<PopupHostView>(kTagMainMenuHost)) menu->RemoveDialogLayer();
                // The popup may be gone after the host's call, so neither this button nor the rest
                // of the loop is touched.
                return;
            }
            // This runs inside the loop over m_buttons, so an override must not add or remove
            // buttons.
            ButtonTouched(b->nButtonID);
        }
        ReleaseButton(b);
    }
}

/*
 * Lists the exchange offers of one currency at a time, shows the name and price of the touched one
 * and sends the request for it. The offer id ties the steps together: ExchangeRow makes it the
 * row's tag, InterfaceFunc gets it back on a touch, ShowProductInfo keeps it in m_nSelect and the
 * exchange button sends it. The grid is refilled only when the tab changes, while the two balances
 * are rewritten by RefreashData from the player record.
 */
#include "screens/CastleLayer.h"

#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

constexpr const char* kGoodsPressed = "comm/backpack/backpack_box2.png";

// The tables' picture names have no extension, so it is added before the path is looked up.
std::string IconPath(const std::string& name) { return GetGameIconSpritePath((name + ".png").c_str()); }

// The price column an offer's balance names: 1 justice points (column 5), 2 honor points (column 6).
constexpr int kJusticeBalance = 1, kHonorBalance = 2;

// The goods name of an offer by its kind: 1 weapon, 2 skill, 3 to 5 item; empty when missing.
std::string GoodsName(const _exchange_data_info& offer) {
    switch (offer.nGoodsType) {
        case 1:
            if (const _weapon_data_Info* w = Tables()->GetMapWeaponDataInfo(offer.nGoodsID)) return w->strName;
            break;
        case 2:
            if (const _skill_data_Info* s = Tables()->GetMapSkillDataInfo(offer.nGoodsID)) return s->strName;
            break;
        case 3:
        case 4:
        case 5:
            if (const _item_data_Info* it = Tables()->GetMapItemDataInfo(offer.nGoodsID)) return it->strName;
            break;
        default: break;
    }
    return {};
}
}  // namespace

eng::Scene* CastleLayer::scene() { return MakeScene<CastleLayer>(kTag); }

CastleLayer* CastleLayer::create() {
    auto* c = new CastleLayer();
    return ui::keepIfMade(c, c->init());
}

bool CastleLayer::init() {
    if (!ProductScreenLayer::init()) return false;
    m_pLogName = "CastleLayer";
    m_growIds = {kClose, kExchange};
    ui::addPicture(this, "comm/castle/castle.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    AddButton("comm/castle/castle_exchange_justice1.png", "comm/castle/castle_exchange_justice2.png", kJustice,
              {-232, 154}, 2);
    AddButton("comm/castle/castle_exchange_honor1.png", "comm/castle/castle_exchange_honor2.png", kHonor, {-82, 154},
              2);
    AddButton("comm/castle/castle_exchange.png", kExchange, {274, -10}, 2);
    AddGrid(eng::Size(379, 299), 75, 75, 5, {-292, -172}, 20, kTag);
    // This has to run before m_nShownTab is set: with the tab already marked as shown,
    // ShowCellCtrlData would return at once and leave the grid unfilled.
    ShowCellCtrlData(kJustice);
    m_nShownTab = m_nTab = kJustice;
    m_pName = AddInfoLabel(eng::Size(163, 30), 25, {142, 112});
    m_pPrice = AddInfoLabel(eng::Size(163, 30), 22, {142, 80});
    m_pBalance1 = AddInfoLabel(eng::Size(), 22, {-185, -198});
    m_pBalance2 = AddInfoLabel(eng::Size(), 22, {5, -198});
    // Comes after the labels are made, because RefreashData passes over a label that is still
    // null.
    RefreashData();
    scheduleUpdate();
    return true;
}

void CastleLayer::onExit() {
    ProductScreenLayer::onExit();
    // With these cleared, a RefreashData that comes after the popup has left the scene writes to
    // no label.
    m_pBalance1 = m_pBalance2 = nullptr;
}

// ------------------------------------------------------------------ rows

RowSpec CastleLayer::ExchangeRow(const _exchange_data_info& offer) {
    RowSpec r;
    r.tag = offer.nID;
    r.iconZ = 2;
    // Adds the goods frame over the icon; both heights used below, 3 and 10, lie above the icon's
    // 2.
    auto withOverlay = [&r](int overlayZ) {
        r.overlay = kOverlayPicture;
        r.overlayPressed = kGoodsPressed;
        r.overlayZ = overlayZ;
    };
    switch (offer.nGoodsType) {
        case 1:
            if (const _weapon_data_Info* w = Tables()->GetMapWeaponDataInfo(offer.nGoodsID)) {
                withOverlay(10);
                r.icon = IconPath(w->strIconPicture);
                r.iconScale = 0.75f;
            }
            break;
        case 2:
            // The frame is set before the lookup here, so a skill without a record still shows it,
            // only without an icon. The other kinds get their frame together with the icon.
            withOverlay(10);
            if (const _skill_data_Info* s = Tables()->GetMapSkillDataInfo(offer.nGoodsID))
                r.icon = IconPath(s->strIconPicture);
            break;
        case 3:
        case 4:
            if (const _item_data_Info* it = Tables()->GetMapItemDataInfo(offer.nGoodsID)) {
                withOverlay(offer.nGoodsType == 4 ? 3 : 10);
                r.icon = IconPath(it->strIconPicture);
                r.iconScale = 0.75f;
                // Only kind 3 shows how many pieces the offer gives: a count of 5 becomes "x5".
                if (offer.nGoodsType == 3) r.count = "x" + std::to_string(offer.nCount);
            }
            break;
        default: break;  // only the cell, which can still be touched and exchanged
    }
    return r;
}

std::vector<RowSpec> CastleLayer::ExchangeRows(int tab) {
    // Tab ids and price kinds run in opposite order: the justice tab is 2 but its kind is 1, and
    // the honor tab is 1 but its kind is 2. Comparing the tab with nPriceKind directly would swap
    // the lists. Another tab looks for kind -1.
    const int balance = tab == kHonor ? kHonorBalance : tab == kJustice ? kJusticeBalance : -1;
    std::vector<RowSpec> rows;
    // The table is read by position until it returns null, so rows keep the table's order.
    for (int i = 0; const _exchange_data_info* offer = Tables()->GetVecExchangeDataInfo(i); ++i)
        if (offer->nPriceKind == balance) rows.push_back(ExchangeRow(*offer));
    return rows;
}

void CastleLayer::ShowCellCtrlData(int tab) {
    if (tab == m_nShownTab) return;  // the shown tab keeps its grid
    PressTab(tab);
    FillGrid(tab, ExchangeRows(tab));
}

int CastleLayer::InterfaceFunc(int rowTag) {
    ShowProductInfo(rowTag);
    return 0;
}

void CastleLayer::ShowProductInfo(int rowTag) {
    const _exchange_data_info* offer = Tables()->GetMapExchangeDataInfo(rowTag);
    // An unknown id leaves the earlier selection and both labels as they were, so the exchange
    // button still names the offer on display.
    if (!offer) return;
    m_nSelect = rowTag;
    // Stays empty for an offer of another price kind, which clears the label instead of leaving
    // the last price in it.
    std::string price;
    if (offer->nPriceKind == kJusticeBalance) price = std::to_string(offer->nPrice1);
    if (offer->nPriceKind == kHonorBalance) price = std::to_string(offer->nPrice2);
    if (m_pName) m_pName->setString(GoodsName(*offer));
    if (m_pPrice) m_pPrice->setString(price);
}

void CastleLayer::RefreashData() {
    // The first label reads the higher position, 38, and the second reads 37; keep the pairs
    // together when moving the labels.
    if (m_pBalance1) m_pBalance1->setString(std::to_string(CPlayerData.nAttr[38]));
    if (m_pBalance2) m_pBalance2->setString(std::to_string(CPlayerData.nAttr[37]));
}

// ------------------------------------------------------------------ requests and touches

void CastleLayer::ShowWaiting() { ShowWaitingOn({kTagMainMenuHost}, true); }

bool CastleLayer::Act(int id) {
    switch (id) {
        case kClose:
            FinishGuideStep(kGuideFinishButton);
            CloseThroughHosts({kTagMainMenuHost});
            // False ends the touch handling, since the popup has just been closed; the other
            // buttons leave it open and return true.
            return false;
        case kExchange:
            ShowWaiting();
            Singleton<MessageCommand>::instance()->ProcessPlayerExchangePacket(m_nSelect);  // 0 before a touch
            return true;
        case kHonor:
        case kJustice:
            SelectTab(id);
            return true;
        default: return true;
    }
}

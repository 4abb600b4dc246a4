/*
 * Builds the shop screen and turns touches on it into row lists, descriptions and purchase
 * requests. A tab button goes through Act and SelectTab to ShowProductData, which fills the grid
 * from ProductRows; a touched row comes back through InterfaceFunc and fills the labels; the buy
 * button sends the selected row's id. m_nTab decides how a row's id is read, as a product or as a
 * recharge offer, and m_nShownTab tells which rows the grid already holds. The tab an opening
 * starts on comes from two global flags that init reads and then clears.
 */
#include "screens/ShopLayer.h"

#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "startflow/MenuGlobals.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
TablesManager* Tables() { return Singleton<TablesManager>::instance(); }
MessageCommand* Requests() { return Singleton<MessageCommand>::instance(); }

constexpr const char* kGoodsPressed = "comm/backpack/backpack_box2.png";

// The tutorial steps that showing the props and the clothes tab ends.
int TabGuideStep(int tab) {
    // The result -1 means the tab ends no step; AfterTouch relies on that.
    switch (tab) {
        case ShopLayer::kProps: return 8;
        case ShopLayer::kClothes: return 15;
        default: return -1;
    }
}

// The page of the product rules a goods tab lists.
bool PageOf(int tab, ShopPage& page) {
    // On false the page is left as it was, so a caller may use it only after true.
    switch (tab) {
        case ShopLayer::kWeapons: page.kind = ShopPage::Weapons; return true;
        case ShopLayer::kProps: page.kind = ShopPage::Props; return true;
        case ShopLayer::kClothes: page.kind = ShopPage::Clothes; return true;
        default: return false;
    }
}

// The goods icon of a listed product: the weapon's on the weapons tab, the item's on the others.
std::string GoodsIcon(int tab, const _shop_data_Info& p) {
    const std::string* name = nullptr;
    if (tab == ShopLayer::kWeapons) {
        if (const _weapon_data_Info* w = Tables()->GetMapWeaponDataInfo(p.nGoodsID)) name = &w->strIconPicture;
    } else if (const _item_data_Info* it = Tables()->GetMapItemDataInfo(p.nGoodsID)) {
        name = &it->strIconPicture;
    }
    // A missing record gives an empty path, which a row shows as no icon. A record naming "sword"
    // asks for the path of "sword.png".
    return name ? GetGameIconSpritePath((*name + ".png").c_str()) : std::string();
}

// The goods record of a product by its kind: 1 a weapon, 2 a skill, 3 to 5 an item.
bool GoodsExist(const _shop_data_Info& p) {
    switch (p.nProductType) {
        case 1: return Tables()->GetMapWeaponDataInfo(p.nGoodsID) != nullptr;
        case 2: return Tables()->GetMapSkillDataInfo(p.nGoodsID) != nullptr;
        case 3:
        case 4:
        case 5: return Tables()->GetMapItemDataInfo(p.nGoodsID) != nullptr;
        default: return false;
    }
}
}  // namespace

eng::Scene* ShopLayer::scene() { return MakeScene<ShopLayer>(kTag); }

ShopLayer* ShopLayer::create() {
    auto* s = new ShopLayer();
    return ui::keepIfMade(s, s->init());
}

bool ShopLayer::init() {
    if (!ProductScreenLayer::init()) return false;
    m_pLogName = "ShopLayer";
    // Only these three grow under a touch; the tab buttons show their state by the pressed picture
    // instead.
    m_growIds = {kClose, kBuy, kGameCode};
    ui::addPicture(this, "comm/shop/shop.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    ButtonSprite* weapons =
        AddButton("comm/shop/shop_weapon1.png", "comm/shop/shop_weapon2.png", kWeapons, {-267, 135}, 2);
    ButtonSprite* props = AddButton("comm/shop/shop_props1.png", "comm/shop/shop_props2.png", kProps, {-185, 135}, 2);
    AddButton("comm/shop/shop_clothes1.png", "comm/shop/shop_clothes2.png", kClothes, {-103, 135}, 2);
    if (weapons && !nLastClickItemFormFlag && !nLastClickChongzhiFromFlag) weapons->setButtonStatus(true);
    if (props && nLastClickItemFormFlag == 1) props->setButtonStatus(true);
    // The grid has to exist before ShowProductData below, which returns at once without a list.
    AddGrid(eng::Size(379, 313), 73, 75, 5, {-287, -208}, 5, kTag);
    // The item flag wins when both are set. With neither set the shop opens on the weapons tab.
    const int opening = nLastClickItemFormFlag ? kProps : nLastClickChongzhiFromFlag ? kRecharge : kWeapons;
    m_nTab = opening;
    ShowProductData(opening);
    // Set only after the rows are filled: ShowProductData skips a tab equal to m_nShownTab. That
    // field starts at 0, which is no tab's id, so the first fill always passes the check.
    m_nShownTab = opening;
    m_pName = AddInfoLabel(eng::Size(163, 30), 25, {142, 112});
    m_pDesc = AddInfoLabel(eng::Size(163, 224), 22, {142, 80});
    m_pPrice = AddInfoLabel(eng::Size(90, 30), 22, {203, -130});
    AddButton("comm/shop/shop_buy.png", kBuy, {274, -202}, 2);
    if (nGameCodeSwitch) AddButton("comm/shop/shop_game_code.png", kGameCode, {174, -202}, 2);
    // Both flags count for one opening only. Left set, they would send the next plain opening to
    // the same tab again.
    nLastClickItemFormFlag = 0;
    nLastClickChongzhiFromFlag = 0;
    scheduleUpdate();
    ClearTownPrompt(1);
    return true;
}

void ShopLayer::onExit() {
    ProductScreenLayer::onExit();
    // The popup is a child of this layer, so only the pointer is dropped here.
    m_pGameCode = nullptr;
}

std::string ShopLayer::GetIconSpritePath(const char* name) { return IconSprite::GetIconSpritePath(name); }

// ------------------------------------------------------------------ rows

std::vector<RowSpec> ShopLayer::ProductRows(int tab) {
    std::vector<RowSpec> rows;
    ShopPage page;
    if (PageOf(tab, page)) {
        const GoodsLookup goods = TablesGoodsLookup();
        for (const _shop_data_Info* p : Tables()->ShopList()) {
            // Two different filters: a product the page does not list leaves no trace, while a
            // listed one that the player may not buy yet keeps its place as a locked row with tag
            // 0.
            if (!ShopProductListed(*p, page, goods)) continue;  // a missing goods record is skipped too
            if (ShopProductAvailable(*p, CPlayerData.nAttr[0], CPlayerData.nAttr[1]))
                rows.push_back(GoodsRow(p->nID, GoodsIcon(tab, *p), 0.75f, kGoodsPressed));
            else
                rows.push_back(LockedRow());
        }
    }
    // PageOf refuses this tab, so the list is still empty here. It stays empty while the recharge
    // switch is off, as it does for an id that is no tab, such as 2.
    if (tab == kRecharge) rows = RechargeRows();
    return rows;
}

void ShopLayer::ShowProductData(int tab) {
    if (tab == m_nShownTab || !m_pList) return;  // the shown tab keeps its grid
    // The cell gets 12 units more than its picture, so a picture 70 high makes cells of 82. If the
    // picture cannot be loaded, the height given to AddGrid stays.
    if (eng::Sprite* box = eng::Sprite::create(kCellPicture)) m_pList->SetCellHeight(box->getContentSize().height + 12);
    FillGrid(tab, ProductRows(tab));
}

int ShopLayer::InterfaceFunc(int rowTag) {
    ShowProductInfo(rowTag);
    return 0;
}

void ShopLayer::ShowProductInfo(int rowTag) {
    // Recharge ids and product ids come from different tables, so the current tab must be checked
    // before the tag is looked up. The recharge text goes into the description label.
    if (m_nTab == kRecharge) {
        ShowRechargeInfo(rowTag, m_pDesc);
        return;
    }
    if (m_nTab == kWeapons || m_nTab == kProps || m_nTab == kClothes) ShowProductRecord(rowTag);
}

// ------------------------------------------------------------------ requests

void ShopLayer::ShowWaiting() { ShowWaitingOn({kTagMainMenuHost, kTagRoom, kTagArena}, true); }

void ShopLayer::BuyProduct() {
    const int row = SelectedRow();
    // No row has been touched since the last rebuild, so there is nothing to order.
    if (row < 0) return;
    if (m_nTab == kRecharge) {
        OrderRecharge(row, true);
        return;
    }
    if (m_nTab != kWeapons && m_nTab != kProps && m_nTab != kClothes) return;
    ShowWaiting();
    Requests()->ProcessPlayerBuyProductPacket(row);  // a locked row's id is 0
}

// Works in two steps: an image item first names a product by its tag, then the item tagged
// kBuyImageTag buys it. Tag 1203 followed by tag 99999 requests product 1203.
void ShopLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (!sender) return;
    if (sender->getTag() == kBuyImageTag) {
        ShowWaiting();
        Requests()->ProcessPlayerBuyProductPacket(m_nImageProduct);
        return;
    }
    m_nImageProduct = sender->getTag();
    const _shop_data_Info* p = Tables()->GetMapShopDataInfo(m_nImageProduct);
    // The text changes only if the product and its goods record exist and a grid row is touched;
    // the product is remembered either way.
    if (p && GoodsExist(*p) && SelectedRow() >= 0 && m_pDesc) m_pDesc->setString(p->strDesc);
}

void ShopLayer::toExtensionsMainLayerChongzhi(eng::Node* sender) {
    if (sender) (void)sender->getTag();  // read and no more: nothing in the shop acts on it
}

void ShopLayer::RemoveGameCodeLayer() {
    if (m_pGameCode) m_pGameCode->removeFromParentAndCleanup(true);
    // Clearing the pointer lets the gift-code button open a new popup, and makes a second call
    // harmless.
    m_pGameCode = nullptr;
}

// ------------------------------------------------------------------ touches

bool ShopLayer::Act(int id) {
    switch (id) {
        case kClose:
            FinishGuideStep(kGuideFinishButton);
            CloseThroughHosts({kTagMainMenuHost, kTagRoom, kTagArena});
            // False stops the touch walk, because the hosts have just been told to close this
            // layer.
            return false;
        // Ids 2 and 5 are no tabs of this shop. Without these cases they would fall through to
        // SelectTab.
        case 2:
        case 5: return true;
        case kBuy:
            // The tutorial step ends before the purchase is tried, so it counts even when no row
            // is selected.
            FinishStepMarkDone();
            BuyProduct();
            return true;
        case kGameCode:
            if (!m_pGameCode)
                if ((m_pGameCode = GameCodeLayer::create())) addChild(m_pGameCode, kGameCodeZ);
            return true;
        default:
            // Of the ids 1 to 8, only the tabs 1, 3, 4 and 6 get this far.
            if (id < 9) SelectTab(id);
            return true;
    }
}

void ShopLayer::AfterTouch() {
    const int step = TabGuideStep(m_nShownTab);
    // The test against 0 keeps a tab without a step from matching a tutorial id of -1. The shown
    // tab counts here, not the button that was touched.
    if (step >= 0 && nGuideTaskID == step) FinishStepMarkDone();
    // The walk has put every button back to normal, so the base must press the shown tab's button
    // again.
    ProductScreenLayer::AfterTouch();
}

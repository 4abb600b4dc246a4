#include "screens/MineLayer.h"

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
TablesManager* Tables() { return Singleton<TablesManager>::instance(); }
MessageCommand* Requests() { return Singleton<MessageCommand>::instance(); }
}  // namespace

eng::Scene* MineLayer::scene() { return MakeScene<MineLayer>(kTag); }

MineLayer* MineLayer::create() {
    auto* m = new MineLayer();
    return ui::keepIfMade(m, m->init());
}

bool MineLayer::init() {
    if (!ProductScreenLayer::init()) return false;
    m_pLogName = "MineLayer";
    m_growIds = {kClose, kBuy};
    ui::addPicture(this, "comm/skill/skill.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    AddButton("comm/skill/skill_attack1.png", "comm/skill/skill_attack2.png", kAttack, {-267, 156}, 2);
    AddButton("comm/skill/skill_aid1.png", "comm/skill/skill_aid2.png", kAid, {-185, 156}, 2);
    AddGrid(eng::Size(379, 310), 73, 75, 5, {-287, -208}, 5, kTag);
    m_pName = AddInfoLabel(eng::Size(163, 30), 25, {142, 112});
    m_pDesc = AddInfoLabel(eng::Size(163, 224), 22, {142, 80});
    m_pPrice = AddInfoLabel(eng::Size(90, 30), 22, {203, -130});
    AddButton("comm/skill/skill_buy.png", kBuy, {262, -204}, 2);
    ShowSkillData(kAttack);
    m_nShownTab = m_nTab = kAttack;
    scheduleUpdate();
    ClearTownPrompt(2);
    return true;
}

void MineLayer::SetScaleValue(float s) {
    m_fScale = s;
    MenuPopupLayer::SetScaleValue(s);
}

std::string MineLayer::GetIconSpritePath(const char* name) { return IconSprite::GetIconSpritePath(name); }

// ------------------------------------------------------------------ rows

std::vector<RowSpec> MineLayer::SkillRows(int tab) {
    std::vector<RowSpec> rows;
    for (const _shop_data_Info* p : Tables()->ShopList()) {
        if (p->nOnSale == 0 || p->nHidden != 0 || p->nProductType != 2) continue;
        const _skill_data_Info* skill = Tables()->GetMapSkillDataInfo(p->nGoodsID);
        if (!skill) break;  // a skill product without its skill ends the listing
        if (skill->nSkillClass != tab) continue;
        if (ShopProductAvailable(*p, CPlayerData.nAttr[0], CPlayerData.nAttr[1]))
            rows.push_back(GoodsRow(p->nID, GetIconSpritePath((skill->strIconPicture + ".png").c_str()), 1.0f,
                                    kRechargePressed));
        else
            rows.push_back(LockedRow());
    }
    if (tab == kRecharge)
        for (RowSpec& r : RechargeRows()) rows.push_back(std::move(r));
    return rows;
}

void MineLayer::ShowSkillData(int tab) {
    if (tab == m_nShownTab || !m_pList) return;  // the shown tab keeps its grid
    m_nCategory = tab;
    PressTab(tab);
    if (eng::Sprite* box = eng::Sprite::create(kCellPicture)) m_pList->SetCellHeight(box->getContentSize().height + 12);
    FillGrid(tab, SkillRows(tab));
}

int MineLayer::InterfaceFunc(int rowTag) {
    ShowProductInfo(rowTag);
    return 0;
}

void MineLayer::ShowProductInfo(int rowTag) {
    if (m_nTab == kRecharge) {
        ShowRechargeInfo(rowTag, m_pDesc);
        return;
    }
    if (m_nTab >= 1 && m_nTab <= 3) ShowProductRecord(rowTag);
}

// ------------------------------------------------------------------ requests

void MineLayer::ShowWaiting() { ShowWaitingOn({kTagMainMenuHost, kTagArena, kTagRoom}, false); }

void MineLayer::BuyProduct() {
    const int row = SelectedRow();
    if (row < 0) return;
    if (m_nTab == kRecharge) {
        OrderRecharge(row, false);  // the skill shop leaves the purchase in progress as it is
        return;
    }
    if (m_nTab < 1 || m_nTab > 3) return;
    ShowWaiting();
    Requests()->ProcessPlayerBuyProductPacket(row);  // a locked row's id is 0
}

void MineLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (!sender) return;
    ShowWaiting();
    Requests()->ProcessPlayerBuyProductPacket(sender->getTag());
}

void MineLayer::toExtensionsMainLayerChongzhi(eng::Node* sender) {
    if (sender) (void)sender->getTag();  // read and no more: nothing in the skill shop acts on it
}

// ------------------------------------------------------------------ touches

bool MineLayer::Act(int id) {
    switch (id) {
        case kClose:
            FinishGuideStep(kGuideFinishButton);
            CloseThroughHosts({kTagMainMenuHost, kTagArena});
            return false;
        case kBuy:
            FinishGuideStep(kGuideFinishButton);
            BuyProduct();
            return true;
        default:
            if (id >= 1 && id <= 4) SelectTab(id);
            return true;
    }
}

#include "screens/ProductScreenLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Input.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "startflow/MainMenuLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
TablesManager* Tables() { return Singleton<TablesManager>::instance(); }
eng::Node* SceneChild(int tag) {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? s->getChildByTag(tag) : nullptr;
}
}  // namespace

bool ProductScreenLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    return true;
}

void ProductScreenLayer::onExit() {
    MenuPopupLayer::onExit();  // the rows, the update, the children and the cached pictures go
    m_pName = m_pDesc = m_pPrice = nullptr;
}

// ------------------------------------------------------------------ layout

void ProductScreenLayer::AddGrid(eng::Size size, float columnWidth, float cellHeight, int columns, eng::Vec2 offset,
                                 int z, int ownerTag) {
    if (!(m_pList = CellListCtronller::create(size))) return;
    m_pList->ShowTableViewList(22, 1, columnWidth, cellHeight, columns);
    m_pList->pParentLayer = this;
    m_pList->SetPrentLayerTag(ownerTag);
    m_pList->setPosition(Centre(offset));
    addChild(m_pList, z);
}

eng::Label* ProductScreenLayer::AddInfoLabel(eng::Size box, float fontSize, eng::Vec2 offset) {
    eng::Label* l = eng::Label::createWithSystemFont("", "", fontSize, box);
    if (!l) return nullptr;
    l->setAnchorPoint({0, 1});
    l->setTextColor(kInk);
    l->setPosition(Centre(offset) + m_origin);
    addChild(l, 5);
    return l;
}

void ProductScreenLayer::SelectTab(int tab) {
    m_nTab = tab;
    PressTab(tab);
    ShowTabRows(tab);
    m_nShownTab = tab;
}

void ProductScreenLayer::PressTab(int tab) {
    if (ButtonSprite* b = GetButton(tab)) b->setButtonStatus(true);
}

// ------------------------------------------------------------------ rows

RowSpec ProductScreenLayer::GoodsRow(int tag, const std::string& icon, float iconScale, const char* overlayPressed) {
    RowSpec r;
    r.tag = tag;
    r.icon = icon;
    r.iconScale = iconScale;
    r.overlay = kOverlayPicture;
    r.overlayPressed = overlayPressed;
    return r;
}

RowSpec ProductScreenLayer::LockedRow() {
    RowSpec r;
    r.cover = kShopLockPicture;
    return r;
}

std::vector<RowSpec> ProductScreenLayer::RechargeRows() {
    std::vector<RowSpec> rows;
    for (const _chongzhi_data_Info* offer : RechargePageOffers(Tables()->ChongzhiList(), nChongzhiSwitch))
        rows.push_back(GoodsRow(offer->nID, GetGameIconSpritePath((offer->strIcon + ".png").c_str()), 1.0f,
                                kRechargePressed));
    return rows;
}

eng::Node* ProductScreenLayer::MakeRow(const RowSpec& spec) const {
    eng::Sprite* row = eng::Sprite::create(spec.cell ? spec.cell : kCellPicture);
    if (!row) return nullptr;
    const eng::Size rs = row->getContentSize();
    const eng::Vec2 mid(rs.width / 2, rs.height / 2);
    if (!spec.icon.empty())
        if (eng::Sprite* icon = eng::Sprite::create(spec.icon)) {
            icon->setPosition(mid);
            icon->setScale(spec.iconScale);
            row->addChild(icon, spec.iconZ, spec.iconTag);
        }
    if (spec.overlay)
        if (ButtonSprite* b = ButtonSprite::InitButtonFile(spec.overlay, spec.overlayPressed, spec.overlayPressed)) {
            b->setPosition(mid);
            row->addChild(b, spec.overlayZ, kRowButtonTag);
        }
    if (spec.cover)
        if (eng::Sprite* cover = eng::Sprite::create(spec.cover)) {
            cover->setPosition(mid);
            row->addChild(cover, spec.coverZ);
        }
    if (!spec.count.empty())
        if (eng::Label* n = eng::Label::createWithSystemFont(spec.count, "", 18)) {
            n->setAnchorPoint({1, 0});
            n->setPosition(rs.width, 0);
            row->addChild(n, 5);
        }
    return row;
}

void ProductScreenLayer::FillGrid(int tab, const std::vector<RowSpec>& rows) {
    if (!m_pList) return;
    m_pList->ClearDataList();
    std::vector<_CellInfo*> cells;
    cells.reserve(rows.size());
    for (const RowSpec& spec : rows) {
        eng::Node* row = MakeRow(spec);
        if (!row) continue;
        row->retain();
        row->setTag(spec.tag);
        auto* cell = new _CellInfo();
        cell->nItemID = spec.tag;
        cell->pNode = row;
        cells.push_back(cell);
    }
    m_pList->InsertStringMessages(cells);  // one reload for the whole tab
    // A selection names a row of the grid it was made in: a rebuilt grid starts with none, so a
    // purchase never names a row the player did not touch.
    m_pList->ClearSelctIndex();
    eng::gamelog::write("screen", std::string(m_pLogName) + " tab " + std::to_string(tab) + " rows " +
                                      std::to_string(cells.size()));
}

int ProductScreenLayer::SelectedRow() const {
    if (!m_pList || m_pList->GetSelectIndex() < 0) return -1;
    const _CellInfo* cell = m_pList->GetSelectCell();
    return cell ? cell->nItemID : -1;
}

// ------------------------------------------------------------------ recharge, toast, hosts

void ProductScreenLayer::ShowProductRecord(int productId) {
    const _shop_data_Info* p = Tables()->GetMapShopDataInfo(productId);
    if (!p) return;
    if (m_pName) m_pName->setString(p->strName);
    if (m_pDesc) m_pDesc->setString(p->strDesc);
    if (m_pPrice) m_pPrice->setString(std::to_string(p->nPrice));
}

bool ProductScreenLayer::ShowRechargeInfo(int payId, eng::Label* textLabel) {
    const _chongzhi_data_Info* offer = Tables()->GetMapChongzhiDataInfo(payId);
    if (!offer) return false;
    for (eng::Label* l : {m_pName, m_pDesc, m_pPrice})
        if (l) l->setString(l == textLabel ? offer->strDesc : std::string());
    return true;
}

void ProductScreenLayer::OrderRecharge(int payId, bool setClientProduct) {
    if (setClientProduct) nClientProductID = payId;
    if (Tables()->GetMapChongzhiDataInfo(payId)) {
        ShowWaiting();
        Singleton<MessageCommand>::instance()->ProcessPlayerPayProductPacket(payId);
        return;
    }
    if (SceneChild(EventLayer::kTag)) EventLayer::ShowMessageDialog(GetLanguageValue("PayFailed"));
}

void ProductScreenLayer::ShowToast(const char* picture) {
    if (!RiseToast(picture, kToastZ)) return;
    eng::gamelog::write("screen", std::string(m_pLogName) + " toast " + picture);
}

void ProductScreenLayer::ClearTownPrompt(int bit) {
    if (!GetIntBit(nClientPromptFlag, bit)) return;
    if (auto* town = dynamic_cast<MainMenuLayer*>(SceneChild(kTagTown))) town->ClearPromptFlag(bit);
    SetIntBit(nClientPromptFlag, bit, false);
}

void ProductScreenLayer::ShowWaitingOn(std::initializer_list<int> tags, bool firstOnly) {
    for (int tag : tags) {
        bool shown = false;
        if (tag == kTagMainMenuHost) {
            if (auto* host = FindScreenHost<PopupHostView>(tag)) {
                host->ShowWaitingDialog();
                shown = true;
            }
        } else if (auto* room = FindScreenHost<RoomHostView>(tag)) {
            room->ShowWaitingDialog();
            shown = true;
        }
        if (shown && firstOnly) return;
    }
}

void ProductScreenLayer::CloseThroughHosts(std::initializer_list<int> tags) {
    for (int tag : tags)
        if (auto* host = dynamic_cast<PopupHost*>(SceneChild(tag))) host->RemoveDialogLayer();
}

void ProductScreenLayer::FinishStepMarkDone() {
    _guide_info* record = Tables()->GetMapGuideInfo(nGuideTaskID);
    if (FinishGuideStep(kGuideFinishButton) && record) record->nDone = 1;
}

// ------------------------------------------------------------------ touches

bool ProductScreenLayer::TouchBegan(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        TouchStartedOn(b);
        for (int id : m_growIds)
            if (id == b->nButtonID) PressButton(b);
        break;
    }
    return true;  // the screen swallows its touches
}

void ProductScreenLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    eng::RefPtr<ProductScreenLayer> keep(this);  // closing may remove the popup
    for (ButtonSprite* b : std::vector<ButtonSprite*>(m_buttons)) {
        b->setButtonStatus(false);
        ReleaseButton(b);
        if (b->getBoundingBox().containsPoint(p) && !Act(b->nButtonID)) return;
    }
    AfterTouch();
}

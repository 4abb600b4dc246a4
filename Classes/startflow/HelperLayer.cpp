/*
 * Fills a list with one row per help topic and shows the chosen topic's text beside it. The topic
 * id ties the two together: ShowHelperInfo stores it in each cell, and InterfaceFunc takes an id
 * and has ShowProductInfo look up the text.
 */
#include "startflow/HelperLayer.h"

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr const char* kRowPicture = "comm/chat/dialog_friend_box.png";
constexpr eng::Color4B kInk{142, 73, 53, 255};
}  // namespace

HelperLayer* HelperLayer::create() { return eng::makeRef<HelperLayer>(); }

bool HelperLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/helper/helper.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, {342, 220}, 10);
    AddSideList(kRowPicture, kTag);
    if ((m_pBody = eng::Label::createWithSystemFont("", "", 21, eng::Size(380, 380)))) {
        m_pBody->setAnchorPoint({0, 1});
        m_pBody->setTextColor(kInk);
        // The anchor is the top left corner, so the text grows downwards. In a 960 by 640 window
        // with origin 0 it starts at (396, 497) and its 380 high box ends at 117.
        m_pBody->setPosition(m_winSize.width / 2 + m_origin.x - 84, m_winSize.height / 2 + m_origin.y + 177);
        addChild(m_pBody, 6);
    }
    // Has to follow AddSideList, because without m_pList it returns and no topic is listed.
    ShowHelperInfo();
    scheduleUpdate();
    return true;
}

int HelperLayer::InterfaceFunc(int id) {
    ShowProductInfo(id);
    return 0;
}

void HelperLayer::ShowHelperInfo() {
    if (!m_pList) return;
    TablesManager* tables = Singleton<TablesManager>::instance();
    // Indexes run from 0 until the table returns null; a row whose picture fails to load is
    // skipped and the rest still follow.
    for (int i = 0; _helper_data_info* topic = tables->GetVecHelperDataInfo(i); ++i) {
        eng::Sprite* row = eng::Sprite::create(kRowPicture);
        if (!row) continue;
        const eng::Size rs = row->getContentSize();
        if (ButtonSprite* b = ButtonSprite::InitButtonFile(kRowPicture, "comm/friend/friend_box3.png",
                                                           "comm/friend/friend_box3.png")) {
            b->setPosition(rs.width / 2, rs.height / 2);
            row->addChild(b, 3, kRowButtonTag);
        }
        if (eng::Label* title = eng::Label::createWithSystemFont(topic->strTitle, "", 22)) {
            title->setTextColor(kInk);
            title->setAnchorPoint({0, 0.5f});
            title->setPosition(10, rs.height / 2);
            // Order 5 puts the title above the button, which lies over the middle of the row at
            // order 3.
            row->addChild(title, 5);
        }
        auto* cell = new _CellInfo();
        cell->nItemID = topic->nID;
        // The row has no parent yet and the cell is given a plain pointer, so this reference keeps
        // it alive after the function returns.
        row->retain();
        row->setTag(topic->nID);
        cell->pNode = row;
        m_pList->InsertStringMessage(cell);
    }
}

void HelperLayer::ShowProductInfo(int id) {
    const _helper_data_info* topic = Singleton<TablesManager>::instance()->GetMapHelperDataInfo(id);
    if (topic && m_pBody) m_pBody->setString("        " + topic->strText);
}

bool HelperLayer::TouchBegan(eng::Touch* t) {
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {0, 1, 2}));
    return true;
}

void HelperLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        // The popup closes only if the finger is lifted inside the button; sliding off cancels.
        // The return stops the walk over m_buttons once closing has begun.
        if (b->nButtonID == kCloseId && b->getBoundingBox().containsPoint(p)) {
            ClosePopupThroughHost();
            return;
        }
        ReleaseButton(b);
    }
}

/*
 * Keeps chat messages in a vector and shows them through a table view, one row per message. A
 * change to the messages goes through ReloadMessageBoard, which rebuilds the rows and then jumps
 * to the bottom, where the newest message is. When there are fewer messages than the minimum row
 * count, blank rows are put above them so that the text sits at the bottom. onExit drops the table
 * for good, after which the scrolling and reloading calls do nothing.
 */
#include "ui/ChatBoardLayer.h"

#include <algorithm>
#include <cstring>

#include "engine/Director.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "ui/WidgetSupport.h"

using namespace eng;

ChatBoardLayer* ChatBoardLayer::create(const Size& size) { return makeRef<ChatBoardLayer>(size); }

Scene* ChatBoardLayer::scene() {
    Scene* s = Scene::create();
    if (ChatBoardLayer* board = create(Director::getInstance()->getWinSize())) s->addChild(board, 2, 13);
    return s;
}

bool ChatBoardLayer::init(const Size& size) {
    if (!Layer::init()) return false;
    m_size = size;
    ui::takeWindow(this, size, m_winSize, m_origin);
    setTag(kTag);
    m_pTableView = TableView::create(this, size);
    m_pTableView->setDirection(ScrollView::Direction::Vertical);
    m_pTableView->setPosition(0, 0);
    m_pTableView->setDelegate(this);
    addChild(m_pTableView);
    m_pTableView->reloadData();
    return true;
}

void ChatBoardLayer::InsertStringMessage(const char* text, const char* name, int type) {
    // Null text or name becomes an empty string, since a std::string must not be built from a null
    // pointer.
    m_messages.push_back({type, name ? name : "", text ? text : ""});
    ReloadMessageBoard();
}

void ChatBoardLayer::ClearData() {
    m_messages.clear();
    ReloadMessageBoard();
}

void ChatBoardLayer::ReloadMessageBoard() {
    if (m_pTableView) m_pTableView->reloadData();
    ShowBoardBottom();
}

void ChatBoardLayer::ShowBoardBottom() {
    if (m_pTableView) m_pTableView->setContentOffset(Vec2(0, 0), false);
}

void ChatBoardLayer::SetTableViewTop() {
    if (m_pTableView) m_pTableView->setContentOffset(m_pTableView->minContainerOffset(), false);
}

void ChatBoardLayer::SetTableViewContentOffset(const Vec2& o) {
    if (m_pTableView) m_pTableView->setContentOffset(o, false);
}

// Height of the messages minus height of the board, capped at 0. On a board 300 high, 10 messages
// give 200 - 300 = -100, and 20 messages give 100, which is returned as 0.
int ChatBoardLayer::GetOffsetValue() const {
    const int v = int(m_messages.size()) * 20 - int(m_size.height);
    return v <= 0 ? v : 0;
}

ssize_t ChatBoardLayer::numberOfCellsInTableView(TableView*) {
    // An empty board has no rows at all, not even blank ones.
    if (m_messages.empty()) return 0;
    return std::max<ssize_t>(ssize_t(m_messages.size()), m_nMinRows);
}

Size ChatBoardLayer::tableCellSizeForIndex(TableView*, ssize_t) { return Size(kRowWidth, kRowHeight); }

// For a type outside 1 to 5 known is false, and the caller leaves the label in its default colour.
static Color3B typeColor(int type, bool& known) {
    known = true;
    switch (type) {
        case 1: return {0, 255, 255};
        case 2: return {0, 255, 0};
        case 3: return {255, 57, 243};
        case 4: return {255, 120, 0};
        case 5: return {10, 246, 255};
        default: known = false; return {};
    }
}

TableViewCell* ChatBoardLayer::tableCellAtIndex(TableView*, ssize_t idx) {
    TableViewCell* cell = TableViewCell::create();
    // With 3 messages and a minimum of 10 there are 7 blank rows, so rows 0 to 6 are empty and row
    // 7 shows message 0.
    const ssize_t fillers = std::max<ssize_t>(m_nMinRows - ssize_t(m_messages.size()), 0);
    if (idx < fillers) {
        cell->addChild(Label::createWithSystemFont("", "", 20), 1);
        return cell;
    }
    const size_t k = size_t(idx - fillers);
    if (k >= m_messages.size()) return cell;
    const _message_data_info& m = m_messages[k];
    Label* name = Label::createWithSystemFont(m.strName + ": ", "", 20);
    name->setAnchorPoint(Vec2(0, 0));
    name->setPosition(0, 0);
    name->setTag(kNameTag);
    // The player's own messages are recognised by comparing the sender with the role name, and get
    // a blue name instead of a yellow one.
    const bool own = m.strName == CPlayerData.strRoleName;
    name->setColor(own ? Color3B{0, 186, 255} : Color3B{255, 246, 0});
    cell->addChild(name, 1);
    Label* text = Label::createWithSystemFont(m.strText, "", 20);
    text->setAnchorPoint(Vec2(0, 0));
    // The text starts where the name ends, so the name label has to be built first to know its
    // width.
    text->setPosition(name->getContentSize().width, 0);
    text->setTag(kTextTag);
    bool known = false;
    const Color3B c = typeColor(m.nType, known);
    if (known) text->setColor(c);
    cell->addChild(text, 1);
    return cell;
}

void ChatBoardLayer::tableCellTouched(TableView* table, TableViewCell* cell) {
    m_offset = table->getContentOffset();
    m_nTouchedRow = int(cell->getIdx());
}

void ChatBoardLayer::onExit() {
    unscheduleUpdate();
    if (m_pTableView) {
        // The table is detached from this object before it is removed, so its teardown can't ask
        // for rows.
        m_pTableView->setDataSource(nullptr);
        m_pTableView->setDelegate(nullptr);
    }
    // Cleared because the table is a child and may be destroyed by the next call.
    m_pTableView = nullptr;
    removeAllChildrenWithCleanup(true);
    Director::getInstance()->purgeCachedData();
    Layer::onExit();
}

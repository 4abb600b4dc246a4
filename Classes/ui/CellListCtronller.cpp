/*
 * Shows a list of records as rows of a table view, with one or more columns per row, and reports
 * taps to the owning layer. Inserted records go into m_records, and a reload makes the table ask
 * for the row count, the row size and the cells, which borrow the records' nodes as children. A
 * tap is turned back into a record index, kept as the selection and passed to pParentLayer. The
 * table exists only after ShowTableViewList; until then records can be inserted but nothing is
 * drawn. Scroll buttons have to be set up before that call, because the table's height is worked
 * out there.
 */
#include "ui/CellListCtronller.h"

#include <algorithm>

#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

CellListCtronller* CellListCtronller::create(const Size& size) { return makeRef<CellListCtronller>(size); }

bool CellListCtronller::init(const Size& size) {
    if (!Layer::init()) return false;
    m_size = size;
    ui::takeWindow(this, size, m_winSize, m_origin);
    ui::bindTouches(this, [this](Touch* t) { return TouchBegan(t); });
    return true;
}

CellListCtronller::~CellListCtronller() {
    // The records belong to the list; an owner that never cleared it still gets its nodes back.
    for (_CellInfo* r : m_records) {
        if (r->pNode) r->pNode->release();
        delete r;
    }
    for (ButtonSprite* b : m_scrollButtons) b->release();
    // The table may still call its data source while the base class takes the children down, so it
    // is cut loose while this object is intact.
    if (m_pTableView) {
        m_pTableView->setDataSource(nullptr);
        m_pTableView->setDelegate(nullptr);
    }
}

// Stores the layout without a reload, so rows already built keep their old positions until they
// are built again.
void CellListCtronller::SetTableViewListArgs(int initialCount, int listType, float columnWidth, float cellHeight,
                                             int cols) {
    m_nInitialCount = initialCount;
    m_nListType = listType;
    m_fColumnWidth = columnWidth;
    m_fCellHeight = cellHeight;
    m_nColumns = cols;
}

void CellListCtronller::ShowTableViewList(int initialCount, int listType, float columnWidth, float cellHeight,
                                          int cols) {
    SetTableViewListArgs(initialCount, listType, columnWidth, cellHeight, cols);
    // A repeated call replaces the table. The records are untouched and reappear through the
    // reload at the end.
    if (m_pTableView) m_pTableView->removeFromParentAndCleanup(true);
    // Leaves a strip for the scroll buttons above and below: a list 400 high with buttons 30 high
    // gets a table of 340 placed at y 30.
    m_pTableView = TableView::create(this, Size(m_size.width, m_size.height - 2 * m_fScrollButtonHeight));
    m_pTableView->setDirection(listType == 1 ? ScrollView::Direction::Vertical : ScrollView::Direction::Horizontal);
    m_pTableView->setPosition(0, m_fScrollButtonHeight);
    m_pTableView->setDelegate(this);
    m_pTableView->setVerticalFillOrder(TableView::FillOrder::TopDown);
    // Owners scale the popups that hold lists: the hit box grows with that scale.
    TableView* table = m_pTableView;
    // The scale is read at every test, so SetCellSizeScale also works on a table that already
    // exists. With scale 1.1 a box of 300 by 400 accepts touches over 330 by 440, measured from
    // its lower left corner.
    m_pTableView->hitTest = [this, table](const Vec2& world) {
        Rect box = table->getBoundingBox();
        const Vec2 origin = table->getParent() ? table->getParent()->convertToWorldSpace(box.origin) : box.origin;
        return Rect(origin.x, origin.y, box.size.width * m_fCellSizeScale, box.size.height * m_fCellSizeScale)
            .containsPoint(world);
    };
    addChild(m_pTableView);
    reload();
}

// Changes how cells are sized and placed, but not the scroll direction, which is set in
// ShowTableViewList.
void CellListCtronller::SetBackpackCount(int initialCount, int listType) {
    m_nInitialCount = initialCount;
    m_nListType = listType;
    reload();
}

void CellListCtronller::SetCellSize(float columnWidth, float cellHeight) {
    m_fColumnWidth = columnWidth;
    m_fCellHeight = cellHeight;
}

void CellListCtronller::reload() {
    if (m_pTableView) m_pTableView->reloadData();
}

void CellListCtronller::InsertStringMessage(_CellInfo* record) {
    if (!record) return;
    m_records.push_back(record);
    reload();
}

void CellListCtronller::InsertStringMessages(const std::vector<_CellInfo*>& records) {
    // Null entries are dropped here, so the other methods can use a record from m_records without
    // a null test.
    for (_CellInfo* r : records)
        if (r) m_records.push_back(r);
    reload();
}

void CellListCtronller::ClearDataList() {
    std::vector<_CellInfo*> old;
    // The list is emptied before any node is touched, so code that runs during the removal finds
    // no record that is about to be deleted.
    old.swap(m_records);
    for (_CellInfo* r : old) {
        if (r->pNode) {
            // The node may still hang in a table cell; it is detached first, then the reference
            // the owner took for the list is given up.
            r->pNode->removeFromParentAndCleanup(true);
            r->pNode->release();
        }
        delete r;
    }
    reload();
}

// An index outside the list gives null. The tap handler relies on this for the empty slots of a
// partly filled last row.
_CellInfo* CellListCtronller::GetCellInfo(int index) const {
    if (index < 0 || index >= int(m_records.size())) return nullptr;
    return m_records[size_t(index)];
}

_CellInfo* CellListCtronller::GetSelectCell() const { return GetCellInfo(m_nSelectIndex); }

// Switches the highlights off but keeps m_nSelectIndex, so GetSelectCell still answers. Nodes
// without a ButtonSprite under the highlight tag are passed over.
void CellListCtronller::ClearSelect() {
    for (_CellInfo* r : m_records) {
        if (!r->pNode) continue;
        if (auto* b = dynamic_cast<ButtonSprite*>(r->pNode->getChildByTag(kHighlightTag))) b->setButtonStatus(false);
    }
}

void CellListCtronller::SetTableViewContentOffset(const Vec2& o) {
    if (m_pTableView) m_pTableView->setContentOffset(o, false);
}

void CellListCtronller::SetTableViewTop() {
    if (m_pTableView) m_pTableView->setContentOffset(m_pTableView->minContainerOffset(), false);
}

Vec2 CellListCtronller::GetListOffset() const { return m_pTableView ? m_pTableView->getContentOffset() : Vec2(); }

void CellListCtronller::ScrollUp() {
    if (!m_pTableView) return;
    Vec2 o = m_pTableView->getContentOffset();
    // Moving up lowers y, and the minimum offset is the top of the list. With a minimum of -600,
    // an offset of -550 and scale 1, the step gives max(-650, -600) = -600.
    o.y = std::max(o.y - 100 * nScaleUIPercent, m_pTableView->minContainerOffset().y);
    m_pTableView->setContentOffset(o, true);
    // Keeps the target of the animated scroll, not the position reached so far.
    m_offset = o;
}

void CellListCtronller::ScrollDown() {
    if (!m_pTableView) return;
    Vec2 o = m_pTableView->getContentOffset();
    // The mirror of ScrollUp: y rises by the same scaled step and stops at the maximum offset.
    o.y = std::min(o.y + 100 * nScaleUIPercent, m_pTableView->maxContainerOffset().y);
    m_pTableView->setContentOffset(o, true);
    m_offset = o;
}

void CellListCtronller::SetShowButton(const char* upNormal, const char* upPressed, const char* downNormal,
                                      const char* downPressed) {
    ButtonSprite* up = ButtonSprite::InitButtonFile(upNormal, upPressed, upPressed);
    ButtonSprite* down = ButtonSprite::InitButtonFile(downNormal, downPressed, downPressed);
    // Both buttons are needed; if either one could not be made, the list stays without buttons and
    // its height is not reduced.
    if (!up || !down) return;
    up->setAnchorPoint(Vec2(0.5f, 1));
    up->setPosition(m_size.width / 2, m_size.height);
    up->nButtonID = 0;
    down->setAnchorPoint(Vec2(0.5f, 0));
    down->setPosition(m_size.width / 2, 0);
    down->nButtonID = 1;
    for (ButtonSprite* b : {up, down}) {
        b->setScaleValue(1);
        addChild(b, 2);
        // m_scrollButtons holds plain pointers, so each button is retained here and released in
        // the destructor.
        b->retain();
        m_scrollButtons.push_back(b);
    }
    m_bShowButton = true;
    // Read by the next ShowTableViewList; a table that is already up keeps its size.
    m_fScrollButtonHeight = down->getContentSize().height * nScaleUIPercent;
    fTVScrollButtonHeight = m_fScrollButtonHeight;
}

bool CellListCtronller::TouchBegan(Touch* t) {
    // The buttons are children of this layer, so their boxes can be compared with the touch only
    // in this layer's space.
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : m_scrollButtons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        if (b->nButtonID == 0)
            ScrollUp();
        else
            ScrollDown();
        return true;
    }
    return false;
}

void CellListCtronller::InterFaceFunc(int v) {
    if (pParentLayer) pParentLayer->InterfaceFunc(v);
}
void CellListCtronller::InterFaceFunc1(int v) {
    if (pParentLayer) pParentLayer->InterfaceFunc1(v);
}
void CellListCtronller::InterFaceFunc2(int v) {
    if (pParentLayer) pParentLayer->InterfaceFunc2(v);
}

// Rounds up so that a partly filled row still counts: 7 records in 3 columns give (7 + 2) / 3 = 3
// rows.
ssize_t CellListCtronller::numberOfCellsInTableView(TableView*) {
    const ssize_t n = ssize_t(m_records.size()), c = columns();
    return (n + c - 1) / c;
}

// A vertical list has rows as wide as the list itself; otherwise a cell is one column wide.
Size CellListCtronller::tableCellSizeForIndex(TableView*, ssize_t) {
    return Size(m_nListType == 1 ? m_size.width : m_fColumnWidth, m_fCellHeight);
}

TableViewCell* CellListCtronller::tableCellAtIndex(TableView* table, ssize_t idx) {
    m_offset = table->getContentOffset();
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still carries the nodes of the row it showed before.
    cell->removeAllChildrenWithCleanup(true);
    const size_t first = size_t(idx) * size_t(columns());
    // Cuts off the last row at the end of the records: with 7 records and 3 columns, row 2 covers
    // index 6 only.
    const size_t last = std::min(first + size_t(columns()), m_records.size());
    int n = 0;
    for (size_t k = first; k < last; ++k, ++n) {
        Node* node = m_records[k]->pNode;
        if (!node) continue;
        // The node may still sit in another cell from an earlier layout, and a node has one parent
        // at a time.
        node->removeFromParentAndCleanup(true);
        node->setAnchorPoint(Vec2(0, 0));
        // With columns 100 wide, the second node stands at x 100 in a vertical list and at 150
        // otherwise, where half a column is added.
        const float x = float(n) * m_fColumnWidth + (m_nListType == 1 ? 0 : m_fColumnWidth / 2);
        node->setPosition(x, 0);
        cell->addChild(node, 2);
    }
    return cell;
}

void CellListCtronller::tableCellTouched(TableView* table, TableViewCell* cell) {
    RefPtr<CellListCtronller> keep(this);  // the owner's hook may remove the list
    m_offset = table->getContentOffset();
    m_nTouchedRow = int(cell->getIdx());
    const int colWidth = int(m_fColumnWidth);
    // Runs before the checks below, so a tap beside the slots also removes the highlight, though
    // the selected index stays.
    ClearSelect();
    if (colWidth < 1) return;  // no column to hit
    const Vec2 local = table->convertToNodeSpace(table->getTouchPoint());
    const int column = int(local.x) / colWidth;
    // The sign needs its own test because integer conversion and division round towards zero: x -5
    // with width 120 would count as column 0.
    if (local.x < 0 || column >= columns()) return;  // beside the row's slots
    // With 3 columns 120 wide, a tap at x 250 in row 1 is column 2, so the index is 1 * 3 + 2 = 5.
    const int index = m_nTouchedRow * columns() + column;
    _CellInfo* record = GetCellInfo(index);
    if (!record) return;
    // Set before the owner is told, so that its hook can already ask for GetSelectCell.
    m_nSelectIndex = index;
    // The owner receives the node's tag, or the item ID when the record has no node.
    InterFaceFunc(record->pNode ? record->pNode->getTag() : record->nItemID);
    PlaySoundsEffect(kListTouchSound, false);
    FinishGuideStep(kGuideFinishListRow);
    // The hook may have refilled the list: look the record up again.
    record = GetCellInfo(index);
    if (record && record->pNode) {
        if (auto* b = dynamic_cast<ButtonSprite*>(record->pNode->getChildByTag(kHighlightTag))) b->setButtonStatus(true);
    }
}

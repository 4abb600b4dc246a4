/*
 * Declares a list layer that is its own data source and delegate for the table view it creates. An
 * owner creates it, sets pParentLayer, calls ShowTableViewList and inserts records, which then
 * belong to the list until ClearDataList or the destructor deletes them. Layout setters only store
 * values, which take effect when rows are next built.
 */
#pragma once
// The scrolling grid list every list screen uses, on the engine's table view.
#include <vector>

#include "engine/Scene.h"
#include "engine/widgets/ScrollView.h"
#include "ui/CellInfo.h"

class BaseLayer;
class ButtonSprite;
struct _select_data_info;

class CellListCtronller : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kHighlightTag = 10;
    static constexpr int kListTouchSound = 9201;
    static CellListCtronller* create(const eng::Size& size);
    bool init(const eng::Size& size);
    ~CellListCtronller() override;

    void ShowTableViewList(int initialCount, int listType, float columnWidth, float cellHeight, int columns);
    void SetTableViewListArgs(int initialCount, int listType, float columnWidth, float cellHeight, int columns);
    void SetBackpackCount(int initialCount, int listType);
    void SetCellSize(float columnWidth, float cellHeight);
    // Also the width by which taps are assigned to columns; below 1 no tap selects anything.
    void SetRowWidth(float columnWidth) { m_fColumnWidth = columnWidth; }
    void SetCellHeight(float h) { m_fCellHeight = h; }
    // Enlarges the touch area of the table, not the drawn cells.
    void SetCellSizeScale(float s) { m_fCellSizeScale = s; }
    void SetTableScaleSize(float s) { m_fTableScale = s; }
    void SetPrentLayerTag(int tag) { m_nParentTag = tag; }
    void SetSelectIndexValue(_select_data_info* sel) { m_pSelectInfo = sel; }
    void SetSelectRemove(bool b) { m_bSelectRemove = b; }

    void InsertStringMessage(_CellInfo* record);  // the list owns the record from here on
    // Appends many records with one reload (a long list built row by row reloads once per row).
    void InsertStringMessages(const std::vector<_CellInfo*>& records);
    void ClearDataList();
    _CellInfo* GetCellInfo(int index) const;
    _CellInfo* GetSelectCell() const;
    int GetSelectIndex() const { return m_nSelectIndex; }
    // GetSelectCell returns null afterwards, while a highlight already shown stays until
    // ClearSelect.
    void ClearSelctIndex() { m_nSelectIndex = -1; }
    void ClearSelect();
    int GetCount() const { return int(m_records.size()); }

    // The last recorded offset, which can lag behind the table; GetListOffset asks the table
    // itself.
    eng::Vec2 GetTableViewContentOffset() const { return m_offset; }
    void SetTableViewContentOffset(const eng::Vec2& o);
    void SetTableViewTop();
    eng::Vec2 GetListOffset() const;
    void ScrollUp();
    void ScrollDown();
    void SetShowButton(const char* upNormal, const char* upPressed, const char* downNormal, const char* downPressed);
    void InterFaceFunc(int v);
    void InterFaceFunc1(int v);
    void InterFaceFunc2(int v);
    void ShowServerList() {}

    // Null before ShowTableViewList, and a later call to it replaces the table, so don't keep this
    // pointer.
    eng::TableView* GetTableView() const { return m_pTableView; }
    int GetTouchedRow() const { return m_nTouchedRow; }

    // table view
    ssize_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, ssize_t idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, ssize_t idx) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void update(float) override {}

    BaseLayer* pParentLayer = nullptr;  // written by the owner after create

private:
    bool TouchBegan(eng::Touch* t);
    void reload();
    // Never below 1, since the row count divides by it.
    int columns() const { return m_nColumns > 0 ? m_nColumns : 1; }

    float m_fCellSizeScale = 1.0f;
    std::vector<ButtonSprite*> m_scrollButtons;
    // Recorded when a cell is built, a row is tapped or a scroll button is used.
    eng::Vec2 m_offset;
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    int m_nColumns = 1;
    int m_nInitialCount = 0;
    int m_nTouchedRow = -1;
    float m_fColumnWidth = 0;
    float m_fCellHeight = 90.0f;
    // 1 scrolls vertically with full-width rows; other values scroll horizontally.
    int m_nListType = 1;
    eng::TableView* m_pTableView = nullptr;
    eng::Size m_size;
    // Owned, and free of null entries, because both insert methods drop them.
    std::vector<_CellInfo*> m_records;
    _select_data_info* m_pSelectInfo = nullptr;
    // Starts at 0, so before the first tap the first record counts as selected.
    int m_nSelectIndex = 0;
    bool m_bSelectRemove = false;
    int m_nParentTag = 0;
    float m_fTableScale = 1.0f;
    bool m_bShowButton = false;
    // 0 without scroll buttons, which gives the table the full height.
    float m_fScrollButtonHeight = 0;
};

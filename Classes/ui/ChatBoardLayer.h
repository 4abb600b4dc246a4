/*
 * Declares the chat board layer, which serves as data source and delegate of its own table view.
 * Messages are copied in through InsertStringMessage and turned into labels whenever the table
 * asks for a row. Tapping a row only records the row and the scroll offset; no one is notified.
 */
#pragma once
// The read-only chat board: one message per row, the coloured sender name then the text.
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/widgets/ScrollView.h"

struct _message_data_info {
    int nType = 0;  // text colour 1 to 5
    std::string strName;
    std::string strText;
};

class ChatBoardLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTag = 24;
    static constexpr int kNameTag = 122;
    static constexpr int kTextTag = 123;
    // GetOffsetValue counts with a row height of 20 of its own, so a change here has to be made
    // there too.
    static constexpr float kRowWidth = 664, kRowHeight = 20;
    static ChatBoardLayer* create(const eng::Size& size);
    static eng::Scene* scene();
    bool init(const eng::Size& size);

    // Sets the smallest number of rows, not the largest: longer histories are shown in full. It
    // doesn't reload, so the padding changes with the next reload.
    void SetMaxCellCount(int n) { m_nMinRows = n; }
    void InsertStringMessage(const char* text, const char* name, int type);
    void ClearData();
    void ReloadMessageBoard();
    void ShowBoardBottom();
    void SetTableViewTop();
    // The offset at the last tap on a row, not the current one.
    eng::Vec2 GetTableViewContentOffset() const { return m_offset; }
    void SetTableViewContentOffset(const eng::Vec2& o);
    int GetOffsetValue() const;
    void SetRowWidth(float w) { m_fRowWidth = w; }
    void toExtensionsMainLayer(eng::Ref*) {}
    void ShowServerList() {}
    eng::TableView* GetTableView() const { return m_pTableView; }
    // The row index includes the blank rows at the top, so it is not always a message index; -1
    // before the first tap.
    int GetTouchedRow() const { return m_nTouchedRow; }

    ssize_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, ssize_t idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, ssize_t idx) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void onExit() override;

private:
    int m_nMinRows = 0;
    eng::Vec2 m_offset;
    std::vector<_message_data_info> m_messages;
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    int m_nTouchedRow = -1;
    float m_fRowWidth = 0;
    eng::TableView* m_pTableView = nullptr;
    eng::Size m_size;
};

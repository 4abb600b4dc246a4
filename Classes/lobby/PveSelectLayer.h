#pragma once
// The PVE copy list (tag 57): the single copies of one world-map region (mode 0), the co-op copies
// (mode 3) or the union copies (mode 6), one row each with its number, name, reward icons and, by
// the player's progress, a pass mark, a fight button or a lock; editable copies carry an edit
// button that opens the map editor. Hosts (world map, main menu, room) open and close it.
#include <vector>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "startflow/MenuPopupLayer.h"

class PveSelectLayer : public MenuPopupLayer {
public:
    static constexpr int kTag = 57;
    static constexpr int kListHeight = 406;
    // Children of a row node.
    static constexpr int kPassTag = 20, kLockTag = 21, kFightMenuTag = 22, kEditMenuTag = 23, kTitleTag = 24,
                         kNameTag = 25, kRewardTag = 30;  // reward k: icon kRewardTag + 2k, count + 1

    static eng::Scene* scene() { return MakeScene<PveSelectLayer>(kTag); }
    static PveSelectLayer* create();
    bool init() override;

    void ShowPveCopy(int region);
    void ShowPPVECopy();
    void ShowUnionPPVECopy();

    // Edit button: opens the map editor on the row's map. Fight button: starts the copy.
    void toExtensionsMainLayer(eng::Node* item);
    void toExtensionsMainLayer1(eng::Node* item);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::Sprite* GetHeader() const { return m_pHeader; }
    // The last passed row of the latest single-copy fill (1-based among the shown rows, 0 none).
    int GetLastPassedRow() const { return m_nLastPassed; }
    float RowHeight() const { return m_rowSize.height + 6; }

private:
    struct RowRecord {
        int n;           // position in the whole table, from 1
        int rowId;       // the list's row id
        int copyId;      // the record's id
        int mapId;
        int rewardId;
        bool editable;
        const std::string* name;
    };
    void BeginFill(const char* header);
    eng::Sprite* BuildRow(const RowRecord& r, float rewardX);
    void AddRow(eng::Sprite* row, const RowRecord& r, const char* labelPrefix);
    void AddRewards(eng::Sprite* row, int rewardId, float x0);
    void AddSingleMarks(eng::Sprite* row, int copyId, bool alwaysOpen, bool& counts);

    eng::Size m_rowSize;
    eng::Sprite* m_pHeader = nullptr;
    int m_nLastPassed = 0;
};

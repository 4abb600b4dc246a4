#pragma once
// The map editor's controls (tag 23, z 4, above the grid): close, save (uploads the map text),
// preview (fits the grid on the screen), and three buttons that slide the scene, size and
// obstacle lists in and out. Each list is a MapItemLayer; a touched row goes to the grid's
// SetSeatItem. Neither this layer nor the grid swallows touches.
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/widgets/ScrollView.h"
#include "ui/CellInfo.h"

class ButtonSprite;
class TankNBodySprite;

// One row of a choice list.
struct _CellDataInfo {
    int nReserved = 0;
    std::string strText1, strText2, strText3, strText4;
    eng::Node* pNode = nullptr;  // retained by the row
    int nID = 0;                 // scene key, size key, or obstacle id (0 the delete tool)
};

class MapItemLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTag = 22;
    static constexpr int kTableTag = 11;
    static constexpr float kCellWidth = 110, kCellHeight = 80;

    static eng::Scene* scene();
    static MapItemLayer* create();
    ~MapItemLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void SetListKind(int kind) { m_nKind = kind; }
    int GetListKind() const { return m_nKind; }
    void InsertStringMessage(_CellDataInfo* row);
    void ClearData();
    _CellDataInfo* GetCellInfo(int index) const;
    int GetCount() const { return int(m_rows.size()); }
    eng::TableView* GetTableView() const { return m_pTable; }
    void ShowItemDesc(int) {}
    void toExtensionsMainLayer(eng::Ref*) {}

    ssize_t numberOfCellsInTableView(eng::TableView*) override { return ssize_t(m_rows.size()); }
    eng::Size tableCellSizeForIndex(eng::TableView*, ssize_t) override { return {kCellWidth, kCellHeight}; }
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, ssize_t idx) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void scrollViewDidScroll(eng::ScrollView*) {}
    void scrollViewDidZoom(eng::ScrollView*) {}

private:
    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    TankNBodySprite* m_pHero = nullptr;  // never made
    eng::TableView* m_pTable = nullptr;
    int m_nKind = 0;  // 0 scenes, 1 sizes, 3 obstacles
    std::vector<_CellDataInfo*> m_rows;  // owned
};

class CreateMapCtrlLayer : public eng::Layer {
public:
    static constexpr int kTag = 23;
    static constexpr int kZOrder = 4;
    enum Button { kClose = 0, kSave = 1, kPreview = 2, kSceneList = 3, kSizeList = 4, kObstacleList = 6 };
    static constexpr int kPreviewZ = 10;  // the grid's z while previewed
    static constexpr float kSlideIn = 80, kSlideOut = -2048;

    static eng::Scene* scene();
    static CreateMapCtrlLayer* create();
    ~CreateMapCtrlLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void AddAllItem();
    void AddItemList();
    void AddSceneList();
    void AddSizeList();
    void AddHeroList() {}
    void ClearItemData();
    void ClearSceneData();
    void ClearSizeData();
    void ClearHeroData() {}
    void ShowItemDesc(int) {}
    static std::string GetMapIconSpritePath(const std::string& name);
    static std::string GetIconSpritePath(const std::string& name);

    // True when a point (world space) lies on a button or on a list: such a touch is the controls'.
    bool TakesPoint(const eng::Vec2& world) const;
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    ButtonSprite* GetButton(int id) const;
    MapItemLayer* GetSceneList() const { return m_pSceneList; }
    MapItemLayer* GetSizeList() const { return m_pSizeList; }
    MapItemLayer* GetObstacleList() const { return m_pItemList; }
    int GetSceneFilter() const { return m_nSceneFilter; }

private:
    ButtonSprite* AddButton(const char* picture, int id, eng::Vec2 anchor, eng::Vec2 at);
    MapItemLayer* AddList(int kind, eng::Vec2 at);
    void Slide(MapItemLayer* list);
    void Preview();
    void Save();

    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    TankNBodySprite* m_pHero = nullptr;  // never made
    std::vector<ButtonSprite*> m_buttons;  // retained
    MapItemLayer* m_pItemList = nullptr;
    MapItemLayer* m_pHeroList = nullptr;  // never made
    MapItemLayer* m_pSizeList = nullptr;
    MapItemLayer* m_pSceneList = nullptr;
    int m_nSceneFilter = 1;
    eng::Vec2 m_previewReturn;  // the grid's place before a preview
};

// The editor's backdrop; no scene makes it.
class CreateMapBackLayer : public eng::Layer {
public:
    static CreateMapBackLayer* create();
    bool init() override;
};

#pragma once
// The map editor's grid (scene 21, tag 21, z 3): the tiles of the chosen scene and size, the
// obstacles placed on them, panning by drag and placing or erasing by tap, and the map text of
// the edited map. The controls layer above it (CreateMapCtrlLayer, tag 23) gets the same touches;
// a tap the controls take places nothing here.
#include <string>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "lobby/MapEditRules.h"
#include "ui/BaseLayer.h"

class CreateMapLayer : public BaseLayer {
public:
    static constexpr int kTag = 21;
    static constexpr int kZOrder = 3;
    static constexpr int kObstacleTagBase = 9999;
    static constexpr float kDragLimit = 10;  // points; a move this long is a pan, not a tap
    enum ToolKind { kSceneTool = 0, kSizeTool = 1, kObstacleTool = 3 };

    static eng::Scene* scene();
    static CreateMapLayer* create();
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void SetSeatItem(int kind, int id);
    std::string GetMapData() const;
    int GetSceneID() const { return m_nSceneID; }
    int GetSceneKey() const { return m_nSceneKey; }
    int nMapSizeXValue() const { return m_nColumns; }
    int nMapSizeYValue() const { return m_nRows; }
    int nSizeIDValue() const { return m_nSizeKey; }
    void SetMapID(int id) { m_nMapID = id; }
    int GetMapID() const { return m_nMapID; }
    void AddHero() {}
    void ShowItemDesc(int id);

    static std::string GetPyItemSpritePath(const std::string& name);
    static std::string GetMapIconSpritePath(const std::string& name);
    static double TileSize();

    void panForTranslation(const eng::Vec2& delta);
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch* t);
    void TouchEnded(eng::Touch* t);

    const _mapFileData& GetMapFileData() const { return m_map; }
    int GetToolKind() const { return m_nToolKind; }
    int GetToolId() const { return m_nToolId; }
    eng::Label* GetDescLabel() const { return m_pDesc; }
    // The placed obstacle of cell (c, r), or null.
    eng::Node* GetPlaced(int column, int row) const;

private:
    void RedrawTiles(const std::string& tilePicture, int columns, int rows);
    void TapCell(const eng::Vec2& local);

    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    eng::Label* m_pDesc = nullptr;
    int m_nToolKind = 0, m_nToolId = 0;
    eng::Vec2 m_touchStart, m_touchEnd;
    bool m_bControlsTook = false;  // the touch began on a control
    int m_nDefaultColumns = 16, m_nDefaultRows = 12;
    int m_nSceneKey = 1;
    int m_nSceneID = 0;
    int m_nSizeKey = 0;
    int m_nColumns = 16, m_nRows = 12;
    _mapFileData m_map;
    int m_nMapID = 0;
};

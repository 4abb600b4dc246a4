// The map editor's grid: tools chosen in the lists, tiles, taps that place or erase an obstacle,
// panning, and the map text.
#include "lobby/CreateMapLayer.h"

#include <cmath>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "foundation/tables/UnitTables.h"
#include "lobby/CreateMapCtrlLayer.h"
#include "lobby/LobbyGlobals.h"
#include "net/EventLayer.h"
#include "net/ScreenHosts.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
// Keeps the edited map twice: as cell bytes in m_map, which become the saved text, and as child
// sprites, which the player sees. The lists choose a tool through SetSeatItem; a scene or size
// tool acts at once by emptying the cells and redrawing the tiles, while an obstacle tool waits
// for a tap, which TouchEnded passes to TapCell. Each obstacle sprite is found by a tag worked out
// from its cell and the column count, so cells, sprites and column count have to change together.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
float S() { return nScaleUIPercent; }
}  // namespace

// The two layers keep no pointers to each other; they meet by tag when needed. If either cannot be
// made, the scene is returned without it.
Scene* CreateMapLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (CreateMapLayer* grid = create()) s->addChild(grid, kZOrder, kTag);
    if (CreateMapCtrlLayer* controls = CreateMapCtrlLayer::create())
        s->addChild(controls, CreateMapCtrlLayer::kZOrder, CreateMapCtrlLayer::kTag);
    return s;
}

CreateMapLayer* CreateMapLayer::create() { return makeRef<CreateMapLayer>(); }

// The side of one cell on the screen at grid scale 1. A UI scale of 0.5 gives 38. Drawing,
// tapping, panning and the preview all use it, so they agree on where a cell lies.
double CreateMapLayer::TileSize() { return 76.0 * static_cast<double>(nScaleUIPercent); }

std::string CreateMapLayer::GetPyItemSpritePath(const std::string& name) {
    return GetGamePyItemSpritePath(name.c_str());
}

std::string CreateMapLayer::GetMapIconSpritePath(const std::string& name) {
    return GetGameMapIconSpritePath(name.c_str());
}

bool CreateMapLayer::init() {
    if (!BaseLayer::init()) return false;
    CBattleRoom.clear();
    TouchListener* l = ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    l->swallowTouches = false;  // the controls above get the same touches
    m_winSize = m_visibleSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    const float s = S();
    if (Sprite* back = Sprite::create("beijing.png")) {
        back->setScale(s);
        back->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        addChild(back, 0);
    }
    // Only the size and an empty map are set up here. Tiles first appear when SetSeatItem handles
    // a scene or size, and that redraw also removes the backdrop and the label made below.
    m_nColumns = m_nDefaultColumns;
    m_nRows = m_nDefaultRows;
    m_nSceneKey = 1;
    m_map.Clear();
    if ((m_pDesc = Label::createWithSystemFont("", "", 20))) {
        m_pDesc->setAnchorPoint({0, 0.5f});
        m_pDesc->setPosition(m_winSize.width / 2 + m_origin.x + 354 * s, m_winSize.height / 2 + m_origin.y + 160 * s);
        m_pDesc->setScale(s);
        addChild(m_pDesc, 5);
    }
    scheduleUpdate();
    return true;
}

void CreateMapLayer::onExit() {
    // Keeps this map's id from carrying over to the next time the editor is opened.
    nCreateMapID = 0;
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    m_pDesc = nullptr;
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void CreateMapLayer::ShowItemDesc(int id) {
    // A redraw removes the label with the other children; nothing is written after it.
    if (m_pDesc) m_pDesc->setString(std::to_string(id));
}

// ------------------------------------------------------------------ tools

void CreateMapLayer::SetSeatItem(int kind, int id) {
    // The tool is remembered for later taps whatever its kind. An obstacle or the delete tool
    // needs nothing more here.
    m_nToolKind = kind;
    m_nToolId = id;
    if (kind == kSceneTool) {
        m_map.Clear();
        m_nSceneKey = id;
        const _SceneInfo* sceneRec = tables()->GetMapScenceInfo(id);
        // Must be stored before AddItemList runs below, since that filters the obstacles by the
        // grid's scene.
        m_nSceneID = sceneRec ? sceneRec->SceneID() : 0;
        if (auto* controls = FindScreenHost<CreateMapCtrlLayer>(CreateMapCtrlLayer::kTag)) {
            controls->ClearItemData();
            controls->AddItemList();
        }
        const std::string tile = sceneRec ? GetPyItemSpritePath(sceneRec->TilePicture() + ".png") : std::string();
        // A scene change keeps the size chosen before; the default size is drawn when that key has
        // no listed size.
        int columns = m_nDefaultColumns, rows = m_nDefaultRows;
        if (const _SceneSizeInfo* size = tables()->GetMapScenceSizeInfo(m_nSizeKey);
            size && mapedit::SizeListed(*size)) {
            columns = size->nColumns;
            rows = size->nRows;
        }
        RedrawTiles(tile, columns, rows);
        gamelog::write("screen", "CreateMapLayer scene " + std::to_string(id));
    } else if (kind == kSizeTool) {
        m_map.Clear();
        m_nSizeKey = id;
        const _SceneInfo* sceneRec = tables()->GetMapScenceInfo(m_nSceneKey);
        const std::string tile = GetMapIconSpritePath((sceneRec ? sceneRec->TilePicture() : std::string()) + ".png");
        // A size the cell store cannot hold is never offered; one asked for anyway changes nothing more.
        const _SceneSizeInfo* size = tables()->GetMapScenceSizeInfo(id);
        if (!size || !mapedit::SizeListed(*size)) return;
        // Obstacle tags depend on the column count: column 3, row 2 is offset 23 with 20 columns
        // but 33 with 30. Old sprites could not be found under the new count, so the redraw has to
        // remove them all.
        m_nColumns = size->nColumns;
        m_nRows = size->nRows;
        RedrawTiles(tile, m_nColumns, m_nRows);
        gamelog::write("screen", "CreateMapLayer size " + std::to_string(m_nColumns) + "x" + std::to_string(m_nRows));
    }
}

void CreateMapLayer::RedrawTiles(const std::string& tilePicture, int columns, int rows) {
    // Takes the obstacles away too, so callers empty m_map first; otherwise the saved text would
    // name obstacles no longer on the screen.
    removeAllChildrenWithCleanup(true);
    m_pDesc = nullptr;
    if (tilePicture.empty()) return;
    const float s = S();
    const double T = TileSize();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            Sprite* tile = Sprite::create(tilePicture);
            if (!tile) return;  // a missing picture: no tiles at all
            tile->setAnchorPoint({0, 0});
            tile->setScale(s);
            // Row 0 of this loop is the bottom one. With T = 76, i = 1 and j = 2 put the tile's
            // lower-left corner at (152, 76).
            tile->setPosition(static_cast<float>(j * T), static_cast<float>(i * T));
            addChild(tile, -1);
        }
}

// ------------------------------------------------------------------ map text

std::string CreateMapLayer::GetMapData() const {
    const _SceneInfo* sceneRec = tables()->GetMapScenceInfo(m_nSceneKey);
    return mapedit::MapText(m_map, m_nColumns, m_nRows, sceneRec ? sceneRec->TilePicture() : std::string());
}

// Column and row count from 1, and the formula must match the tag in TapCell. Returns null when
// the cell shows no obstacle.
Node* CreateMapLayer::GetPlaced(int column, int row) const {
    return getChildByTag(kObstacleTagBase + column + (row - 1) * m_nColumns);
}

// ------------------------------------------------------------------ touches

void CreateMapLayer::panForTranslation(const Vec2& delta) {
    // The wanted position goes through PanLimit before it is applied, so the grid's size and the
    // window bound the pan.
    const Vec2 p = getPosition() + delta;
    const mapedit::Vec v =
        mapedit::PanLimit({p.x, p.y}, m_winSize.width, m_winSize.height, m_nColumns, m_nRows, TileSize());
    setPosition(v.x, v.y);
}

bool CreateMapLayer::TouchBegan(Touch* t) {
    m_touchStart = t->getLocation();
    const auto* controls = FindScreenHost<CreateMapCtrlLayer>(CreateMapCtrlLayer::kTag);
    // Settled once at the press, so the release is judged by where the touch began and not by what
    // lies under its end.
    m_bControlsTook = controls && controls->TakesPoint(t->getLocation());
    return true;
}

void CreateMapLayer::TouchMoved(Touch* t) { panForTranslation(t->getLocation() - t->getPreviousLocation()); }

void CreateMapLayer::TouchEnded(Touch* t) {
    m_touchEnd = t->getLocation();
    if (m_bControlsTook) return;  // a button or a list row: it is theirs
    // Moving by kDragLimit or more on either axis makes the touch a pan. Without this, each pan
    // would also place or erase something.
    if (std::fabs(m_touchEnd.x - m_touchStart.x) >= kDragLimit || std::fabs(m_touchEnd.y - m_touchStart.y) >= kDragLimit)
        return;
    if (m_nToolKind != kObstacleTool) return;
    // The conversion allows for the grid's pan and preview scale, so TapCell can work in unscaled
    // cells.
    TapCell(convertToNodeSpace(m_touchEnd));
}

void CreateMapLayer::TapCell(const Vec2& local) {
    const double T = TileSize();
    if (local.x < 0 || local.y < 0 || local.x > m_nColumns * T || local.y > m_nRows * T) return;
    const int c = mapedit::CellFromPoint(local.x, T, m_nColumns);
    const int r = mapedit::CellFromPoint(local.y, T, m_nRows);
    const int tag = kObstacleTagBase + c + (r - 1) * m_nColumns;
    uint8_t* cell = m_map.Cell(c, r);
    if (!cell) return;
    const _pyItemInfo* obstacle = tables()->GetPyItemInfo(m_nToolId);
    // Any id without an obstacle record ends here. Sprite and bytes are cleared together, which
    // frees the cell for a new obstacle.
    if (!obstacle) {  // the delete tool
        removeChildByTag(tag, true);
        cell[0] = cell[1] = cell[2] = cell[3] = 0;
        return;
    }
    if (cell[2] != 0) return;  // occupied: erase it first
    if (!mapedit::ObstacleListed(*obstacle, obstacle->SceneValue())) return;  // no byte can name it
    if (Sprite* p = Sprite::create(GetPyItemSpritePath(obstacle->strPicture + ".png"))) {
        p->setAnchorPoint({0, 0});
        p->setPosition(static_cast<float>((c - 1) * T), static_cast<float>((r - 1) * T));
        p->setScale(S());
        // Lower rows get a higher z and draw in front of the rows behind them: of 12 rows, row 1
        // gets 13 and row 12 gets 2. All stay above the tiles at -1.
        addChild(p, m_nRows - r + 2, tag);
    }
    // The saved text is made from the cells and not from the sprites, so this is the step that
    // puts the obstacle into the map.
    m_map.Set(c, r, *obstacle);
    gamelog::write("screen", "CreateMapLayer place " + std::to_string(obstacle->nID) + " at " + std::to_string(c) +
                                 "," + std::to_string(r));
}

// The map editor's controls and its three choice lists.
#include "lobby/CreateMapCtrlLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "foundation/tables/UnitTables.h"
#include "lobby/CreateMapLayer.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/MapEditRules.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/ScreenHosts.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
// Builds the editor's buttons and its three sideways-scrolling choice lists, and turns touches on
// them into changes of the grid. Rows are filled from the game tables; a touched row hands its
// list's kind and its own id to the grid, and a scene choice comes back here to clear and refill
// the obstacle list. The grid is looked up by tag at each use, so saving, previewing and choosing
// a row do nothing when it is not found. Rows and buttons hold hand-counted references that must
// be released exactly once.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
float S() { return nScaleUIPercent; }

// A row of a list: its node retained by the row.
_CellDataInfo* MakeRow(Node* node, int id) {
    // The caller must pass the row on to a list, whose ClearData deletes it and drops this
    // reference. A null node is allowed: the row keeps its id and can still be chosen, but its
    // cell stays blank.
    auto* row = new _CellDataInfo();
    row->nID = id;
    if (node) node->retain();
    row->pNode = node;
    return row;
}

Sprite* ScaledPicture(const std::string& path, float scale) {
    Sprite* p = path.empty() ? nullptr : Sprite::create(path);
    if (p) p->setScale(scale);
    return p;
}

// "herobk.png" with a label at (0, 25).
Sprite* LabelledRow(const std::string& text, float fontSize) {
    Sprite* p = Sprite::create("herobk.png");
    if (!p) return nullptr;
    if (Label* l = Label::createWithSystemFont(text, "", fontSize)) {
        l->setAnchorPoint({0, 0.5f});
        l->setPosition(0, 25);
        p->addChild(l, 1);
    }
    return p;
}
}  // namespace

// ================================================================== MapItemLayer

Scene* MapItemLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (MapItemLayer* l = create()) s->addChild(l, 2, kTag);
    return s;
}

MapItemLayer* MapItemLayer::create() { return makeRef<MapItemLayer>(); }

// The rows outlive onExit, which only takes the table away; their nodes are released here at the
// latest.
MapItemLayer::~MapItemLayer() { ClearData(); }

bool MapItemLayer::init() {
    if (!Layer::init()) return false;
    m_winSize = m_visibleSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    // This size is also what the list's bounding box is made of, so it decides which touches
    // CreateMapCtrlLayer::TakesPoint counts as the list's. A window 960 wide gives a list of 860
    // by 80 before scaling.
    const Size size(m_winSize.width - 100, 80);
    setContentSize(size);
    if ((m_pTable = TableView::create(this, size))) {
        m_pTable->setDirection(ScrollView::Direction::Horizontal);
        m_pTable->setDelegate(this);
        m_pTable->setPosition(25, 0);
        addChild(m_pTable, 0, kTableTag);
        m_pTable->reloadData();
    }
    scheduleUpdate();
    return true;
}

void MapItemLayer::onExit() {
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    // The table went with the children. With the pointer null, a later InsertStringMessage still
    // stores its row but skips the reload.
    m_pTable = nullptr;
    Director::getInstance()->purgeCachedData();
    Layer::onExit();
}

// Takes ownership of the row. The table is reloaded after every insert, so filling a list needs no
// closing call.
void MapItemLayer::InsertStringMessage(_CellDataInfo* row) {
    if (!row) return;
    m_rows.push_back(row);
    if (m_pTable) m_pTable->reloadData();
}

// Detaches each node from the cell that shows it before dropping the row's reference. The table is
// not reloaded here; until the next insert, GetCellInfo's range check turns a touch on a leftover
// cell into nothing.
void MapItemLayer::ClearData() {
    for (_CellDataInfo* row : m_rows) {
        if (row->pNode) {
            row->pNode->removeFromParentAndCleanup(true);
            row->pNode->release();
        }
        delete row;
    }
    m_rows.clear();
}

_CellDataInfo* MapItemLayer::GetCellInfo(int index) const {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[index];
}

TableViewCell* MapItemLayer::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell may still hold another row's node. Removing it does not destroy it, because
    // that row has its own reference.
    cell->removeAllChildrenWithCleanup(true);
    _CellDataInfo* row = GetCellInfo(int(idx));
    if (row && row->pNode) {
        // A node can have one parent only, and after a reload this one may still sit in a
        // different cell, so it is taken out before being added. No cleanup is asked for, as the
        // node is about to be shown again.
        row->pNode->removeFromParentAndCleanup(false);
        row->pNode->setPosition(0, 0);
        row->pNode->setAnchorPoint({0, 0});
        cell->addChild(row->pNode, 1);
    }
    return cell;
}

// The kind tells the grid how to read the id: 0 makes it a scene key, 1 a size key, 3 an obstacle
// id. Both editor layers must be found, or the touch is ignored.
void MapItemLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    const _CellDataInfo* row = cell ? GetCellInfo(int(cell->getIdx())) : nullptr;
    if (!row) return;
    auto* grid = FindScreenHost<CreateMapLayer>(CreateMapLayer::kTag);
    if (!grid || !FindScreenHost<CreateMapCtrlLayer>(CreateMapCtrlLayer::kTag)) return;
    grid->SetSeatItem(m_nKind, row->nID);
}

// ================================================================== CreateMapCtrlLayer

Scene* CreateMapCtrlLayer::scene() {
    // Makes a screen with the controls alone; CreateMapLayer::scene is the one that puts them
    // together with a grid.
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (CreateMapCtrlLayer* l = create()) s->addChild(l, kZOrder, kTag);
    return s;
}

CreateMapCtrlLayer* CreateMapCtrlLayer::create() { return makeRef<CreateMapCtrlLayer>(); }

CreateMapCtrlLayer::~CreateMapCtrlLayer() {
    // Balances the retain in AddButton. The buttons therefore stay valid after onExit has removed
    // them from the layer.
    for (ButtonSprite* b : m_buttons) b->release();
}

std::string CreateMapCtrlLayer::GetMapIconSpritePath(const std::string& name) {
    return GetGameMapIconSpritePath(name.c_str());
}

std::string CreateMapCtrlLayer::GetIconSpritePath(const std::string& name) {
    return GetGameIconSpritePath(name.c_str());
}

// One picture serves all three button states; the press is shown by scaling in TouchBegan instead.
// Returns null, and registers nothing, when the button cannot be made.
ButtonSprite* CreateMapCtrlLayer::AddButton(const char* picture, int id, Vec2 anchor, Vec2 at) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(picture, picture, picture);
    if (!b) return nullptr;
    b->nButtonID = id;
    b->setAnchorPoint(anchor);
    b->setScaleValue(S());
    b->setPosition(at);
    addChild(b, 2);
    b->retain();
    m_buttons.push_back(b);
    return b;
}

MapItemLayer* CreateMapCtrlLayer::AddList(int kind, Vec2 at) {
    MapItemLayer* list = MapItemLayer::create();
    if (!list) return nullptr;
    list->SetListKind(kind);
    list->setScale(S());
    // Lists scale about their lower-left corner, where they are placed.
    list->setAnchorPoint({0, 0});
    list->setPosition(at);
    addChild(list, 1);
    return list;
}

bool CreateMapCtrlLayer::init() {
    if (!Layer::init()) return false;
    TouchListener* l = ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    // The grid has to see the same touches; it asks TakesPoint at the press to leave the controls'
    // ones alone.
    l->swallowTouches = false;
    m_winSize = m_visibleSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    const float s = S(), W = m_winSize.width, H = m_winSize.height;
    // Gives a picture's unscaled size, or a zero size when it cannot be loaded, so the layout
    // below still works out.
    const auto own = [](const char* picture) {
        Sprite* p = Sprite::create(picture);
        return p ? p->getContentSize() : Size();
    };
    const Size close = own("closeBtn.png"), save = own("comm/map/create_map_keep.png"),
               preview = own("comm/map/create_map_preview.png");
    const float Ho = own("comm/map/create_map_obstacle.png").height;
    AddButton("closeBtn.png", kClose, {0.5f, 0.5f}, {W - close.width / 2 * s, H - close.height / 2 * s});
    AddButton("comm/map/create_map_keep.png", kSave, {0.5f, 0.5f}, {save.width / 2 * s, H - save.height / 2 * s});
    // Leaves a gap of 30 scaled units under the save button. With s = 1, H = 640 and both pictures
    // 60 high, save is centred at 610 and ends at 580; preview is centred at 520 and starts at
    // 550.
    AddButton("comm/map/create_map_preview.png", kPreview, {0.5f, 0.5f},
              {save.width / 2 * s, H - preview.height / 2 * s - 30 * s - save.height * s});
    AddButton("comm/map/create_map_obstacle.png", kObstacleList, {0, 0.5f}, {5 * s, 5 * s + Ho / 2});
    m_pItemList = AddList(3, {70 * s, 5 * s});
    AddButton("comm/map/create_map_size.png", kSizeList, {0, 0.5f}, {5 * s, 5 * s + Ho * s + Ho / 2 * s});
    // Each list starts one scaled button height above the one before. With s = 1 and Ho = 80 the
    // obstacle, size and scene lists stand at y = 5, 85 and 165.
    m_pSizeList = AddList(1, {70 * s, 5 * s + Ho * s});
    AddButton("comm/map/create_map_map.png", kSceneList, {0, 0.5f}, {5 * s, 5 * s + Ho / 2 * s + 2 * Ho * s});
    m_pSceneList = AddList(0, {70 * s, 5 * s + 2 * Ho * s});
    // Stays in force when AddItemList finds no grid to ask for its scene.
    m_nSceneFilter = 1;
    AddAllItem();
    scheduleUpdate();
    return true;
}

void CreateMapCtrlLayer::onExit() {
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    // The lists were children and are gone; null pointers make the later Add, Clear and Slide
    // calls return at once.
    m_pItemList = m_pSizeList = m_pSceneList = nullptr;
    Director::getInstance()->purgeCachedData();
    Layer::onExit();
}

ButtonSprite* CreateMapCtrlLayer::GetButton(int id) const {
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

// ------------------------------------------------------------------ lists

void CreateMapCtrlLayer::AddAllItem() {
    // The three fillers append without clearing, so calling this on filled lists would double
    // their rows.
    AddItemList();
    AddSceneList();
    AddSizeList();
}

void CreateMapCtrlLayer::AddItemList() {
    if (!m_pItemList) return;
    // The grid's scene decides which obstacles are offered. SetSeatItem relies on this: it stores
    // the new scene first, then clears and refills this list.
    if (auto* grid = FindScreenHost<CreateMapLayer>(CreateMapLayer::kTag)) m_nSceneFilter = grid->GetSceneID();
    // The delete tool comes first and carries id 0. The grid's TapCell erases when the obstacle
    // table has no record for the chosen id.
    m_pItemList->InsertStringMessage(MakeRow(ScaledPicture("comm/map/create_map_delete.png", 0.7f), 0));
    for (int i = 0; const _pyItemInfo* o = tables()->GetVecPyItemInfo(i); ++i) {
        if (!mapedit::ObstacleListed(*o, m_nSceneFilter)) continue;
        m_pItemList->InsertStringMessage(
            MakeRow(ScaledPicture(GetMapIconSpritePath(o->IconName() + ".png"), 0.7f), o->nID));
    }
}

void CreateMapCtrlLayer::AddSceneList() {
    if (!m_pSceneList) return;
    for (int i = 0; const _SceneInfo* sc = tables()->GetVecScenceInfo(i); ++i)
        m_pSceneList->InsertStringMessage(MakeRow(LabelledRow(sc->strName, 30), sc->nID));
}

void CreateMapCtrlLayer::AddSizeList() {
    if (!m_pSizeList) return;
    for (int i = 0; const _SceneSizeInfo* sz = tables()->GetVecScenceSizeInfo(i); ++i) {
        // SetSeatItem applies the same test again before it resizes the grid, so the two must stay
        // in step.
        if (!mapedit::SizeListed(*sz)) continue;
        // Columns come first: 20 columns and 12 rows read "20X12".
        const std::string label = std::to_string(sz->nColumns) + "X" + std::to_string(sz->nRows);
        m_pSizeList->InsertStringMessage(MakeRow(LabelledRow(label, 25), sz->nID));
    }
}

void CreateMapCtrlLayer::ClearItemData() {
    if (m_pItemList) m_pItemList->ClearData();
}

void CreateMapCtrlLayer::ClearSceneData() {
    if (m_pSceneList) m_pSceneList->ClearData();
}

void CreateMapCtrlLayer::ClearSizeData() {
    if (m_pSizeList) m_pSizeList->ClearData();
}

// ------------------------------------------------------------------ touches

bool CreateMapCtrlLayer::TakesPoint(const Vec2& world) const {
    // Buttons and lists are direct children, so their boxes are in this layer's space and the
    // world point must be converted first. A list that has slid out no longer takes touches: 860
    // wide at scale 1, it covers x from -2048 to -1188.
    const Vec2 p = convertToNodeSpace(world);
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID <= kObstacleList && b->getBoundingBox().containsPoint(p)) return true;
    for (MapItemLayer* list : {m_pItemList, m_pSizeList, m_pSceneList})
        if (list && list->getBoundingBox().containsPoint(p)) return true;
    return false;
}

bool CreateMapCtrlLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID <= kObstacleList && b->getBoundingBox().containsPoint(p)) {
            // Grows from the button's own scale value and not its current one, so repeated presses
            // do not add up: 0.5 goes to 0.55 each time.
            b->runAction(ScaleTo::create(0.1f, 1.1f * b->getScaleValue()));
            return true;
        }
    return TakesPoint(t->getLocation());
}

void CreateMapCtrlLayer::TouchEnded(Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    // Walks a copy, so a button's action could change m_buttons without upsetting the loop.
    const std::vector<ButtonSprite*> buttons = m_buttons;
    for (ButtonSprite* b : buttons) {
        // Every button shrinks back, wherever the finger was lifted; a pressed button the finger
        // slid off would otherwise stay enlarged. The action is picked by the release point, not
        // by the button that was pressed.
        b->runAction(ScaleTo::create(0.1f, b->getScaleValue()));
        if (!b->getBoundingBox().containsPoint(p)) continue;
        switch (b->nButtonID) {
            case kClose:
                if (Scene* next = TransitionLoadingLayer::scene(kScreenMainMenu))
                    Director::getInstance()->replaceScene(next);
                break;
            case kSave: Save(); break;
            case kPreview: Preview(); break;
            case kSceneList: Slide(m_pSceneList); break;
            case kSizeList: Slide(m_pSizeList); break;
            case kObstacleList: Slide(m_pItemList); break;
            default: break;
        }
    }
}

// The map text is built from the grid's cells at this moment. nCreateMapID is a global that the
// grid's onExit resets to 0, so saving has to happen while the editor is still up.
void CreateMapCtrlLayer::Save() {
    auto* grid = FindScreenHost<CreateMapLayer>(CreateMapLayer::kTag);
    if (!grid) return;
    // The map keeps the id it was opened for; the server decides who may write it.
    Singleton<MessageCommand>::instance()->ProcessPlayerCreateMapPacket(grid->GetSceneID(), "abc", nCreateMapID,
                                                                        grid->GetMapData());
    gamelog::write("screen", "CreateMapCtrlLayer save " + std::to_string(nCreateMapID));
}

void CreateMapCtrlLayer::Preview() {
    auto* grid = FindScreenHost<CreateMapLayer>(CreateMapLayer::kTag);
    if (!grid) return;
    // The scale doubles as the on/off state of the preview. That is why leaving it sets exactly
    // 1.0f and not a computed value.
    if (grid->getScale() == 1.0f) {
        const double T = CreateMapLayer::TileSize();
        const int columns = grid->nMapSizeXValue(), rows = grid->nMapSizeYValue();
        const float k = mapedit::PreviewScale(m_winSize.width, m_winSize.height, columns, rows, T);
        grid->setScale(k);
        grid->setLocalZOrder(kPreviewZ);
        // The grid scales about its layer's pivot, wherever a pan left it: centre the scaled grid on
        // the screen so all of it shows, and go back to the panned place afterwards.
        m_previewReturn = grid->getPosition();
        const Vec2 pivot{grid->getAnchorPoint().x * grid->getContentSize().width,
                         grid->getAnchorPoint().y * grid->getContentSize().height};
        const Vec2 corner{static_cast<float>((m_winSize.width - columns * T * k) / 2),
                          static_cast<float>((m_winSize.height - rows * T * k) / 2)};
        // Scaling about the pivot moves the grid's origin by pivot * (1 - k), which is taken off
        // here. With a 960 wide window, pivot x 480, k = 0.5 and a scaled grid 760 wide, corner x
        // is 100 and the position is 100 - 240 = -140; the origin then shows at -140 + 240 = 100.
        grid->setPosition(corner - pivot * (1.0f - k));
    } else {
        grid->setScale(1.0f);
        grid->setLocalZOrder(CreateMapLayer::kZOrder);
        // Any pan made during the preview is dropped with this.
        grid->setPosition(m_previewReturn);
    }
}

// Brings the list in only when it rests off the left edge. In any other case, also halfway through
// a slide, it is sent out, so the first press after init hides a list. The height is kept.
void CreateMapCtrlLayer::Slide(MapItemLayer* list) {
    if (!list) return;
    const float y = list->getPositionY();
    if (list->getPositionX() < 0 && list->getNumberOfRunningActions() == 0)
        list->runAction(MoveTo::create(0.2f, {kSlideIn, y}));
    else
        list->runAction(MoveTo::create(0.2f, {kSlideOut, y}));
}

// ================================================================== CreateMapBackLayer

CreateMapBackLayer* CreateMapBackLayer::create() { return makeRef<CreateMapBackLayer>(); }

// The layer is still made when its picture cannot be loaded; it is then empty.
bool CreateMapBackLayer::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    if (Sprite* back = Sprite::create("comm/create_map_bk.png")) {
        back->setScale(nScaleUIPercent);
        back->setPosition(win.width / 2, win.height / 2);
        addChild(back, 0);
    }
    return true;
}

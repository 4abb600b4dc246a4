// The map editor: the map text byte for byte, the cell under a point, the lists' filters and
// order, taps against drags and against the controls, panning, preview, slides, the upload, and
// the editor's text read back by the battle's map reader.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Protocol/Game.pb.h"
#include "battle/MapFile.h"
#include "engine/FileUtils.h"
#include "foundation/tables/MapTables.h"
#include "foundation/tables/UnitTables.h"
#include "lobby/CreateMapCtrlLayer.h"
#include "lobby/CreateMapLayer.h"
#include "lobby/MapEditRules.h"
#include "lobby_fixture.h"
#include "support/scratch_dir.h"
#include "ui/ButtonSprite.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using lobbytest::Row;

// Gives the rows of an empty map as the editor writes them, without the header line. Every field
// keeps its trailing comma, so Zeros(3, 1) is "000,000,000," and a newline.
std::string Zeros(int columns, int rows) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) out += "000,";
        out += "\n";
    }
    return out;
}

// Works one small map through by hand, covering the text, the place of a cell in the store, the
// bytes of a cell, the bounds and the clearing.
TEST(MapEditRules, TheMapTextOfTheWorkedExample) {
    _pyItemInfo door, turret;
    door.nID = 12;
    door.nBlockKind = 5;
    door.nHp = 1;
    turret.nID = 5;
    turret.nBlockKind = 4;
    turret.nHp = 120;
    _mapFileData map;
    map.Clear();
    map.Set(2, 2, door);
    map.Set(1, 1, turret);
    // The text starts with the top row while cells count from the bottom. The door at column 2,
    // row 2 therefore stands in the first line after the header, and the turret at column 1, row 1
    // in the last.
    EXPECT_EQ(mapedit::MapText(map, 3, 2, "grass"), "3,2,grass.png,\n000,012,000,\n005,000,000,\n");
    const uint8_t* cell = map.Cell(2, 2);
    // A cell's index is (row - 1) * 26 + column - 1, whatever size the map is written in. Column
    // 2, row 2 gives 27.
    EXPECT_EQ(cell, map.cells[26 + 1]) << "rows are 26 cells apart";
    EXPECT_EQ(cell[0], 5);
    EXPECT_EQ(cell[1], 5);
    EXPECT_EQ(cell[2], 12);
    EXPECT_EQ(cell[3], 1);
    // Columns and rows run from 1 to 26, and a position outside gives null, so callers must check
    // before reading. The last cell has index 25 * 26 + 25 = 675.
    EXPECT_EQ(map.Cell(0, 1), nullptr);
    EXPECT_EQ(map.Cell(27, 1), nullptr);
    EXPECT_EQ(map.Cell(26, 26), map.cells[675]);
    _pyItemInfo wide;
    wide.nID = 255;
    wide.nHp = 300;  // the low 8 bits
    map.Set(3, 1, wide);
    // The hit points share the cell as one byte: 300 - 256 leaves 44.
    EXPECT_EQ(map.Cell(3, 1)[3], 300 & 0xFF);
    // With one row asked for, the door in row 2 is left out of the text although the store still
    // holds it.
    EXPECT_EQ(mapedit::MapText(map, 3, 1, "g"), "3,1,g.png,\n005,000,255,\n");
    map.Clear();
    // The count is that of the whole store, 26 * 26, and not of the cells in use; clearing does
    // not bring it to 0.
    EXPECT_EQ(map.nCount, 676);
    EXPECT_EQ(mapedit::MapText(map, 2, 1, "g"), "2,1,g.png,\n000,000,\n");
}

// The cell is the whole part of the point divided by the tile, plus 1, held between 1 and the
// count. At the far edge 1216 / 76 + 1 would be 17, so the limit brings it back to 16.
TEST(MapEditRules, TheCellUnderAPoint) {
    struct Case {
        double x, tile;
        int count, cell;
    };
    const double t11 = 76 * 1.1;  // 83.6
    const Case cases[] = {
        {0, 76, 16, 1},   {0.5, 76, 16, 1},  {75.9, 76, 16, 1}, {76, 76, 16, 2},
        {1216, 76, 16, 16},                   // the far edge is the last column
        {0, t11, 16, 1},  {0.7, t11, 16, 1},  {83.5, t11, 16, 1}, {83.7, t11, 16, 2},
        {166, t11, 16, 2},                    // ⌊166 / 83.6⌋ + 1
        {16 * t11, t11, 16, 16}, {12 * t11, t11, 12, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapedit::CellFromPoint(c.x, c.tile, c.count), c.cell) << c.x << " at " << c.tile;
}

// The pan limit keeps the middle of the screen over the grid. For 16 columns x may go down to 568
// - 1216 = -648, while a grid of 3 columns stops at 568 - 228 = 340.
TEST(MapEditRules, PanLimitsAndPreviewScale) {
    struct Case {
        float x, y;
        int columns, rows;
        float ex, ey;
    };
    // Screen 1136 × 640, tile 76: x in [568 − 76 c, 568], y in [320 − 76 r, 320].
    const Case cases[] = {
        {0, 0, 16, 12, 0, 0},
        {600, 400, 16, 12, 568, 320},
        {-700, -700, 16, 12, 568 - 1216, 320 - 912},
        {-700, -700, 3, 2, 568 - 228, 320 - 152},
    };
    for (const Case& c : cases) {
        const mapedit::Vec v = mapedit::PanLimit({c.x, c.y}, 1136, 640, c.columns, c.rows, 76);
        EXPECT_FLOAT_EQ(v.x, c.ex);
        EXPECT_FLOAT_EQ(v.y, c.ey);
    }
    // The smaller of the two ratios wins so that both sides fit: 960 / 608 is about 1.58 and 640 /
    // 456 about 1.40.
    EXPECT_NEAR(mapedit::PreviewScale(960, 640, 8, 6, 76), 1.40, 0.01) << "a small grid is enlarged";
    // 26 tiles are 1976 points each way, so the height decides here and the grid shrinks to about
    // 0.32.
    EXPECT_NEAR(mapedit::PreviewScale(1136, 640, 26, 26, 76), 640.0 / 1976, 1e-5);
}

// Opens the editor with its two layers, the grid and the controls over it. Tests choose a tool
// through the grid or the controls, tap cells by column and row, and compare the stored bytes, the
// placed nodes and the map text.
class MapEditorTest : public lobbytest::LobbyScreenTest {
protected:
    void Open() {
        eng::Scene* s = CreateMapLayer::scene();
        ASSERT_NE(s, nullptr);
        d()->runWithScene(s);
        // Both layers are found by tag in the same scene and are not owned here. They go stale
        // once the scene or the layer is removed.
        grid = dynamic_cast<CreateMapLayer*>(s->getChildByTag(CreateMapLayer::kTag));
        controls = dynamic_cast<CreateMapCtrlLayer*>(s->getChildByTag(CreateMapCtrlLayer::kTag));
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(controls, nullptr);
        frames(1);
    }
    // The world point of cell (c, r)'s centre while the grid is unscaled.
    eng::Vec2 CellPoint(int c, int r) const {
        const float T = float(CreateMapLayer::TileSize());
        // Cells count from 1, so the centre of column 2 is 1.5 tiles from the grid's left edge,
        // 114 points at a tile of 76. The conversion takes in the current pan, so this must be
        // called again after a drag.
        return grid->convertToWorldSpace({(c - 0.5f) * T, (r - 0.5f) * T});
    }
    void TapCell(int c, int r) { TapAt(CellPoint(c, r)); }
    // Sends one touch with a single move, so the whole distance arrives in one step.
    void Drag(eng::Vec2 from, eng::Vec2 to) {
        d()->getEventDispatcher()->touchBegan(1, from);
        d()->getEventDispatcher()->touchMoved(1, to);
        d()->getEventDispatcher()->touchEnded(1, to);
        frames(1);
    }
    std::vector<int> ListIds(MapItemLayer* list) const {
        std::vector<int> ids;
        for (int i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetCellInfo(i)->nID);
        return ids;
    }
    CreateMapLayer* grid = nullptr;
    CreateMapCtrlLayer* controls = nullptr;
};

TEST_F(MapEditorTest, SavingRightAfterEnteringSendsTheDefaultGrid) {
    // The id is set before the scene opens and must come back in the upload's map id.
    nCreateMapID = 1003;
    Open();
    const std::string tile = tables()->GetMapScenceInfo(1)->TilePicture();
    EXPECT_EQ(grid->GetMapData(), "16,12," + tile + ".png,\n" + Zeros(16, 12));
    // Drops whatever opening the scene queued, so that exactly one request can be expected after
    // the tap.
    Drain();
    Tap(controls->GetButton(CreateMapCtrlLayer::kSave));
    const std::vector<lobbytest::Sent> sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].id, 1041u);
    const auto m = sent[0].as<game::ProtocolCreateMap_1041>();
    EXPECT_EQ(m.sceneid(), 0) << "no scene chosen yet";
    EXPECT_EQ(m.mapname(), "abc");
    EXPECT_EQ(m.mapid(), 1003);
    EXPECT_EQ(m.mapdate(), grid->GetMapData());
    EXPECT_EQ(grid->nMapSizeXValue(), 16);
    EXPECT_EQ(grid->GetPlaced(1, 1), nullptr) << "the save tap placed nothing";
}

TEST_F(MapEditorTest, SizeSceneTapsAndTheDeleteTool) {
    Open();
    grid->SetSeatItem(CreateMapLayer::kSizeTool, 2);  // 20 × 15
    const std::string data = grid->GetMapData();
    EXPECT_EQ(data.substr(0, data.find('\n')), "20,15," + tables()->GetMapScenceInfo(1)->TilePicture() + ".png,");
    // 16 line ends are the header and 15 rows.
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 16);
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 7);
    TapCell(2, 6);
    ASSERT_NE(grid->GetPlaced(2, 6), nullptr);
    EXPECT_EQ(grid->GetMapFileData().cells[5 * 26 + 1][2], 7) << "stored rows stay 26 cells apart";
    // The node's tag uses the map's own 20 columns, 9999 + 2 + 100 = 10101, while the stored cell
    // above uses the fixed 26. The two must not be mixed up.
    EXPECT_EQ(grid->GetPlaced(2, 6)->getTag(), 9999 + 2 + 5 * 20);
    // Lower rows get a higher order and are drawn over the ones behind them: row 1 of 15 has 16,
    // row 15 has 2.
    EXPECT_EQ(grid->GetPlaced(2, 6)->getLocalZOrder(), 15 - 6 + 2);
    EXPECT_NE(grid->GetMapData().find("000,007,"), std::string::npos);
    // A second obstacle on the same cell keeps the first.
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 2);
    TapCell(2, 6);
    EXPECT_EQ(grid->GetMapFileData().Cell(2, 6)[2], 7);
    // The delete tool empties it.
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 0);
    TapCell(2, 6);
    EXPECT_EQ(grid->GetPlaced(2, 6), nullptr);
    // All four bytes go back to zero, not just the id, so no hit points or kind stay behind in an
    // empty cell.
    EXPECT_EQ(std::memcmp(grid->GetMapFileData().Cell(2, 6), "\0\0\0\0", 4), 0);
    // Choosing a scene or a size empties grid and data.
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 3);
    // An obstacle is placed before each of the two choices, since an empty grid could not show
    // that it was cleared.
    TapCell(3, 6);
    ASSERT_NE(grid->GetPlaced(3, 6), nullptr);
    grid->SetSeatItem(CreateMapLayer::kSceneTool, 3);
    EXPECT_EQ(grid->GetPlaced(3, 6), nullptr);
    EXPECT_EQ(grid->GetMapFileData().Cell(3, 6)[2], 0);
    EXPECT_EQ(grid->GetSceneID(), 3);
    EXPECT_EQ(grid->nMapSizeXValue(), 20) << "a scene keeps the size";
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 3);
    TapCell(3, 6);
    grid->SetSeatItem(CreateMapLayer::kSizeTool, 1);
    EXPECT_EQ(grid->GetMapFileData().Cell(3, 6)[2], 0);
    EXPECT_EQ(grid->GetPlaced(3, 6), nullptr);
    EXPECT_EQ(grid->nMapSizeXValue(), 16);
}

TEST_F(MapEditorTest, ADragPansAndPlacesNothingAndTheGridStaysInBounds) {
    Open();
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 1);
    const eng::Vec2 p = CellPoint(6, 6);
    // The straight distance is about 12.7, yet this is still a tap, so the limit of 10 holds for
    // each axis by itself.
    Drag(p, {p.x + 9, p.y - 9});
    EXPECT_NE(grid->GetMapFileData().Cell(6, 6)[2], 0) << "under 10 points is still a tap";
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 0);
    TapCell(6, 6);
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 1);
    // The first drag also moved the grid by 9 points, which leaves p off the centre but still
    // inside column 6. The expected position is therefore 9 + 10 = 19.
    Drag(p, {p.x + 10, p.y});
    EXPECT_EQ(grid->GetMapFileData().Cell(6, 6)[2], 0) << "10 points is a pan";
    EXPECT_FLOAT_EQ(grid->getPositionX(), 9 + 10);
    // Far more than the grid may move, to reach the upper limits of the pan; the next drag does
    // the same for the lower ones, -648 and -592.
    Drag({600, 400}, {2000, 2000});
    EXPECT_FLOAT_EQ(grid->getPositionX(), 568);
    EXPECT_FLOAT_EQ(grid->getPositionY(), 320);
    Drag({600, 400}, {-3000, -3000});
    EXPECT_FLOAT_EQ(grid->getPositionX(), 568 - 16 * 76);
    EXPECT_FLOAT_EQ(grid->getPositionY(), 320 - 12 * 76);
}

TEST_F(MapEditorTest, TapsTheControlsTakePlaceNothing) {
    Open();
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 1);
    // Cell (2, 1) lies under the obstacle list, cell (1, 8) under the save button.
    TapCell(2, 1);
    EXPECT_EQ(grid->GetMapFileData().Cell(2, 1)[2], 0);
    TapAt(Centre(controls->GetButton(CreateMapCtrlLayer::kSave)));
    // Neighbouring cells are checked as well, so the test does not hang on which of them the
    // button's centre falls in.
    for (int c = 1; c <= 2; ++c)
        for (int r = 7; r <= 8; ++r) EXPECT_EQ(grid->GetMapFileData().Cell(c, r)[2], 0);
    // A row of the obstacle list chooses the tool and places nothing.
    MapItemLayer* list = controls->GetObstacleList();
    // Row 0 is the delete tool, so row 1 is the first one with an obstacle that could be placed by
    // mistake.
    eng::TableViewCell* second = list->GetTableView()->cellAtIndex(1);
    ASSERT_NE(second, nullptr);
    const eng::Vec2 onRow = second->convertToWorldSpace({MapItemLayer::kCellWidth / 2, MapItemLayer::kCellHeight / 2});
    TapAt(onRow);
    EXPECT_EQ(grid->GetToolKind(), CreateMapLayer::kObstacleTool);
    EXPECT_EQ(grid->GetToolId(), list->GetCellInfo(1)->nID);
    // The grid has not been panned and the scale is 1, so a screen point can be turned into a cell
    // directly.
    const int c = mapedit::CellFromPoint(onRow.x, 76, 16), r = mapedit::CellFromPoint(onRow.y, 76, 12);
    EXPECT_EQ(grid->GetMapFileData().Cell(c, r)[2], 0);
    // Slid out, the same spot is the grid's.
    Tap(controls->GetButton(CreateMapCtrlLayer::kObstacleList));
    // The slide takes time. Tapping earlier could still hit the list instead of the grid.
    frames(20);
    TapAt(onRow);
    EXPECT_NE(grid->GetMapFileData().Cell(c, r)[2], 0);
}

TEST_F(MapEditorTest, TheListsOfferScenesSizesAndTheSceneObstaclesInOrder) {
    // Sizes 0 × 12 and 27 × 12 and obstacle 300 cannot be held; they are not offered.
    Replace("LoadSceneSizeFile", "nID,nColumns,nRows,\n1,16,12,\n2,0,12,\n3,27,12,\n4,20,15,\n5,8,6,\n");
    // The rows are copied out of the loaded table first, and only then is the table replaced,
    // because the loop reads the very rows that Replace would drop.
    std::string text = "nID,\n";
    for (int i = 0; const _pyItemInfo* o = tables()->GetVecPyItemInfo(i); ++i)
        text += Row(o->nID, {{1, o->strPicture}, {4, std::to_string(o->SceneValue())}, {6, std::to_string(o->nBlockKind)},
                             {7, std::to_string(o->nHp)}, {12, o->IconName()}},
                    27);
    text += Row(300, {{1, "block_brick"}, {12, "map_icon_block_brick"}}, 27);
    Replace("LoadPyItemFile", text);
    Open();
    // 0 columns is below the range and 27 is above the 26 a row can hold. The other sizes keep
    // their table order.
    EXPECT_EQ(ListIds(controls->GetSizeList()), (std::vector<int>{1, 4, 5}));
    int scenes = 0;
    while (tables()->GetVecScenceInfo(scenes)) ++scenes;
    EXPECT_EQ(controls->GetSceneList()->GetCount(), scenes);
    std::vector<int> all = {0};
    for (int id = 1; id <= 17; ++id) all.push_back(id);
    EXPECT_EQ(ListIds(controls->GetObstacleList()), all) << "scene filter 1: the delete tool, then scene 0 and 1";
    // Choosing a scene on the grid also refilters the obstacle list in the controls. Scene 3 adds
    // obstacle 18, and scene 5 later has 19 but not 18, so the earlier filter is replaced and not
    // added to.
    grid->SetSeatItem(CreateMapLayer::kSceneTool, 3);
    std::vector<int> snow = all;
    snow.push_back(18);
    EXPECT_EQ(ListIds(controls->GetObstacleList()), snow);
    EXPECT_EQ(controls->GetSceneFilter(), 3);
    grid->SetSeatItem(CreateMapLayer::kSceneTool, 5);
    std::vector<int> lava = all;
    lava.push_back(19);
    EXPECT_EQ(ListIds(controls->GetObstacleList()), lava);
    // A size the store cannot hold, asked for anyway, changes only the data.
    grid->SetSeatItem(CreateMapLayer::kSizeTool, 3);
    EXPECT_EQ(grid->nMapSizeXValue(), 16);
    // Obstacle 300 cannot be placed: its id does not fit the cell.
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 300);
    TapCell(6, 6);
    EXPECT_EQ(grid->GetMapFileData().Cell(6, 6)[2], 0);
    // Obstacle 255 can, and is written as 255.
    text += Row(255, {{1, "block_brick"}, {6, "1"}, {7, "60"}, {12, "map_icon_block_brick"}}, 27);
    Replace("LoadPyItemFile", text);
    // The tool is set by id and not through the list. 255 is the largest id one byte holds, the
    // counterpart to the refused 300.
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 255);
    TapCell(6, 6);
    EXPECT_NE(grid->GetMapData().find("255,"), std::string::npos);
}

TEST_F(MapEditorTest, ARedrawTakesTheDescriptionLabel) {
    Open();
    ASSERT_NE(grid->GetDescLabel(), nullptr);
    grid->ShowItemDesc(12);
    EXPECT_EQ(grid->GetDescLabel()->getString(), "12");
    // A size choice rebuilds the grid and removes all of its children, the label included. Code
    // that writes a description afterwards has to cope with its absence.
    grid->SetSeatItem(CreateMapLayer::kSizeTool, 1);
    EXPECT_EQ(grid->GetDescLabel(), nullptr);
    grid->ShowItemDesc(13);  // writes nothing, and nothing breaks
    EXPECT_EQ(grid->getChildren().size(), 16u * 12u) << "the tiles alone";
}

TEST_F(MapEditorTest, PreviewFitsTheGridAndASecondTouchRestoresIt) {
    Replace("LoadSceneSizeFile", "nID,nColumns,nRows,\n1,16,12,\n2,8,6,\n");
    // The window is changed before the scene opens, so the layers are laid out for 960 x 640. That
    // leaves the height as the tighter side, with 640 / 456.
    d()->setWinSize({960, 640});
    Open();
    grid->SetSeatItem(CreateMapLayer::kSizeTool, 2);
    Tap(controls->GetButton(CreateMapCtrlLayer::kPreview));
    EXPECT_NEAR(grid->getScale(), 1.40, 0.01);
    EXPECT_EQ(grid->getLocalZOrder(), CreateMapCtrlLayer::kPreviewZ);
    Tap(controls->GetButton(CreateMapCtrlLayer::kPreview));
    EXPECT_FLOAT_EQ(grid->getScale(), 1.0f);
    EXPECT_EQ(grid->getLocalZOrder(), CreateMapLayer::kZOrder);
}

TEST_F(MapEditorTest, PreviewShowsTheWholeGridAfterAPanAndReturnsToThePannedPlace) {
    Open();  // 16 x 12 on 1136 x 640, T = 76
    // The pan ends at its limit, (568, 320), so a preview that kept the position would push much
    // of the grid off the screen.
    Drag({600, 400}, {2000, 2000});
    const eng::Vec2 panned = grid->getPosition();
    ButtonSprite* preview = controls->GetButton(CreateMapCtrlLayer::kPreview);
    Tap(preview);
    // The transform is read instead of the position, because the translation gives the lower left
    // corner with the scaling already taken in.
    const eng::Affine t = grid->getNodeToParentTransform();
    const float k = grid->getScale();
    const eng::Vec2 low{t.tx, t.ty}, high{t.tx + 16 * 76 * k, t.ty + 12 * 76 * k};
    // The scale is 640 / 912, about 0.70, so the grid is some 853 points wide and leaves about 141
    // free on either side.
    EXPECT_NEAR(low.x, (1136 - 16 * 76 * k) / 2, 0.01);
    EXPECT_NEAR(low.y, 0, 0.01) << "the rows fill the height";
    EXPECT_LE(high.x, 1136.01f);
    EXPECT_LE(high.y, 640.01f);
    Tap(preview);
    EXPECT_FLOAT_EQ(grid->getPositionX(), panned.x);
    EXPECT_FLOAT_EQ(grid->getPositionY(), panned.y);
}

TEST_F(MapEditorTest, ListButtonsSlideTheirListsOutAndIn) {
    Open();
    MapItemLayer* sizes = controls->GetSizeList();
    EXPECT_FLOAT_EQ(sizes->getPositionX(), 70);
    ButtonSprite* button = controls->GetButton(CreateMapCtrlLayer::kSizeList);
    Tap(button);
    // Three frames put the list in the middle of its slide, already left of 0 but not yet at its
    // end.
    frames(3);
    ASSERT_LT(sizes->getPositionX(), 0);
    Tap(button);  // still moving: another slide out
    frames(30);
    EXPECT_FLOAT_EQ(sizes->getPositionX(), -2048);
    Tap(button);
    frames(30);
    // The list comes back to 80 and not to the 70 it started from, so no code may take 70 as the
    // sign of an open list.
    EXPECT_FLOAT_EQ(sizes->getPositionX(), 80);
    EXPECT_FLOAT_EQ(controls->GetSceneList()->getPositionX(), 70) << "the other lists stay";
}

TEST_F(MapEditorTest, ARowlessCellAndAMissingGridDoNothing) {
    Open();
    MapItemLayer* list = controls->GetSceneList();
    eng::TableViewCell* cell = eng::TableViewCell::create();
    // A cell made by hand can carry an index with no row behind it, which a tap on the real table
    // would not produce. The tool must stay at 0 and the scene at 1.
    cell->setIdx(40);
    list->tableCellTouched(list->GetTableView(), cell);
    EXPECT_EQ(grid->GetToolKind(), 0);
    EXPECT_EQ(grid->GetSceneKey(), 1);
    cell->setIdx(2);
    list->tableCellTouched(list->GetTableView(), cell);
    EXPECT_EQ(grid->GetSceneKey(), list->GetCellInfo(2)->nID);
    // From here on grid must not be used. The controls look for the grid themselves and have to
    // accept that it is gone.
    grid->removeFromParentAndCleanup(true);
    cell->setIdx(1);
    list->tableCellTouched(list->GetTableView(), cell);  // no grid: nothing
    frames(1);
}

TEST_F(MapEditorTest, TheEditorsTextLoadsInTheBattlesMapReaderWithTheSameCells) {
    Open();
    grid->SetSeatItem(CreateMapLayer::kSizeTool, 2);  // 20 × 15
    struct Placed {
        int id, c, r;
    };
    // Seven different cells, kept clear of the lists and buttons that would take the taps. The ids
    // have one and two digits, so the padding to three is read back too.
    const Placed placed[] = {{1, 5, 5}, {2, 6, 5}, {3, 7, 6}, {12, 8, 7}, {14, 10, 5}, {9, 14, 7}, {17, 5, 8}};
    for (const Placed& p : placed) {
        grid->SetSeatItem(CreateMapLayer::kObstacleTool, p.id);
        TapCell(p.c, p.r);
    }
    // The directory object has to live until the file has been read back.
    testsupport::ScratchDir dir("editor_map");
    const std::string path = (dir.path() / "edited_map.txt").string();
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(grid->GetMapData(), path));
    const MapGridFile file = ParseMapGridText(eng::FileUtils::getInstance()->getStringFromFile(path));
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.nCols, 20);
    EXPECT_EQ(file.nRows, 15);
    EXPECT_EQ(file.strName, tables()->GetMapScenceInfo(1)->TilePicture() + ".png");
    int obstacles = 0;
    for (size_t n = 0; n < file.lines.size(); ++n) {
        const int row = file.nRows - int(n);  // from 1, bottom first
        // Each line ends with a comma, and the reader must not count an empty 21st field after it.
        ASSERT_EQ(file.lines[n].size(), 20u);
        for (int c = 1; c <= 20; ++c) {
            EXPECT_EQ(file.lines[n][c - 1], grid->GetMapFileData().Cell(c, row)[2]) << c << "," << row;
            obstacles += file.lines[n][c - 1] != 0;
        }
    }
    // The comparison alone would also pass if both sides were empty; the count shows that all
    // seven taps were stored.
    EXPECT_EQ(obstacles, 7);
}

TEST_F(MapEditorTest, AtScaleOnePointOneATapAt166IsColumnTwo) {
    // Set before the scene opens, because the tile size follows this scale and the grid is built
    // with it.
    nScaleUIPercent = 1.1f;
    Open();
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 1);
    const double T = CreateMapLayer::TileSize();
    // The scale is a float, and 1.1f widened to double is not quite 1.1. The expected value goes
    // through the same conversion to match exactly.
    EXPECT_DOUBLE_EQ(T, 76 * double(1.1f));
    // At a tile of 83.6, 166 lies in column 2; dividing by the unscaled 76 would give column 3.
    // The height, 10 points above five tiles, is in row 6.
    TapAt(grid->convertToWorldSpace({166, float(5 * T + 10)}));
    EXPECT_EQ(grid->GetMapFileData().Cell(2, 6)[2], 1);
    ASSERT_NE(grid->GetPlaced(2, 6), nullptr);
    // An obstacle's position is the left edge of its cell, one tile in for column 2, and not the
    // centre.
    EXPECT_FLOAT_EQ(grid->GetPlaced(2, 6)->getPositionX(), float(T));
    EXPECT_FLOAT_EQ(grid->GetPlaced(2, 6)->getScale(), 1.1f);
    // Below 1 is the first cell; the grid's far edge its last (a 16 × 12 grid at 83.6).
    grid->SetSeatItem(CreateMapLayer::kObstacleTool, 2);
    TapAt(grid->convertToWorldSpace({0.5f, float(6 * T + 1)}));
    EXPECT_EQ(grid->GetMapFileData().Cell(1, 7)[2], 2);
    nScaleUIPercent = 1.0f;
}

TEST_F(MapEditorTest, TheScenesNothingAsksForAndTheBackdrop) {
    CreateMapBackLayer* back = CreateMapBackLayer::create();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildren().size(), 1u);
    // The picture sits at the middle of the 1136 x 640 window that SetUp chose.
    EXPECT_FLOAT_EQ(back->getChildren()[0]->getPositionX(), 568);
    EXPECT_FLOAT_EQ(back->getChildren()[0]->getPositionY(), 320);
    eng::Scene* items = MapItemLayer::scene();
    ASSERT_NE(items, nullptr);
    EXPECT_NE(dynamic_cast<MapItemLayer*>(items->getChildByTag(MapItemLayer::kTag)), nullptr);
    eng::Scene* ctrl = CreateMapCtrlLayer::scene();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_NE(dynamic_cast<CreateMapCtrlLayer*>(ctrl->getChildByTag(CreateMapCtrlLayer::kTag)), nullptr);
    EXPECT_NE(CreateMapCtrlLayer::GetMapIconSpritePath("map_icon_block_brick.png").find("data/res/map_icon/"),
              std::string::npos);
    EXPECT_NE(CreateMapCtrlLayer::GetIconSpritePath("x.png").find("data/res/icon/"), std::string::npos);
    EXPECT_NE(CreateMapLayer::GetPyItemSpritePath("block_brick.png").find("data/res/scene/"), std::string::npos);
    // A name that climbs out of the folder gives an empty path, so callers have to expect one.
    EXPECT_TRUE(CreateMapCtrlLayer::GetMapIconSpritePath("../x.png").empty()) << "names stay in their folder";
}

TEST_F(MapEditorTest, LeavingForgetsTheMapIdAndCloseGoesToTheTown) {
    nCreateMapID = 1002;
    Open();
    Tap(controls->GetButton(CreateMapCtrlLayer::kClose));
    // The old scene has to be left before the id is cleared and the loading screen can be read as
    // the running scene.
    frames(1);
    EXPECT_EQ(LoadingTarget(), 5);
    EXPECT_EQ(nCreateMapID, 0);
}

}  // namespace

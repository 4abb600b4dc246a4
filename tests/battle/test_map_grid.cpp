// The map grid text, the grid and its blocks, cell keys and positions on both sides.
#include "battle/MapFile.h"
#include "battle/units/BlockSprite.h"
#include "battle_fixture.h"

using namespace battletest;

namespace {

// Gives n copies of a line, each closed by a line break: rows(2, "0,") is "0,\n0,\n". With n = 0
// the result is empty.
std::string rows(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line + "\n";
    return out;
}

}  // namespace

// The cases stand on both sides of each bound: 26 columns and rows pass and 27 fail, a name of 127
// bytes passes and one of 128 fails. Too few data lines are accepted, too many refuse the whole
// map.
TEST(MapGridText, AcceptsAndRefusesByTheGridAndNameBounds) {
    const std::string name127(127, 'n'), name128(128, 'n');
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        // lines counts the data lines really read, not the rows announced: "4,3" followed by one
        // line gives 3 rows but 1 line.
        int cols, rows, lines;
    } cases[] = {
        {"size and name", "20,15,test,\n" + rows(15, "0,"), true, 20, 15, 15},
        {"full grid", "26,26,arena,\n" + rows(26, "1,"), true, 26, 26, 26},
        {"fewer lines than rows", "4,3,a,\n1,2,3,4,\n", true, 4, 3, 1},
        {"CRLF line ends and trailing blank lines", "2,2,a,\r\n1,2,\r\n3,4,\r\n\r\n\n", true, 2, 2, 2},
        {"127-byte name", "1,1," + name127 + ",\n0,\n", true, 1, 1, 1},
        {"27 columns", "27,3,a,\n", false, 0, 0, 0},
        {"27 rows", "3,27,a,\n", false, 0, 0, 0},
        {"negative size", "-1,3,a,\n", false, 0, 0, 0},
        {"more lines than rows", "2,2,a,\n1,1,\n1,1,\n1,1,\n", false, 0, 0, 0},
        {"128-byte name", "1,1," + name128 + ",\n0,\n", false, 0, 0, 0},
        {"empty file", "", false, 0, 0, 0},
        {"no size line", "26\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MapGridFile map = ParseMapGridText(c.text);
        EXPECT_EQ(map.ok(), c.ok) << c.what << ": " << map.error;
        // A refused map must come back with zero sizes, not with what was read before the refusal:
        // "27,3" gives 0 columns and 0 rows, so a caller that overlooks ok() finds no grid to
        // walk.
        EXPECT_EQ(map.nCols, c.cols) << c.what;
        EXPECT_EQ(map.nRows, c.rows) << c.what;
        EXPECT_EQ(int(map.lines.size()), c.lines) << c.what;
    }
}

TEST(MapGridText, KeepsTheFirstColumnsValuesAndTracesEachCell) {
    std::string trace;
    // The size line says three columns, so 4 and 5 are dropped, while the short second line stays
    // at two values and is not padded. The trace is optional; the test above calls without it.
    MapGridFile map = ParseMapGridText("3,2,tiles,\n1,2,3,4,5,\n7,8,\n", &trace);
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(map.strName, "tiles");
    EXPECT_EQ(map.lines[0], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(map.lines[1], (std::vector<int>{7, 8}));
    // After the size line the trace holds a (column,value) pair for each kept value, one text line
    // per row; the dropped 4 and 5 do not appear.
    EXPECT_EQ(trace, "firstline=3,2,tiles,\n(0,1),(1,2),(2,3),\n(0,7),(1,8),\n");
}

TEST_F(BattleTest, GridFillsRowsFromTheTopAndEmptyCellsStayZero) {
    start();
    // Data line i, counted from 0, lands in row 15 - 1 - i: the first line in row 14, the last of
    // the fifteen in row 0. Cells that a line leaves out stay empty.
    map("20,15,test,\n1,0,99,2,\n" + rows(13, "0,") + "0,0,0,0," + std::string(30, '0') + ",3,\n");
    EXPECT_EQ(layer->nMapCols, 20);
    EXPECT_EQ(layer->nMapRows, 15);
    EXPECT_EQ(layer->nMapCells, 300);
    EXPECT_EQ(layer->nMapColsView, 20);
    EXPECT_EQ(layer->nMapRowsView, 15);
    EXPECT_STREQ(layer->strMapName, "test");
    // The bytes of one cell: byte 0 is 1 when the cell is occupied and 0 when it is empty.
    const uint8_t* brick = layer->GridCellBytes(0, 14);  // the first data line is the top row
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick[0], 1);
    EXPECT_EQ(brick[1], 1);   // kind
    EXPECT_EQ(brick[2], 1);   // id
    EXPECT_EQ(brick[3], 60);  // hp
    EXPECT_EQ(layer->GridCellBytes(1, 14)[0], 0);  // id 0
    // An unknown id empties its own cell only; the load goes on, and the 2 after it still lands in
    // column 3.
    EXPECT_EQ(layer->GridCellBytes(2, 14)[0], 0);  // an id obstacle.csv lacks
    EXPECT_EQ(layer->GridCellBytes(3, 14)[2], 2);
    EXPECT_EQ(layer->GridCellBytes(4, 0)[0], 0);   // "000..." is one value, 0
    // Column 26 is past the largest grid and row -1 is below it. Both give null instead of a
    // pointer outside the grid, so callers must test the result before reading bytes.
    EXPECT_EQ(layer->GridCellBytes(26, 0), nullptr);
    EXPECT_EQ(layer->GridCellBytes(0, -1), nullptr);
}

TEST_F(BattleTest, RefusedMapLeavesTheFieldEmpty) {
    start();
    ::testing::internal::CaptureStdout();
    // 30 exceeds the bound of 26. The background is still created afterwards, which must work on a
    // field without a map.
    EXPECT_FALSE(layer->LoadMapGridText("30,30,huge,\n" + rows(30, "1,")));
    layer->CreateBackground();
    ::testing::internal::GetCapturedStdout();
    // The field keeps the full 26 x 26 = 676 cells; nothing of the refused 30 x 30 size gets
    // through.
    EXPECT_EQ(layer->nMapCols, 26);
    EXPECT_EQ(layer->nMapCells, 676);
    EXPECT_TRUE(layer->vecBlocks.empty());
    EXPECT_TRUE(layer->mapBlockSprites.empty());
}

TEST_F(BattleTest, CellKeysPutTheRowHighAndTheColumnLow) {
    EXPECT_EQ(GamePalyLayer::CellKey(3, 5), 5 * 65536 + 3);
    EXPECT_EQ(GamePalyLayer::CellKey(0, 0), 0);
    // A negative column is cut to its low 16 bits, giving 65535, and the row stays 2. Plain
    // addition would give 2 * 65536 - 1, a key that belongs to row 1.
    EXPECT_EQ(GamePalyLayer::CellKey(-1, 2), 2 * 65536 + 65535);
    // A column stays below 65536, so it can never outweigh a row: walking the map by key visits
    // row 0 from left to right, then row 1.
    EXPECT_LT(GamePalyLayer::CellKey(25, 0), GamePalyLayer::CellKey(0, 1));  // key order walks rows
}

TEST_F(BattleTest, CellPositionsAndTheTurnedIndex) {
    start();
    map("10,4,m,\n" + rows(4, "0,"));
    const float t = T();
    // GetMapXYPosition gives a cell's centre, GetBoxPostion its lower left corner, half a tile
    // less each way.
    EXPECT_EQ(layer->GetMapXYPosition(2, 0), eng::Vec2(2.5f * t, 0.5f * t));
    EXPECT_EQ(layer->GetBoxPostion(2, 1), eng::Vec2(2 * t, t));
    // A point is cut down to its cell and the cell's centre returned: (2.9, 0.1) tiles gives cell
    // (2, 0). A point exactly on a border, such as x = 3.0, belongs to the cell on its right.
    EXPECT_EQ(layer->GetPostionGridPostion({t * 2.9f, t * 0.1f}), layer->GetMapXYPosition(2, 0));
    EXPECT_EQ(layer->GetPostionGridPostion({t * 3.0f, t * 3.99f}), layer->GetMapXYPosition(3, 3));
    EXPECT_FLOAT_EQ(layer->GetpostionDistance({0, 0}, {3, 4}), 5.0f);
    // index = row * columns + column, turned by 180 degrees; the same in both directions
    struct { int blue, red; } turned[] = {{0, 39}, {39, 0}, {9, 30}, {12, 27}};
    // The map has 40 cells, so the turned index is 39 minus the index. For example 12 is column 2,
    // row 1; turned, it is column 7, row 2, which is 27.
    for (auto c : turned) {
        EXPECT_EQ(layer->BluePostion2RedPostion(c.blue), c.red) << c.blue;
        EXPECT_EQ(layer->RedPostion2BluePostion(c.red), c.blue) << c.red;
    }
}

TEST_F(BattleTest, BlocksTakeTheirCellsDepthAndSide) {
    // Both sides load the same map; cells and positions stay the same, while depth and rotation
    // depend on the side. The side is therefore set before the map is laid.
    for (int side : {1, 0}) {
        SCOPED_TRACE(side);
        start();
        layer->SetColor(side);
        // row 3: brick, monster door, a 2x2 rock; row 0: brick
        map("6,4,m,\n1,12,17,0,0,0,\n0,\n0,\n1,\n");
        ASSERT_EQ(layer->vecBlocks.size(), 4u);
        BlockSprite* brick = layer->GetPostionBlock(0, 3);
        BlockSprite* door = layer->GetPostionBlock(1, 3);
        BlockSprite* rock = layer->GetPostionBlock(2, 3);
        ASSERT_TRUE(brick && door && rock);
        EXPECT_EQ(brick->getTag(), BattleNodeTag::Block);
        EXPECT_EQ(brick->nColumn, 0);
        EXPECT_EQ(brick->nRow, 3);
        // the cell's centre, lifted so that a tall picture stands on its cell
        EXPECT_FLOAT_EQ(brick->getPositionX(), layer->GetMapXYPosition(0, 3).x);
        // The lift puts the picture's lower edge on the cell's lower edge. A block one tile high
        // is not lifted at all; one of two tiles goes up by half a tile.
        EXPECT_FLOAT_EQ(brick->getPositionY(), layer->GetMapXYPosition(0, 3).y + brick->fBlockHeight / 2 - T() / 2);
        // an even width shifts the block half a tile right
        EXPECT_FLOAT_EQ(rock->getPositionX(), layer->GetMapXYPosition(2, 3).x + T() / 2);
        // For side 1 lower rows are drawn in front: of four rows, row 3 gets depth 0 and row 0
        // gets 3.
        if (side == 1) {
            EXPECT_EQ(brick->getLocalZOrder(), 0);  // rows - row - 1
            EXPECT_EQ(door->getLocalZOrder(), 0);   // doors lie under everything
            EXPECT_EQ(layer->GetPostionBlock(0, 0)->getLocalZOrder(), 3);
            EXPECT_FLOAT_EQ(brick->getRotation(), 0);
        } else {
            // For side 0 the order is reversed and the pictures are turned by 180 degrees, so
            // higher rows come in front.
            EXPECT_EQ(brick->getLocalZOrder(), 3);  // row
            EXPECT_EQ(layer->GetPostionBlock(0, 0)->getLocalZOrder(), 0);
            EXPECT_FLOAT_EQ(brick->getRotation(), 180);
        }
        EXPECT_EQ(layer->vecMonsterDoors, (std::vector<GridCell>{{1, 3}}));
        EXPECT_EQ(layer->GetPostionBlock1(2, 3), rock);
        // outside bomb mode a wide block is found at its anchor cell only
        EXPECT_EQ(layer->GetPostionBlock(3, 3), nullptr);
        // Row 4 is one above the map's top row and also gives null.
        EXPECT_EQ(layer->GetPostionBlock(2, 4), nullptr);
        director()->reset();
    }
}

TEST_F(BattleTest, BombModeRegistersAWideBlockUnderEveryCellAndRemovesItFromAll) {
    // Set before the map is laid, since the lookup cells are entered while the blocks are made.
    CBattleRoom.nBombMode = 1;
    start();
    layer->SetColor(1);
    // The third of four data lines is row 4 - 3 = 1, so the brick after the rock stands at column
    // 2, row 1.
    map("6,4,m,\n0,\n0,\n17,0,1,\n0,\n");  // the rock's anchor is (0, 1); it covers rows 1-2, columns 0-1
    BlockSprite* rock = layer->GetPostionBlock(0, 1);
    ASSERT_NE(rock, nullptr);
    for (auto [c, r] : std::vector<GridCell>{{0, 1}, {1, 1}, {0, 2}, {1, 2}})
        EXPECT_EQ(layer->GetPostionBlock(c, r), rock) << c << "," << r;
    BlockSprite* brick = layer->GetPostionBlock(2, 1);
    ASSERT_NE(brick, nullptr);
    // The call names the anchor, yet the other three cells must go with it; one left over would
    // still return the removed rock.
    layer->RemovePyitemMapData(0, 1);
    for (auto [c, r] : std::vector<GridCell>{{0, 1}, {1, 1}, {0, 2}, {1, 2}})
        EXPECT_EQ(layer->GetPostionBlock(c, r), nullptr) << c << "," << r;
    EXPECT_EQ(layer->GetPostionBlock(2, 1), brick);  // other blocks keep their cells
    layer->RemovePyitemMapData(5, 3);                 // an empty cell: nothing to do
    // Of five entries, four for the rock and one for the brick, only the brick's is left.
    EXPECT_EQ(layer->mapBlockSprites.size(), 1u);
}

TEST_F(BattleTest, PowerTowersKnowTheirHalf) {
    start();
    layer->SetColor(1);
    std::string text = "26,26,m,\n";
    for (int line = 1; line <= 26; ++line) {
        const int row = 26 - line;
        text += row == 3 || row == 13 ? "14,\n" : "0,\n";
    }
    map(text);
    // Row 3 comes first although the file names row 13 earlier, so the list follows the cell keys,
    // not the text.
    ASSERT_EQ(layer->vecPowerTowers, (std::vector<GridCell>{{0, 3}, {0, 13}}));
    // The boundary is 26 / 2 = 13, and row 13 itself already counts as the upper half.
    EXPECT_EQ(layer->GetPostionBlock(0, 3)->nTowerHalf, 1);   // 3 < 13: the lower half
    EXPECT_EQ(layer->GetPostionBlock(0, 13)->nTowerHalf, 0);
}

TEST_F(BattleTest, TrainingMapLoadsFromItsRecordWithMusicAndBackground) {
    nPlayMapID = kTrainingMap;
    start();
    layer->SetColor(1);
    ::testing::internal::CaptureStdout();
    layer->LoadGamePicFileAndCreateMap(kTrainingMap);
    layer->CreateBackground();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(layer->nMusicID, 9004);  // scene 1
    EXPECT_GT(layer->nMapCols, 0);
    EXPECT_FALSE(layer->vecBlocks.empty());
    // Outside bomb mode a block has one lookup entry, whatever its width, so both containers have
    // the same size.
    EXPECT_EQ(layer->vecBlocks.size(), layer->mapBlockSprites.size());
    bool background = false;
    // The background is recognised by its depth of -7 among the layer's children.
    for (eng::Node* child : layer->getChildren()) background |= child->getLocalZOrder() == -7;
    EXPECT_TRUE(background);
}

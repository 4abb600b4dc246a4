// The map: grid file, blocks by cell, positions and the red side's turned view.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/MapFile.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"

namespace {

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Scenes not listed, 3 and 4 among them, get 9202.
int musicForScene(int sceneId) {
    switch (sceneId) {
    case 1:
    case 2: return 9004;
    case 5:
    case 6:
    case 7: return 9203;
    default: return 9202;
    }
}

}  // namespace

// The music is chosen before the file is looked up, so a map with a missing file still sets
// nMusicID. An unknown map id changes nothing.
void GamePalyLayer::LoadGamePicFileAndCreateMap(int mapId) {
    _mapDataInfo* map = tables()->GetMapDataInfo(mapId);
    if (!map) return;
    nMusicID = musicForScene(map->nSceneID);
    std::string path = GetGameMapFilePath(map->strMapFile.c_str());
    if (path.empty() || !eng::FileUtils::getInstance()->isFileExist(path)) return;
    LoadMapGridText(eng::FileUtils::getInstance()->getStringFromFile(path));
}

bool GamePalyLayer::LoadMapGridText(const std::string& text) {
    std::string trace;
    MapGridFile file = ParseMapGridText(text, &trace);
    std::fputs(trace.c_str(), stdout);
    // Parsing finishes before any member is written, so a refused text leaves the current map in
    // place.
    if (!file.ok()) {
        std::fprintf(stderr, "map refused: %s\n", file.error.c_str());
        return false;
    }
    nMapCols = file.nCols;
    nMapRows = file.nRows;
    nMapCells = nMapCols * nMapRows;
    nMapRowsView = nMapRows;
    nMapColsView = nMapCols;
    // Clears the whole name first, so a shorter name leaves no tail of the previous one.
    std::memset(strMapName, 0, sizeof strMapName);
    std::memcpy(strMapName, file.strName.data(), file.strName.size());
    for (size_t n = 0; n < file.lines.size(); ++n) {
        const int row = nMapRows - 1 - int(n);
        for (size_t i = 0; i < file.lines[n].size(); ++i) SetMapItemInfo(int(i), row, file.lines[n][i]);
    }
    return true;
}

// Checks against the fixed grid size, not the loaded map, so a cell beyond nMapCols can still give
// a pointer. Rows are always kMapMaxCells apart, whatever the map's width.
const uint8_t* GamePalyLayer::GridCellBytes(int column, int row) const {
    if (column < 0 || row < 0 || column >= kMapMaxCells || row >= kMapMaxCells) return nullptr;
    return mapGrid[row * kMapMaxCells + column];
}

// Fills a cell with an in-use mark, the block kind, the obstacle id and the hp, one byte each, so
// values must fit in 0 to 255. An id without a record leaves the cell as it was.
void GamePalyLayer::SetMapItemInfo(int column, int row, int obstacleId) {
    if (!GridCellBytes(column, row)) return;
    _pyItemInfo* rec = tables()->GetPyItemInfo(obstacleId);
    if (!rec) return;
    uint8_t* cell = mapGrid[row * kMapMaxCells + column];
    cell[0] = 1;
    cell[1] = uint8_t(rec->nBlockKind);
    cell[2] = uint8_t(obstacleId);
    cell[3] = uint8_t(rec->nHp);
}

// Empties the grid bytes only; the sprite lookup is cleared separately by RemovePyitemMapData.
void GamePalyLayer::ClearBlockPyItem(int column, int row) {
    if (!GridCellBytes(column, row)) return;
    std::memset(mapGrid[row * kMapMaxCells + column], 0, 4);
}

// The picture is found by strMapName, so the grid text must be loaded first. Blocks are created
// even when the scene or picture is missing.
void GamePalyLayer::CreateBackground() {
    _mapDataInfo* map = tables()->GetMapDataInfo(nPlayMapID);
    if (map && tables()->GetMapScenceInfo(map->nSceneID)) {
        std::string path = GetGameBackgroundSpritePath(strMapName);
        if (eng::Sprite* ground = path.empty() ? nullptr : eng::Sprite::create(path)) {
            ground->setAnchorPoint({0, 0});
            ground->setPosition(0, 0);
            ground->setScale(nScaleUIPercent * nScaleBombModeUIPercent);
            addChild(ground, -7);
        }
    }
    for (int r = 0; r < nMapRows; ++r)
        for (int c = -3; c <= nMapCols + 2; ++c) {
            // Columns outside the map pass id 0, for which addPhysicsItemInPostion creates
            // nothing.
            const uint8_t* cell = c >= 0 && c < nMapCols ? GridCellBytes(c, r) : nullptr;
            addPhysicsItemInPostion(cell ? cell[2] : 0, c, r);
        }
}

void GamePalyLayer::addPhysicsItemInPostion(int obstacleId, int column, int row) {
    if (obstacleId == 0) return;
    _pyItemInfo* rec = tables()->GetPyItemInfo(obstacleId);
    if (!rec) return;
    BlockSprite* block = BlockSprite::initBlockType(obstacleId, rec->strFrameName.c_str(), rec->nBlockKind);
    if (!block) return;
    const float T = TileSize();
    block->setAnchorPoint({0, 0});
    eng::Vec2 at = GetMapXYPosition(column, row);
    // Turns the cell's centre into its bottom edge plus half the scaled block height. With
    // 40-pixel tiles, row 2 and a block 60 high at scale 1: 100 + 30 - 20 = 110.
    at.y += block->fBlockHeight * 0.5f * nScaleBombModeUIPercent - T / 2;
    // A block an even number of cells wide has its middle on a cell border: width 2 at column 3
    // moves from 140 to 160.
    if (rec->nWidth % 2 == 0) at.x += T / 2;
    block->setPosition(at);
    block->setTag(BattleNodeTag::Block);
    int z;
    // Lower rows are drawn in front for nColor 1: of 10 rows, row 0 gets depth 9. On the turned
    // field the order is reversed and the block is rotated to stand upright. Kind 5 stays at 0 for
    // nColor 1.
    if (nColor == 1) {
        z = rec->nBlockKind == 5 ? 0 : nMapRows - row - 1;
    } else {
        block->setRotation(180);
        z = row;
    }
    addChild(block, z);
    block->nColumn = column;
    block->nRow = row;
    switch (rec->nBlockKind) {
    case 5: vecMonsterDoors.emplace_back(column, row); break;
    case 7:
        vecPowerTowers.emplace_back(column, row);
        // Marks the lower half of the map with 1: of 10 rows, rows 0 to 4 get 1 and rows 5 to 9
        // get 0.
        block->nTowerHalf = row < nMapRows / 2 ? 1 : 0;
        break;
    case 6: vecLiLianDoors.emplace_back(column, row); break;
    default: break;
    }
    vecBlocks.emplace_back(block);
    // The map holds plain pointers, while vecBlocks holds the handle, so an entry must go before
    // its block does.
    mapBlockSprites[CellKey(column, row)] = block;
    // In this mode a block answers for each cell it covers, going right and up from its own cell.
    if (nRoomBombMode == 1) {
        for (int r = row; r < row + rec->nHeight; ++r)
            for (int c = column; c < column + rec->nWidth; ++c) mapBlockSprites[CellKey(c, r)] = block;
    }
}

eng::Vec2 GamePalyLayer::GetMapXYPosition(int column, int row) const {
    const float T = TileSize();
    return {column * T + T / 2, row * T + T / 2};
}

eng::Vec2 GamePalyLayer::GetBoxPostion(int column, int row) const {
    const float T = TileSize();
    return {column * T, row * T};
}

// Snaps a point to its cell's centre: with 40-pixel tiles, 95 becomes 100. Truncation goes toward
// zero, so -10 counts as column 0 and gives 20.
eng::Vec2 GamePalyLayer::GetPostionGridPostion(const eng::Vec2& point) const {
    const double T = TileSize();
    const double cx = std::trunc(double(point.x) / T), cy = std::trunc(double(point.y) / T);
    return {float(cx * T + T / 2), float(cy * T + T / 2)};
}

float GamePalyLayer::GetpostionDistance(const eng::Vec2& a, const eng::Vec2& b) const {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// In bomb mode 1 this finds a block by any cell it covers, while GetPostionBlock1 matches only the
// block's own cell and searches vecBlocks, so it does not depend on the lookup entries.
BlockSprite* GamePalyLayer::GetPostionBlock(int column, int row) const {
    auto it = mapBlockSprites.find(CellKey(column, row));
    return it == mapBlockSprites.end() ? nullptr : it->second;
}

BlockSprite* GamePalyLayer::GetPostionBlock1(int column, int row) const {
    for (const auto& block : vecBlocks)
        if (block->nColumn == column && block->nRow == row) return block.get();
    return nullptr;
}

void GamePalyLayer::RemovePyitemMapData(int column, int row) {
    auto it = mapBlockSprites.find(CellKey(column, row));
    if (it == mapBlockSprites.end()) return;
    // A block registered under every cell it covers leaves all of them.
    BlockSprite* block = it->second;
    for (auto at = mapBlockSprites.begin(); at != mapBlockSprites.end();) {
        // erase returns the next entry, which keeps the loop valid while it removes.
        if (at->second == block) at = mapBlockSprites.erase(at);
        else ++at;
    }
}

// Only side 0 plays on a turned field. The heroes are rotated as well to cancel the layer's turn,
// so they must already be in vecHeroList.
void GamePalyLayer::InitHeroPostion() {
    if (nColor != 0) return;
    const float T = TileSize();
    setRotation(180);
    for (auto& hero : vecHeroList) hero->setRotation(180);
    // Shifts the turned layer by the amount the map exceeds the window: 20 columns of 40 pixels in
    // a window 480 wide give 320.
    setPosition(nMapCols * T - sizeWin.width, nMapRows * T - sizeWin.height);
}

// Prints the top row first, in the same order as the map text.
void GamePalyLayer::ShowMapData() const {
    for (int r = nMapRows - 1; r >= 0; --r) {
        for (int c = 0; c < nMapCols; ++c) {
            const uint8_t* cell = GridCellBytes(c, r);
            std::printf("%.3d,", cell ? cell[2] : 0);
        }
        std::printf("\n");
    }
}

// Turns a cell index by 180 degrees. With 10 columns and 8 rows, index 23 (row 2, column 3) gives
// 10 * 6 - 3 - 1 = 56, which is row 5, column 6. Applying it twice returns the start. Without a
// loaded map the index comes back unchanged, which also avoids a division by zero.
int GamePalyLayer::BluePostion2RedPostion(int index) const {
    if (nMapCols <= 0) return index;
    return nMapCols * (nMapRows - index / nMapCols) - index % nMapCols - 1;
}

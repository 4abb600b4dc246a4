/*
 * Keeps the edited map as a fixed grid of bytes, turns it into protocol text, and does the
 * clamping for picking, panning and previewing. Set and MapText both reach the bytes through Cell,
 * so its bounds check decides what is inside the store.
 */
#include "lobby/MapEditRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Protocol/Packing.h"
#include "foundation/tables/MapTables.h"
#include "foundation/tables/UnitTables.h"

void _mapFileData::Clear() {
    nWidth = nHeight = kSide;
    nCount = kSide * kSide;
    std::memset(cells, 0, sizeof cells);
}

uint8_t* _mapFileData::Cell(int column, int row) {
    if (column < 1 || row < 1 || column > kSide || row > kSide) return nullptr;
    // Column 3 of row 2 is index 1 × 26 + 2 = 28.
    return cells[(row - 1) * kSide + (column - 1)];
}

const uint8_t* _mapFileData::Cell(int column, int row) const {
    return const_cast<_mapFileData*>(this)->Cell(column, row);
}

void _mapFileData::Set(int column, int row, const _pyItemInfo& obstacle) {
    uint8_t* cell = Cell(column, row);
    if (!cell) return;
    cell[0] = static_cast<uint8_t>(obstacle.nBlockKind);
    cell[1] = static_cast<uint8_t>(obstacle.nBlockKind);
    cell[2] = static_cast<uint8_t>(obstacle.nID);
    cell[3] = static_cast<uint8_t>(obstacle.nHp);
}

namespace mapedit {

int CellFromPoint(double v, double tile, int count) {
    // A count below 1 would give std::clamp a lower bound above its upper one, which is undefined.
    if (tile <= 0 || count < 1) return 1;
    // With tile 50 and 10 cells, v = 130 gives cell 3, and v = 500 gives 11, which is clamped to
    // 10.
    const int c = static_cast<int>(std::floor(v / tile)) + 1;
    return std::clamp(c, 1, count);
}

std::string MapText(const _mapFileData& map, int columns, int rows, const std::string& tilePicture) {
    // Limiting both sides to the store means Cell cannot return null in the loop below.
    columns = std::clamp(columns, 0, _mapFileData::kSide);
    rows = std::clamp(rows, 0, _mapFileData::kSide);
    std::vector<int32_t> cells;
    cells.reserve(static_cast<size_t>(columns * rows));
    for (int r = rows; r >= 1; --r)
        for (int c = 1; c <= columns; ++c) cells.push_back(map.Cell(c, r)[2]);
    return wire::formatMapText(columns, rows, tilePicture, cells);
}

bool SizeListed(const _SceneSizeInfo& size) {
    return size.nColumns >= 1 && size.nColumns <= _mapFileData::kSide && size.nRows >= 1 &&
           size.nRows <= _mapFileData::kSide;
}

bool ObstacleListed(const _pyItemInfo& obstacle, int sceneFilter) {
    // Id 0 marks an empty cell, and Set keeps one byte, so 256 would be stored as empty.
    if (obstacle.nID < 1 || obstacle.nID > 255) return false;
    return obstacle.SceneValue() == sceneFilter || obstacle.SceneValue() == 0;
}

Vec PanLimit(Vec p, float screenW, float screenH, int columns, int rows, double tile) {
    // Each upper limit first, then the lower one.
    p.x = std::min(p.x, screenW / 2);
    // On an 800-wide screen, 20 columns of 50 let x run from -600 to 400.
    p.x = std::max(p.x, static_cast<float>(screenW / 2 - columns * tile));
    p.y = std::min(p.y, screenH / 2);
    p.y = std::max(p.y, static_cast<float>(screenH / 2 - rows * tile));
    return p;
}

float PreviewScale(float screenW, float screenH, int columns, int rows, double tile) {
    if (columns < 1 || rows < 1 || tile <= 0) return 1.0f;
    // The tighter axis wins: a 1200 × 600 grid on a 960 × 640 screen scales by 0.8.
    return static_cast<float>(std::min(screenW / (columns * tile), screenH / (rows * tile)));
}

}  // namespace mapedit

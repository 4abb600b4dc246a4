#pragma once
// The map editor's arithmetic and filters: the edited map's cell store, the cell under a point,
// the map text, which size and obstacle records the lists may offer, the pan limits and the
// preview scale. The editor's layers only apply them.
#include <cstdint>
#include <string>

struct _SceneSizeInfo;
struct _pyItemInfo;

// The map being edited: 26 × 26 cells of four bytes, 26 per stored row whatever the grid's width.
// Cell (c, r), both from 1 and rows from the bottom, is cells[(r − 1) × 26 + (c − 1)]: byte 0 and 1
// the obstacle kind, byte 2 the obstacle id (0 empty), byte 3 its hit points, each the low 8 bits.
struct _mapFileData {
    static constexpr int kSide = 26;
    int nPresent = 0;  // carried, never used
    int nWidth = kSide, nHeight = kSide, nCount = kSide * kSide;
    uint8_t cells[kSide * kSide][4] = {};

    void Clear();
    // The cell's bytes, null outside the store.
    uint8_t* Cell(int column, int row);
    const uint8_t* Cell(int column, int row) const;
    void Set(int column, int row, const _pyItemInfo& obstacle);
};

namespace mapedit {

// The cell of a coordinate along one axis of a grid of `count` cells of side T: ⌊v / T⌋ + 1, at
// most count (the far edge belongs to the last cell). v must be at least 0.
int CellFromPoint(double v, double tile, int count);

// The map text of the first `columns` × `rows` cells, top row first, through the protocol's map
// text writer; `tilePicture` is the scene's tile picture name without ".png".
std::string MapText(const _mapFileData& map, int columns, int rows, const std::string& tilePicture);

// A size record the store can hold (both sides 1 to 26).
bool SizeListed(const _SceneSizeInfo& size);
// An obstacle the cell's byte can name (ids 1 to 255) that belongs to the scene (or to every scene).
bool ObstacleListed(const _pyItemInfo& obstacle, int sceneFilter);

// The grid's position after a pan, limited so the grid's corner stays within the screen's centre.
struct Vec {
    float x = 0, y = 0;
};
Vec PanLimit(Vec position, float screenW, float screenH, int columns, int rows, double tile);

// The scale that fits the whole grid on the screen.
float PreviewScale(float screenW, float screenH, int columns, int rows, double tile);

}  // namespace mapedit

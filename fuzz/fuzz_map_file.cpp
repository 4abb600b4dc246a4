// Map grid text from any bytes: an accepted map always fits the 26 x 26 grid and the name buffer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/MapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string trace;
    MapGridFile map = ParseMapGridText(std::string(reinterpret_cast<const char*>(data), size), &trace);
    if (!map.ok()) return 0;
    if (map.nCols < 0 || map.nCols > kMapMaxCells || map.nRows < 0 || map.nRows > kMapMaxCells) std::abort();
    if (map.strName.size() >= size_t(kMapNameBytes) || map.lines.size() > size_t(map.nRows)) std::abort();
    for (const auto& line : map.lines)
        if (line.size() > size_t(map.nCols)) std::abort();
    return 0;
}

#pragma once
// The map grid text: a first line "columns,rows,name," then one line per row, top row first, of
// comma-terminated obstacle ids. Maps can be downloaded, so the reader refuses a file that does
// not fit the 26 x 26 grid or the 128-byte name instead of reading past either.
#include <string>
#include <vector>

constexpr int kMapMaxCells = 26;      // columns and rows
constexpr int kMapNameBytes = 128;    // the name buffer, NUL included

struct MapGridFile {
    int nCols = 0;
    int nRows = 0;
    std::string strName;
    // lines[n] is data line n + 1, that is row nRows - 1 - n; at most nCols values each.
    std::vector<std::vector<int>> lines;
    std::string error;  // empty when the file was accepted
    bool ok() const { return error.empty(); }
};

// Reads the whole text; trace lines go to out when it is given.
MapGridFile ParseMapGridText(const std::string& text, std::string* trace = nullptr);

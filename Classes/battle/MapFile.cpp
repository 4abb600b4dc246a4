/*
 * Turns the text into lines, checks the size line against the limits, and only then converts the
 * rows to numbers. A refusal is reported through the error string, and the size, name and rows are
 * filled in after the last check, so a refused map stays 0 by 0 with no lines.
 */
#include "battle/MapFile.h"

#include <cstdio>

#include "foundation/Utility.h"

namespace {

// Fields end at each comma; text after the last comma is not a field.
std::vector<std::string> commaFields(const std::string& line) {
    // "3,2,cave," gives three fields, while "3,2,cave" gives two and the name is lost. Two commas
    // in a row give an empty field, which keeps later columns in place.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ',') continue;
        out.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Files with CRLF line ends would otherwise keep the carriage return, and their blank last
        // lines would not look empty to the loop below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // Blank lines at the end are not rows.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

MapGridFile ParseMapGridText(const std::string& text, std::string* trace) {
    MapGridFile map;
    std::vector<std::string> lines = splitLines(text);
    if (lines.empty()) {
        map.error = "map file is empty";
        return map;
    }
    if (trace) *trace += "firstline=" + lines[0] + "\n";
    std::vector<std::string> head = commaFields(lines[0]);
    if (head.size() < 2) {
        map.error = "map file has no size line";
        return map;
    }
    int cols = Str2Int(head[0]);
    int rows = Str2Int(head[1]);
    if (cols < 0 || rows < 0 || cols > kMapMaxCells || rows > kMapMaxCells) {
        map.error = "map size " + std::to_string(cols) + "x" + std::to_string(rows) + " is outside 26x26";
        return map;
    }
    std::string name = head.size() > 2 ? head[2] : std::string();
    // A name of exactly 128 bytes is refused too, because the terminating NUL needs the last byte.
    if (name.size() >= size_t(kMapNameBytes)) {
        map.error = "map name is 128 bytes or longer";
        return map;
    }
    // Only a surplus of rows is refused. A file that declares 5 rows and holds 3 is accepted, and
    // lines then has 3 entries.
    if (lines.size() - 1 > size_t(rows)) {
        map.error = "map file holds " + std::to_string(lines.size() - 1) + " rows, declares " +
                    std::to_string(rows);
        return map;
    }
    map.nCols = cols;
    map.nRows = rows;
    map.strName = name;
    for (size_t n = 1; n < lines.size(); ++n) {
        std::vector<std::string> fields = commaFields(lines[n]);
        std::vector<int> values;
        // Fields beyond the declared columns are dropped and a short line is not padded, so
        // readers must check each row's own length.
        for (size_t i = 0; i < fields.size() && int(i) < cols; ++i) {
            values.push_back(Str2Int(fields[i]));
            if (trace) *trace += "(" + std::to_string(i) + "," + fields[i] + "),";
        }
        if (trace) *trace += "\n";
        map.lines.push_back(std::move(values));
    }
    return map;
}

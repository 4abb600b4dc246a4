#include "screens/LeaderBoardText.h"

std::vector<BoardRow> ParseBoardText(std::string_view text) {
    std::vector<BoardRow> rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.empty()) break;
        BoardRow row;
        row.nRank = int(rows.size()) + 1;
        std::string* shown[5] = {nullptr, &row.strField1, nullptr, &row.strField3, &row.strField4};
        size_t from = 0;
        for (int field = 1; field <= 4 && from <= line.size(); ++field) {
            size_t comma = line.find(',', from);
            if (comma == std::string_view::npos) comma = line.size();
            if (shown[field]) shown[field]->assign(line.substr(from, comma - from));
            from = comma + 1;
        }
        rows.push_back(std::move(row));
        at = end + 1;
    }
    return rows;
}

eng::Color3B RankColour(int rank) {
    if (rank == 1) return {252, 27, 33};
    if (rank <= 3) return {15, 204, 245};
    if (rank <= 10) return {97, 190, 114};
    return {248, 250, 179};
}

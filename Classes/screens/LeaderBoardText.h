#pragma once
// The leaderboard texts the server sends whole: one ranked entry a line (line feed between
// lines, the first line rank 1), fields by comma. The popup shows fields 1, 3 and 4 of a line;
// field 2 and any after 4 are left out, missing ones are empty. An empty line ends the board.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Types.h"

struct BoardRow {
    int nRank = 0;
    std::string strField1, strField3, strField4;
};

std::vector<BoardRow> ParseBoardText(std::string_view text);

// The rank's colour: 1 red, 2 and 3 blue, 4 to 10 green, from 11 pale yellow.
eng::Color3B RankColour(int rank);

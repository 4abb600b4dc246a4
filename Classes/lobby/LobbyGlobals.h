#pragma once
#include <string>

// Globals of the rooms and their pickers.
extern int nCreateMapID;     // map.csv id of the room's chosen map
extern int nSelectMapType;   // 0 official map, 1 own map
extern int nRoomPageNumber;  // the room list's page
extern std::string strSystemNotice;  // the scrolling notice of the rooms

void ResetLobbyGlobals();

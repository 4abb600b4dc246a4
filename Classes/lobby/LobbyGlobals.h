#pragma once
#include <string>

// Globals of the rooms and their pickers. nCreateMapID, the room's chosen map, is written by the
// main menu too and lives with the start flow's globals.
#include "startflow/MenuGlobals.h"

extern int nSelectMapType;   // 0 official map, 1 own map
extern int nRoomPageNumber;  // the room list's page
extern int nGamePlayPVESceneID;  // the world-map region whose copy list is open, 1 to 7

void ResetLobbyGlobals();

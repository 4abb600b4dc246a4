/*
 * Defines the pickers' shared state and a reset that also clears the chosen map and the system
 * notice.
 */
#include "lobby/LobbyGlobals.h"

int nSelectMapType = 0;
int nRoomPageNumber = 0;
int nGamePlayPVESceneID = 0;

void ResetLobbyGlobals() {
    nCreateMapID = nSelectMapType = nRoomPageNumber = nGamePlayPVESceneID = 0;
    strSystemNotice.clear();
}

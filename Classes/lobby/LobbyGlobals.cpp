#include "lobby/LobbyGlobals.h"

int nSelectMapType = 0;
int nRoomPageNumber = 0;

void ResetLobbyGlobals() {
    nCreateMapID = nSelectMapType = nRoomPageNumber = 0;
    strSystemNotice.clear();
}

#include "lobby/LobbyGlobals.h"

int nCreateMapID = 0;
int nSelectMapType = 0;
int nRoomPageNumber = 0;
std::string strSystemNotice;

void ResetLobbyGlobals() {
    nCreateMapID = nSelectMapType = nRoomPageNumber = 0;
    strSystemNotice.clear();
}

#pragma once
// The start of every lobby test: the headless engine on the packaged tables, a 1136 x 640 window,
// every global and queue reset, the player `me` logged in with a connection standing.
#include "battle/BattleGlobals.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "lobby/LobbyGlobals.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "support/engine_caches.h"
#include "support/packaged_tables.h"

namespace lobbytest {

inline bool StartLobbyWorld(uint64_t me) {
    if (!testsupport::StartHeadlessEngine()) return false;
    testsupport::UsePackagedRoot();
    testsupport::LoadTablesOnce();
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setWinSize({1136, 640});
    ResetGlobalData();
    ResetBattleGlobals();
    ResetLobbyGlobals();
    ResetMessageQueues();
    CBattleRoom.clear();
    CPlayerData.clear();
    CPlayerData.nPlayerID = me;
    nConnSockfd = 1000;
    return true;
}

}  // namespace lobbytest

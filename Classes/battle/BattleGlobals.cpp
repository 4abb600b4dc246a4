/*
 * Holds the battle-start globals and resets them. ResetBattleGlobals repeats the initial values,
 * so a new global or a changed start value must be entered in both places.
 */
#include "battle/BattleGlobals.h"

int nPlayMapID = 0;
int nGamePlayPVEID = 0;
int nGamePlayPVPID = 0;
int nPlayPvpID = 0;
int nPVELiLianID = 0;
int nPVELiLianDegree = 0;
int nPVELilianBloodValue = 0;
int nPVELilianDefValue = 0;
int nLilianScore = 0;
int nGameBattleResult = 0;
uint8_t bGameStatus = 0;
uint8_t bGameFinished = 0;
int nPlayerOldLevel = 0;
int nLoadingIndex = -1;

void ResetBattleGlobals() {
    nPlayMapID = nGamePlayPVEID = nGamePlayPVPID = nPlayPvpID = 0;
    nPVELiLianID = nPVELiLianDegree = nPVELilianBloodValue = nPVELilianDefValue = nLilianScore = 0;
    nGameBattleResult = 0;
    bGameStatus = bGameFinished = 0;
    nPlayerOldLevel = 0;
    // Set apart because its start value is -1, not 0.
    nLoadingIndex = -1;
}

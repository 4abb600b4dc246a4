#pragma once
// Battle-start globals that the start flow writes and the battle reads: the chosen map and mode
// records, the trial carry-over and the battle-end flags.
#include <cstdint>

extern int nPlayMapID;        // map.csv id to play
extern int nGamePlayPVEID;    // pve.csv id (mode 0)
extern int nGamePlayPVPID;    // pvp.csv / union_pvp.csv id (modes 2 and 4)
extern int nPlayPvpID;        // ppve, boss_battle or union_pve id (modes 3, 5, 6)
extern int nPVELiLianID;      // running trial level, 0 on the first
extern int nPVELiLianDegree;  // trial round
extern int nPVELilianBloodValue;  // hp carried into the next trial level
extern int nPVELilianDefValue;    // defence carried into the next trial level
extern int nLilianScore;          // the running trial's score, summed as monsters leave
extern int nGameBattleResult;     // the last battle's result, 0 none
extern uint8_t bGameStatus;       // 1 while the battle result screen is up
extern uint8_t bGameFinished;     // the battle is over
extern int nPlayerOldLevel;       // the player's level when the battle began
extern int nLoadingIndex;         // next loading tip row; -1 before the first battle

// Back to load-time values.
void ResetBattleGlobals();

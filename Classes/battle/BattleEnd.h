#pragma once
// The end rules of the seven battle modes as decisions: what the battle's counters and towers
// say, and what the battle layer must then set, send and show.
#include <vector>

struct BattleEndState {
    int mode = 0;
    bool master = false;  // the local player is the room master
    int localSide = 1;    // the layer's colour
    bool resultDecided = false, gameOver = false;
    bool lowTowerDestroyed = false, highTowerDestroyed = false;
    int side1Heroes = 0, side1Killed = 0, side0Heroes = 0, side0Killed = 0;
    int monsterTotal = 0, monsterKilled = 0;
    bool taskOnThisCopy = false;  // the player's current task is fought on this copy
    int taskId = 0, pvpId = 0, roomId = 0;
    bool doorShown = false;
};

struct BattleReportArgs {
    int battleType = 0, id = 0, roomId = 0, score = -1, result = -1;
    bool operator==(const BattleReportArgs&) const = default;
};

struct BattleEndDecision {
    bool gameFinished = false, resultDecided = false, gameOver = false, battleOver = false;
    int battleResult = 0;      // 0 unchanged, 1 won, 2 lost
    int gameBattleResult = 0;  // 0 unchanged
    bool showResult = false;   // the HUD's result panel
    bool showBanner = false;   // the battlefield report (win or lose banner) before it
    bool showDoor = false;     // the trial's next-level door
    std::vector<int> sounds;   // played in this order
    std::vector<BattleReportArgs> reports;

    bool Changes() const { return gameFinished || resultDecided || gameOver || battleOver || showDoor; }
};

// The per-frame end check; nothing once the result was decided or the game is over.
BattleEndDecision DecideBattleEnd(const BattleEndState& s);

// Mode 4's count of the heroes left on each side; hudPresent false decides nothing.
BattleEndDecision DecideSideCount(int localSide, int side1Left, int side0Left, bool hudPresent);

// The server's closing report: the local seat's stored result (0 won); noSeat when the local
// player holds no seat.
BattleEndDecision DecideServerReport(int mode, bool noSeat, int seatResult);

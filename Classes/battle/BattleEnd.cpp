/*
 * Turns battle counters and flags into a BattleEndDecision, which the caller has to apply; the
 * inputs are left unchanged. DecideBattleEnd ends modes 0 and 1 on the spot, while from mode 2 on
 * it only queues a report on the master's side. For those modes DecideServerReport then supplies
 * the banner and result.
 */
#include "battle/BattleEnd.h"

namespace {
constexpr int kWonSound = 9188, kLostSound = 9189;

// Mode 1 passes false for setGameResult, which leaves gameBattleResult at 0, meaning unchanged.
void showLocally(BattleEndDecision& d, int result, bool setGameResult) {
    d.gameFinished = true;
    if (setGameResult) d.gameBattleResult = result;
    d.battleResult = result;
    d.resultDecided = true;
    d.showBanner = d.showResult = true;
    d.gameOver = true;
    d.battleOver = true;
}

// Raises no banner and leaves battleResult at 0; the score and result of the report stay at -1.
void roomReport(BattleEndDecision& d, const BattleEndState& s) {
    d.resultDecided = d.gameFinished = d.gameOver = d.battleOver = true;
    // One report per battle end, even when both sides fall in the same frame.
    if (d.reports.empty()) d.reports.push_back({s.mode, s.pvpId, s.roomId, -1, -1});
}
}  // namespace

BattleEndDecision DecideBattleEnd(const BattleEndState& s) {
    BattleEndDecision d;
    if (s.resultDecided || s.gameOver) return d;
    // Equality also holds for 0 of 0, so a side without heroes, or a battle without monsters,
    // counts as gone.
    const bool side1Gone = s.side1Killed == s.side1Heroes;
    const bool side0Gone = s.side0Killed == s.side0Heroes;
    const bool monstersGone = s.monsterKilled == s.monsterTotal;
    switch (s.mode) {
        case 0: {
            int result = 0;
            // The low tower's fall is a loss (2) for side 1 and a win (1) for the other; the high
            // tower is the reverse. Towers are checked before heroes, and heroes before monsters.
            if (s.lowTowerDestroyed) result = s.localSide == 1 ? 2 : 1;
            else if (s.highTowerDestroyed) result = s.localSide != 1 ? 2 : 1;
            else if (side1Gone) result = 2;
            if (result) {
                showLocally(d, result, true);
                d.reports.push_back({0, s.taskId, 0, -1, 1});
            } else if (monstersGone) {
                // A task battle ends here with a report but no banner; otherwise the win is shown
                // and nothing is reported.
                if (s.taskOnThisCopy) {
                    d.gameFinished = d.gameOver = d.battleOver = true;
                    d.reports.push_back({0, s.taskId, 0, -1, -1});
                } else {
                    showLocally(d, 1, true);
                }
            }
            break;
        }
        case 1:
            if (side1Gone) showLocally(d, 2, false);
            if (monstersGone && !s.doorShown) d.showDoor = d.gameOver = true;
            break;
        case 2: case 4:
            // Only the master goes on, so the other players in the room do not queue reports of
            // their own.
            if (!s.master) break;
            if (side0Gone) roomReport(d, s);
            if (side1Gone) roomReport(d, s);
            break;
        case 3: case 5: case 6:
            if (!s.master) break;
            if (side1Gone) {
                roomReport(d, s);
                d.gameBattleResult = 2;
            }
            if (monstersGone) roomReport(d, s);
            break;
        default:
            break;
    }
    return d;
}

BattleEndDecision DecideSideCount(int localSide, int side1Left, int side0Left, bool hudPresent) {
    BattleEndDecision d;
    if (!hudPresent) return d;
    // Two checks: when both sides fall in one frame, each side's end sounds, side 1's first.
    for (int side : {1, 0}) {
        if ((side == 1 ? side1Left : side0Left) != 0) continue;
        d.battleOver = d.showResult = true;
        // With localSide 1 and both counts at 0, the lost sound comes first and the won sound
        // second.
        d.sounds.push_back(localSide == side ? kLostSound : kWonSound);
    }
    return d;
}

BattleEndDecision DecideServerReport(int mode, bool noSeat, int seatResult) {
    BattleEndDecision d;
    if (mode > 6 || mode < 0) return d;
    const bool room = mode >= 2;
    if (room) d.gameOver = d.battleOver = true;
    // A player without a seat still gets the end flags set above, but no sound, banner or result.
    if (room && noSeat) return d;
    d.sounds.push_back(seatResult != 0 ? kLostSound : kWonSound);
    // The stored seat result counts 0 as won, while battleResult uses 1 for won and 2 for lost.
    d.battleResult = seatResult != 0 ? 2 : 1;
    d.showBanner = d.showResult = true;
    return d;
}

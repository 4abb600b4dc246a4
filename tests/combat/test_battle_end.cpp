// The end rules of every mode as one decision table.
#include <gtest/gtest.h>

#include "battle/BattleEnd.h"

namespace {
using Reports = std::vector<BattleReportArgs>;

// Checks the three pure decision functions for ending a battle, which take counters and flags and
// return what should happen without touching a running game. DecideBattleEnd is driven by a table
// of states built with state() and adjusted by with(), and every field of its answer is compared.
// DecideSideCount and DecideServerReport have smaller tables of their own, which also fix the
// sounds and their order.
struct EndCase {
    const char* what;
    BattleEndState s;
    // Rows fill these by position, so the order matters: six bare booleans in a row would still
    // compile if two were swapped.
    bool finished, decided, over, battleOver, show, door;
    int result, gameResult;
    Reports reports;
};

// Hero and monster arguments come in pairs of total then killed, and a group is gone when the two
// are equal. The fixed ids are there to be found again in the reports: 500 in mode 0, 77 and 12 in
// modes 2 to 6.
BattleEndState state(int mode, bool master, int s1h, int s1k, int s0h, int s0k, int mt, int mk) {
    BattleEndState s;
    s.mode = mode;
    s.master = master;
    s.side1Heroes = s1h, s.side1Killed = s1k, s.side0Heroes = s0h, s.side0Killed = s0k;
    s.monsterTotal = mt, s.monsterKilled = mk;
    s.taskId = 500, s.pvpId = 77, s.roomId = 12;
    return s;
}
// Works on a copy and returns it, so a row can set one flag inside the table.
template <class F>
BattleEndState with(BattleEndState s, F f) {
    f(s);
    return s;
}

// In mode 0 losing wins a tie: hero and last monster gone together give result 2, not 1. A task
// copy finishes but leaves the result undecided and sends a report. In mode 1 clearing the
// monsters only opens the door, once. Modes 2 to 6 decide on the master alone, send one report
// even when both ends are met, and leave battleResult at 0.
TEST(BattleEnd, EveryModeByCountersTowersAndTask) {
    const BattleReportArgs decided0{0, 500, 0, -1, 1}, task0{0, 500, 0, -1, -1};
    const EndCase cases[] = {
        {"0 running", state(0, false, 1, 0, 0, 0, 3, 2), false, false, false, false, false, false, 0, 0, {}},
        {"0 monsters gone, other copy", state(0, false, 1, 0, 0, 0, 3, 3), true, true, true, true, true, false, 1, 1, {}},
        {"0 monsters gone, task copy", with(state(0, false, 1, 0, 0, 0, 3, 3), [](auto& s) { s.taskOnThisCopy = true; }),
         true, false, true, true, false, false, 0, 0, {task0}},
        {"0 hero and last monster together", state(0, false, 1, 1, 0, 0, 3, 3), true, true, true, true, true, false, 2, 2,
         {decided0}},
        {"0 own tower", with(state(0, false, 1, 0, 0, 0, 3, 0), [](auto& s) { s.lowTowerDestroyed = true; }), true, true,
         true, true, true, false, 2, 2, {decided0}},
        {"0 enemy tower", with(state(0, false, 1, 0, 0, 0, 3, 0), [](auto& s) { s.highTowerDestroyed = true; }), true,
         true, true, true, true, false, 1, 1, {decided0}},
        {"0 decided already", with(state(0, false, 1, 1, 0, 0, 3, 3), [](auto& s) { s.resultDecided = true; }), false,
         false, false, false, false, false, 0, 0, {}},
        {"1 hero gone", state(1, false, 1, 1, 0, 0, 3, 1), true, true, true, true, true, false, 2, 0, {}},
        {"1 monsters gone", state(1, false, 1, 0, 0, 0, 3, 3), false, false, true, false, false, true, 0, 0, {}},
        {"1 door shown", with(state(1, false, 1, 0, 0, 0, 3, 3), [](auto& s) { s.doorShown = true; }), false, false,
         false, false, false, false, 0, 0, {}},
        {"2 not master", state(2, false, 2, 2, 2, 0, 0, 0), false, false, false, false, false, false, 0, 0, {}},
        {"2 side 0 gone", state(2, true, 2, 0, 2, 2, 0, 0), true, true, true, true, false, false, 0, 0,
         {{2, 77, 12, -1, -1}}},
        {"4 both sides gone: one report", state(4, true, 2, 2, 2, 2, 0, 0), true, true, true, true, false, false, 0, 0,
         {{4, 77, 12, -1, -1}}},
        {"3 side 1 gone", state(3, true, 2, 2, 0, 0, 4, 1), true, true, true, true, false, false, 0, 2,
         {{3, 77, 12, -1, -1}}},
        {"5 monsters gone", state(5, true, 2, 0, 0, 0, 1, 1), true, true, true, true, false, false, 0, 0,
         {{5, 77, 12, -1, -1}}},
        {"6 both: one report", state(6, true, 1, 1, 0, 0, 1, 1), true, true, true, true, false, false, 0, 2,
         {{6, 77, 12, -1, -1}}},
        {"6 not master", state(6, false, 1, 1, 0, 0, 1, 1), false, false, false, false, false, false, 0, 0, {}},
    };
    for (const EndCase& c : cases) {
        const BattleEndDecision d = DecideBattleEnd(c.s);
        // The row's name is printed with each failure, as all rows share these lines.
        EXPECT_EQ(d.gameFinished, c.finished) << c.what;
        EXPECT_EQ(d.resultDecided, c.decided) << c.what;
        EXPECT_EQ(d.gameOver, c.over) << c.what;
        EXPECT_EQ(d.battleOver, c.battleOver) << c.what;
        EXPECT_EQ(d.showResult, c.show) << c.what;
        EXPECT_EQ(d.showDoor, c.door) << c.what;
        EXPECT_EQ(d.battleResult, c.result) << c.what;
        EXPECT_EQ(d.gameBattleResult, c.gameResult) << c.what;
        EXPECT_EQ(d.reports, c.reports) << c.what;
        // No row expects a sound from this function, so the table has no column for it.
        EXPECT_TRUE(d.sounds.empty()) << c.what;
    }
}

TEST(BattleEnd, SideCountAndServerReportSounds) {
    using Sounds = std::vector<int>;
    // 9189 sounds when the local side is the empty one and 9188 when the other is: local 1 with
    // left1 = 0 gives 9189, local 0 with the same counts gives 9188. Without the hud nothing is
    // decided, even with a side empty.
    struct Case { int local, left1, left0; bool hud; bool over; Sounds sounds; } cases[] = {
        {1, 0, 2, true, true, {9189}}, {0, 0, 2, true, true, {9188}}, {0, 2, 0, true, true, {9189}},
        {1, 2, 0, true, true, {9188}}, {1, 1, 1, true, false, {}},    {1, 0, 2, false, false, {}},
        // both sides empty in one frame: the two checks each sound, side 1's first
        {1, 0, 0, true, true, {9189, 9188}}, {0, 0, 0, true, true, {9188, 9189}},
    };
    for (const Case& c : cases) {
        const BattleEndDecision d = DecideSideCount(c.local, c.left1, c.left0, c.hud);
        EXPECT_EQ(d.battleOver, c.over) << c.local << c.left1 << c.left0 << c.hud;
        EXPECT_EQ(d.showResult, c.over);
        EXPECT_EQ(d.sounds, c.sounds) << c.local << c.left1 << c.left0 << c.hud;
    }
    // With a seat the result is seatResult + 1, so 0 gives 1 with 9188 and 1 gives 2 with 9189.
    // Without one the game still ends in mode 2, but with result 0 and no sound. Mode 0 takes the
    // result and sound without ending the game, and mode 7 takes nothing.
    struct Srv { int mode; bool noSeat; int seatResult; bool over; int result; Sounds sounds; } srv[] = {
        {2, false, 0, true, 1, {9188}}, {3, false, 1, true, 2, {9189}}, {2, true, 0, true, 0, {}},
        {0, false, 1, false, 2, {9189}}, {7, false, 0, false, 0, {}},
    };
    for (const Srv& c : srv) {
        const BattleEndDecision d = DecideServerReport(c.mode, c.noSeat, c.seatResult);
        EXPECT_EQ(d.gameOver, c.over) << c.mode;
        EXPECT_EQ(d.battleResult, c.result) << c.mode;
        EXPECT_EQ(d.sounds, c.sounds) << c.mode;
    }
}
}  // namespace

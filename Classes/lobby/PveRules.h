#pragma once
// The world map's and the copy list's decisions, from the player's current task and the tables:
// which regions are open, which marks a copy's row shows, where the list scrolls, and which
// reward pairs show an icon. The screens only apply them.
#include <vector>

#include "foundation/tables/EconomyTables.h"

namespace lobby {

// The player's current task id is base attribute 39 (0: no current task).
constexpr int kCurrentTaskAttr = 39;
int CurrentTaskId();

// The PVE copy the task points to, 0 when the task or its record is missing.
int TaskCopyId(int taskId);
// The region of that copy, 0 when the task or the copy record is missing.
int ReachedRegion(int taskId);

// A region is locked while the debug switch is off, the player has a current task and the task's
// region lies before it.
bool RegionLocked(int region, int reached, int taskId, int pveDebug);

// The marks of a single copy's row.
struct CopyRowMarks {
    bool pass = false;    // the pass mark
    bool fight = false;   // the fight button
    bool lock = false;    // the lock picture
    bool counts = false;  // remembered as the last passed row
    bool operator==(const CopyRowMarks&) const = default;
};
// copyId c against the task's copy T; alwaysOpen copies can always be fought.
CopyRowMarks SingleCopyMarks(int copyId, int taskCopyId, bool hasTask, bool alwaysOpen);

// The list's content offset y that brings the last passed row (1-based among the shown rows, 0
// for none) into view, for rows of height rowHeight in a 406-high list.
float CopyListOffsetY(int lastPassed, float rowHeight, float scrollButtonHeight);

// The reward pairs that show an icon: both values above 0 and an item record present, in order.
std::vector<RewardPair> ShownRewards(const RewardPairFields* reward);

}  // namespace lobby

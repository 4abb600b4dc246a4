/*
 * Derives what is open to the player by following the current task to its copy and that copy's
 * region. Missing records come out as 0, so having no task has to be told apart by the task id
 * itself.
 */
#include "lobby/PveRules.h"

#include <algorithm>

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"

namespace lobby {
namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
}  // namespace

int CurrentTaskId() { return CPlayerData.nAttr[kCurrentTaskAttr]; }

int TaskCopyId(int taskId) {
    const _task_data_info* task = tables()->GetMapTaskDataInfo(taskId);
    return task ? task->nPveID : 0;
}

int ReachedRegion(int taskId) {
    const _task_data_info* task = tables()->GetMapTaskDataInfo(taskId);
    if (!task) return 0;
    const _pve_data_Info* copy = tables()->GetMapPVEDataInfo(task->nPveID);
    return copy ? copy->Region() : 0;
}

bool RegionLocked(int region, int reached, int taskId, int pveDebug) {
    // With the task in region 2, region 3 is locked and region 2 is open; without a task nothing
    // is locked.
    return pveDebug == 0 && taskId != 0 && reached < region;
}

CopyRowMarks SingleCopyMarks(int copyId, int taskCopyId, bool hasTask, bool alwaysOpen) {
    CopyRowMarks m;
    // Having no task counts as having passed everything. With the task at copy 12, copy 11 is
    // passed, 12 can only be fought and 13 is locked.
    const bool passed = !hasTask || copyId < taskCopyId;
    // counts stays false here, so an always open copy never moves the list's scroll position.
    if (alwaysOpen) {
        m.pass = passed;
        m.fight = true;
        return m;
    }
    if (passed) {
        m.pass = m.fight = m.counts = true;
    } else if (copyId == taskCopyId) {
        m.fight = true;
    } else {
        m.lock = true;
    }
    return m;
}

float CopyListOffsetY(int lastPassed, float rowHeight, float scrollButtonHeight) {
    // With rows 100 high and a scroll button of 50, row 5 gives -1200, row 20 gives 300 and is cut
    // to 0, and no passed row gives -1700, raised to the lower limit of -1694.
    float y = (lastPassed - 17) * rowHeight;
    y = std::min(y, 0.0f);
    return std::max(y, 406 - 20 * rowHeight - 2 * scrollButtonHeight);
}

std::vector<RewardPair> ShownRewards(const RewardPairFields* reward) {
    std::vector<RewardPair> shown;
    if (!reward) return shown;
    // Checking the item record here lets the row builder use it without a test of its own.
    for (const RewardPair& p : reward->Pairs())
        if (p.nItemID > 0 && p.nCount > 0 && tables()->GetMapItemDataInfo(p.nItemID)) shown.push_back(p);
    return shown;
}

}  // namespace lobby

/*
 * Moves the tutorial on one step when the expected kind of control is used.
 */
#include "ui/GuideStep.h"

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

bool bGuildTask = false;

bool FinishGuideStep(int finishKind) {
    if (!bGuildTask) return false;
    const _guide_info* step = Singleton<TablesManager>::instance()->GetMapGuideInfo(nGuideTaskID);
    if (!step || step->nFinishKind != finishKind) return false;
    // Saved first, since the next line overwrites the current step.
    nPrevGuideTaskID = nGuideTaskID;
    nGuideTaskID = nNextGuideTaskID;
    bGuildTask = false;
    return true;
}

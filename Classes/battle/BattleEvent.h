#pragma once
// One queued control event of a room battle: 63 ints, applied one per room frame.
#include <cstdint>

struct _Event_Data_Info {
    int32_t nType = 0;
    int32_t nSeq = 0;
    int32_t nSeatFacing = 0;
    int32_t nPosX = 0;
    int32_t nPosY = 0;
    int32_t nSubType = 0;
    int32_t nSeatID = 0;
    int32_t nTargetID = 0;
    int32_t nFireHigh = 0;
    int32_t nReserved = 0;
    int32_t nShotExtra = 0;
    int32_t ttDueSec = 0;
    int32_t ttDueUsec = 0;
    int32_t nExtAttr[50] = {};
};
static_assert(sizeof(_Event_Data_Info) == 63 * 4);

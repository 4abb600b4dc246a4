/*
 * Compares the seats' player ids with the local player's; ownSeat is left untouched on false.
 */
#include "battle/units/RoomSeats.h"

#include "foundation/GlobalData.h"

bool LocalPlayerIsRoomMaster(int& ownSeat) {
    for (int i = 0; i < 8; ++i) {
        const _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        // Without this skip a local id of 0 would match an empty seat.
        if (seat.nPlayerID == 0) continue;
        if (seat.nPlayerID != CPlayerData.nPlayerID) continue;
        if (!seat.bRoomMaster) return false;
        ownSeat = i;
        return true;
    }
    return false;
}

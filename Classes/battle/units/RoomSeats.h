#pragma once
// Room-master rights of the local player, looked up afresh in the room's seats on every call.

// Walks seats 0..7, skipping empty ones; at the first seat holding the local player's id answers
// that seat's master flag and, when set, stores the seat index in ownSeat. False without a seat.
bool LocalPlayerIsRoomMaster(int& ownSeat);

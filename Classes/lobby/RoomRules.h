#pragma once
// What the room screen decides from the room record alone: who sits where, who is master, whether
// everybody is ready, whether a room may start, and which request a touch on the start button or a
// seat table sends. Pure functions of the record and the local player's id, so the screen, the
// answers and the tests share one reading of the seats.
#include <cstdint>
#include <string>

#include "foundation/GlobalData.h"

namespace lobby {

constexpr int kSeatCount = 8;

// Seats 0..7; anything else (negative too) names no seat.
constexpr bool IsSeat(int seat) { return static_cast<unsigned>(seat) < kSeatCount; }

// The master flag of the first seat the local player holds; false when none.
bool IsRoomMaster(const _BattleRoomInfo& room, uint64_t me);
// The lowest seat holding the local player, else -1.
int MySeat(const _BattleRoomInfo& room, uint64_t me);
// False when some occupied seat is neither the master's nor ready; an empty room is all ready.
bool IsAllReady(const _BattleRoomInfo& room);
// A team room of type 1 needs a player on each side; every other room may start.
bool CheckCanPlayNow(const _BattleRoomInfo& room);
// A four-seat room, or a team room whose seats 4-7 are empty.
bool CheckMasterCanChangeRoomType(const _BattleRoomInfo& room);

// The badge over a seat table.
enum class Badge { kHidden, kMaster, kWaiting, kReady };
Badge SeatBadge(const _RoomPlayerInfo& seat);
const char* BadgePicture(Badge badge);  // null for kHidden

// The local player's start button: the master plays, a seated player readies or cancels.
enum class StartButton { kNone, kPlay, kCancel, kReady };
StartButton OwnStartButton(const _BattleRoomInfo& room, uint64_t me);
const char* StartButtonPicture(StartButton button);  // null for kNone
// The ready hint shows only on the ready button.
constexpr bool ShowsReadyHint(StartButton b) { return b == StartButton::kReady; }

// What a release of the start button asks of the server.
struct StartAction {
    enum Kind {
        kNothing,  // refused without a message
        kStart,    // waiting box, then 1037 (room id, roomKind, pvpId, mapType)
        kMatch,    // the match wait, then 1114 (room id, roomKind)
        kReady,    // waiting box, then 2522 (seat, room id, status)
    };
    Kind kind = kNothing;
    int roomKind = 0;
    int pvpId = 0;
    int mapType = 0;
    int seat = -1;
    int status = 0;
    bool operator==(const StartAction&) const = default;
};
// The master's start rules by game mode and room type, or another player's ready toggle.
StartAction StartButtonAction(const _BattleRoomInfo& room, uint64_t me, int gamePlayMode, int pvpId,
                              int selectMapType);

// The lock request's status for a touched seat table: 1 locks an empty unlocked seat, else 0.
int SeatLockStatus(const _RoomPlayerInfo& seat);
// The game mode the switch asks for: bomb (1) from anything else, shooting (0) from bomb.
constexpr int NextRoomGameMode(int current) { return current != 1 ? 1 : 0; }

// Whether a touch on a button of this id is taken: ids 1, 2, 4 and 11 only for the master,
// 0, 3, 5-10 for everybody, and none above 11.
bool ButtonTakesTouch(int id, bool master);

// The room kind a room game mode's start request carries: 2 PVP 0, 3 co-op 2, 4 union PVP 1,
// 5 boss 3, 6 union PVE 4; -1 for a mode that does not start from a room.
int StartRoomKind(int gamePlayMode);
// The game mode a room kind selects (0 PVP 2, 1 union PVP 4, 2 co-op 3, 3 boss 5, 4 union PVE 6);
// -1 for a kind outside 0..4, which leaves the game mode as it was.
int GameModeOfRoomKind(int roomKind);

}  // namespace lobby

namespace lobby {
// A seat's name from a role name: at most 63 bytes, cut before a UTF-8 character that would not fit.
std::string SeatName(const std::string& roleName);
}  // namespace lobby

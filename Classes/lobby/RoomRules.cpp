/*
 * Answers the room screen's questions by scanning the seat array afresh on each call, with nothing
 * cached. A seat whose player id is 0 counts as empty, and the other rules build on that.
 * OwnStartButton and StartButtonAction branch the same way on master, seat and ready status, so
 * the button shown and the request sent agree as long as both get the same record. The two must be
 * changed together.
 */
#include "lobby/RoomRules.h"

namespace lobby {

namespace {
bool Occupied(const _RoomPlayerInfo& s) { return s.nPlayerID != 0; }
}  // namespace

bool IsRoomMaster(const _BattleRoomInfo& room, uint64_t me) {
    // Id 0 would match an empty seat, so it is refused before the scan.
    if (me == 0) return false;
    for (const _RoomPlayerInfo& s : room.seats)
        if (s.nPlayerID == me) return s.bRoomMaster != 0;
    return false;
}

// For id 0 this gives the first empty seat, which is why the callers here test me as well.
int MySeat(const _BattleRoomInfo& room, uint64_t me) {
    for (int i = 0; i < kSeatCount; ++i)
        if (room.seats[i].nPlayerID == me) return i;
    return -1;
}

bool IsAllReady(const _BattleRoomInfo& room) {
    for (const _RoomPlayerInfo& s : room.seats)
        if (Occupied(s) && s.bRoomMaster == 0 && s.nSeatStatus == 0) return false;
    return true;
}

bool CheckCanPlayNow(const _BattleRoomInfo& room) {
    if (room.bRoomFlag != 1) return true;
    bool first = false, second = false;
    // Seats 0-3 form one side and 4-7 the other: players in 0 and 3 alone give false, players in 3
    // and 4 give true.
    for (int i = 0; i < kSeatCount; ++i)
        if (Occupied(room.seats[i])) (i < 4 ? first : second) = true;
    return first && second;
}

bool CheckMasterCanChangeRoomType(const _BattleRoomInfo& room) {
    if (room.bRoomFlag == 0) return true;
    for (int i = 4; i < kSeatCount; ++i)
        if (Occupied(room.seats[i])) return false;
    return true;
}

Badge SeatBadge(const _RoomPlayerInfo& seat) {
    if (!Occupied(seat)) return Badge::kHidden;
    if (seat.bRoomMaster) return Badge::kMaster;
    return seat.nSeatStatus ? Badge::kWaiting : Badge::kReady;
}

const char* BadgePicture(Badge badge) {
    switch (badge) {
        case Badge::kMaster: return "comm/pvp/pvp_homeowners.png";
        case Badge::kWaiting: return "comm/pvp/pvp_waiting.png";
        case Badge::kReady: return "comm/pvp/pvp_ready.png";
        case Badge::kHidden: break;
    }
    return nullptr;
}

StartButton OwnStartButton(const _BattleRoomInfo& room, uint64_t me) {
    if (IsRoomMaster(room, me)) return StartButton::kPlay;
    const int seat = MySeat(room, me);
    if (seat < 0 || me == 0) return StartButton::kNone;
    return room.seats[seat].nSeatStatus ? StartButton::kCancel : StartButton::kReady;
}

const char* StartButtonPicture(StartButton button) {
    switch (button) {
        case StartButton::kPlay: return "comm/pvp/pvp_button_play.png";
        case StartButton::kCancel: return "comm/pvp/pvp_button_cancel.png";
        case StartButton::kReady: return "comm/pvp/pvp_button_ready.png";
        case StartButton::kNone: break;
    }
    return nullptr;
}

int StartRoomKind(int gamePlayMode) {
    switch (gamePlayMode) {
        case 2: return 0;
        case 3: return 2;
        case 4: return 1;
        case 5: return 3;
        case 6: return 4;
        default: return -1;
    }
}

// Exact inverse of StartRoomKind, with modes 3 and 4 crossing over: mode 4 gives kind 1, and kind
// 1 gives mode 4 again. A pair added to one switch belongs in the other too.
int GameModeOfRoomKind(int roomKind) {
    switch (roomKind) {
        case 0: return 2;
        case 1: return 4;
        case 2: return 3;
        case 3: return 5;
        case 4: return 6;
        default: return -1;
    }
}

StartAction StartButtonAction(const _BattleRoomInfo& room, uint64_t me, int gamePlayMode, int pvpId,
                              int selectMapType) {
    StartAction a;
    if (!IsRoomMaster(room, me)) {
        const int seat = MySeat(room, me);
        if (seat < 0 || me == 0) return a;
        a.kind = StartAction::kReady;
        a.seat = seat;
        // Sends the status wanted, not the present one: a ready player (1) asks for 0.
        a.status = room.seats[seat].nSeatStatus ? 0 : 1;
        return a;
    }
    if (!IsAllReady(room)) return a;
    const int kind = StartRoomKind(gamePlayMode);
    if (kind < 0) return a;
    // Filled in before the last refusal below, so a caller must go by kind and not by roomKind.
    a.roomKind = kind;
    if (gamePlayMode == 2) {
        if (!CheckCanPlayNow(room)) return a;
        // A four-seat room goes to matchmaking and leaves pvpId and mapType at 0.
        if (room.bRoomFlag == 0) {
            a.kind = StartAction::kMatch;
            return a;
        }
        a.mapType = selectMapType;
    }
    a.kind = StartAction::kStart;
    a.pvpId = pvpId;
    return a;
}

int SeatLockStatus(const _RoomPlayerInfo& seat) { return seat.bSeatLock == 0 && !Occupied(seat) ? 1 : 0; }

bool ButtonTakesTouch(int id, bool master) {
    switch (id) {
        case 0: case 3: case 5: case 6: case 7: case 8: case 9: case 10: return true;
        case 1: case 2: case 4: case 11: return master;
        default: return false;
    }
}

}  // namespace lobby

namespace lobby {

std::string SeatName(const std::string& roleName) {
    constexpr size_t kMax = sizeof(_RoomPlayerInfo{}.strPlayerName) - 1;
    if (roleName.size() <= kMax) return roleName;
    // One ASCII letter and 21 three-byte characters make 64 bytes. Byte 63 ends the last
    // character, so the cut moves back to 61 and 20 whole characters stay behind the letter.
    size_t cut = kMax;
    // Back over continuation bytes to the start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(roleName[cut]) & 0xC0) == 0x80) --cut;
    return roleName.substr(0, cut);
}

}  // namespace lobby

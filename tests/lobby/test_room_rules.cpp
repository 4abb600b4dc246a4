// The room's seat queries, badges, start button and start rules over seat arrays: what the room
// screen shows and which request each touch sends, decided from the room record alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/GlobalData.h"
#include "lobby/RoomRules.h"

namespace {

// Must differ from 0, the id of an empty seat, and from 900 to 907, the ids RoomOf gives to other
// players.
constexpr uint64_t kMe = 501;

// A room from a seat string: one letter per seat, '.' empty, 'M' the master, 'r' ready,
// 'w' waiting (not ready), 'L' empty and locked; upper-case 'R'/'W' the local player.
_BattleRoomInfo RoomOf(const std::string& seats, int roomType = 1) {
    // Builds the record without any screen or network. Seats past the end of the string stay empty
    // and characters past the eighth are ignored. A lower-case 'm' is a master other than the
    // local player.
    _BattleRoomInfo room;
    // Zero bytes already mean an empty, unlocked, not ready seat, so only the differences are
    // written below.
    std::memset(&room, 0, sizeof room);
    room.bRoomFlag = static_cast<uint8_t>(roomType);
    for (int i = 0; i < 8 && i < static_cast<int>(seats.size()); ++i) {
        _RoomPlayerInfo& s = room.seats[i];
        const char c = seats[i];
        if (c == '.' || c == 'L') {
            s.bSeatLock = c == 'L';
            continue;
        }
        // Other players get an id made from their seat, so an 'r' in seat 4 is player 904 and no
        // two seats share an id.
        s.nPlayerID = (c == 'M' || c == 'R' || c == 'W') ? kMe : 900 + i;
        s.bRoomMaster = c == 'M' || c == 'm';
        // A master's status stays 0, so the readiness rule has to leave the master out: the room
        // "M......." counts as all ready.
        s.nSeatStatus = c == 'r' || c == 'R';
    }
    return room;
}

TEST(RoomSeats, QueriesOverSeatArrays) {
    struct Case {
        const char* seats;
        // Type 0 is the four-seat room; 1 and 2 are team rooms, of which only 1 needs players on
        // both sides.
        int type;
        bool master, allReady, canPlay, canChangeType;
        // Seat index of the local player, or -1 when he has none.
        int mySeat;
    };
    // Sides are seats 0 to 3 and 4 to 7. "M...r..." has both, so it can play; "M..w...." has one,
    // so it cannot. "mr..rr.W" can play though its last player is not ready: this check looks at
    // sides only, and readiness is a separate query. In the team-room rows the type can be changed
    // only while seats 4 to 7 are empty.
    const Case cases[] = {
        {"M.......", 1, true, true, false, true, 0},   // only the master: all ready, one side
        {"M...r...", 1, true, true, true, false, 0},
        {"M..w....", 1, true, false, false, true, 0},
        {"m..R....", 1, false, true, false, true, 3},
        {"m...W...", 0, false, false, true, true, 4},  // four-seat rooms always may start
        {"........", 1, false, true, false, true, -1},
        {"r...m...", 2, false, true, true, false, -1}, // type 2 is a team room without the sides rule
        {"mr..rr.W", 1, false, false, true, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seats);
        const _BattleRoomInfo room = RoomOf(c.seats, c.type);
        EXPECT_EQ(lobby::IsRoomMaster(room, kMe), c.master);
        EXPECT_EQ(lobby::IsAllReady(room), c.allReady);
        EXPECT_EQ(lobby::CheckCanPlayNow(room), c.canPlay);
        EXPECT_EQ(lobby::CheckMasterCanChangeRoomType(room), c.canChangeType);
        EXPECT_EQ(lobby::MySeat(room, kMe), c.mySeat);
    }
    // The seven empty seats of this room also carry id 0, so a plain comparison of ids would match
    // them.
    EXPECT_FALSE(lobby::IsRoomMaster(RoomOf("M......."), 0)) << "an unset own id is nobody";
}

TEST(RoomSeats, BadgesAndTheOwnStartButton) {
    // Seat 0 is the master, 1 ready, 2 not ready, 3 empty, 4 empty and locked.
    const _BattleRoomInfo room = RoomOf("Mrw.L...");
    EXPECT_STREQ(lobby::BadgePicture(lobby::SeatBadge(room.seats[0])), "comm/pvp/pvp_homeowners.png");
    // The picture names do not follow the seat status: a ready player shows pvp_waiting.png and
    // one who is not ready shows pvp_ready.png. Matching them by name would swap the badges.
    EXPECT_STREQ(lobby::BadgePicture(lobby::SeatBadge(room.seats[1])), "comm/pvp/pvp_waiting.png") << "ready";
    EXPECT_STREQ(lobby::BadgePicture(lobby::SeatBadge(room.seats[2])), "comm/pvp/pvp_ready.png") << "not ready";
    EXPECT_EQ(lobby::SeatBadge(room.seats[3]), lobby::Badge::kHidden);
    EXPECT_EQ(lobby::SeatBadge(room.seats[4]), lobby::Badge::kHidden) << "locked but empty";

    struct Case {
        const char* seats;
        // Depends on the local player's own seat alone: master plays, ready cancels, not ready
        // gets ready, and without a seat there is no button.
        lobby::StartButton button;
        const char* picture;
        // The hint goes only with the button that asks the player to get ready.
        bool hint;
    };
    const Case cases[] = {
        {"M.......", lobby::StartButton::kPlay, "comm/pvp/pvp_button_play.png", false},
        {"m.R.....", lobby::StartButton::kCancel, "comm/pvp/pvp_button_cancel.png", false},
        {"m.W.....", lobby::StartButton::kReady, "comm/pvp/pvp_button_ready.png", true},
        {"m.......", lobby::StartButton::kNone, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seats);
        const lobby::StartButton b = lobby::OwnStartButton(RoomOf(c.seats), kMe);
        EXPECT_EQ(b, c.button);
        // A missing picture is a null pointer, which must not be given to std::string, so both
        // sides turn it into an empty string first.
        EXPECT_EQ(lobby::StartButtonPicture(b) ? std::string(lobby::StartButtonPicture(b)) : "",
                  c.picture ? c.picture : "");
        EXPECT_EQ(lobby::ShowsReadyHint(b), c.hint);
    }
}

// Compares whole action records, so a field that should stay at its default is checked as well. An
// empty record means the touch sends nothing.
TEST(RoomActions, StartButtonByModeRoomTypeMasterReadinessAndSides) {
    using A = lobby::StartAction;
    struct Case {
        const char* name;
        const char* seats;
        int type, mode;
        // After the action come the room kind, then the two map values, then the seat and the
        // status asked for. A start fills the first three and a ready toggle the last two.
        A expect;
    };
    // Mode 2 in a team room needs everybody ready and both sides taken; in a four-seat room the
    // same mode asks for a match instead. The sides rule stops at mode 2: "M......." with mode 4
    // starts though one side is empty. Modes 3, 4, 5 and 6 give kinds 2, 1, 3 and 4.
    const Case cases[] = {
        {"PVP team room, both sides ready: start with the map type", "M...r...", 1, 2, {A::kStart, 0, 7, 1}},
        {"PVP team room, one side only", "Mr......", 1, 2, {}},
        {"PVP team room, a player not ready", "M..w.r..", 1, 2, {}},
        {"PVP four-seat room: match", "Mr......", 0, 2, {A::kMatch, 0}},
        {"co-op: kind 2, official map", "Mr......", 1, 3, {A::kStart, 2, 7, 0}},
        {"union PVP: kind 1", "M.......", 1, 4, {A::kStart, 1, 7, 0}},
        {"boss: kind 3", "M.......", 0, 5, {A::kStart, 3, 7, 0}},
        {"union PVE: kind 4", "M.......", 1, 6, {A::kStart, 4, 7, 0}},
        {"PVE copy mode is not a room game", "M.......", 1, 0, {}},
        {"ready toggle: not ready asks 1", "m..W....", 1, 2, {A::kReady, 0, 0, 0, 3, 1}},
        {"ready toggle: ready asks 0", "m...R...", 1, 2, {A::kReady, 0, 0, 0, 4, 0}},
        {"no seat: nothing", "m.......", 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 comes back in each start row. The 1 comes back only for the mode 2 team room; the
        // other kinds put 0 there.
        EXPECT_EQ(lobby::StartButtonAction(RoomOf(c.seats, c.type), kMe, c.mode, 7, 1), c.expect);
    }
}

TEST(RoomActions, LockStatusModeSwitchAndWhoMayTouch) {
    const _BattleRoomInfo room = RoomOf("M.L.r...");
    // The result is the status to ask for and not the present one, so an open seat gives 1 and a
    // locked one 0.
    EXPECT_EQ(lobby::SeatLockStatus(room.seats[1]), 1) << "empty, unlocked: lock";
    EXPECT_EQ(lobby::SeatLockStatus(room.seats[2]), 0) << "locked: unlock";
    EXPECT_EQ(lobby::SeatLockStatus(room.seats[4]), 0) << "occupied: 0";
    EXPECT_EQ(lobby::NextRoomGameMode(0), 1);
    EXPECT_EQ(lobby::NextRoomGameMode(1), 0);
    // Not a plain flip: a value other than 0 and 1 also leads to 1, as 5 does here.
    EXPECT_EQ(lobby::NextRoomGameMode(5), 1);
    // Runs past both ends of the button ids. -1, 12 and 13 belong to neither group and must refuse
    // even the master.
    for (int id = -1; id <= 13; ++id) {
        // The master's own buttons; the second group serves every player, the master included.
        const bool masterOnly = id == 1 || id == 2 || id == 4 || id == 11;
        const bool everybody = id == 0 || id == 3 || (id >= 5 && id <= 10);
        EXPECT_EQ(lobby::ButtonTakesTouch(id, true), masterOnly || everybody) << id;
        EXPECT_EQ(lobby::ButtonTakesTouch(id, false), everybody) << id;
    }
    // Seats run from 0 to 7, so the values just outside are tested along with the last valid one.
    EXPECT_FALSE(lobby::IsSeat(8));
    EXPECT_FALSE(lobby::IsSeat(-1));
    EXPECT_TRUE(lobby::IsSeat(7));
}

TEST(RoomSeats, NamesAreCutOnACharacterBoundary) {
    EXPECT_EQ(lobby::SeatName("short"), "short");
    // Names are limited to 63 bytes: 63 pass unchanged and the 64th is dropped.
    EXPECT_EQ(lobby::SeatName(std::string(63, 'x')), std::string(63, 'x'));
    EXPECT_EQ(lobby::SeatName(std::string(64, 'x')), std::string(63, 'x'));
    // 62 bytes, then a three-byte character that would straddle the cut.
    const std::string wide = std::string(62, 'x') + "\xE4\xB8\xAD" + "yy";
    // A cut at 63 would keep one byte of the three, which is not valid UTF-8. The whole character
    // is dropped, and the result is 62 bytes long.
    EXPECT_EQ(lobby::SeatName(wide), std::string(62, 'x'));
    // Twenty-two three-byte characters (66 bytes): twenty-one whole ones fit.
    std::string han;
    for (int i = 0; i < 22; ++i) han += "\xE5\xA4\xA7";
    // Here the limit falls on a boundary, since 21 times 3 is 63, so nothing more than the last
    // character is lost.
    EXPECT_EQ(lobby::SeatName(han), han.substr(0, 63));
    EXPECT_EQ(lobby::GameModeOfRoomKind(0), 2);
    EXPECT_EQ(lobby::GameModeOfRoomKind(7), -1);
    // The two mappings must stay inverse: mode 5 becomes kind 3, and kind 3 must lead back to 5.
    // Kind 7, checked above, belongs to no mode and gives -1.
    for (int mode = 2; mode <= 6; ++mode) EXPECT_EQ(lobby::GameModeOfRoomKind(lobby::StartRoomKind(mode)), mode);
}

}  // namespace

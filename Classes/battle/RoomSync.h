#pragma once
// Which control events of a room battle reach the event list. Every client runs the whole battle,
// and the room's events arrive twice when datagrams are on (once by datagram, once as the
// server's stream echo), so each seat's events are admitted once, in sequence, and the outcome
// events only from the room master's seat. State in, verdict out: the battle layer keeps one gate
// per battle and queues what it admits.
#include <cstdint>

#include "Protocol/Packing.h"

namespace roomsync {

// Senders count 0..64999 and then start again at 0.
constexpr int kSequenceSpan = wire::kLastEventNumber + 1;

// True when seq comes after last on the circle of kSequenceSpan numbers: within the half circle
// ahead of last. Numbers outside 0..64999 never come after anything.
bool SequenceNewer(int seq, int last);

enum class Path { kStream, kDatagram };

enum class Verdict {
    kAdmit,
    kBadSeat,    // the word names no seat 0..7
    kNotMaster,  // an outcome event (types 13 and 15) from a seat that is not the room master's
    kStale,      // a datagram whose sequence is not newer than the seat's last
    kDuplicate,  // already admitted from the other path
};

// Removals and status changes only the room master decides.
constexpr bool IsOutcomeEvent(int type) { return type == wire::kCtrlDestroyed || type == wire::kCtrlStateChange; }

class EventGate {
public:
    static constexpr int kRemembered = 64;  // sequences per seat kept for the second path's copy

    // The stream path takes every event it has not seen (the server relays them in order and
    // loses none); the datagram path only those newer than the seat's last, since datagrams may
    // come late or twice. The first event of a seat after a reset is newer than nothing.
    Verdict Admit(int type, int seat, int seq, Path path, int masterSeat);
    void Reset();
    // The newest admitted sequence of the seat; -1 before any.
    int LastSequence(int seat) const;

private:
    struct Seat {
        bool any = false;
        int last = 0;
        int recent[kRemembered] = {};
        int count = 0;
        int next = 0;
    };
    bool seen(const Seat& s, int seq) const;
    Seat seats_[wire::kMaxSeat + 1];
};

// The room master's seat in the room record, -1 when no seat holds the flag.
int RoomMasterSeat();

}  // namespace roomsync

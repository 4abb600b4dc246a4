/*
 * Decides from small per-seat records whether an event is new, and finds the master seat that the
 * caller hands to Admit. A refused event changes no state, so only admitted ones affect later
 * verdicts.
 */
#include "battle/RoomSync.h"

#include "foundation/GlobalData.h"

namespace roomsync {

bool SequenceNewer(int seq, int last) {
    if (seq < 0 || seq >= kSequenceSpan || last < 0 || last >= kSequenceSpan) return false;
    // Adding the span keeps the remainder positive across the wrap: after 64999, number 2 is 3
    // ahead and newer, while 64999 after 2 is 64997 ahead and counts as older.
    const int ahead = (seq - last + kSequenceSpan) % kSequenceSpan;
    return ahead > 0 && ahead < kSequenceSpan / 2;
}

bool EventGate::seen(const Seat& s, int seq) const {
    for (int i = 0; i < s.count; ++i)
        if (s.recent[i] == seq) return true;
    return false;
}

Verdict EventGate::Admit(int type, int seat, int seq, Path path, int masterSeat) {
    if (seat < 0 || seat > wire::kMaxSeat) return Verdict::kBadSeat;
    if (IsOutcomeEvent(type) && seat != masterSeat) return Verdict::kNotMaster;
    Seat& s = seats_[seat];
    if (seen(s, seq)) return Verdict::kDuplicate;
    if (path == Path::kDatagram && s.any && !SequenceNewer(seq, s.last)) return Verdict::kStale;
    // A late stream event can be admitted with an older number; last must not move back for it, or
    // stale datagrams would pass.
    if (!s.any || SequenceNewer(seq, s.last)) s.last = seq;
    s.any = true;
    // A ring: the 65th admitted number overwrites the oldest.
    s.recent[s.next] = seq;
    s.next = (s.next + 1) % kRemembered;
    if (s.count < kRemembered) ++s.count;
    return Verdict::kAdmit;
}

void EventGate::Reset() {
    for (Seat& s : seats_) s = Seat{};
}

int EventGate::LastSequence(int seat) const {
    if (seat < 0 || seat > wire::kMaxSeat || !seats_[seat].any) return -1;
    return seats_[seat].last;
}

int RoomMasterSeat() {
    for (int i = 0; i <= wire::kMaxSeat; ++i) {
        const _RoomPlayerInfo& s = CBattleRoom.seats[i];
        // The player id is tested too, so a flag on an empty seat does not count.
        if (s.nPlayerID != 0 && s.bRoomMaster) return i;
    }
    return -1;
}

}  // namespace roomsync

#pragma once
// The game server's chat and friend list, as the peer plays them: a chat line (1070) goes back to
// every game connection, the sender's too, as 1071 with the same fields; a friend removed (1118)
// is followed by the friend sync (1054) that empties the slots the peer last filled with them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "peer/PeerCodec.h"

namespace peer {

// The line every game connection gets for a request, or nothing for a request that is not chat.
std::optional<Frame> ChatRelay(const Frame& request);

// The friend slots as the peer's own friend syncs left them.
class FriendBook {
public:
    static constexpr int kSlots = 50;
    // Takes note of the friend syncs among frames the peer sends.
    void Note(const std::string& sentFrames);
    // For a removal request: the sync emptying every slot that holds its player, framed; empty
    // when the request is not a removal or the player is in no slot.
    std::string Removal(const Frame& request);
    int64_t At(int slot) const { return slots_[static_cast<size_t>(slot)]; }

private:
    std::array<int64_t, kSlots> slots_{};
};

}  // namespace peer

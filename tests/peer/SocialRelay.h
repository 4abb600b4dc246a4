#pragma once
// The game server's chat, as the peer plays it: a chat line (1070) goes back to every game
// connection, the sender's too, as 1071 with the same fields.
#include <optional>

#include "peer/PeerCodec.h"

namespace peer {

// The line every game connection gets for a request, or nothing for a request that is not chat.
std::optional<Frame> ChatRelay(const Frame& request);

}  // namespace peer

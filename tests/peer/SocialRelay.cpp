#include "peer/SocialRelay.h"

namespace peer {

std::optional<Frame> ChatRelay(const Frame& request) {
    // ProtocolPlayerChatMessage_1070 and ProtocolPlayerChatMessageAck_1071 share their fields.
    if (request.id != 1070) return std::nullopt;
    return Frame{1071, request.room, request.body};
}

}  // namespace peer

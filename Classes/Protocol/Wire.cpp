/*
 * Moves protobuf messages to and from bytes, and puts a type byte before a datagram body or splits
 * it off again.
 */
#include "Protocol/Wire.h"

#include <google/protobuf/message_lite.h>

#include <limits>

namespace wire {

std::string serializeBody(const google::protobuf::MessageLite& message) {
    return message.SerializePartialAsString();
}

ParseOutcome parseBody(google::protobuf::MessageLite& message, std::string_view body) {
    // The parser takes an int length, so a larger body must be refused before the cast below.
    if (body.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return ParseOutcome::Malformed;
    // The partial parse does not log on a missing required field; the check is ours.
    if (!message.ParsePartialFromArray(body.data(), static_cast<int>(body.size())))
        return ParseOutcome::Malformed;
    return message.IsInitialized() ? ParseOutcome::Complete : ParseOutcome::MissingRequired;
}

std::string frameDatagram(uint8_t type, std::string_view body) {
    std::string out;
    out.reserve(body.size() + 1);
    out.push_back(static_cast<char>(type));
    // An empty body still makes a one-byte datagram, which splitDatagram returns with an empty
    // body.
    out.append(body);
    return out;
}

std::optional<Datagram> splitDatagram(std::string_view datagram) {
    if (datagram.empty()) return std::nullopt;
    return Datagram{static_cast<uint8_t>(datagram.front()), datagram.substr(1)};
}

}  // namespace wire

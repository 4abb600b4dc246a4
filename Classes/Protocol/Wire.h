// Serializing and parsing message bodies, and the type byte of battle datagrams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class MessageLite;
}

namespace wire {

// Builders send whatever fields they set: a missing required field is simply absent on the
// wire (the checked serializer of the runtime would abort instead).
std::string serializeBody(const google::protobuf::MessageLite& message);

enum class ParseOutcome {
    Complete,         // well-formed, every required field present
    MissingRequired,  // well-formed bytes, but a required field (or one of a record) is absent
    Malformed,        // the bytes themselves are broken: truncated, bad length, stray end-group
};

// Clears the message, then reads the body into it. Fields read before a failure keep their
// values in every outcome, so handlers may use them; only a Malformed body should be dropped.
ParseOutcome parseBody(google::protobuf::MessageLite& message, std::string_view body);

// Battle datagrams start with one type byte; the body follows.
enum DatagramType : uint8_t {
    kDatagramEcho = 1,          // ProtocolEchoPacket_4000
    kDatagramControlEvent = 2,  // ProtocolUserCtrlEvent_1039 out, ProtocolUserCtrlEventAck_1040 in
};

std::string frameDatagram(uint8_t type, std::string_view body);

struct Datagram {
    uint8_t type;
    std::string_view body;  // points into the buffer given to splitDatagram
};

// An empty datagram has no type byte and yields nothing.
std::optional<Datagram> splitDatagram(std::string_view datagram);

}  // namespace wire

#pragma once
// Frame ids to the schema's message names, for logs: 50003 -> "ProtocolServerPlayerLoginAck_50003".
#include <cstdint>

namespace wire {

// A few ids name both a request and its answer; toServer picks the request (the name without
// "Ack"), otherwise the answer. "unknown" for an id the schema does not name.
const char* MessageName(uint32_t id, bool toServer);

}  // namespace wire

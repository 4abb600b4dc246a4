#pragma once
// The requests a screen queued for the game server, read back from the send queue: each frame's
// id and body, parsed on demand with its message class. The pump's own heartbeat is left out.
#include <cstdint>
#include <string>
#include <vector>

#include "net/MessageQueue.h"
#include "net/WireReader.h"

namespace testsupport {

struct Sent {
    uint32_t id;
    std::string body;
    template <class M>
    M as() const {
        M m;
        m.ParsePartialFromString(body);
        return m;
    }
};

// Empties the send queue into the list, in the order the requests were queued.
inline std::vector<Sent> DrainSent() {
    std::vector<Sent> out;
    while (_MessageBuffer* m = game_send_queue_data.get()) {
        const nettest::SplitFrame f = nettest::Split(m->body);
        if (f.id != 100) out.push_back({f.id, f.body});
        delete m;
    }
    return out;
}

inline std::vector<uint32_t> SentIds(const std::vector<Sent>& s) {
    std::vector<uint32_t> ids;
    for (const Sent& x : s) ids.push_back(x.id);
    return ids;
}

}  // namespace testsupport

/*
 * Finds a log name by walking a compile-time table row by row, returning at once on a row of the
 * wanted direction.
 */
#include "Protocol/MessageNames.h"

#include <cstring>

namespace wire {

namespace {

struct Row {
    uint32_t id;
    const char* name;
};

constexpr Row kRows[] = {
#include "Protocol/MessageNameTable.inc"
};

}  // namespace

const char* MessageName(uint32_t id, bool toServer) {
    const char* found = nullptr;
    for (const Row& r : kRows) {
        if (r.id != id) continue;
        bool answer = std::strstr(r.name, "Ack") != nullptr;
        if (answer != toServer) return r.name;
        // Only the first wrong-direction row is kept, so an id with one name gets it either way.
        if (!found) found = r.name;
    }
    return found ? found : "unknown";
}

}  // namespace wire

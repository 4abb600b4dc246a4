// HTTP replies from any bytes, fed in the pieces the first byte chooses: a kept reply is status 200
// with a body of exactly its Content-Length, and the same bytes give the same verdict whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startflow/HttpReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 32;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    HttpReplyReader split, whole;
    for (size_t at = 0; at < n; at += piece) split.Feed(bytes + at, std::min(piece, n - at));
    whole.Feed(bytes, n);
    split.Closed();
    whole.Closed();
    if (split.state() != whole.state() || split.body() != whole.body()) std::abort();
    if (split.done()) {
        if (split.status() != 200 || split.contentLength() < 0) std::abort();
        if (split.body().size() != static_cast<size_t>(split.contentLength())) std::abort();
    } else if (!split.refused() || !split.body().empty()) {
        std::abort();
    }
    return 0;
}

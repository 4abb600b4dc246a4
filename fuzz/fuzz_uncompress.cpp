// Compressed bytes from outside: a bad stream or a wrong length gives an empty text, never more
// than the length asked for, and what compresses comes back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/Utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;  // every refused stream prints a line; the replay's own count goes unread
    if (size < 2) return 0;
    // Two bytes of expected length (up to 64 KiB), then the stream.
    const size_t plainLen = size_t(data[0]) << 8 | data[1];
    const std::string packed(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string out = UnCompressString(packed, plainLen);
    if (out.size() > plainLen) __builtin_trap();

    std::string again = UnCompressString(CompressString(packed), packed.size());
    if (again != packed) __builtin_trap();
    if (!packed.empty() && !UnCompressString(CompressString(packed), packed.size() - 1).empty()) __builtin_trap();
    return 0;
}

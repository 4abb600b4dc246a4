// Base64 from stored files: decoding never ends the process, and what encodes decodes back.
#include <cstdint>
#include <string>

#include "foundation/Utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string out;
    Base64Decode(text, out, 4096);
    std::string back;
    if (!Base64Decode(Base64Encode(text.data(), text.size()), back) || back != text) __builtin_trap();
    return 0;
}

// Percent-encoded text from outside: decoding stays inside the caller's buffer, ends its text,
// and what encodes decodes back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/Utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the room the caller gives, so short buffers are tried too.
    const int cap = 1 + data[0] % 64 + (data[0] >= 128 ? int(size) : 0);
    const char* in = reinterpret_cast<const char*>(data + 1);
    const int len = int(size - 1);
    auto out = std::make_unique<char[]>(size_t(cap));  // exactly cap bytes: an overrun is caught
    int n = UrlDecode(in, len, out.get(), cap);
    if (n < 0 || n > cap) __builtin_trap();
    if (n < cap && (out[size_t(n)] != 0 || n > len)) __builtin_trap();

    // Text without NUL bytes survives encoding and decoding.
    std::string plain(in, size_t(len));
    plain = plain.substr(0, plain.find('\0'));
    const int encCap = int(plain.size()) * 3 + 1;
    auto enc = std::make_unique<char[]>(size_t(encCap));
    int e = UrlEncode(plain.data(), int(plain.size()), enc.get(), encCap);
    if (e < 0 || e >= encCap) __builtin_trap();
    auto back = std::make_unique<char[]>(size_t(e) + 1);
    int b = UrlDecode(enc.get(), e, back.get(), e + 1);
    if (b != int(plain.size()) || std::memcmp(back.get(), plain.data(), plain.size()) != 0) __builtin_trap();
    return 0;
}

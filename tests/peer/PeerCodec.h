#pragma once
// The peer's own frame codec, written apart from the client's so a shared mistake cannot hide:
// {id, body length, room word} as little-endian 32-bit words, then the body.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace peer {

struct Frame {
    uint32_t id = 0;
    uint32_t room = 0;
    std::string body;
};

inline std::string EncodeFrame(uint32_t id, uint32_t room, const std::string& body) {
    unsigned char h[12];
    const uint32_t words[3] = {id, static_cast<uint32_t>(body.size()), room};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b) h[w * 4 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
    return std::string(reinterpret_cast<char*>(h), sizeof h) + body;
}

// Takes one whole frame off the front of the stream buffer, if one is there. A body longer than
// the limit marks the stream bad.
inline std::optional<Frame> TakeFrame(std::string& stream, bool& bad, uint32_t limit = 4u << 20) {
    if (stream.size() < 12) return std::nullopt;
    auto word = [&](int at) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<unsigned char>(stream[at + b]);
        return v;
    };
    Frame f;
    f.id = word(0);
    uint32_t len = word(4);
    f.room = word(8);
    if (len > limit) {
        bad = true;
        return std::nullopt;
    }
    if (stream.size() < 12 + static_cast<size_t>(len)) return std::nullopt;
    f.body = stream.substr(12, len);
    stream.erase(0, 12 + len);
    return f;
}

}  // namespace peer

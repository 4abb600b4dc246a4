#pragma once
// The 12-byte frame of both stream connections: message id, body length and room word, each an
// unsigned 32-bit little-endian word, then the protobuf body.
#include <cstdint>
#include <string>

namespace frame {

constexpr int kHeaderSize = 12;
constexpr uint32_t kMaxBody = 4u * 1024 * 1024;
constexpr uint32_t kMaxRoomWord = 65535;
constexpr uint32_t kMaxId = 65535;

inline void PutWord(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline uint32_t GetWord(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline std::string Encode(uint32_t id, uint32_t roomWord, const std::string& body) {
    std::string out;
    out.reserve(kHeaderSize + body.size());
    PutWord(out, id);
    PutWord(out, static_cast<uint32_t>(body.size()));
    PutWord(out, roomWord);
    out += body;
    return out;
}

// The receiver's rules for a completed header.
inline bool Acceptable(uint32_t id, uint32_t length, uint32_t roomWord) {
    return id >= 1 && id <= kMaxId && length <= kMaxBody && roomWord <= kMaxRoomWord;
}

}  // namespace frame

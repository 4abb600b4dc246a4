#pragma once
// An independent reader of the protobuf wire format, for checking what the builders put on the
// wire without the generated classes: field number -> values in order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nettest {

struct WireValue {
    bool bytes = false;
    int64_t number = 0;
    std::string text;
};

using WireFields = std::map<int, std::vector<WireValue>>;

inline bool ReadVarint(const std::string& s, size_t& i, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && i < s.size(); shift += 7) {
        uint8_t b = static_cast<uint8_t>(s[i++]);
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// False on anything but varint and length-delimited fields, or on a cut field.
inline bool ReadWire(const std::string& s, WireFields& out) {
    size_t i = 0;
    while (i < s.size()) {
        uint64_t key = 0;
        if (!ReadVarint(s, i, key)) return false;
        int num = static_cast<int>(key >> 3);
        WireValue v;
        if ((key & 7) == 0) {
            uint64_t x = 0;
            if (!ReadVarint(s, i, x)) return false;
            v.number = static_cast<int64_t>(x);
        } else if ((key & 7) == 2) {
            uint64_t len = 0;
            if (!ReadVarint(s, i, len) || len > s.size() - i) return false;
            v.bytes = true;
            v.text = s.substr(i, len);
            i += len;
        } else {
            return false;
        }
        out[num].push_back(v);
    }
    return true;
}

// The frame header split by hand.
struct SplitFrame {
    uint32_t id = 0, length = 0, room = 0;
    std::string body;
    bool ok = false;
};

inline SplitFrame Split(const std::string& f) {
    SplitFrame r;
    if (f.size() < 12) return r;
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 | uint32_t(uint8_t(f[at + 2])) << 16 |
               uint32_t(uint8_t(f[at + 3])) << 24;
    };
    r.id = word(0);
    r.length = word(4);
    r.room = word(8);
    r.body = f.substr(12);
    r.ok = r.body.size() == r.length;
    return r;
}

}  // namespace nettest

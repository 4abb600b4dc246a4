#pragma once
// Area skills rain shots around their cast: each drop lands at an offset from the centre. The
// caster's device draws the offsets before it sends the cast, so every device of the room drops
// at the same places; they travel packed, one int per drop.
#include <cstdint>

namespace areadrop {

// Skill effect kinds that drop shots over an area.
constexpr bool IsAreaSkill(int kind) { return kind == 4 || kind == 7 || kind == 42 || kind == 46 || kind == 49; }

// A cast carries at most this many offsets; later drops draw their own.
constexpr int kMaxOffsets = 50;

// x in the low and y in the high 16 bits, both signed pixels; 0 means no offset was given.
constexpr int32_t Pack(int x, int y) {
    return int32_t((uint32_t(y) << 16) | (uint32_t(x) & 0xFFFFu));
}
constexpr int UnpackX(int32_t packed) { return int16_t(uint32_t(packed) & 0xFFFFu); }
constexpr int UnpackY(int32_t packed) { return packed >> 16; }

// One axis of an offset from a draw: (draw mod 2span) - span, so -span .. span - 1.
constexpr int Offset(long draw, int span) { return int(draw % (2L * span)) - span; }

}  // namespace areadrop

/*
 * Converts between plain values and the packed words, blobs and texts that message fields carry.
 * Most word packers build on field and their unpackers on bitsAt, so the shifts and widths of a
 * pair must change together. Both control event messages run through one template pair, fillEvent
 * and readEvent, which keeps their layouts equal. The remaining functions work on what the caller
 * passes in; DelayMeter alone keeps state between calls and hands it to addDelaySample.
 */
#include "Protocol/Packing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Protocol/Game.pb.h"

namespace wire {
namespace {

// Places the low `width` bits of value at `shift`.
constexpr uint32_t field(int32_t value, int shift, int width) {
    // A full width needs its own branch because shifting a 32-bit value by 32 is undefined. Width
    // 8 gives (1 << 8) - 1 = 0xFF.
    const uint32_t mask = (width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return (static_cast<uint32_t>(value) & mask) << shift;
}

// The result is not sign-extended: a byte of 0xFF reads as 255. A part that may be negative needs
// a further cast, as the tiles in unpackMonsterWord get.
constexpr int32_t bitsAt(int32_t word, int shift, int width) {
    const uint32_t mask = (width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return static_cast<int32_t>((static_cast<uint32_t>(word) >> shift) & mask);
}

template <class Message>
void fillEvent(const ControlEvent& e, Message& out) {
    out.set_npostion(packControlWord(e.word));
    out.set_firetype(packFireType(e.roomId, e.value));
    out.set_nspeed(packSpeedWord(e.subValue, e.facing, e.eventNumber));
    // Adding to a repeated field appends, so a reused message would otherwise keep its old values
    // in front of the new ones.
    out.clear_nextattr();
    for (int32_t v : e.extra) out.add_nextattr(v);
}

template <class Message>
ControlEvent readEvent(const Message& in) {
    ControlEvent e;
    e.word = unpackControlWord(in.npostion());
    e.roomId = highHalf(in.firetype());
    e.value = lowHalf(in.firetype());
    e.subValue = bitsAt(in.nspeed(), 0, 8);
    e.facing = bitsAt(in.nspeed(), 8, 8);
    e.eventNumber = bitsAt(in.nspeed(), 16, 16);
    // The limit is applied on reading only: fillEvent writes all extras, so an event sent with 60
    // comes back with the first 50.
    const int n = std::min(in.nextattr_size(), kMaxExtraValues);
    e.extra.assign(in.nextattr().begin(), in.nextattr().begin() + n);
    return e;
}

}  // namespace

// Type 2, seat 3, x 100 and y 50 give 0x23064032. An x or y keeps just its low 12 bits, so 4096
// becomes 0.
int32_t packControlWord(const ControlWord& w) {
    return static_cast<int32_t>(field(w.type, 28, 4) | field(w.seat, 24, 4) | field(w.x, 12, 12) | field(w.y, 0, 12));
}

ControlWord unpackControlWord(int32_t word) {
    // The values fill ControlWord in member order, so reordering its members would silently swap
    // parts here.
    return {bitsAt(word, 28, 4), bitsAt(word, 24, 4), bitsAt(word, 12, 12), bitsAt(word, 0, 12)};
}

// Works on its own copy, so the caller's word stays unscaled. The cast cuts toward zero: x 101 at
// scale 1.5 is 151.5 and becomes 151.
ControlWord scaledForReceiver(ControlWord w, float uiScale) {
    if (carriesPixels(w.type)) {
        w.x = static_cast<int32_t>(static_cast<float>(w.x) * uiScale);
        w.y = static_cast<int32_t>(static_cast<float>(w.y) * uiScale);
    }
    return w;
}

// packHalves takes the low half first, hence the swapped arguments: room 2 with value 5 gives
// 0x00020005.
int32_t packFireType(int32_t roomId, int32_t value) { return packHalves(value, roomId); }

int32_t packSpeedWord(int32_t subValue, int32_t facing, int32_t eventNumber) {
    return static_cast<int32_t>(field(subValue, 0, 8) | field(facing, 8, 8) | field(eventNumber, 16, 16));
}

void fillControlEvent(const ControlEvent& e, com::vurmelox::protocol::game::ProtocolUserCtrlEvent_1039& out) {
    fillEvent(e, out);
}
void fillControlEvent(const ControlEvent& e, com::vurmelox::protocol::game::ProtocolUserCtrlEventAck_1040& out) {
    fillEvent(e, out);
}
ControlEvent readControlEvent(const com::vurmelox::protocol::game::ProtocolUserCtrlEvent_1039& in) {
    return readEvent(in);
}
ControlEvent readControlEvent(const com::vurmelox::protocol::game::ProtocolUserCtrlEventAck_1040& in) {
    return readEvent(in);
}

int32_t packMonsterWord(const MonsterWord& m) {
    return static_cast<int32_t>(field(m.id, 0, 8) | field(m.duration, 8, 8) | field(m.tiles, 16, 8) |
                                field(m.timePerTile, 24, 8));
}

MonsterWord unpackMonsterWord(int32_t word) {
    // Going through int8_t restores the sign of tiles: a stored 254 reads back as -2. The other
    // three parts stay 0 to 255.
    return {bitsAt(word, 0, 8), bitsAt(word, 8, 8), static_cast<int8_t>(bitsAt(word, 16, 8)), bitsAt(word, 24, 8)};
}

int32_t packItemWord(ItemWord item) {
    // Bits 8 to 15 stay 0. Item 5 with count 3 gives 0x00050003, and a count above 255 loses its
    // higher bits.
    return static_cast<int32_t>(field(item.itemId, 16, 16) | field(item.count, 0, 8));
}

ItemWord unpackItemWord(int32_t word) { return {bitsAt(word, 16, 16), bitsAt(word, 0, 8)}; }

int32_t packSettings(const Settings& s) {
    return static_cast<int32_t>(field(s.controlMode, 28, 4) | field(s.joystickType, 24, 4) |
                                field(s.joystickSize, 16, 8) | field(s.effectsVolume, 8, 8) |
                                field(s.musicVolume, 0, 8));
}

Settings unpackSettings(int32_t word) {
    return {bitsAt(word, 28, 4), bitsAt(word, 24, 4), bitsAt(word, 16, 8), bitsAt(word, 8, 8), bitsAt(word, 0, 8)};
}

int32_t volumePercent(float volume) {
    if (!(volume > 0.0f)) return 0;  // NaN too
    // Both ends are handled before the cast, since converting an infinite or huge float to int is
    // undefined. A volume of 0.999 still gives 99.
    if (volume >= 1.0f) return 100;
    return static_cast<int32_t>(volume * 100.0f);
}

HeroList decodeHeroData(std::string_view blob) {
    // Starts as all zeros, so slots that the blob does not reach read as empty.
    HeroList heroes{};
    const size_t n = std::min(blob.size(), sizeof(int32_t) * kHeroSlots);
    // A partial last entry takes the bytes there are, as a copy of the blob would.
    for (size_t slot = 0; slot * 4 < n; ++slot) {
        uint32_t v = 0;
        // Bytes go through uint8_t first; a signed char of 0xFF would otherwise widen to
        // 0xFFFFFFFF and overwrite the higher bytes. A blob of 6 bytes fills slot 0 and the low
        // two bytes of slot 1.
        for (size_t b = 0; b < 4 && slot * 4 + b < n; ++b)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(blob[slot * 4 + b])) << (8 * b);
        heroes[slot] = static_cast<int32_t>(v);
    }
    return heroes;
}

std::string encodeHeroData(std::span<const int32_t> ids) {
    std::string out;
    const size_t n = std::min(ids.size(), static_cast<size_t>(kHeroSlots));
    out.reserve(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const auto v = static_cast<uint32_t>(ids[i]);
        // Shifting out one byte at a time gives the same order on every host: 300 becomes 2C 01 00
        // 00. Three ids make 12 bytes, with no padding up to 20 entries.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((v >> (8 * b)) & 0xFFu));
    }
    return out;
}

// Duplicates are not looked for, so adding the same hero twice takes two entries.
bool addHero(HeroList& heroes, int32_t heroId) {
    auto it = std::find(heroes.begin(), heroes.end(), 0);
    if (it == heroes.end()) return false;
    *it = heroId;
    return true;
}

std::string formatMapText(int columns, int rows, std::string_view picture, std::span<const int32_t> cells) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    std::string out = std::to_string(columns) + "," + std::to_string(rows) + ",";
    out.append(picture);
    out += ".png,\n";
    char cell[16];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The index is computed in size_t because rows times columns could overflow an int.
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
            // The precision pads to at least three digits, 7 becoming "007,", but does not cut
            // longer numbers. The longest int with its comma and terminator takes 13 of the 16
            // bytes.
            std::snprintf(cell, sizeof cell, "%.3d,", i < cells.size() ? cells[i] : 0);
            out += cell;
        }
        out += '\n';
    }
    return out;
}

std::vector<BoardRow> parseBoard(std::string_view text) {
    std::vector<BoardRow> rows;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a line feed, end is npos and substr takes the whole remainder, so the last row
        // needs no terminator.
        const std::string_view line = text.substr(0, end);
        if (line.empty()) break;
        BoardRow row;
        row.place = static_cast<int>(rows.size()) + 1;
        std::string_view rest = line;
        for (int f = 1; f <= 4; ++f) {
            const size_t comma = rest.find(',');
            const std::string_view value = rest.substr(0, comma);
            if (f == 1) row.first = value;
            if (f == 3) row.third = value;
            if (f == 4) row.fourth = value;
            // A short row keeps empty strings for the fields it lacks. The row "a,b,c,d,e" yields
            // a, c and d; the second and fifth fields are dropped.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        rows.push_back(std::move(row));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return rows;
}

int32_t halfRoundTripUsec(int32_t sentSec, int32_t sentUsec, int64_t nowSec, int64_t nowUsec) {
    // Bounding the clock keeps the microsecond sum far inside int64.
    constexpr int64_t kClockBound = int64_t{1} << 40;
    nowSec = std::clamp(nowSec, -kClockBound, kClockBound);
    nowUsec = std::clamp(nowUsec, -kClockBound, kClockBound);
    // Sent at 10 s 900000 and read at 11 s 100000, this is (1000000 - 800000) / 2 = 100000.
    const int64_t half = ((nowSec - sentSec) * 1000000 + (nowUsec - sentUsec)) / 2;
    return static_cast<int32_t>(std::clamp<int64_t>(half, 0, std::numeric_limits<int32_t>::max()));
}

// The eleventh value only triggers the average and is not part of it. Once delay is nonzero, later
// calls change nothing.
void addDelaySample(int32_t* samples, int& count, int32_t& delay, int32_t halfRoundTrip) {
    if (count < DelayMeter::kSamples) {
        samples[count++] = halfRoundTrip;
    } else if (delay == 0) {
        // Ten large int32 samples would overflow a 32-bit sum.
        int64_t sum = 0;
        for (int i = 0; i < DelayMeter::kSamples; ++i) sum += samples[i];
        delay = static_cast<int32_t>(sum / DelayMeter::kSamples);
    }
}

void DelayMeter::addSample(int32_t halfRoundTrip) { addDelaySample(samples_.data(), count_, delay_, halfRoundTrip); }

// Pairs each set bit's entry number with the index of its value. Masks {5, 1} give (0,0), (2,1)
// and (32,2) when values is at least 3 and last at least 32. Unlike slotCount in maskWalk, last is
// itself a valid entry.
std::vector<std::pair<int, int>> changedEntries(std::span<const int32_t> masks, int values, int last) {
    std::vector<std::pair<int, int>> out;
    int k = 0;
    for (size_t i = 0; i < masks.size(); ++i) {
        const uint32_t word = static_cast<uint32_t>(masks[i]);
        if (word == 0) continue;
        for (int j = 0; j < 32; ++j) {
            const int n = static_cast<int>(32 * i) + j;
            // Once the values are used up, each later nonzero word stops here at its first bit, so
            // nothing more is added.
            if (n > last || k >= values) break;  // the rest of this word: the next word
            if (!(word & (1u << j))) continue;
            out.emplace_back(n, k++);
        }
    }
    return out;
}

}  // namespace wire

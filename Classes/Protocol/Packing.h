// Packed words, blobs and texts carried inside message fields, shared by the battle and the
// network code. Every packer masks each part to its width in unsigned arithmetic, so an
// out-of-range part (a type of 8 or more, a negative half, a parked position) never spills
// into its neighbours; every unpacker shifts unsigned, so a negative word splits the same way.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace com::vurmelox::protocol::game {
class ProtocolUserCtrlEvent_1039;
class ProtocolUserCtrlEventAck_1040;
}  // namespace com::vurmelox::protocol::game

namespace wire {

// ---- 16-bit halves: low half in bits 0-15, high half in bits 16-31 ----

constexpr int32_t packHalves(int32_t low, int32_t high) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}
constexpr int32_t lowHalf(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFFFu); }
constexpr int32_t highHalf(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) >> 16); }
constexpr int32_t signedLowHalf(int32_t word) { return static_cast<int16_t>(lowHalf(word)); }
constexpr int32_t signedHighHalf(int32_t word) { return static_cast<int16_t>(highHalf(word)); }

// ---- room ids: the room record keeps the 16 bits of the frame's room word, unsigned ----

constexpr uint16_t roomIdFromWire(int32_t id) { return static_cast<uint16_t>(id); }
constexpr int32_t roomIdToWire(uint16_t id) { return id; }
// An incoming id names the current room only with its own value: 0..65535 compare unchanged.
constexpr bool isCurrentRoom(uint16_t current, int32_t incoming) { return incoming == roomIdToWire(current); }

// ---- directions: the wire carries the blue side's; the red side swaps left/right, up/down ----

enum Direction : int32_t { kLeft = 2, kRight = 3, kUp = 4, kDown = 5 };
constexpr int32_t otherSideDirection(int32_t d) {
    switch (d) {
        case kLeft: return kRight;
        case kRight: return kLeft;
        case kUp: return kDown;
        case kDown: return kUp;
        default: return d;
    }
}

// ---- control word: type in bits 28-31, seat 24-27, x 12-23, y 0-11 ----

enum ControlType : int32_t {
    kCtrlStop = 1,
    kCtrlMoveLeft = 2,
    kCtrlMoveRight = 3,
    kCtrlMoveUp = 4,
    kCtrlMoveDown = 5,
    kCtrlWeapon = 6,
    kCtrlSkill = 7,
    kCtrlItem1 = 8,
    kCtrlItem2 = 9,
    kCtrlItem3 = 10,
    kCtrlDestroyed = 13,
    kCtrlPickUp = 14,
    kCtrlStateChange = 15,
};
// FireType value of a destroyed event.
enum DestroyedKind : int32_t { kDestroyedHero = 0, kDestroyedMonster = 1, kDestroyedBlock = 2 };
// NSpeed small value of a state change; other values are item and skill effects.
enum StateChange : int32_t { kStateHero = 0, kStateMonster = 1 };

constexpr int32_t kMaxSeat = 7;
constexpr int32_t kMaxExtraValues = 50;  // a receiver keeps no more NExtAttr values
constexpr int32_t kLastEventNumber = 64999;

struct ControlWord {
    int32_t type = 0;  // also the move state in the position words of ProtocolPlayerDataStepSyncPacket_1052
    int32_t seat = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ControlWord&) const = default;
};

int32_t packControlWord(const ControlWord& w);
ControlWord unpackControlWord(int32_t word);
// Types 1 to 12 carry unscaled pixels that the receiver scales; the others carry plain values.
constexpr bool carriesPixels(int32_t type) { return type >= 1 && type <= 12; }
// Receivers drop a word of 0 and one whose seat is above 7.
constexpr bool namesSeat(int32_t word) { return word != 0 && ((static_cast<uint32_t>(word) >> 24) & 15u) <= kMaxSeat; }
// x and y times the receiver's UI scale, cut to whole numbers, for the types that carry pixels.
ControlWord scaledForReceiver(ControlWord w, float uiScale);

// One control event as ProtocolUserCtrlEvent_1039 and ProtocolUserCtrlEventAck_1040 carry it.
struct ControlEvent {
    ControlWord word;
    int32_t roomId = 0;       // FireType bits 16-31: the low 16 bits of the room id
    int32_t value = 0;        // FireType bits 0-15: weapon, skill or item id, or the unit concerned
    int32_t subValue = 0;     // NSpeed bits 0-7: the speed figure, or the state-change sub-event
    int32_t facing = 0;       // NSpeed bits 8-15
    int32_t eventNumber = 0;  // NSpeed bits 16-31
    std::vector<int32_t> extra;  // NExtAttr
    bool operator==(const ControlEvent&) const = default;
};

int32_t packFireType(int32_t roomId, int32_t value);
int32_t packSpeedWord(int32_t subValue, int32_t facing, int32_t eventNumber);
// The event counter runs 0..64999 and then starts again at 0.
constexpr int32_t nextEventNumber(int32_t current) {
    return (current < 0 || current >= kLastEventNumber) ? 0 : current + 1;
}

// Sets fields 1 to 4; the time fields stay unset.
void fillControlEvent(const ControlEvent& e, com::vurmelox::protocol::game::ProtocolUserCtrlEvent_1039& out);
void fillControlEvent(const ControlEvent& e, com::vurmelox::protocol::game::ProtocolUserCtrlEventAck_1040& out);
// Splits fields 1 to 4, keeping at most kMaxExtraValues extra values.
ControlEvent readControlEvent(const com::vurmelox::protocol::game::ProtocolUserCtrlEvent_1039& in);
ControlEvent readControlEvent(const com::vurmelox::protocol::game::ProtocolUserCtrlEventAck_1040& in);

// ---- monster actions (ProtocolComputerCtrlEventInfo) ----

enum MonsterAction : int32_t { kMonsterMove = 1, kMonsterWeapon = 2, kMonsterItem = 3, kMonsterSkill = 4 };
// FireType of a weapon action: high half 2, low half the weapon id. Items and skills put the
// facing in the high half; a move puts its direction in the low half and 0 above.
constexpr int32_t kMonsterWeaponFireHigh = 2;
constexpr int32_t packMonsterFire(int32_t high, int32_t low) { return packHalves(low, high); }

// NMonster: id in bits 0-7; a move adds its duration (8-15), tiles (16-23, signed) and time per
// tile in hundredths of a second (24-31).
struct MonsterWord {
    int32_t id = 0;
    int32_t duration = 0;
    int32_t tiles = 0;
    int32_t timePerTile = 0;
    bool operator==(const MonsterWord&) const = default;
};
int32_t packMonsterWord(const MonsterWord& m);
MonsterWord unpackMonsterWord(int32_t word);

// NPostion of a monster action and the random offsets of skills: x low, y high, both signed.
struct Point16 {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point16&) const = default;
};
constexpr int32_t packPoint16(Point16 p) { return packHalves(p.x, p.y); }
constexpr Point16 unpackPoint16(int32_t word) { return {signedLowHalf(word), signedHighHalf(word)}; }

// NMonsterID of ProtocolMonsterShowEventInfo: list position low, monster door high.
struct MonsterShow {
    int32_t position = 0;
    int32_t door = 0;
    bool operator==(const MonsterShow&) const = default;
};
constexpr int32_t packMonsterShow(MonsterShow s) { return packHalves(s.position, s.door); }
constexpr MonsterShow unpackMonsterShow(int32_t word) { return {lowHalf(word), highHalf(word)}; }

// ---- item words: item id in bits 16-31, count in bits 0-7 (NExt, attributes 20-22) ----

struct ItemWord {
    int32_t itemId = 0;
    int32_t count = 0;
    bool operator==(const ItemWord&) const = default;
};
int32_t packItemWord(ItemWord item);
ItemWord unpackItemWord(int32_t word);

// ---- settings word (NConfig): mode 28-31, type 24-27, size 16-23, effects 8-15, music 0-7 ----

struct Settings {
    int32_t controlMode = 0;
    int32_t joystickType = 0;
    int32_t joystickSize = 0;
    int32_t effectsVolume = 0;  // percent
    int32_t musicVolume = 0;    // percent
    bool operator==(const Settings&) const = default;
};
int32_t packSettings(const Settings& s);
Settings unpackSettings(int32_t word);
// A volume of 0.0 to 1.0 as whole percent, cut; values outside the range are held at its ends.
int32_t volumePercent(float volume);

// ---- hero list blob (HeroData): up to 20 little-endian int32 ids, 0 an empty entry ----

constexpr int kHeroSlots = 20;
using HeroList = std::array<int32_t, kHeroSlots>;
// Bytes past the 80 that the list holds are ignored.
HeroList decodeHeroData(std::string_view blob);
std::string encodeHeroData(std::span<const int32_t> ids);
// Puts the hero at the first empty entry; false when all are taken.
bool addHero(HeroList& heroes, int32_t heroId);

// ---- map grid text (MapDate) ----

// "cols,rows,<picture>.png,\n" then one line per row, top first, of three-digit block ids each
// followed by ','. Cells are row-major; missing cells count as empty (0), extra ones are ignored.
std::string formatMapText(int columns, int rows, std::string_view picture, std::span<const int32_t> cells);

// ---- leaderboard text ----

struct BoardRow {
    int place = 0;        // 1-based position in the text
    std::string first;    // field 1
    std::string third;    // field 3
    std::string fourth;   // field 4
    bool operator==(const BoardRow&) const = default;
};
// Rows end at a line feed, fields at a comma; the board ends at its first empty row.
std::vector<BoardRow> parseBoard(std::string_view text);

// ---- mask walk ----

// Bit b of mask word w names slot 32*w + b; values follow in slot order, one per set bit.
// Calls sink(slot, valueIndex) for every named slot below slotCount while values last. A slot at
// or past slotCount ends its word (the rest of the word takes no value); running out of values
// ends the walk. Returns the number of values used.
// Masks is any contiguous list of int32 words: a repeated message field, a vector, a span.
template <class Masks, class Sink>
int maskWalk(const Masks& masks, int valueCount, int slotCount, Sink&& sink) {
    const std::span<const int32_t> words(masks.data(), static_cast<size_t>(masks.size()));
    int used = 0;
    for (size_t w = 0; w < words.size(); ++w) {
        const uint32_t bits = static_cast<uint32_t>(words[w]);
        for (int b = 0; b < 32 && (bits >> b) != 0; ++b) {
            const int64_t slot = 32 * static_cast<int64_t>(w) + b;
            if (slot >= slotCount) break;
            if (((bits >> b) & 1u) == 0) continue;
            if (used >= valueCount) return used;
            sink(static_cast<int>(slot), used);
            ++used;
        }
    }
    return used;
}

// ---- heartbeat ----

constexpr int32_t kLastOrderId = 999999;
// One more than the last order id, and 1 after 999,999.
constexpr int32_t nextOrderId(int32_t last) { return (last < 0 || last >= kLastOrderId) ? 1 : last + 1; }

// Half the time from sending a heartbeat to reading its answer, in microseconds; a clock that
// went back gives 0, and a gap too long for an int32 gives the int32 maximum.
int32_t halfRoundTripUsec(int32_t sentSec, int32_t sentUsec, int64_t nowSec, int64_t nowUsec);

// The one-way delay the heartbeats carry: the first ten answers are sampled and the eleventh
// fixes their average; it stays 0 until then. This form works on storage the caller keeps
// (samples holds ten values).
void addDelaySample(int32_t* samples, int& count, int32_t& delay, int32_t halfRoundTrip);

class DelayMeter {
public:
    static constexpr int kSamples = 10;
    void addSample(int32_t halfRoundTrip);
    int32_t delayUsec() const { return delay_; }
    int samples() const { return count_; }

private:
    std::array<int32_t, kSamples> samples_{};
    int count_ = 0;
    int32_t delay_ = 0;
};

// ---- battle report ----

// NResult of ProtocolBattleReportInfo: 0 means this player won.
constexpr bool reportWon(int32_t result) { return result == 0; }

}  // namespace wire

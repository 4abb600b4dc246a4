// Packed words, blobs and texts: tables of inputs and the exact words they give.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "Protocol/Wire.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Lets the tables spell words in hex. A value with the top bit set does not fit int32_t, and
// braces would reject it as narrowing; the cast keeps the bits, so 0x80000000 becomes -2147483648.
constexpr int32_t w32(uint32_t bits) { return static_cast<int32_t>(bits); }

// The hex digits show the layout: one for type, one for seat, three for x, three for y. 300 is
// 0x12C and 200 is 0x0C8, so {2, 3, 300, 200} reads 2 3 12C 0C8.
TEST(ControlWord, PacksEachPartIntoItsBits) {
    struct Case {
        wire::ControlWord in;
        uint32_t word;
    } const cases[] = {
        {{2, 3, 300, 200}, 0x2312C0C8u},
        {{13, 1, 25, 3}, 0xD1019003u},   // a map block's column and row
        {{15, 7, 4095, 4095}, 0xF7FFFFFFu},
        {{8, 0, 0, 0}, 0x80000000u},     // type 8 makes the word negative, nothing else
        {{0, 0, 0, 0}, 0u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wire::packControlWord(c.in), w32(c.word)) << std::hex << c.word;
        EXPECT_EQ(wire::unpackControlWord(w32(c.word)), c.in) << std::hex << c.word;
    }
}

// Packing cuts a part to its width; it neither clamps nor reports. 5000 - 4096 leaves 904, type 16
// leaves 0 and seat 20 leaves 4, while the neighbouring parts come back as given.
TEST(ControlWord, OutOfRangePartsStayInTheirBits) {
    struct Case {
        wire::ControlWord in;
        wire::ControlWord back;
    } const cases[] = {
        {{1, 2, -1, 5}, {1, 2, 4095, 5}},    // a parked negative x
        {{1, 2, 5000, 5}, {1, 2, 904, 5}},   // past the 12 bits
        {{1, 2, 3, -1}, {1, 2, 3, 4095}},
        {{16, 2, 3, 4}, {0, 2, 3, 4}},
        {{-1, 2, 3, 4}, {15, 2, 3, 4}},
        {{1, 20, 3, 4}, {1, 4, 3, 4}},
    };
    for (const auto& c : cases) {
        const int32_t word = wire::packControlWord(c.in);
        EXPECT_EQ(wire::unpackControlWord(word), c.back) << c.in.type << "," << c.in.seat << "," << c.in.x << "," << c.in.y;
    }
}

// Positions in pixels follow the receiver's scale, but a map cell has the same column and row on
// any screen. 201 * 1.5 is 301.5 and gives 301. The factors are exact in binary, so no row hangs
// on float rounding.
TEST(ControlWord, ReceiverScalesOnlyPixelTypes) {
    struct Case {
        wire::ControlWord in;
        float scale;
        wire::ControlWord out;
    } const cases[] = {
        {{wire::kCtrlStop, 1, 300, 201}, 1.5f, {wire::kCtrlStop, 1, 450, 301}},  // cut, not rounded
        {{wire::kCtrlItem3, 1, 100, 100}, 0.75f, {wire::kCtrlItem3, 1, 75, 75}},
        {{12, 0, 10, 10}, 2.0f, {12, 0, 20, 20}},
        {{wire::kCtrlDestroyed, 2, 25, 3}, 1.5f, {wire::kCtrlDestroyed, 2, 25, 3}},  // a block's cell
        {{wire::kCtrlStateChange, 2, 7, 9}, 2.0f, {wire::kCtrlStateChange, 2, 7, 9}},
        {{0, 0, 10, 10}, 2.0f, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(wire::scaledForReceiver(c.in, c.scale), c.out) << c.in.type;
}

// An all-zero word is refused although its seat digit reads 0, while 0x00000001 passes as seat 0
// with something else set. Seat 8, in 0x08000000, is out of range.
TEST(ControlWord, ReceiversNeedAWordNamingSeatZeroToSeven) {
    const std::pair<uint32_t, bool> cases[] = {
        {0u, false}, {0x07000000u, true}, {0x08000000u, false}, {0x2312C0C8u, true},
        {0xF7FFFFFFu, true}, {0xF8000000u, false}, {0x00000001u, true}};
    for (auto [word, ok] : cases) EXPECT_EQ(wire::namesSeat(w32(word)), ok) << std::hex << word;
}

// A fire word has the room in the high half and the value in the low: 40000 is 0x9C40 and 500 is
// 0x01F4. A speed word has speed in bits 0-7, facing above it and the event number in the high
// half, so 50, 3 and 64999 give 0xFDE7 03 32.
TEST(ControlEvent, FireTypeAndSpeedWords) {
    struct Case {
        int32_t word, expected;
    } const cases[] = {
        {wire::packFireType(5, 6), w32(0x00050006u)},
        {wire::packFireType(wire::roomIdFromWire(40000), 500), w32(0x9C4001F4u)},
        {wire::packFireType(70000, 1), w32(0x11700001u)},       // only the low 16 bits of the room
        {wire::packFireType(5, -1), w32(0x0005FFFFu)},          // a negative value leaves the room alone
        {wire::packSpeedWord(50, 3, 64999), w32(0xFDE70332u)},
        {wire::packSpeedWord(300, 3, 1), w32(0x0001032Cu)},     // a speed past 8 bits leaves the facing alone
        {wire::packSpeedWord(0, 256 + 4, 0), w32(0x00000400u)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.word, c.expected) << std::hex << c.expected;
}

// The last valid number is followed by 0, and a number outside the range also restarts at 0, so -5
// does not step to -4.
TEST(ControlEvent, EventNumbersWrapAfter64999) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 2}, {64998, 64999}, {64999, 0}, {70000, 0}, {-5, 0}};
    for (auto [in, out] : cases) EXPECT_EQ(wire::nextEventNumber(in), out) << in;
}

TEST(ControlEvent, SurvivesTheWireAndKeepsFiftyExtras) {
    wire::ControlEvent sent;
    sent.word = {wire::kCtrlStateChange, 7, 0, 0};
    sent.roomId = 40000;  // bits as sent: the low 16 of the room id
    sent.value = 12;
    sent.subValue = wire::kStateHero;
    sent.facing = 0;
    sent.eventNumber = 64999;
    // Both halves differ from one entry to the next, so a shifted or swapped entry would show.
    // Entry 49 holds 120 - 49 = 71 and -49.
    for (int i = 0; i < 60; ++i) sent.extra.push_back(wire::packHalves(120 - i, -i));

    game::ProtocolUserCtrlEvent_1039 out;
    wire::fillControlEvent(sent, out);
    EXPECT_FALSE(out.has_tteventtimesec());
    game::ProtocolUserCtrlEventAck_1040 relayed;
    // The bytes of a 1039 are parsed as a 1040, which works only while the two messages keep the
    // same field numbers and types.
    ASSERT_EQ(wire::parseBody(relayed, wire::serializeBody(out)), wire::ParseOutcome::Complete);

    const wire::ControlEvent got = wire::readControlEvent(relayed);
    EXPECT_EQ(got.word, sent.word);
    EXPECT_EQ(got.roomId, 40000);
    EXPECT_EQ(got.value, 12);
    EXPECT_EQ(got.eventNumber, 64999);
    // An ASSERT, because the next lines index entry 49 and must not run on a shorter list.
    ASSERT_EQ(got.extra.size(), 50u);
    EXPECT_EQ(wire::lowHalf(got.extra[49]), 71);
    EXPECT_EQ(wire::signedHighHalf(got.extra[49]), -49);
    // Ten of the sixty extras were dropped on the way, so the original is cut to match before the
    // whole events are compared.
    sent.extra.resize(50);
    EXPECT_EQ(got, sent);
}

// The low half has to be masked before it is joined: the sign bits of -1 would otherwise wipe out
// the 5 above it. The same bits then read two ways, 0x9C40 as 40000 or as 40000 - 65536 = -25536.
TEST(Halves, SignedAndUnsignedReadings) {
    struct Case {
        int32_t low, high;
        uint32_t word;
        int32_t sLow, sHigh, uLow, uHigh;
    } const cases[] = {
        {-1, 5, 0x0005FFFFu, -1, 5, 65535, 5},
        {3, -2, 0xFFFE0003u, 3, -2, 3, 65534},
        {-1, -1, 0xFFFFFFFFu, -1, -1, 65535, 65535},
        {40000, 0, 0x00009C40u, -25536, 0, 40000, 0},  // too wide for a half: wraps inside it
        {120, 5, 0x00050078u, 120, 5, 120, 5},          // hit points 120, defence 5
    };
    for (const auto& c : cases) {
        const int32_t w = wire::packHalves(c.low, c.high);
        EXPECT_EQ(w, w32(c.word)) << std::hex << c.word;
        EXPECT_EQ(wire::signedLowHalf(w), c.sLow);
        EXPECT_EQ(wire::signedHighHalf(w), c.sHigh);
        EXPECT_EQ(wire::lowHalf(w), c.uLow);
        EXPECT_EQ(wire::highHalf(w), c.uHigh);
    }
    // The outer parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(wire::unpackPoint16(wire::packPoint16({-76, 152})), (wire::Point16{-76, 152}));
}

// Four bytes, the first member lowest: {5, 0, 3, 20} is 14 03 00 05. The third is sign-extended on
// reading, the others are not. Too wide a value keeps its low byte: 300 gives 44, 600 gives 88,
// and -129 gives 0x7F, which reads back as 127.
TEST(MonsterWords, ActionWord) {
    struct Case {
        wire::MonsterWord in;
        uint32_t word;
        wire::MonsterWord back;
    } const cases[] = {
        {{5, 0, 3, 20}, 0x14030005u, {5, 0, 3, 20}},
        {{1, 2, -1, 200}, 0xC8FF0201u, {1, 2, -1, 200}},  // tiles signed; negative word
        {{255, 255, 127, 255}, 0xFF7FFFFFu, {255, 255, 127, 255}},
        {{300, 0, 0, 0}, 0x0000002Cu, {44, 0, 0, 0}},     // only monsters 0..255 can be named
        {{7, 600, 0, 0}, 0x00005807u, {7, 88, 0, 0}},     // duration cut to 8 bits
        {{7, 0, -129, 0}, 0x007F0007u, {7, 0, 127, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wire::packMonsterWord(c.in), w32(c.word)) << std::hex << c.word;
        EXPECT_EQ(wire::unpackMonsterWord(w32(c.word)), c.back) << std::hex << c.word;
    }
}

// The member order differs between these words: a show word keeps its first member in the low
// half, an item word in the high half. So {7, 2} gives 0x00020007, but {501, 3} gives 0x01F50003.
TEST(MonsterWords, FireShowAndItemWords) {
    struct Case {
        int32_t word;
        uint32_t expected;
    } const cases[] = {
        {wire::packMonsterFire(wire::kMonsterWeaponFireHigh, 101), 0x00020065u},
        {wire::packMonsterFire(wire::kDown, 2001), 0x000507D1u},
        {wire::packMonsterFire(0, wire::kLeft), 0x00000002u},   // a move: direction only
        {wire::packMonsterShow({7, 2}), 0x00020007u},
        {wire::packMonsterShow({70000, 1}), 0x00011170u},
        {wire::packItemWord({501, 3}), 0x01F50003u},
        {wire::packItemWord({501, 300}), 0x01F5002Cu},           // a count past 8 bits stays in them
        {wire::packItemWord({-1, 1}), 0xFFFF0001u},
        {wire::packItemWord({0, 0}), 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(c.word, w32(c.expected)) << std::hex << c.expected;
    // The high half is read unsigned here, so 0xFFFF is 65535 and not -1.
    EXPECT_EQ(wire::unpackMonsterShow(w32(0xFFFF0010u)), (wire::MonsterShow{16, 65535}));
    EXPECT_EQ(wire::unpackItemWord(w32(0x01F5FF03u)), (wire::ItemWord{501, 3}));  // bits 8-15 not part of it
}

// Two four-bit parts, then three bytes: {1, 2, 60, 50, 40} is 1 2 3C 32 28. The top part needs an
// unsigned shift, since a signed one would read 8 back as -8. Part two given as 17 keeps 1, and
// its carry does not reach the part above.
TEST(Settings, WordLayout) {
    struct Case {
        wire::Settings in;
        uint32_t word;
        wire::Settings back;
    } const cases[] = {
        {{0, 0, 0, 100, 100}, 25700u, {0, 0, 0, 100, 100}},
        {{1, 2, 60, 50, 40}, 0x123C3228u, {1, 2, 60, 50, 40}},
        {{8, 0, 0, 0, 0}, 0x80000000u, {8, 0, 0, 0, 0}},         // negative word, mode read unsigned
        {{15, 15, 255, 255, 255}, 0xFFFFFFFFu, {15, 15, 255, 255, 255}},
        {{0, 0, 0, 300, -1}, 0x00002CFFu, {0, 0, 0, 44, 255}},    // no spill into the size
        {{0, 17, 0, 0, 0}, 0x01000000u, {0, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wire::packSettings(c.in), w32(c.word)) << std::hex << c.word;
        EXPECT_EQ(wire::unpackSettings(w32(c.word)), c.back) << std::hex << c.word;
    }
}

// The fraction is cut, so 0.999 gives 99, and the result stays within 0 to 100. NaN needs care: it
// fails ordered comparisons, and converting it to an integer is undefined, so it has its own
// result, 0.
TEST(Settings, VolumePercent) {
    const std::pair<float, int32_t> cases[] = {
        {0.0f, 0}, {0.5f, 50}, {0.999f, 99}, {1.0f, 100}, {1.5f, 100}, {-0.1f, 0}, {std::nanf(""), 0}};
    for (auto [v, p] : cases) EXPECT_EQ(wire::volumePercent(v), p) << v;
}

TEST(HeroData, DecodesLittleEndianIdsUpToTwenty) {
    struct Case {
        const char* what;
        // Built with an explicit length below, because a plain literal would end at its first zero
        // byte.
        std::string blob;
        std::vector<int32_t> first;  // the rest are 0
    } const cases[] = {
        {"empty", "", {}},
        {"two ids", std::string("\x03\0\0\0\x09\0\0\0", 8), {3, 9}},
        {"negative and wide ids", std::string("\xff\xff\xff\xff\x01\x02\x03\x04", 8), {-1, 0x04030201}},
        {"a partial last entry takes its bytes", std::string("\x05\0\0\0\x01\x02", 6), {5, 0x0201}},
    };
    // Each id takes four bytes, lowest first, so 01 02 03 04 is 0x04030201. Bytes missing from a
    // last entry count as zero: 01 02 alone gives 0x0201.
    for (const auto& c : cases) {
        wire::HeroList expected{};
        std::copy(c.first.begin(), c.first.end(), expected.begin());
        EXPECT_EQ(wire::decodeHeroData(c.blob), expected) << c.what;
    }

    std::vector<int32_t> ids;
    for (int i = 1; i <= 21; ++i) ids.push_back(i * 1000);
    const std::string blob = wire::encodeHeroData(ids) + "\x07\0\0\0";  // 84 bytes given
    // Twenty ids of four bytes; the twenty-first, 21000, is dropped on encoding.
    EXPECT_EQ(wire::encodeHeroData(ids).size(), 80u);
    const wire::HeroList heroes = wire::decodeHeroData(blob);
    EXPECT_EQ(heroes[0], 1000);
    EXPECT_EQ(heroes[19], 20000);
}

// Zero means an empty entry, so in {3, 0, 9} the new id goes into the gap at index 1, not after
// the 9. A full list returns false, and the count shows that no entry was overwritten.
TEST(HeroData, RecruitFillsTheFirstEmptyEntry) {
    wire::HeroList heroes{};
    heroes[0] = 3;
    heroes[2] = 9;
    EXPECT_TRUE(wire::addHero(heroes, 11));
    EXPECT_EQ(heroes[1], 11);
    heroes.fill(4);
    EXPECT_FALSE(wire::addHero(heroes, 12));
    EXPECT_EQ(std::count(heroes.begin(), heroes.end(), 12), 0);
}

// Width comes first, then height, and cells are read row by row as three digits and a comma. Cells
// the input lacks are written 000. A negative width counts as 0, but the five rows still give
// their line ends, hence six in the last text.
TEST(MapText, LayoutOfTheGrid) {
    const int32_t cells[] = {0, 12, 345, 7};
    EXPECT_EQ(wire::formatMapText(2, 2, "scene_a", cells), "2,2,scene_a.png,\n000,012,\n345,007,\n");
    const int32_t few[] = {1};
    EXPECT_EQ(wire::formatMapText(3, 1, "s", few), "3,1,s.png,\n001,000,000,\n");
    EXPECT_EQ(wire::formatMapText(0, 0, "s", {}), "0,0,s.png,\n");
    EXPECT_EQ(wire::formatMapText(-2, 5, "s", cells), "0,5,s.png,\n\n\n\n\n\n");
}

// Rows are numbered from 1 and the second field is not kept. An empty line ends the table, so a
// leading one gives no rows at all, whereas ",,," is not empty and makes a row of empty texts.
// Missing fields become empty, and a fifth is ignored.
TEST(Board, RowsAndShownFields) {
    using Rows = std::vector<wire::BoardRow>;
    struct Case {
        const char* text;
        Rows rows;
    } const cases[] = {
        {"", {}},
        {"A,B,C,D\n\nE,F,G,H", {{1, "A", "C", "D"}}},
        {"A", {{1, "A", "", ""}}},
        {"A,B,C,D,E", {{1, "A", "C", "D"}}},
        {"A,B,C,D\nE,F,G,H\n", {{1, "A", "C", "D"}, {2, "E", "G", "H"}}},
        {"\nA,B,C,D", {}},
        {"A,,C\n,,,", {{1, "A", "C", ""}, {2, "", "", ""}}},
        {"名字,x,一,二", {{1, "名字", "一", "二"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(wire::parseBoard(c.text), c.rows) << c.text;
}

// Set bits take values in order, and the slot is word * 32 + bit. 37 is 32 + 4 + 1, so values 0, 1
// and 2 go to slots 0, 2 and 5. In the second word 0x40000 is bit 18, slot 50, the last of 51;
// 0x80000 is slot 51 and is refused.
TEST(MaskWalk, NamesSlotsInOrderWithinTheBound) {
    using Writes = std::vector<std::pair<int, int>>;  // (slot, value index)
    struct Case {
        const char* what;
        int slots;
        std::vector<int32_t> masks;
        int values;
        Writes writes;
    } const cases[] = {
        {"bits 0 and 2", 51, {0x5}, 2, {{0, 0}, {2, 1}}},
        {"a zero word takes nothing", 51, {0, 0x1}, 1, {{32, 0}}},
        {"values run out", 51, {0x7}, 2, {{0, 0}, {1, 1}}},
        {"values left over", 51, {0x3}, 3, {{0, 0}, {1, 1}}},
        {"past entry 50 and later words", 51, {0, 0x80000, 0x1}, 1, {}},
        {"entry 50 is the last", 51, {0, 0x40000}, 1, {{50, 0}}},
        {"mail slot 49 is the last", 50, {0, 0x20000}, 1, {{49, 0}}},
        {"mail slot 50 takes nothing", 50, {0, 0x40000}, 1, {}},
        {"backpack bound 40", 40, {0, 0x100}, 1, {}},
        {"union attributes", 6, {37}, 3, {{0, 0}, {2, 1}, {5, 2}}},
        {"a full word against six slots", 6, {-1}, 10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"bit 31 of a word", 64, {w32(0x80000000u)}, 1, {{31, 0}}},
        {"the second word past the bound", 32, {w32(0x80000001u), 0x1}, 3, {{0, 0}, {31, 1}}},
        {"no slots", 0, {0x1}, 1, {}},
        {"negative bound", -3, {0x1}, 1, {}},
        {"no masks", 51, {}, 4, {}},
    };
    for (const auto& c : cases) {
        Writes got;
        const int used = wire::maskWalk(c.masks, c.values, c.slots, [&](int slot, int v) { got.emplace_back(slot, v); });
        EXPECT_EQ(got, c.writes) << c.what;
        // The walk returns how many values it used, which can be fewer than were given when the
        // bits or the slots run out.
        EXPECT_EQ(used, static_cast<int>(c.writes.size())) << c.what;
    }
}

TEST(MaskWalk, AppliesAnAttributeSync) {
    game::ProtocolPlayerBaseAttrSyncPacket_1043 sync;
    sync.add_attrmask(0x5);
    sync.add_attrmask(0x40000);
    for (int v : {10, 20, 30, 40}) sync.add_attrvalue(v);
    std::array<int32_t, 51> attrs{};
    // A filler that no value equals, so an untouched slot can be told from one set to 0. The masks
    // name slots 0, 2 and 50, the value 40 is left over, and 51 - 3 = 48 fillers remain.
    attrs.fill(-7);
    wire::maskWalk(sync.attrmask(), sync.attrvalue_size(), static_cast<int>(attrs.size()),
                   [&](int slot, int v) { attrs[slot] = sync.attrvalue(v); });
    EXPECT_EQ(attrs[0], 10);
    EXPECT_EQ(attrs[1], -7);
    EXPECT_EQ(attrs[2], 20);
    EXPECT_EQ(attrs[50], 30);
    EXPECT_EQ(std::count(attrs.begin(), attrs.end(), -7), 48);
}

// The kept id is the low 16 bits: 65541 - 65536 = 5. The comparison uses the whole incoming
// number, so 65541 does not match the 5 kept from it, and -25536 does not match 40000 although
// their low 16 bits are equal.
TEST(RoomId, SixteenUnsignedBits) {
    const std::pair<int32_t, uint16_t> cases[] = {{0, 0},         {32767, 32767}, {32768, 32768}, {40000, 40000},
                                                  {65535, 65535}, {65536, 0},     {65541, 5},     {-1, 65535}};
    for (auto [wireId, kept] : cases) EXPECT_EQ(wire::roomIdFromWire(wireId), kept) << wireId;
    EXPECT_TRUE(wire::isCurrentRoom(wire::roomIdFromWire(5), 5));
    EXPECT_TRUE(wire::isCurrentRoom(wire::roomIdFromWire(40000), 40000)) << "out and back unchanged";
    EXPECT_EQ(wire::roomIdToWire(wire::roomIdFromWire(40000)), 40000);
    EXPECT_FALSE(wire::isCurrentRoom(wire::roomIdFromWire(40000), -25536));
    EXPECT_FALSE(wire::isCurrentRoom(wire::roomIdFromWire(65541), 65541));
}

// The swap undoes itself, 2 with 3 and 4 with 5; other values pass through unchanged.
TEST(Directions, RedSideSwaps) {
    const std::pair<int32_t, int32_t> cases[] = {{2, 3}, {3, 2}, {4, 5}, {5, 4}, {0, 0}, {1, 1}, {6, 6}};
    for (auto [d, other] : cases) EXPECT_EQ(wire::otherSideDirection(d), other) << d;
}

// Counting restarts at 1, not 0, after 999999 and for a last id outside the range.
TEST(Heartbeat, OrderIdWrapsToOne) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 2}, {999998, 999999}, {999999, 1}, {-1, 1}, {2000000, 1}};
    for (auto [last, next] : cases) EXPECT_EQ(wire::nextOrderId(last), next) << last;
}

// From 100.9 s to 101.1 s is 1000000 - 800000 = 200000 microseconds, half of it 100000. A negative
// span gives 0 and a long one stops at the int32 limit. In the last row, seconds times a million
// would overflow 64 bits, so the limit has to be applied before multiplying.
TEST(Heartbeat, HalfRoundTrip) {
    struct Case {
        int32_t sentSec, sentUsec;
        int64_t nowSec, nowUsec;
        int32_t half;
    } const cases[] = {
        {100, 0, 100, 500000, 250000},
        {100, 900000, 101, 100000, 100000},  // the microseconds borrow from the seconds
        {0, 0, 0, 3, 1},                     // cut toward zero
        {101, 0, 100, 0, 0},                 // a clock that went back
        {0, 0, 1000000, 0, 2147483647},      // too long for an int32
        {-2147483647 - 1, 0, int64_t{1} << 62, 0, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(wire::halfRoundTripUsec(c.sentSec, c.sentUsec, c.nowSec, c.nowUsec), c.half);
}

// Samples 100 to 900 and then 1009 add up to 5509, and a tenth of that is cut to 550. The delay
// reads 0 until the eleventh call, whose own value is not counted; later calls change nothing.
TEST(Heartbeat, DelayIsTheAverageOfTheFirstTenAnswers) {
    wire::DelayMeter meter;
    for (int i = 1; i <= 10; ++i) {
        meter.addSample(i * 100 + (i == 10 ? 9 : 0));
        EXPECT_EQ(meter.delayUsec(), 0) << i;
    }
    meter.addSample(1);  // the eleventh fixes the average, integer division
    EXPECT_EQ(meter.delayUsec(), 550);
    meter.addSample(99999);
    EXPECT_EQ(meter.delayUsec(), 550);
    EXPECT_EQ(meter.samples(), 10);

    // Ten such samples add up to 21474836470, far past an int32, so the running sum needs a wider
    // type.
    wire::DelayMeter big;
    for (int i = 0; i < 11; ++i) big.addSample(2147483647);
    EXPECT_EQ(big.delayUsec(), 2147483647);  // the sum does not overflow
}

}  // namespace

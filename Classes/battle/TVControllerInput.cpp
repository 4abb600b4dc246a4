/*
 * Turns controller and phone remote input into decisions and leaves applying them to
 * TVGameController. Two tables bring engine buttons and axes into one set of codes, and a third
 * maps a code to its KeyAction for press or release, with or without pointer mode. The stick rules
 * and the datagram packing are plain functions of their arguments, so nothing here keeps state
 * between calls.
 */
#include "battle/TVControllerInput.h"

#include <cmath>

namespace tv {

namespace {

using B = eng::ControllerButton;
using A = eng::ControllerAxis;

struct ButtonCode {
    B button;
    int code;
};
// The engine numbers buttons by their place on the pad; the remote's codes name the same places.
constexpr ButtonCode kButtons[] = {
    {B::A, kKeyA},          {B::B, kKeyB},           {B::X, kKeyX},
    {B::Y, kKeyY},          {B::DpadUp, kKeyUp},     {B::DpadDown, kKeyDown},
    {B::DpadLeft, kKeyLeft}, {B::DpadRight, kKeyRight}, {B::LeftShoulder, kKeyLeftShoulder},
    {B::RightShoulder, kKeyRightShoulder}, {B::LeftStick, kKeyLeftThumb}, {B::RightStick, kKeyRightThumb},
    {B::Start, kKeyStart},  {B::Back, kKeySelect},   {B::Guide, kKeyPause},
};

struct AxisCode {
    A axis;
    int code;
};
constexpr AxisCode kAxes[] = {
    {A::LeftX, kAxisLeftX},   {A::LeftY, kAxisLeftY},           {A::RightX, kAxisRightX},
    {A::RightY, kAxisRightY}, {A::TriggerLeft, kAxisLeftTrigger}, {A::TriggerRight, kAxisRightTrigger},
};

constexpr KeyAction kNone{};
constexpr KeyAction Pad(int code, float vx = 0, float vy = 0) { return {KeyAction::kPad, code, vx, vy, 0}; }
constexpr KeyAction PointerX(float v) { return {KeyAction::kPointerX, 0, 0, 0, v}; }
constexpr KeyAction PointerY(float v) { return {KeyAction::kPointerY, 0, 0, 0, v}; }
constexpr KeyAction Just(KeyAction::Kind k) { return {k, 0, 0, 0, 0}; }

// One row per key: down, down in pointer mode, up, up in pointer mode.
struct KeyRow {
    int code;
    KeyAction down, downPointer, up, upPointer;
};
constexpr float kPointerKeySpeed = 0.4f;
// A key without a row, such as kKeyLeftThumb or kKeyPause, does nothing. Pad codes 2 to 5 are the
// same directions DecideStick yields, and 1 is the stop, sent when a direction key is released
// outside pointer mode.
constexpr KeyRow kKeys[] = {
    {kKeyA, Pad(6), Pad(6), kNone, kNone},
    {kKeyB, Pad(10), Pad(10), kNone, kNone},
    {kKeyX, Pad(8), Pad(8), kNone, kNone},
    {kKeyY, Pad(9), Pad(9), kNone, kNone},
    {kKeyUp, Pad(4, 0.1f, 0.9f), PointerY(kPointerKeySpeed), Pad(1), PointerY(0)},
    {kKeyDown, Pad(5, 0.1f, -0.9f), PointerY(-kPointerKeySpeed), Pad(1), PointerY(0)},
    {kKeyLeft, Pad(2, -0.9f, 0.1f), PointerX(-kPointerKeySpeed), Pad(1), PointerX(0)},
    {kKeyRight, Pad(3, 0.9f, 0.1f), PointerX(kPointerKeySpeed), Pad(1), PointerX(0)},
    {kKeyTouch, Just(KeyAction::kTouchBegin), Just(KeyAction::kTouchBegin), Just(KeyAction::kTouchEnd),
     Just(KeyAction::kTouchEnd)},
    {kKeyRightShoulder, Pad(7), Pad(7), kNone, kNone},
    {kKeyPointerMode, Just(KeyAction::kTogglePointerMode), Just(KeyAction::kTogglePointerMode), kNone, kNone},
    {kKeyExit, Just(KeyAction::kExitDialog), Just(KeyAction::kExitDialog), kNone, kNone},
};

const KeyRow* rowOf(int code) {
    for (const KeyRow& r : kKeys)
        if (r.code == code) return &r;
    return nullptr;
}

// Builds the word byte by byte, so the host's byte order and alignment do not matter: E8 03 00 00
// gives 1000. Bytes at or past length count as 0. The shifts run on uint32_t because the top byte
// may set the sign bit.
int32_t readWord(const unsigned char* bytes, size_t length, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        if (at + i < length) v |= uint32_t(bytes[at + i]) << (8 * i);
    return int32_t(v);
}

void writeWord(unsigned char* out, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// 0 can stand for "no code" because the real codes start at 1000.
int KeyCodeOf(eng::ControllerButton b) {
    for (const ButtonCode& c : kButtons)
        if (c.button == b) return c.code;
    return 0;
}

int AxisCodeOf(eng::ControllerAxis a) {
    for (const AxisCode& c : kAxes)
        if (c.axis == a) return c.code;
    return 0;
}

KeyAction KeyDownAction(int code, bool pointerMode) {
    const KeyRow* r = rowOf(code);
    return r ? (pointerMode ? r->downPointer : r->down) : kNone;
}

KeyAction KeyUpAction(int code, bool pointerMode) {
    const KeyRow* r = rowOf(code);
    return r ? (pointerMode ? r->upPointer : r->up) : kNone;
}

// The ranges are 1007 to 1016 and 1019 to 1023, which leaves out the axes, the triggers and kKeyC.
// An accepted code may still lack a row in kKeys, as kKeyZ does, and then has no effect.
bool RemoteKeyAccepted(int code) {
    return code == kKeyA || code == kKeyB || (code >= kKeyX && code <= kKeyRightShoulder) ||
           (code >= kKeyLeftThumb && code <= kKeyPause);
}

// Positive y means up here, so onAxisEvent negates the engine's value first. For (-0.8, 0.3) the x
// part is larger and negative, giving 2; (0.5, 0.5) gives neither a direction nor a stop.
StickStep DecideStick(float x, float y) {
    StickStep s;
    // Back at rest is a stop only: a direction from a stick settling would twitch the hero.
    if (std::fabs(x) < kStickRest && std::fabs(y) < kStickRest) {
        s.stop = true;
        return s;
    }
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax > ay) s.direction = x < 0 ? 2 : 3;
    else if (ay > ax) s.direction = y < 0 ? 5 : 4;
    return s;
}

// The exact opposite of the rest test in DecideStick, with the same threshold: 0.1 itself counts
// as deflected in both.
bool StickDeflected(float x, float y) { return std::fabs(x) >= kStickRest || std::fabs(y) >= kStickRest; }

Datagram ReadDatagram(const unsigned char* bytes, size_t length) {
    // A null buffer is read as an empty one, giving four zero words.
    if (!bytes) length = 0;
    Datagram d;
    d.type = readWord(bytes, length, 0);
    d.word = readWord(bytes, length, 4);
    d.x = readWord(bytes, length, 8);
    d.y = readWord(bytes, length, 12);
    return d;
}

std::array<unsigned char, kDatagramBytes> WriteDatagram(const Datagram& d) {
    std::array<unsigned char, kDatagramBytes> out{};
    writeWord(&out[0], d.type);
    writeWord(&out[4], d.word);
    writeWord(&out[8], d.x);
    writeWord(&out[12], d.y);
    return out;
}

}  // namespace tv

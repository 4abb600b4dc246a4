#pragma once
// What the TV controller decides, kept apart from the layer that applies it: the key table (the
// controller's and the phone remote's key codes 1000 to 1023), the engine's buttons and axes in
// those codes, the left stick's step and the phone remote's 16-byte datagrams.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/Input.h"

namespace tv {

// Key and axis codes shared by the controller and the phone remote.
enum KeyCode : int {
    kAxisLeftX = 1000, kAxisLeftY = 1001, kAxisRightX = 1002, kAxisRightY = 1003,
    kKeyA = 1004, kKeyB = 1005, kKeyC = 1006, kKeyX = 1007, kKeyY = 1008, kKeyZ = 1009,
    kKeyUp = 1010, kKeyDown = 1011, kKeyLeft = 1012, kKeyRight = 1013, kKeyCentre = 1014,
    kKeyLeftShoulder = 1015, kKeyRightShoulder = 1016, kAxisLeftTrigger = 1017, kAxisRightTrigger = 1018,
    kKeyLeftThumb = 1019, kKeyRightThumb = 1020, kKeyStart = 1021, kKeySelect = 1022, kKeyPause = 1023,
};
constexpr int kKeyTouch = kKeyLeftShoulder;  // a touch at the pointer
constexpr int kKeyPointerMode = kKeyStart;  // the d-pad moves the pointer instead of the hero
constexpr int kKeyExit = kKeySelect;        // the exit confirmation

// The engine's controller buttons and axes in the codes above; 0 for none.
int KeyCodeOf(eng::ControllerButton b);
int AxisCodeOf(eng::ControllerAxis a);

// One key's effect. kPad fires a HUD pad event (code, vx, vy); kPointerX / kPointerY set one
// component of the pointer speed to `speed`.
struct KeyAction {
    enum Kind { kNothing, kPad, kPointerX, kPointerY, kTouchBegin, kTouchEnd, kTogglePointerMode, kExitDialog };
    Kind kind = kNothing;
    int pad = 0;
    float vx = 0, vy = 0;
    float speed = 0;
};
KeyAction KeyDownAction(int code, bool pointerMode);
KeyAction KeyUpAction(int code, bool pointerMode);

// Key codes the phone remote may press (type-1 datagrams); it never sends a key-up.
bool RemoteKeyAccepted(int code);

// The left stick's frame step: the stop when it is back within the rest zone on both axes,
// otherwise the direction (2 left, 3 right, 4 up, 5 down) of its larger component, or 0 on a tie.
constexpr float kStickRest = 0.1f;
struct StickStep {
    int direction = 0;
    bool stop = false;
};
StickStep DecideStick(float x, float y);
// A deflection beyond the rest zone wakes the stick; noise around rest does not.
bool StickDeflected(float x, float y);

// The phone remote's datagram: four 32-bit little-endian words; words past the end read as 0,
// bytes after the fourth word are ignored.
enum DatagramType : int32_t { kProbe = 0, kKey = 1, kPointerSpeed = 2, kPointer = 3, kProbeAnswer = 4 };
enum PointerSubType : int32_t { kPointerAnchor = 0, kPointerMove = 1, kPointerAnchor2 = 2, kPointerClick = 3 };
struct Datagram {
    int32_t type = 0;
    int32_t word = 0;  // the key code (type 1) or the sub-type (type 3)
    int32_t x = 0, y = 0;
};
constexpr size_t kDatagramBytes = 16;
Datagram ReadDatagram(const unsigned char* bytes, size_t length);
std::array<unsigned char, kDatagramBytes> WriteDatagram(const Datagram& d);

}  // namespace tv

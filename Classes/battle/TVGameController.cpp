/*
 * Feeds three input sources into one key map: controller events, the back key and the remote's
 * datagrams end in DoKeyDownEvent, DoKeyUpEvent or a few stored speeds and stick values. Event
 * handlers mostly store state, and update() acts on it once a frame: it moves the pointer, repeats
 * the stick's direction, then reads at most one datagram. Layers share the socket and the pointer
 * mode through globals, and a live count decides who closes the socket. Pointer clicks are posted
 * to the engine's dispatcher as touches, with one simulated touch down at a time per layer.
 */
#include "battle/TVGameController.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/ExitGameLayer.h"
#include "battle/InputLayer.h"
#include "battle/TVControllerInput.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"
#include "ui/WidgetSupport.h"

using namespace eng;

int VJoyStickSocket = -1;
bool bSwitchPadBeMouse = false;
bool bTvClickEnterGame = false;

namespace {

int g_liveControllers = 0;  // the layers sharing the remote's socket
int g_nextPointerTouch = TVGameController::kFirstPointerTouchID;

int nextPointerTouchID() {
    // Restarts before the increment could overflow a signed int, so 0x7fffffff itself is not
    // handed out.
    if (g_nextPointerTouch == 0x7fffffff) g_nextPointerTouch = TVGameController::kFirstPointerTouchID;
    return g_nextPointerTouch++;
}

}  // namespace

// The whole value must parse as a number from 0 to 65535. An empty value, "80a" or "70000" falls
// back to 7878, while 0 is kept and lets the system choose a port.
int TvRemotePort() {
    if (const char* v = std::getenv("TB_TV_REMOTE_PORT"); v && *v) {
        int port = 0;
        const char* end = v + std::strlen(v);
        auto [p, ec] = std::from_chars(v, end, port);
        if (ec == std::errc() && p == end && port >= 0 && port <= 65535) return port;
    }
    return 7878;
}

TVGameController* TVGameController::create() { return makeRef<TVGameController>(); }

bool TVGameController::init() {
    if (!BaseLayer::init()) return false;
    Director* director = Director::getInstance();
    sizeScreen = sizeWin = director->getWinSize();
    ptVisibleOrigin = director->getVisibleOrigin();

    auto* keys = KeyboardListener::create();
    keys->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    addEventListener(keys);
    // TouchBegan answers false, so this layer does not claim touches for itself, and the ones it
    // simulates are left to other listeners.
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });

    // The picture may fail to load without failing init; the pointer methods therefore check
    // pPointer before using it.
    if ((pPointer = Sprite::create("mouse.png"))) {
        pPointer->setPosition(sizeScreen.width / 2, sizeScreen.height / 2);
        addChild(pPointer, kPointerZ);
    }

    pControllerListener = ControllerListener::create();
    pControllerListener->onConnected = [this](int c) { onConnectController(c); };
    pControllerListener->onDisconnected = [this](int c) { onDisconnectedController(c); };
    pControllerListener->onKeyDown = [this](int c, ControllerButton b) { onKeyDown(c, b); };
    pControllerListener->onKeyUp = [this](int c, ControllerButton b) { onKeyUp(c, b); };
    pControllerListener->onAxis = [this](int c, ControllerAxis a, float v) { onAxisEvent(c, a, v); };
    addEventListener(pControllerListener);

    // Counted only once BaseLayer::init has succeeded. bSharesSocket records that, so the
    // destructor of a layer whose init failed early does not lower the count and close a socket
    // others still use.
    ++g_liveControllers;
    bSharesSocket = true;
    // A failure here leaves VJoyStickSocket at -1 and does not fail init; the next layer to be
    // created tries again.
    CreateVJoyStockSocket();
    scheduleUpdate();
    const int port = BoundRemotePort();
    gamelog::write("screen", std::string("TVGameController remote=") +
                                 (port ? "0.0.0.0:" + std::to_string(port) : std::string("none")));
    return true;
}

TVGameController::~TVGameController() {
    // The layers own the socket together: the last one gone closes it.
    if (bSharesSocket && --g_liveControllers == 0 && VJoyStickSocket >= 0) {
        close(VJoyStickSocket);
        VJoyStickSocket = -1;
    }
}

void TVGameController::onExit() {
    // A simulated touch still down would keep its claimer waiting for an end that never comes.
    if (bPointerTouchDown) {
        // Cleared before the event is posted, so a release arriving afterwards finds no touch down
        // and posts no second end.
        bPointerTouchDown = false;
        Director::getInstance()->getEventDispatcher()->post(
            InputEvent(InputEvent::Kind::TouchCancelled, nPointerTouchID, pointerInGL()));
    }
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// The frame time is ignored, so pointer speeds are per frame. The remote is read last, so a speed
// it sends first moves the pointer on the next frame.
void TVGameController::update(float) {
    if (fPointerVX != 0 || fPointerVY != 0) UpdateMousePoint();
    if (bStickActive) UpdateJoystick();
    RecvMessage();
}

// ------------------------------------------------------------------ controller and keyboard

// On the phone the controller is asked to report the back and menu keys itself, so that they do
// not also arrive as the device's keys. The engine already reports a controller's buttons apart
// from the keyboard, so there is nothing to ask here.
void TVGameController::onConnectController(int) {}

void TVGameController::onKeyDown(int controller, ControllerButton key) {
    onConnectController(controller);
    // Buttons without a code give 0 and are dropped.
    if (int code = tv::KeyCodeOf(key)) DoKeyDownEvent(code);
}

void TVGameController::onKeyUp(int controller, ControllerButton key) {
    onConnectController(controller);
    if (int code = tv::KeyCodeOf(key)) DoKeyUpEvent(code);
}

void TVGameController::onAxisEvent(int controller, ControllerAxis axis, float v) {
    onConnectController(controller);
    // Values are only stored here; update() uses them each frame, because a stick held still need
    // not send further events. The right stick drives the pointer whatever the pointer mode is.
    // Triggers have codes but end in the default case.
    switch (tv::AxisCodeOf(axis)) {
    case tv::kAxisLeftX: fStickX = v; break;
    case tv::kAxisLeftY: fStickY = -v; break;  // the engine's y grows downwards
    case tv::kAxisRightX: fPointerVX = v; break;
    case tv::kAxisRightY: fPointerVY = -v; break;
    default: return;
    }
    // Only sets the flag. Clearing it is left to UpdateJoystick, so that a stick returning to rest
    // still gets its stop event.
    if (tv::StickDeflected(fStickX, fStickY)) bStickActive = true;
}

void TVGameController::onKeyReleased(KeyCode key) {
    if (key == KeyCode::Escape) ShowExitGameDialog();  // the back key
}

// ------------------------------------------------------------------ key map

void TVGameController::DoKeyDownEvent(int code) {
    // Both conditions are needed: the tag says the help screen was opened, the flag that its
    // picture is still up. The key is used up by leaving the screen and does not reach the key
    // map. The tag is reset first, so another key before the scene changes is handled normally.
    if (nPlayerInPlayerTag == kHelpScreen && bTvClickEnterGame) {
        nPlayerInPlayerTag = -1;
        if (auto& first = GetStartupHooks().firstScene)
            if (Scene* s = first()) Director::getInstance()->replaceScene(s);
        return;
    }
    applyKey(code, true);
}

void TVGameController::DoKeyUpEvent(int code) { applyKey(code, false); }

void TVGameController::applyKey(int code, bool down) {
    const tv::KeyAction a = down ? tv::KeyDownAction(code, bSwitchPadBeMouse) : tv::KeyUpAction(code, bSwitchPadBeMouse);
    switch (a.kind) {
    case tv::KeyAction::kNothing: break;
    case tv::KeyAction::kPad: firePad(a.pad, a.vx, a.vy); break;
    case tv::KeyAction::kPointerX: fPointerVX = a.speed; break;
    case tv::KeyAction::kPointerY: fPointerVY = a.speed; break;
    case tv::KeyAction::kTouchBegin: beginPointerTouch(); break;
    case tv::KeyAction::kTouchEnd: endPointerTouch(); break;
    case tv::KeyAction::kTogglePointerMode: bSwitchPadBeMouse = !bSwitchPadBeMouse; break;
    case tv::KeyAction::kExitDialog: ShowExitGameDialog(); break;
    }
}

void TVGameController::firePad(int code, float vx, float vy) {
    if (InputLayer* hud = GetRunningInputLayer()) hud->FireEvent(code, vx, vy);
}

// ------------------------------------------------------------------ pointer and simulated touch

Vec2 TVGameController::pointerInGL() const {
    // Without a pointer picture this is the origin. Otherwise the sprite's position, which is
    // relative to this layer, is converted to the world coordinates the touch events carry.
    if (!pPointer) return {};
    return convertToWorldSpace(pPointer->getPosition());
}

// Keeps the pointer's position within the window size, so neither a held key nor a large offset
// from the remote can lose it off screen.
void TVGameController::movePointerTo(Vec2 p) {
    if (!pPointer) return;
    p.x = std::clamp(p.x, 0.0f, sizeScreen.width);
    p.y = std::clamp(p.y, 0.0f, sizeScreen.height);
    pPointer->setPosition(p);
}

void TVGameController::UpdateMousePoint() {
    if (!pPointer) return;
    const float s = nScaleUIPercent;
    // A d-pad key's speed of 0.4 at UI scale 1 moves the pointer 0.4 * 10 * 1 = 4 units a frame.
    movePointerTo(pPointer->getPosition() + Vec2(fPointerVX * 10 * s, fPointerVY * 10 * s));
}

// The touch goes through the engine's touch input, as one from the screen would. Its id comes from
// a counter: drawing it from the battle's generator would change the battle's draws.
void TVGameController::beginPointerTouch() {
    if (!pPointer) return;
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    if (bPointerTouchDown)  // a second press before the release: the first touch ends here
        input->post(InputEvent(InputEvent::Kind::TouchEnded, nPointerTouchID, pointerInGL()));
    // The id is replaced only after the old touch has been ended under its own id; otherwise
    // whoever claimed that touch would not see its end.
    nPointerTouchID = nextPointerTouchID();
    bPointerTouchDown = true;
    input->post(InputEvent(InputEvent::Kind::TouchBegan, nPointerTouchID, pointerInGL()));
}

void TVGameController::endPointerTouch() {
    // A release without a touch down is normal, for instance after onExit has cancelled it or when
    // the press was used to leave the help screen.
    if (!bPointerTouchDown) return;
    bPointerTouchDown = false;
    Director::getInstance()->getEventDispatcher()->post(
        InputEvent(InputEvent::Kind::TouchEnded, nPointerTouchID, pointerInGL()));
}

// ------------------------------------------------------------------ stick

void TVGameController::UpdateJoystick() {
    // Fires the direction every frame while the stick is deflected, passing on its actual values.
    // On a tie nothing is fired and the stick stays active.
    const tv::StickStep step = tv::DecideStick(fStickX, fStickY);
    if (step.direction) firePad(step.direction, fStickX, fStickY);
    if (step.stop) {
        // Going inactive makes the stop a single event for each return to rest, not one every
        // frame.
        bStickActive = false;
        firePad(1, 0, 0);
    }
}

// ------------------------------------------------------------------ the remote

void TVGameController::CreateVJoyStockSocket() {
    if (VJoyStickSocket != -1) return;  // one socket, shared by the layers
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::perror("socket");
        return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);  // the phone is elsewhere on the local network
    addr.sin_port = htons(static_cast<uint16_t>(TvRemotePort()));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("bind");  // no second attempt: the controller and keys still work
        close(fd);
        return;
    }
    // The socket is read on the frame update, and recvfrom may find nothing even after a poll
    // reported data, so a blocking socket could freeze the game.
    if (SetNonblocking(fd) != 0) {
        close(fd);
        return;
    }
    // Published only when bound and non-blocking, so the other methods need no check beyond the
    // sign of the descriptor.
    VJoyStickSocket = fd;
}

int TVGameController::SetNonblocking(int fd) {
    const int opts = fcntl(fd, F_GETFL);
    if (opts < 0) {
        std::perror("fcntl(sock,GETFL)");
        return -1;
    }
    // Adds the flag to those already set, as F_SETFL replaces the whole set.
    if (fcntl(fd, F_SETFL, opts | O_NONBLOCK) < 0) {
        std::perror("fcntl(sock,SETFL,opts)");
        return -1;
    }
    return 0;
}

// Asks the system for the port instead of repeating TvRemotePort(), because a requested port of 0
// is replaced by a real one at bind.
int TVGameController::BoundRemotePort() {
    if (VJoyStickSocket < 0) return 0;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(VJoyStickSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

void TVGameController::RecvMessage() {
    // A layer that did not open the socket shares the one that is open.
    const int fd = VJoyStickSocket;
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    const timespec wait{0, 10000};  // 10 microseconds
    // Takes one datagram per call; further ones stay queued in the socket for later frames.
    if (ppoll(&p, 1, &wait, nullptr) <= 0 || !(p.revents & POLLIN)) return;
    // Zeroed because DoJoyStickEvent reads 16 bytes however few arrived, so the missing words of a
    // short datagram come out as 0.
    unsigned char buffer[kDatagramBuffer] = {};
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &len);
    // Drops errors and empty datagrams; an empty one would otherwise read as type 0, a probe.
    if (n >= 1) DoJoyStickEvent(fd, sender, buffer);
}

void TVGameController::DoJoyStickEvent(int socket, const sockaddr_in& sender, const unsigned char* data) {
    const tv::Datagram d = tv::ReadDatagram(data, tv::kDatagramBytes);
    switch (d.type) {
    case tv::kProbe: {
        const auto answer = tv::WriteDatagram({tv::kProbeAnswer, 0, 0, 0});
        sendto(socket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
        break;
    }
    case tv::kKey:
        if (tv::RemoteKeyAccepted(d.word)) DoKeyDownEvent(d.word);
        break;
    case tv::kPointerSpeed:
        // Speeds travel as hundredths: 40 becomes 0.4, the speed of a d-pad key in pointer mode.
        // It holds until something sets another, so stopping takes a datagram with zeros.
        fPointerVY = d.y / 100.0f;
        fPointerVX = d.x / 100.0f;
        break;
    case tv::kPointer:
        // Moves are offsets from the anchor, not from the last position, so a lost datagram adds
        // no lasting error. With the anchor at (300, 200), moves of (20, -10) and then (25, -10)
        // lead to (320, 190) and (325, 190).
        if (d.word == tv::kPointerAnchor || d.word == tv::kPointerAnchor2) {
            if (pPointer) ptPointerAnchor = pPointer->getPosition();
        } else if (d.word == tv::kPointerMove) {
            movePointerTo(ptPointerAnchor + Vec2(float(d.x), float(d.y)));
        } else if (d.word == tv::kPointerClick) {
            // The remote sends no key-up, so a click makes both halves of the touch itself.
            DoKeyDownEvent(tv::kKeyTouch);
            DoKeyUpEvent(tv::kKeyTouch);
        }
        break;
    default: break;
    }
}

// ------------------------------------------------------------------ exit

void TVGameController::ShowExitGameDialog() {
    if (getChildByTag(kExitDialogTag)) return;  // one confirmation at a time
    if (ExitGameLayer* d = ExitGameLayer::create()) {
        d->setScale(nScaleUIPercent);
        addChild(d, 2, kExitDialogTag);
    }
}

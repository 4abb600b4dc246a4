#pragma once
// Input for a television set: a game controller, the back key and a phone remote (16-byte
// datagrams on UDP port 7878) become the battle HUD's pad events, a pointer that can simulate
// touches, and the exit confirmation. The HUD is found as the running scene's child with tag 2;
// without it pad events are dropped.
//
// The remote's socket is bound to every local address (the phone reaches it over the local
// network), opened by the first controller layer and closed when the last one is destroyed.
#include <netinet/in.h>

#include "engine/Input.h"
#include "engine/Sprite.h"
#include "ui/BaseLayer.h"

// The remote's socket, -1 while none is open.
extern int VJoyStickSocket;
// The direction keys move the pointer instead of the hero; survives scenes.
extern bool bSwitchPadBeMouse;
// The help picture is up and a key may leave it.
extern bool bTvClickEnterGame;

// The remote's port: 7878 unless TB_TV_REMOTE_PORT names another (0: any free port, for tests).
int TvRemotePort();

class TVGameController : public BaseLayer {
public:
    static constexpr int kSceneTag = 71;
    static constexpr int kExitDialogTag = 72;
    static constexpr int kHelpScreen = 72;  // nPlayerInPlayerTag while the help screen runs
    static constexpr int kPointerZ = 20;
    static constexpr int kDatagramBuffer = 1024;
    // Simulated touches take ids far from the ones the screen and the scripts use.
    static constexpr int kFirstPointerTouchID = 0x40000000;

    static TVGameController* create();
    bool init() override;
    ~TVGameController() override;
    void onExit() override;
    void update(float dt) override;

    // --- the engine's controller and keyboard events ---
    void onConnectController(int controller);
    void onDisconnectedController(int) {}
    void onKeyDown(int controller, eng::ControllerButton key);
    void onKeyUp(int controller, eng::ControllerButton key);
    void onAxisEvent(int controller, eng::ControllerAxis axis, float value);
    void onKeyReleased(eng::KeyCode key);

    // --- the key map and the frame step ---
    void DoKeyDownEvent(int code);
    void DoKeyUpEvent(int code);
    void UpdateMousePoint();
    void UpdateJoystick();
    void RecvMessage();
    void DoJoyStickEvent(int socket, const sockaddr_in& sender, const unsigned char* data);

    // --- the remote's socket and the exit dialog ---
    void CreateVJoyStockSocket();
    static int SetNonblocking(int fd);
    void ShowExitGameDialog();

    bool TouchBegan(eng::Touch*) { return false; }
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch*) {}

    // --- read by tests ---
    eng::Sprite* GetPointer() const { return pPointer; }
    eng::Vec2 GetPointerSpeed() const { return {fPointerVX, fPointerVY}; }
    bool IsStickActive() const { return bStickActive; }
    int GetPointerTouchID() const { return nPointerTouchID; }
    bool IsPointerTouchDown() const { return bPointerTouchDown; }
    // The port the remote's socket is bound to, or 0 without a socket.
    static int BoundRemotePort();

private:
    void applyKey(int code, bool down);
    void firePad(int code, float vx, float vy);
    void beginPointerTouch();
    void endPointerTouch();
    void movePointerTo(eng::Vec2 p);
    eng::Vec2 pointerInGL() const;

    eng::Vec2 ptPointerAnchor;
    eng::Size sizeWin, sizeScreen;
    eng::Vec2 ptVisibleOrigin;
    eng::ControllerListener* pControllerListener = nullptr;
    eng::Sprite* pPointer = nullptr;
    int nPointerTouchID = 0;
    bool bPointerTouchDown = false;
    float fStickX = 0, fStickY = 0;
    float fPointerVX = 0, fPointerVY = 0;
    bool bStickActive = false;
    bool bSharesSocket = false;
};

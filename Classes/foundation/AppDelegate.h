#pragma once
// The game's side of the engine's application callbacks: context attributes, launch, background
// and foreground.
#include <functional>
#include <memory>

#include "engine/Application.h"
#include "foundation/CredentialStore.h"

namespace eng {
class Scene;
}

// Screens and requests above the foundation, filled in at start-up by whoever links them (the
// host, the network layer); an empty hook is skipped.
struct StartupHooks {
    std::function<eng::Scene*()> firstScene;         // the network selection scene
    std::function<eng::Scene*(int)> loadingScene;    // the loading screen towards a ScreenId
    std::function<int(int roomId, int seat)> exitRoom;  // the exit-room request; -1 when not sent
};
StartupHooks& GetStartupHooks();

// Sets isIpad, nScaleUIPercent, nScalePercent and fScreenWidth from the frame size (isiPadDev read).
void ApplyScreenScale(float width, float height);

// The room part of going to the background: inside a room game (screen 1 or 9, modes 2 to 6)
// the own seat leaves the room and the scene goes to the loading screen towards the arena.
// True when it acted.
bool LeaveRoomForBackground();

class AppDelegate : public eng::ApplicationDelegate {
public:
    using StoreFactory = std::function<std::unique_ptr<CredentialStore>()>;
    explicit AppDelegate(StoreFactory credentialStore = nullptr);
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    StoreFactory storeFactory_;
    std::unique_ptr<CredentialStore> store_;
};

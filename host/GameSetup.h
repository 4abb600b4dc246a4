#pragma once
// Wires the game into the host: the host activity stand-in, the screens the foundation starts
// (first scene, loading screen targets) and the application delegate.
#include <memory>

#include "foundation/AppDelegate.h"
#include "host/DesktopHostActivity.h"

struct GameSetup {
    std::unique_ptr<DesktopHostActivity> activity;
    std::unique_ptr<AppDelegate> delegate;
};

// Installs the activity and the start-up hooks; the caller runs the delegate.
GameSetup InstallGame(const DesktopHostSettings& settings, bool useSecretService);
void UninstallGame(GameSetup& setup);

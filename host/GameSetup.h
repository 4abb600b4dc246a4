#pragma once
// The game as the desktop host runs it: the host-activity stand-in, the screens the foundation
// starts (first scene, loading screen targets) and the application delegate, installed together
// and removed together.
#include <memory>

#include "foundation/AppDelegate.h"
#include "host/DesktopHostActivity.h"

class HostedGame : public eng::ApplicationDelegate {
public:
    HostedGame(const DesktopHostSettings& settings, bool useSecretService);
    ~HostedGame() override;

    void initGLContextAttrs() override { delegate_->initGLContextAttrs(); }
    bool applicationDidFinishLaunching() override { return delegate_->applicationDidFinishLaunching(); }
    void applicationDidEnterBackground() override { delegate_->applicationDidEnterBackground(); }
    void applicationWillEnterForeground() override { delegate_->applicationWillEnterForeground(); }

    DesktopHostActivity& activity() { return *activity_; }

private:
    std::unique_ptr<DesktopHostActivity> activity_;
    std::unique_ptr<AppDelegate> delegate_;
};

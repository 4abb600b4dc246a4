#include "GameEntry.h"

#include "host/GameSetup.h"

namespace host {

std::unique_ptr<eng::ApplicationDelegate> makeGameDelegate(const HostOptions& options) {
    auto game = std::make_unique<HostedGame>(DesktopHostSettings::FromEnvironment(), /*useSecretService=*/true);
    if (options.battle.mode >= 0) InstallDirectBattle(options.battle);
    return game;
}

}  // namespace host

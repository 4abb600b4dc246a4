/*
 * Builds the hosted game from the environment's settings, over which payment options of zero or
 * more take precedence, and installs a direct battle when its mode is set.
 */
#include "GameEntry.h"

#include "host/GameSetup.h"

namespace host {

std::unique_ptr<eng::ApplicationDelegate> makeGameDelegate(const HostOptions& options) {
    DesktopHostSettings settings = DesktopHostSettings::FromEnvironment();
    if (options.payResult >= 0) settings.paySucceeds = options.payResult == 1;
    if (options.payDelayMs >= 0) settings.payDelayMs = options.payDelayMs;
    auto game = std::make_unique<HostedGame>(settings, /*useSecretService=*/true);
    if (options.battle.mode >= 0) InstallDirectBattle(options.battle);
    return game;
}

}  // namespace host

#include "GameEntry.h"

#include "host/GameSetup.h"

namespace host {

std::unique_ptr<eng::ApplicationDelegate> makeGameDelegate(const HostOptions&) {
    return std::make_unique<HostedGame>(DesktopHostSettings::FromEnvironment(), /*useSecretService=*/true);
}

}  // namespace host

#include "GameEntry.h"

namespace host {

// The game's start-up replaces this body with its own delegate (and host-activity stand-in).
std::unique_ptr<eng::ApplicationDelegate> makeGameDelegate(const HostOptions&) { return nullptr; }

}  // namespace host

#pragma once
// The engine smoke scene the host shows until the game's delegate is plugged in: a sprite from
// an atlas, a Chinese label and a sprite moved, turned and faded by actions.
#include <memory>

#include "engine/Application.h"

namespace host {

std::unique_ptr<eng::ApplicationDelegate> makeSmokeDelegate();

}  // namespace host

#pragma once
// The lightning block's aim: the bar's turn in degrees and how full it is, from its root Q toward
// a target within range. A target on Q, or no range, gives no turn and an empty bar.
#include "engine/Types.h"

struct LightningAim {
    float rotation = 0;
    int percent = 0;
};

LightningAim AimLightning(const eng::Vec2& q, const eng::Vec2& target, float range);

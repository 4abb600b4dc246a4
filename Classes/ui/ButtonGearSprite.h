#pragma once
// A turning gear: a sprite over three frames of the frame cache that can loop through them.
// Available to the screens; nothing creates it yet.
#include "engine/Sprite.h"

class ButtonGearSprite : public eng::Sprite {
public:
    static constexpr float kFrameSeconds = 0.1f;
    // Null when the first frame is not in the frame cache. Frame names keep 31 characters.
    static ButtonGearSprite* InitGearSprite(const char* frame1, const char* frame2, const char* frame3);

    // Loops over the three frames without end, kFrameSeconds each; frames missing from the cache
    // are left out.
    void DoAction();

    char strFrames[3][32] = {};

private:
    ButtonGearSprite() = default;
};

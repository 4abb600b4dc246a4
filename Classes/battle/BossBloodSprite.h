#pragma once
// The HUD's boss hp bar; a boss unit hands its hp percentage to it.
#include "engine/Sprite.h"

class BossBloodSprite : public eng::Sprite {
public:
    static BossBloodSprite* create();
    virtual void SetBooldValue(int percent) { nBooldValue = percent; }
    int GetBooldValue() const { return nBooldValue; }

protected:
    int nBooldValue = 100;
};

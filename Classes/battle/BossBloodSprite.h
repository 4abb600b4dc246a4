#pragma once
// The HUD's boss hp bar; a boss unit hands its hp percentage to it.
#include "battle/units/BattleField.h"
#include "engine/Sprite.h"

class BossBloodSprite : public eng::Sprite, public BossBloodBar {
public:
    static BossBloodSprite* create();
    void SetBooldValue(int percent) override { nBooldValue = percent; }
    int GetBooldValue() const { return nBooldValue; }

protected:
    int nBooldValue = 100;
};

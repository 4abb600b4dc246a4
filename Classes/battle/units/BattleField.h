#pragma once
// What the units ask of the battle above them, as interfaces the battle implements: the battle
// layer that holds them (the running scene's child with tag 1) and the HUD's boss hp bar.
#include "battle/units/NodeHandle.h"

class BattleField {
public:
    static constexpr int kSceneTag = 1;
    virtual ~BattleField() = default;
    // 1 when the local player is on side 1, 0 on side 0.
    virtual int GetColorFlag() const = 0;
    virtual bool GetGameOverStatus() const = 0;
};

// The battle field of the running scene, or null outside a battle.
BattleField* GetRunningBattleField();

// A bar that shows a boss unit's hp; a unit's handle to it reads null once the bar is gone.
class BossBloodBar : public HandleTarget {
public:
    virtual void SetBooldValue(int percent) = 0;
};

#pragma once
// The units' link to the running battle layer: the battle's end flags, its removal queue and its
// area drops. Registered for the whole program when the battle floor is linked in.
#include "battle/units/BattleLink.h"

class LayerLink : public BattleLink {
public:
    bool BattleFinished() override;
    bool LayerGameOver() override;
    bool QueueRemoval(TankSprite* unit) override;
    void SkillRangeDrop(int kind, TankSprite* caster, int skillId, int facing, int offset,
                        const eng::Vec2& centre) override;
};

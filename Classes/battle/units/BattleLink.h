#pragma once
// What a unit asks of the battle around it: whether the battle is over, the removal queue, the
// area drops of skill effects, and the room reports of damage and deaths. The battle scene may
// install its own; the default one asks the running battle layer and queues the reports for the
// game server. Tests install a recorder.
#include "engine/Types.h"

class TankSprite;

class BattleLink {
public:
    virtual ~BattleLink() = default;

    // The battle was decided (units take no more damage, except in the trial by the one-argument form).
    virtual bool BattleFinished();
    // The battle layer reports the game over.
    virtual bool LayerGameOver();
    // Hands a dead unit to the battle layer's removal; false without a battle layer.
    virtual bool QueueRemoval(TankSprite* unit);
    virtual void SkillRangeDrop(int kind, TankSprite* caster, int skillId, int facing, int offset,
                                const eng::Vec2& centre);

    virtual void HeroAttrStep(int kind, int value1, int value2, int target, int sender, int x, int y);
    virtual void DestroyHero(int seat, int sender, int killer);
    virtual void DestroyMonster(int monsterId, int sender, int killer);
    virtual void BattleReport(int battleType, int id, int roomId, int score, int result);

    static BattleLink& Get();
    // Null puts the default back. The link is not owned.
    static void Install(BattleLink* link);
};

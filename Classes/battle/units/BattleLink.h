#pragma once
// What a unit asks of the battle around it: whether the battle is over, the removal queue, the
// area drops of skill effects, and the room reports of damage, deaths, pick-ups and the battle's
// end. The battle floor registers the link that answers from the battle layer; without one,
// nothing is over, nothing is queued and the reports go to the game server. Tests install a
// recorder.
#include "engine/Types.h"

class TankSprite;

class BattleLink {
public:
    virtual ~BattleLink() = default;

    // The battle was decided: units take no more damage, except in the trial by the one-argument form.
    virtual bool BattleFinished() { return false; }
    // The battle layer reports the game over.
    virtual bool LayerGameOver() { return false; }
    // Hands a dead unit to the battle layer's removal; false without a battle layer.
    virtual bool QueueRemoval(TankSprite*) { return false; }
    virtual void SkillRangeDrop(int, TankSprite*, int, int, int, const eng::Vec2&) {}

    virtual void HeroAttrStep(int kind, int value1, int value2, int target, int sender, int x, int y);
    virtual void DestroyHero(int seat, int sender, int killer);
    virtual void DestroyMonster(int monsterId, int sender, int killer);
    virtual void BattleReport(int battleType, int id, int roomId, int score, int result);
    // The local player's unit stands on a dropped item (drop index, cell word of its block).
    virtual void PickItem(int itemId, int dropIndex, int seat, int cellWord);

    // The installed link, else the registered one, else the plain one above.
    static BattleLink& Get();
    // Null puts the registered link back. Links are not owned.
    static void Install(BattleLink* link);
    static void Register(BattleLink* link);
};

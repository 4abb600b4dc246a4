#pragma once
// What the units and the contact rules ask of the battle layer above them (the running scene's
// child with tag 1), and the HUD's boss hp bar, as interfaces the battle implements.
#include <cstdint>

#include "battle/units/NodeHandle.h"
#include "engine/Types.h"

namespace eng {
class Node;
}
class TankSprite;

// A weapon bullet as the contact rules read it; hitDone points at the bullet's own flag.
struct BulletFacts {
    eng::Node* node = nullptr;
    int side = 0;
    int damage = 0;
    TankSprite* shooter = nullptr;
    int weaponId = 0;
    int passBlocks = 0;
    bool* hitDone = nullptr;
    eng::Vec2 position;
};

// A block projectile as the contact rules read it.
struct BlockShotFacts {
    eng::Node* node = nullptr;
    int obstacleId = 0;
    int direction = 0;  // 1 left, 2 right, 3 up, 4 down
    eng::Vec2 start;
    eng::Vec2 position;
};

class BattleField {
public:
    static constexpr int kSceneTag = 1;
    virtual ~BattleField() = default;

    // 1 when the local player is on side 1, 0 on side 0.
    virtual int GetColorFlag() const = 0;
    virtual bool GetGameOverStatus() const = 0;
    // The battle was decided: units take no more damage, except in the trial by the one-argument form.
    virtual bool BattleFinished() const = 0;
    // A unit that died during a pass over a unit list leaves once the passes are done.
    virtual void QueueRemoval(TankSprite* unit) = 0;
    virtual void HeroSkillRangeDrop(int kind, TankSprite* caster, int skillId, int facing, int offset,
                                    const eng::Vec2& centre) = 0;
    // A mirror copy's time is up: it leaves the field.
    virtual void removeRandHeroObject(TankSprite* copy) = 0;
    // The player's weapon, skill and second-skill cool-downs made ready (the flying-bomb form
    // held the weapon's at its own pace).
    virtual void RecoverHeroCD(uint64_t playerId) = 0;
    // A skill or item shot a unit took off the field (a chain's end, a circle whose time is up),
    // its factory's reference already given back, leaves the field's lists.
    virtual void ShotRemoved(eng::Node* shot) = 0;

    // Room mastery and the draws the contact rules make.
    virtual bool isRoomMaster() = 0;
    virtual int RoomMasterSeat() const = 0;
    virtual int Random() = 0;
    virtual int MapCols() const = 0;
    virtual int MapRows() const = 0;
    // The miss or impact effect of a weapon, its destruction effect, and a game effect at depth z.
    virtual void ShowParticleExple(int weaponId, const eng::Vec2& at) = 0;
    virtual void ShowAttackParticleExple(int weaponId, const eng::Vec2& at) = 0;
    virtual void ShowGameEffect(int effectId, const eng::Vec2& at, int, int z) = 0;
    // Reads a node as a weapon bullet or a block projectile; false for other nodes.
    virtual bool ReadBullet(eng::Node* node, BulletFacts& out) = 0;
    virtual bool ReadBlockShot(eng::Node* node, BlockShotFacts& out) = 0;

    // What the shot hits and the lasting contacts ask: the local player's side (0 or 1) and hero,
    // the bomb mode's end of a cross bomb, the HUD's hero figures (attribute 2 attack, 4 speed)
    // and item buttons, and the loading screen towards a screen, which replaces the battle at
    // the frame's end.
    virtual int GetColor() const = 0;
    virtual TankSprite* GetMyHero() const = 0;
    virtual void SendCorssBombEnd(eng::Node* bomb) = 0;
    virtual void ShowMyHeroFigure(int attribute, int value) = 0;
    virtual void ShowItemButtonStatus() = 0;
    virtual void SetItemButtonIcon(int slot, int itemId) = 0;
    virtual void RequestLoadingScreen(int screen) = 0;
    virtual bool LoadingScreenRequested() const = 0;
};

// The battle field of the running scene, or null outside a battle; a field a test installed
// stands in for it.
BattleField* GetRunningBattleField();
// Null puts the running scene's field back. Not owned.
void InstallBattleField(BattleField* field);

// A bar that shows a boss unit's hp; a unit's handle to it reads null once the bar is gone.
class BossBloodBar : public HandleTarget {
public:
    virtual void SetBooldValue(int percent) = 0;
};

#pragma once
// What a unit's running effects show of the local hero on the battle HUD (the running scene's
// child with tag 2): its speed and attack figures, with a rise (1) or fall (0) mark or none,
// and the attack button's icon once the flying-bomb form is over. The HUD implements it; a unit
// asks only for the local hero, and a scene without a HUD skips the call.
class LocalHeroHud {
public:
    static constexpr int kSceneTag = 2;
    virtual ~LocalHeroHud() = default;

    virtual void SetHeroSpeedValue(int mark, int value) = 0;
    virtual void SetHeroSpeedValueNoEffect(int mark, int value) = 0;
    virtual void SetHeroAttckValue(int mark, int value) = 0;
    virtual void SetHeroAttckValueNoEffect(int mark, int value) = 0;
    // The weapon's own icon (or the cross bomb's in bomb mode) back on the attack button.
    virtual void ClearWeaponButtonFlyBomb() = 0;
};

// The HUD of the running scene, or null.
LocalHeroHud* GetRunningLocalHeroHud();

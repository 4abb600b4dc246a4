#pragma once
// The attack and speed badge of the local hero: two icons with a number each. The HUD forwards
// attack and speed changes to it; nothing in the battle creates one, so those forwards do nothing.
#include "engine/Sprite.h"

class NumberSprite;

class HeroAttrSprite : public eng::Sprite {
public:
    // The badge picture "comm/battle/bloodof_buff.png"; null when it cannot be loaded. Autoreleased.
    static HeroAttrSprite* initSpriteType();

    void AddEffect();
    void SetSpeedValue(int v);
    void SetAttackValue(int v);
    // Kind 0 or 1 plays its effect at the icon; other kinds nothing.
    void ShowSpeedEffect(int kind);
    void ShowAttackEffect(int kind);
    int GetSpeedValue() const { return nSpeedValue; }
    int GetAttackValue() const { return nAttackValue; }

    NumberSprite* pSpeedNumber = nullptr;
    NumberSprite* pAttackNumber = nullptr;
    float fWidth = 0, fHeight = 0;
    int nSpeedValue = 0, nAttackValue = 0;

private:
    HeroAttrSprite() = default;
    void playAt(int effectId, const eng::Vec2& at);
};

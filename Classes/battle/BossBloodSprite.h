#pragma once
// The HUD's boss hp bar; a boss unit hands its hp percentage to it. A warning effect appears the
// first time the bar falls to a quarter and stays.
#include "battle/units/BattleField.h"
#include "engine/Sprite.h"
#include "engine/widgets/ProgressTimer.h"

class EffectSprite;

class BossBloodSprite : public eng::Sprite, public BossBloodBar {
public:
    // Null when the frame picture cannot be loaded. Autoreleased.
    static BossBloodSprite* initSpriteType();
    // As initSpriteType, but without the pictures a bare bar that still keeps the value.
    static BossBloodSprite* create();
    ~BossBloodSprite() override = default;

    void AddBooldSprite();
    void SetBooldValue(int percent) override;
    int GetBooldValue() const { return nBooldValue; }
    void SetBossHead(const char* file);
    void SetMaxValue(int v) { nMaxValue = v; }
    eng::ProgressTimer* GetBar() const { return pBloodTimer; }
    bool HasWarning() const { return bWarned; }

protected:
    int nBooldValue = 100;

private:
    float fWidth = 0, fHeight = 0;
    eng::ProgressTimer* pBloodTimer = nullptr;
    int nMaxValue = 0;
    EffectSprite* pWarnEffect = nullptr;
    bool bWarned = false;  // the effect may be missing; it is still tried only once
};

#pragma once
// The sheep that stands in for a unit's body while the sheep item lasts: four animated effects,
// one per facing, of which one shows.
#include "engine/Sprite.h"

class EffectSprite;

class SheepSprite : public eng::Sprite {
public:
    // Autoreleased; null without the "block1x1.png" frame.
    static SheepSprite* initSheepType();
    // initSheepType with the item's four views (effects 697, 765, 716, 717); null as initSheepType.
    static SheepSprite* initSheepWithViews();
    ~SheepSprite() override;
    bool init() override { return eng::Sprite::init(); }

    void AddLeftSpriteEffect(int effectId);
    void AddRightSpriteEffect(int effectId);
    void AddUpSpriteEffect(int effectId);
    void AddDownSpriteEffect(int effectId);
    // Shows the effect of a facing (2..5) and hides the others; other facings change nothing.
    void setRotationValue(int facing);

    EffectSprite* pLeftEffect = nullptr;
    EffectSprite* pRightEffect = nullptr;
    EffectSprite* pUpEffect = nullptr;
    EffectSprite* pDownEffect = nullptr;
    float fSheepWidth = 0, fSheepHeight = 0;

protected:
    SheepSprite() = default;

private:
    void addEffect(EffectSprite*& slot, int effectId, bool mirrored);
};

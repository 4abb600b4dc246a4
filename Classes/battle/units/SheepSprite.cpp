/*
 * Builds a base sprite and hangs one effect per facing at its centre, then shows a single one
 * through setRotationValue. Adding an effect sets no visibility, so a facing should be set once
 * the views are in place. Each effect is held twice, as a child and by a reference of the sheep's
 * own.
 */
#include "battle/units/SheepSprite.h"

#include "ui/EffectSprite.h"

SheepSprite* SheepSprite::initSheepType() {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("block1x1.png");
    auto* sheep = new SheepSprite();
    if (!frame || !sheep->initWithSpriteFrame(frame)) {
        // Plain delete is right here, as the sprite has not yet been handed to the autorelease
        // pool.
        delete sheep;
        return nullptr;
    }
    // The size has to be stored before any effect is added, since addEffect centres on it.
    sheep->fSheepWidth = sheep->getContentSize().width;
    sheep->fSheepHeight = sheep->getContentSize().height;
    sheep->autorelease();
    return sheep;
}

SheepSprite* SheepSprite::initSheepWithViews() {
    SheepSprite* sheep = initSheepType();
    if (!sheep) return nullptr;
    sheep->AddLeftSpriteEffect(697);
    sheep->AddRightSpriteEffect(765);
    sheep->AddUpSpriteEffect(716);
    sheep->AddDownSpriteEffect(717);
    return sheep;
}

SheepSprite::~SheepSprite() {
    // Gives back the reference addEffect took; the child link is released separately by the node.
    for (EffectSprite* e : {pLeftEffect, pRightEffect, pUpEffect, pDownEffect})
        if (e) e->release();
}

void SheepSprite::addEffect(EffectSprite*& slot, int effectId, bool mirrored) {
    if (slot) slot->release();
    slot = EffectSprite::initEffectType(1, effectId, 0, true);
    if (!slot) return;
    slot->retain();  // kept for setRotationValue even past the effect's own end
    slot->setAnchorPoint({0.5f, 0.5f});
    slot->setPosition(fSheepWidth / 2, fSheepHeight / 2);
    if (mirrored) {
        slot->setFlippedX(true);
        slot->setEffectFlippedX(true);
    }
    addChild(slot, 1);
}

void SheepSprite::AddLeftSpriteEffect(int effectId) { addEffect(pLeftEffect, effectId, false); }
void SheepSprite::AddRightSpriteEffect(int effectId) { addEffect(pRightEffect, effectId, true); }
void SheepSprite::AddUpSpriteEffect(int effectId) { addEffect(pUpEffect, effectId, true); }
void SheepSprite::AddDownSpriteEffect(int effectId) { addEffect(pDownEffect, effectId, true); }

void SheepSprite::setRotationValue(int facing) {
    if (facing < 2 || facing > 5) return;
    EffectSprite* const effects[4] = {pLeftEffect, pRightEffect, pUpEffect, pDownEffect};
    // Facing 2 is left, 3 right, 4 up and 5 down: facing 4 gives index 2, so only the up effect
    // shows.
    for (int i = 0; i < 4; ++i)
        if (effects[i]) effects[i]->setVisible(i == facing - 2);
}

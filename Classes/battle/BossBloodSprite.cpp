/*
 * Shows a boss's hp as a bar on a frame picture. The frame is measured before AddBooldSprite runs,
 * because the bar is placed from its size; SetBooldValue then drives the bar and the warning.
 */
#include "battle/BossBloodSprite.h"
#include "battle/HudSprite.h"

#include "ui/EffectSprite.h"

BossBloodSprite* BossBloodSprite::initSpriteType() {
    auto* b = new BossBloodSprite();
    if (!FinishHudSprite(b, b->initWithFile("comm/bossblood/boss_blood_0.png"))) return nullptr;
    b->fWidth = b->getContentSize().width;
    b->fHeight = b->getContentSize().height;
    b->AddBooldSprite();
    return b;
}

BossBloodSprite* BossBloodSprite::create() {
    if (BossBloodSprite* b = initSpriteType()) return b;
    return eng::makeRef<BossBloodSprite>();
}

void BossBloodSprite::AddBooldSprite() {
    // A second call adds no second bar. If the picture is missing the pointer stays null, and
    // SetBooldValue still keeps the number.
    if (pBloodTimer) return;
    eng::Sprite* bar = eng::Sprite::create("comm/bossblood/boss_blood_1.png");
    if (!bar || !(pBloodTimer = eng::ProgressTimer::create(bar))) return;
    pBloodTimer->setType(eng::ProgressTimer::Type::Bar);
    pBloodTimer->setBarChangeRate({1, 0});
    // x = 0 fixes the left edge, so the bar empties from the right.
    pBloodTimer->setMidpoint({0, 1});
    pBloodTimer->setPosition({fWidth / 2 + 28, fHeight / 2 - 11});
    addChild(pBloodTimer, 10);
    pBloodTimer->setPercentage(100);
}

void BossBloodSprite::SetBooldValue(int percent) {
    nBooldValue = percent;
    if (pBloodTimer) pBloodTimer->setPercentage(static_cast<float>(percent));
    // Exactly 25 already warns; recovering and falling again does not repeat it.
    if (percent <= 25 && !bWarned) {
        bWarned = true;
        if ((pWarnEffect = EffectSprite::initEffectType(1, 1084, 0, true))) {
            pWarnEffect->setAnchorPoint({0.5f, 0});
            pWarnEffect->setPosition({fWidth / 2 - 118, fHeight / 2});
            // A negative order draws the effect behind the frame.
            addChild(pWarnEffect, -2);
        }
    }
}

void BossBloodSprite::SetBossHead(const char* file) {
    eng::Sprite* head = file ? eng::Sprite::create(file) : nullptr;
    if (!head) return;
    head->setPosition({fWidth / 2 - 172, fHeight / 2});
    addChild(head, 10);
}

/*
 * Reduces a touch to its angle about the stick's centre and derives both the velocity and the
 * picture from it. JoySticUpdate acts only while the stick is active, and the stick type decides
 * whether it moves the knob or lights an arrow through ShowJoyStatus. Pictures are centred by the
 * size read in initSpriteType, and one that failed to load is skipped.
 */
#include "battle/JoyStickCtrl.h"
#include "battle/HudSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

JoyStickCtrl* JoyStickCtrl::initSpriteType(const std::string& file) {
    auto* s = new JoyStickCtrl();
    if (!FinishHudSprite(s, s->initWithFile(file))) return nullptr;
    s->fWidth = s->getContentSize().width;
    s->fHeight = s->getContentSize().height;
    return s;
}

void JoyStickCtrl::addRoundSprite(const std::string& file) {
    eng::Sprite* k = eng::Sprite::create(file);
    if (!k) return;
    k->setPosition({fWidth / 2, fHeight / 2});
    addChild(k, 2);
    pKnob = k;
}

eng::Sprite* JoyStickCtrl::addArrow(const std::string& file) {
    eng::Sprite* a = eng::Sprite::create(file);
    if (!a) return nullptr;
    a->setPosition({fWidth / 2, fHeight / 2});
    a->setVisible(false);
    addChild(a, 2);
    return a;
}

void JoyStickCtrl::HideJoyButton() {
    for (eng::Sprite* a : {pUpArrow, pDownArrow, pLeftArrow, pRightArrow})
        if (a) a->setVisible(false);
    if (pKnob) pKnob->setPosition({fWidth / 2, fHeight / 2});
}

// Resets everything first, so at most one arrow is visible and the knob is back in the centre.
// Asking for an arrow that has no picture leaves nLitArrow at kNone.
void JoyStickCtrl::ShowJoyStatus(int n) {
    HideJoyButton();
    nLitArrow = kNone;
    eng::Sprite* a = nullptr;
    switch (n) {
        case kLeft: a = pLeftArrow; break;
        case kRight: a = pRightArrow; break;
        case kUp: a = pUpArrow; break;
        case kDown: a = pDownArrow; break;
        default: break;
    }
    if (a) {
        a->setVisible(true);
        nLitArrow = n;
    }
}

void JoyStickCtrl::JoySticUpdate(const eng::Vec2& t) {
    if (!bActive) return;
    const eng::Vec2 p = getPosition();
    // The casts drop fractions, so a touch less than one unit off on both axes counts as the
    // centre.
    const int dx = static_cast<int>(t.x - p.x);
    const int dy = static_cast<int>(t.y - p.y);
    // Cleared before the early returns below, so that neither leaves an old velocity behind.
    ptVelocity = {};
    // On the centre there is no direction: inside the dead zone, and no acos of 0/0.
    if (dx == 0 && dy == 0) {
        ShowJoyStatus(kNone);
        return;
    }
    const float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    // Rounding could push the ratio just past 1, where acos gives NaN.
    const float cosA = std::clamp(static_cast<float>(dx) / d, -1.0f, 1.0f);
    // Screen-clockwise angle from +x: a touch below the centre is positive.
    const float a = dy <= 0 ? std::acos(cosA) : -std::acos(cosA);
    const float deg = static_cast<float>(a / M_PI * 180.0);
    const double rad = deg * M_PI / 180.0;
    const double c = std::cos(rad), n = std::sin(rad);
    const float xs = static_cast<float>(c * fRadius);
    const float ys = static_cast<float>(n * fRadius);
    const int reach = std::max(std::abs(static_cast<int>(xs)), std::abs(static_cast<int>(ys)));
    if (reach < fInsideRadius) {
        ShowJoyStatus(kNone);
        return;
    }
    // With fRadius 80, a touch 30 right and 40 above gives about -53 degrees, xs 48 and ys -64,
    // hence a velocity of (0.6, 0.8). Negating ys turns the clockwise angle back to y upwards.
    ptVelocity = {xs / fRadius, -ys / fRadius};

    if (nStickType == 1) {
        // Exactly on a sector edge the arrow lit before stays lit.
        if (deg > -45 && deg < 45) ShowJoyStatus(kRight);
        else if (deg > 45 && deg < 135) ShowJoyStatus(kDown);
        else if (deg > -135 && deg < -45) ShowJoyStatus(kUp);
        else if (deg > 135 || deg < -135) ShowJoyStatus(kLeft);
    } else if (nStickType == 0 && pKnob) {
        const float fx = t.x - p.x, fy = t.y - p.y;
        const float l = std::sqrt(fx * fx + fy * fy);
        // Magnitudes only; the signs come from fx and fy. For the same touch they are 30 and 40,
        // and the clamp then holds the knob within fInsideRadius / 2 of the centre on each axis,
        // 10 by default.
        const float kx = std::min(std::fabs(static_cast<float>(c) * l), std::fabs(xs));
        const float ky = std::min(std::fabs(static_cast<float>(n) * l), std::fabs(ys));
        float x = fx > 0 ? fWidth / 2 + kx : fWidth / 2 - kx;
        float y = fy > 0 ? fHeight / 2 + ky : fHeight / 2 - ky;
        const float half = fInsideRadius / 2;
        x = std::clamp(x, fWidth / 2 - half, fWidth / 2 + half);
        y = std::clamp(y, fHeight / 2 - half, fHeight / 2 + half);
        pKnob->setPosition({x, y});
    }
}

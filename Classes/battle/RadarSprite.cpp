/*
 * Draws nearby units as dots placed relative to the own hero's last given position. A refresh
 * should clear the old dots, set that position and then add the units, because a dot's place is
 * worked out once, when it is added. The scan picture turns by its own endless action and plays no
 * part in this.
 */
#include "battle/RadarSprite.h"
#include "battle/HudSprite.h"

#include <cmath>

#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "ui/WidgetSupport.h"

RadarSprite* RadarSprite::RadarSpriteInit() {
    auto* r = new RadarSprite();
    if (!FinishHudSprite(r, r->initWithSpriteFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("radar_background.png")))) return nullptr;
    r->fWidth = r->getContentSize().width;
    r->fHeight = r->getContentSize().height;
    r->RadarInit();
    r->AddScanAction();
    return r;
}

void RadarSprite::AddScanAction() {
    pScan = ui::picture("radar_scanning.png", true);
    if (!pScan) return;
    pScan->setPosition({fWidth / 2, fHeight / 2});
    addChild(pScan, 1);
    pScan->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
}

void RadarSprite::ClearHeroPoint() {
    // Emptying the vector alone would leave the dots on the disc, since the radar also holds them
    // as children.
    for (auto& p : vecPoints) p->removeFromParent();
    vecPoints.clear();
}

void RadarSprite::AddHeroPostion(int view, const eng::Vec2& p, int side) {
    // 15 tiles of 76 pixels at UI scale.
    const float range = static_cast<float>(static_cast<double>(nScaleUIPercent) * 76 * 15);
    // Stops a zero scale from causing a division by zero below; written this way, it rejects NaN
    // as well.
    if (!(range > 0)) return;
    const float ax = std::fabs(p.x - ptMyHero.x), ay = std::fabs(p.y - ptMyHero.y);
    if (std::sqrt(ax * ax + ay * ay) >= range) return;
    // With nScaleUIPercent 1 the range is 1140, so a unit 570 to the right gets ox = 570 * 73 /
    // 1140 = 36.5. Its x is then 109.5 in view 1 and 36.5 in view 0.
    float ox = ax * kDiscRadius / range, oy = ay * kDiscRadius / range;
    if (ptMyHero.x > p.x) ox = -ox;
    if (ptMyHero.y > p.y) oy = -oy;
    static const char* const kPictures[] = {"radar_bluepoint.png", "radar_redpoint.png", "radar_whitepoint.png"};
    if (side < 0 || side > 2) return;
    std::string path;
    eng::Vec2 at;
    if (view == 1) {
        path = GetGameEffectSpritePath(kPictures[side]);
        at = {kDiscRadius + ox, kDiscRadius + oy};
    } else if (view == 0) {
        path = std::string("data/res/gameEffect/") + kPictures[side];
        at = {kDiscRadius - ox, kDiscRadius - oy};
    } else {
        return;
    }
    eng::Sprite* dot = path.empty() ? nullptr : eng::Sprite::create(path);
    if (!dot) return;
    // The computed place is the dot's lower left corner, not its middle.
    dot->setAnchorPoint({0, 0});
    dot->setPosition(at);
    addChild(dot, 1);
    vecPoints.emplace_back(dot);
}

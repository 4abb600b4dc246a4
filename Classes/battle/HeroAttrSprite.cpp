/*
 * Builds a badge from one base picture, lays two icons and two number sprites over it, and later
 * updates the numbers or plays a short effect at an icon. The factory stores the picture's size,
 * and AddEffect and the effect calls work out their positions from it. The setters always keep the
 * value but pass it on only when AddEffect has made the number sprite, so a value set earlier is
 * not drawn until it is set again.
 */
#include "battle/HeroAttrSprite.h"

#include <string>

#include "battle/HudSprite.h"
#include "foundation/GlobalData.h"
#include "ui/ButtonSprite.h"
#include "ui/EffectSprite.h"

namespace {
// The icon and its effect both take their place from this formula, so they stay aligned. A picture
// 100 wide and 60 high gives (32, 48).
eng::Vec2 speedIconAt(float w, float h) { return {w / 2 - 18, h / 2 + 18}; }
eng::Vec2 attackIconAt(float w, float h) { return {w / 2 - 25, h / 2 - 10}; }
}  // namespace

HeroAttrSprite* HeroAttrSprite::initSpriteType() {
    auto* s = new HeroAttrSprite();
    if (!FinishHudSprite(s, s->initWithFile("comm/battle/bloodof_buff.png"))) return nullptr;
    s->fWidth = s->getContentSize().width;
    s->fHeight = s->getContentSize().height;
    return s;
}

void HeroAttrSprite::AddEffect() {
    const float s = nScaleUIPercent;
    const struct {
        const char* file;
        eng::Vec2 at;
    } icons[] = {{"comm/battle/bloodof_buff_sd.png", speedIconAt(fWidth, fHeight)},
                 {"comm/battle/bloodof_buff_gj.png", attackIconAt(fWidth, fHeight)}};
    for (const auto& icon : icons) {
        if (eng::Sprite* p = eng::Sprite::create(icon.file)) {
            p->setPosition(icon.at);
            p->setScale(s);
            // Layer 1 leaves layer 2 free for playAt, so an effect is drawn over its icon.
            addChild(p, 1);
        }
    }
    if ((pSpeedNumber = NumberSprite::initSpriteType("comm/battle"))) {
        pSpeedNumber->setPosition({fWidth / 2 + 10, fHeight / 2 + 18});
        addChild(pSpeedNumber, 1);
    }
    if ((pAttackNumber = NumberSprite::initSpriteType("comm/battle"))) {
        pAttackNumber->setPosition({fWidth / 2, fHeight / 2 - 10});
        addChild(pAttackNumber, 1);
    }
}

void HeroAttrSprite::SetSpeedValue(int v) {
    nSpeedValue = v;
    if (pSpeedNumber) pSpeedNumber->SetNumber(std::to_string(v).c_str());
}

void HeroAttrSprite::SetAttackValue(int v) {
    nAttackValue = v;
    if (pAttackNumber) pAttackNumber->SetNumber(std::to_string(v).c_str());
}

void HeroAttrSprite::playAt(int effectId, const eng::Vec2& at) {
    if (EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true)) {
        e->setPosition(at);
        addChild(e, 2);
    }
}

void HeroAttrSprite::ShowSpeedEffect(int kind) {
    if (kind == 0 || kind == 1) playAt(kind == 0 ? 1099 : 1098, speedIconAt(fWidth, fHeight));
}

void HeroAttrSprite::ShowAttackEffect(int kind) {
    if (kind == 0 || kind == 1) playAt(kind == 0 ? 1097 : 1096, attackIconAt(fWidth, fHeight));
}

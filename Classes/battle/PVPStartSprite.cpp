/*
 * Plays the countdown as timed action sequences on child sprites, each of which removes itself at
 * its end. DoAction starts everything at once and the delays alone keep the parts in step, so
 * changing one time means checking the others. The knives must be added before DoAction, since a
 * knife that is null at that moment gets no sequence. The public callbacks are the steps those
 * sequences call.
 */
#include "battle/PVPStartSprite.h"

#include "battle/HudSprite.h"

#include "ui/EffectSprite.h"
#include "engine/Actions.h"
#include "foundation/ResourcePath.h"

using namespace eng;

PVPStartSprite* PVPStartSprite::initSpriteType(const std::string& name) {
    const std::string path = GetGameEffectSpritePath(name.c_str());
    auto* s = new PVPStartSprite();
    if (!FinishHudSprite(s, !path.empty() && s->initWithFile(path))) return nullptr;
    s->fWidth = s->getContentSize().width;
    s->fHeight = s->getContentSize().height;
    return s;
}

Sprite* PVPStartSprite::effectPicture(const std::string& name) const {
    const std::string path = GetGameEffectSpritePath(name.c_str());
    return path.empty() ? nullptr : Sprite::create(path);
}

void PVPStartSprite::AddLeftSprite(const std::string& name, const Vec2& position) {
    if (!(pLeftSprite = effectPicture(name))) return;
    pLeftSprite->setPosition(position);
    addChild(pLeftSprite, 1);
}

void PVPStartSprite::AddRightSprite(const std::string& name, const Vec2& position) {
    if (!(pRightSprite = effectPicture(name))) return;
    pRightSprite->setPosition(position);
    addChild(pRightSprite, 1);
}

void PVPStartSprite::addDigit(const std::string& name, float at) {
    Sprite* d = effectPicture(name);
    if (!d) return;
    d->setPosition({fWidth / 2, fHeight / 2});
    d->setVisible(false);
    addChild(d, 1);
    d->runAction(Sequence::create(DelayTime::create(at), CallFuncN::create([this](Node* n) { ShowSprite(n); }),
                                  FadeTo::create(0.5f, 80), RemoveSelf::create()));
}

void PVPStartSprite::closeIn(Sprite* knife, bool withEffect) {
    if (!knife) return;
    // The 3 second wait lets the last digit finish at 2.5; the knives then reach the middle at
    // about 3.2 seconds.
    std::vector<FiniteTimeAction*> steps{DelayTime::create(3.0f), MoveTo::create(0.2f, {fWidth / 2, fHeight / 2})};
    if (withEffect) steps.push_back(CallFuncN::create([this](Node* n) { ShowEffect(n); }));
    steps.push_back(CallFuncN::create([this](Node* n) { DoActionEnd(n); }));
    knife->runAction(Sequence::create(steps));
}

void PVPStartSprite::DoAction() {
    addDigit("effect_digital_three.png", 0.1f);
    addDigit("effect_digital_two.png", 1.0f);
    addDigit("effect_digital_one.png", 2.0f);
    closeIn(pLeftSprite, false);
    // Only the right knife brings the effect, so that two knives meeting show it once. Without a
    // right knife there is no effect.
    closeIn(pRightSprite, true);
    // This sprite is never seen: it only carries the delay that plays the sound as the knives
    // begin to move. If its picture cannot be loaded, the sound is not played.
    if (Sprite* carrier = effectPicture("effect_knife_merge_empty.png")) {
        carrier->setPosition({-4096, -4096});
        carrier->setVisible(false);
        addChild(carrier, 1);
        carrier->runAction(Sequence::create(DelayTime::create(3.0f),
                                            CallFuncN::create([this](Node* n) { DoEffectSoundActionEnd(n); })));
    }
}

void PVPStartSprite::ShowSprite(Node* digit) {
    digit->setVisible(true);
    PlaySoundsEffect(9161, false);
}

void PVPStartSprite::ShowEffect(Node*) {
    if (EffectSprite* e = EffectSprite::initEffectType(1, 941, 0, true)) {
        e->setPosition({fWidth / 2, fHeight / 2});
        addChild(e, 100);
    }
}

void PVPStartSprite::DoEffectSoundActionEnd(Node* carrier) {
    PlaySoundsEffect(9160, false);
    carrier->removeFromParent();
}

void PVPStartSprite::DoActionEnd(Node* knife) {
    // The spawn lasts as long as its longer part, 0.2 seconds, so the knife is removed at about
    // 3.4 seconds, after both the growth and the fade are done.
    knife->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.2f, 1.1f), FadeTo::create(0.15f, 80)),
                                      CallFuncN::create([this](Node* n) { DoActionEndEnd(n); })));
}

void PVPStartSprite::DoActionEndEnd(Node* node) {
    // The pointers are cleared before the removal, which may free the node, so a later DoAction
    // finds null and skips the knife.
    if (node == pLeftSprite) pLeftSprite = nullptr;
    if (node == pRightSprite) pRightSprite = nullptr;
    node->removeFromParent();
}

/*
 * Assembles a hero figure from separate part sprites that share one centre, and animates them.
 * ShowTankRotation builds the parts for a facing; walking swaps frames on the foot, while the idle
 * bob and the attack recoil move parts away from the centre. Whatever stops or ends such a
 * movement must bring the parts back, or the figure drifts apart.
 */
#include "battle/units/TankNBodySprite.h"

#include <algorithm>

#include "ui/EffectSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

TankNBodySprite* TankNBodySprite::initHeroType(int heroId) {
    _heroInfo* rec = Singleton<TablesManager>::instance()->GetHeroInfo(heroId);
    if (!rec) return nullptr;
    auto* fig = new TankNBodySprite();
    if (!fig->initWithFile("herobk.png")) {
        delete fig;
        return nullptr;
    }
    fig->fHeroWidth = fig->getContentSize().width;
    fig->fHeroHeight = fig->getContentSize().height;
    fig->strKeyName = rec->strKeyName;
    fig->autorelease();
    fig->nClothesHeight = rec->nClothesHeight;
    for (int i = 0; i < 5; ++i) fig->nFigureParam[i] = rec->ColInt(14 + i);
    fig->setScale(nScaleUIPercent);
    return fig;
}

void TankNBodySprite::toCentre(eng::Sprite* part) {
    if (part) part->setPosition(fHeroWidth / 2, fHeroHeight / 2);
}

void TankNBodySprite::ShowTankRotation(int facing) {
    if (facing == nTankRotaion) return;
    // Stored before the range check: facing 1 draws nothing new but is remembered, so a following
    // 3 counts as a change and rebuilds the parts.
    nTankRotaion = facing;
    if (facing < 2 || facing > 5) return;
    figure::BuildStyle style;
    // A higher number is drawn in front, so the weapon covers all other parts and the foot lies
    // behind them.
    const int depth[figure::kPartCount] = {2, 3, 2, 4, 1, 5};  // body, face, trousers, head, foot, weapon
    std::copy(depth, depth + figure::kPartCount, style.depth);
    style.placeNew = [this](figure::Part, eng::Sprite* s) { toCentre(s); };
    style.showFace = [](eng::Sprite* face) { face->setVisible(true); };
    figure::BuildParts(this, parts_, strKeyName, facing, style);
    if (pHeroKuzi) pHeroKuzi->setVisible(true);
}

void TankNBodySprite::SetTankRotation(int facing) {
    if (turnTo(facing)) showClothesFor(facing);
}

void TankNBodySprite::doFootAction(int facing) {
    // A walk cycle still running is left to finish, so calling this on every step does not restart
    // it at the first frame.
    if (!pHeroFoot || pHeroFoot->getNumberOfRunningActions() != 0) return;
    eng::Animation* anim = figure::WalkAnimation(strKeyName, figure::FacingWord(facing, true), nFigureParam[1], true);
    if (!anim->getFrames().empty()) pHeroFoot->runAction(eng::Animate::create(anim));
}

void TankNBodySprite::stopFootAction() {
    if (pHeroFoot) pHeroFoot->stopAllActions();
}

void TankNBodySprite::doBodyAction(float t) {
    // Only parts reported as due start a bob; the others keep what they are doing.
    if (const figure::BobDue due = figure::DueBobs(parts_); due.any()) figure::StartBob(*this, t, due);
}

void TankNBodySprite::bobEnded(figure::Part part) {
    if (part != figure::Foot) toCentre(parts_[part]);
}

void TankNBodySprite::stopBodyAction() {
    for (eng::Sprite* part : {pHeroBody, pHeroWeapon, pHeroHead, pHeroFace, pHeroKuzi, pHeroFoot}) {
        if (!part) continue;
        // Stopping a move halfway leaves the part where it was, hence the return to the centre.
        part->stopAllActions();
        toCentre(part);
    }
}

void TankNBodySprite::AddClothesEffect(int left, int right, int back, int front) {
    // All four slots are emptied first, so a view whose new id is 0 does not keep its old effect.
    for (int i = 0; i < 4; ++i) {
        if (pClothesEffect[i]) pClothesEffect[i]->removeFromParentAndCleanup(true);
        keepClothes(i, nullptr);
    }
    const int ids[4] = {left, right, back, front};
    for (int i = 0; i < 4; ++i) {
        EffectSprite* e = ids[i] != 0 ? EffectSprite::initEffectType(1, ids[i], 0, true) : nullptr;  // 0: none
        if (!e) continue;
        e->setPosition(fHeroWidth / 2, float(nClothesHeight) + 30);
        // The back view lies in front of the parts, whose depths end at 5; the other three lie
        // behind them.
        addChild(e, i == 2 ? 10 : -1);
        e->setVisible(i == 3);  // the front view shows until the figure turns
        keepClothes(i, e);
    }
}

void TankNBodySprite::doAttckAction() {
    // Must come before the positions are read: in the middle of a recoil, a shifted position would
    // otherwise be taken as the resting place and the part would end there. The foot is stopped
    // too but does not recoil.
    stopBodyAction();
    eng::Vec2 d1, d2;
    if (!figure::RecoilOffsets(nTankRotaion, d1, d2)) return;
    for (eng::Sprite* part : {pHeroBody, pHeroKuzi, pHeroFace, pHeroHead, pHeroWeapon}) {
        if (!part) continue;
        eng::Vec2 p = part->getPosition();
        // Both offsets count from the resting place p, not from each other. Three moves and a
        // pause of 0.03 s each take 0.12 s and end exactly at p.
        part->runAction(eng::Sequence::create(eng::MoveTo::create(0.03f, {p.x + d1.x, p.y + d1.y}),
                                              eng::DelayTime::create(0.03f),
                                              eng::MoveTo::create(0.03f, {p.x + d2.x, p.y + d2.y}),
                                              eng::MoveTo::create(0.03f, p)));
    }
}

void TankNBodySprite::setRunAction() {
    // The x offset follows the UI scale: scale 1 gives -32, scale 0.5 gives -13.
    setPosition(6 - 38 * nScaleUIPercent, 0);
    setVisible(true);
}

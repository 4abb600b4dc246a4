// The unit's figure: parts by facing, turning, walk, body and weapon loops, bob, recoil, bars,
// clothes, hiding, opacity, tint and the effects items and skills attach.
#include <algorithm>

#include "battle/units/BattleField.h"
#include "ui/EffectSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

using figure::Part;

namespace {

constexpr int kNoFigureKind = 16;  // kinds from here on get no parts, walk or loops

bool isFacing(int facing) { return facing >= 2 && facing <= 5; }

// Frames of the body loop of the boss kinds that have one; 0 keeps a still body.
int bodyLoopFrames(int kind) {
    switch (kind) {
    case 7: return 4;
    case 8: return 6;
    case 9: return 2;
    case 10: return 7;
    case 11: return 6;
    case 13: return 5;
    default: return 0;
    }
}

eng::FiniteTimeAction* moveTo(float t, const eng::Vec2& p) { return eng::MoveTo::create(t, p); }

// An animation whose pictures all failed to load has no frames, and the part is then left without
// an action.
bool hasFrames(eng::Animation* a) { return a && !a->getFrames().empty(); }

}  // namespace

// ---------------------------------------------------------------- placement

eng::Vec2 TankSprite::placeRuleFor(const eng::Sprite* part, float width) const {
    // A part is placed by its lower left corner and centred across the figure by the given width,
    // which may be another part's. For a figure 80 wide and a width of 60, x is (80 - 60) / 2 =
    // 10.
    const eng::Size& own = part->getContentSize();
    float y = float(nFlagHeight);
    if (nFigureParam[6] != 0) y += (fHeroHeight - own.height) / 2;
    return {(fHeroWidth - width) / 2, y};
}

void TankSprite::placeBack(eng::Sprite* part, float width) {
    if (part) part->setPosition(placeRuleFor(part, width));
}

figure::BuildStyle TankSprite::buildStyle() {
    figure::BuildStyle style;
    style.hero = nHeroType == 0;
    style.withKuzi = style.hero;
    // body, face, trousers, head, foot, weapon
    int face = nHeroType <= 1 ? 10 : nHeroType == 11 ? 3 : 6;
    // Kind 5 draws its feet at 10, over the body at 2 and the weapon at 5; the other kinds keep
    // them at 1, behind the rest of the parts.
    int foot = nHeroType == 5 ? 10 : 1;
    // The order must follow figure::Part, as BuildParts reads a depth by the part's index.
    int depth[figure::kPartCount] = {2, face, 2, 4, foot, 5};
    std::copy(depth, depth + figure::kPartCount, style.depth);
    style.placeNew = [this](Part part, eng::Sprite* s) {
        s->setAnchorPoint({0, 0});
        eng::Vec2 p = placeRuleFor(s, s->getContentSize().width);
        // On such a hero the face and weapon leave the common rule. With a figure 100 high, a part
        // 40 high and no flag height, the face stands at 100 - 20 = 80 and the weapon at 80 / 2 =
        // 40, where the common rule gives 30.
        if (nHeroType == 0 && nFigureParam[6] != 0) {
            float h = s->getContentSize().height, F = float(nFlagHeight);
            if (part == figure::Face) p.y = fHeroHeight - h / 2 + F;
            if (part == figure::Weapon) p.y = (fHeroHeight - h / 2) / 2 + F;
        }
        s->setPosition(p);
    };
    style.showFace = [this](eng::Sprite* face) { showFaceForStatus(face); };
    return style;
}

// BuildParts calls this for a face that already existed and took a new picture, so it also brings
// the face back after facing 4 hid it. Sheep and stealth win over invisibility, and without a
// running field an invisible unit's face is simply shown.
void TankSprite::showFaceForStatus(eng::Sprite* face) {
    if (bEffectFlags.bSheep || bEffectFlags.bStealth) {
        face->setVisible(false);
        return;
    }
    BattleField* layer = bEffectFlags.bInvisible ? GetRunningBattleField() : nullptr;
    if (layer) {
        // an invisible unit shows its face faintly to its own side only
        bool ownSide = layer->GetColorFlag() == nHeroColor;
        face->setVisible(ownSide);
        if (ownSide) face->setOpacity(100);
        return;
    }
    face->setVisible(true);
}

// ---------------------------------------------------------------- figure and facing

void TankSprite::ShowTankRotation(int facing) {
    if (bReleased) return;
    // Clearing the flag makes doWeaponAction take the single-file weapon frames from here on.
    bTankSpriteCached = false;
    ShowTankRotationNoCached(facing);
    DoBodyAnimationAction(facing);
}

void TankSprite::ShowTankRotationNoCached(int facing) { showParts(facing, false); }

void TankSprite::ShowTankRotationCached(int facing) { showParts(facing, true); }

void TankSprite::showParts(int facing, bool fromFrameCache) {
    // A repeat of the current facing builds nothing. turnTo relies on this: on a first turn it
    // stores the facing beforehand, so this returns and the figure isn't rebuilt.
    if (bReleased || facing == nTankRotaion) return;
    nShowRotation = facing;
    nTankRotaion = facing;
    if (!isFacing(facing) || nHeroType < 0 || nHeroType >= kNoFigureKind) return;
    figure::BuildStyle style = buildStyle();
    style.fromFrameCache = fromFrameCache;
    figure::BuildParts(this, parts_, strKeyName, facing, style);
}

// turnTo reports false for an unchanged facing, and the clothes then stay as they are. While the
// body is hidden a turn still swaps the parts' pictures but keeps the four clothes effects hidden.
void TankSprite::SetTankRotation(int facing) {
    if (bReleased || !turnTo(facing)) return;
    if (bBodyHidden) {
        for (EffectSprite* e : pClothesEffect)
            if (e) e->setVisible(false);
    } else {
        showClothesFor(facing);
    }
}

void TankSprite::DoBodyAnimationAction(int facing) {
    if (bReleased || !pHeroBody) return;
    // This ends a bob as well as an old loop. While the new loop runs, DueBobs finds the body
    // busy, so body, face and trousers don't dip; head and weapon can still nod.
    pHeroBody->stopAllActions();
    int frames = bodyLoopFrames(nHeroType);
    if (frames == 0) return;
    const char* word = figure::FacingWord(facing, false);
    std::vector<std::string> paths;
    // An unknown facing gives a null word, so the list stays empty and no loop starts. Kind 7
    // facing left gives four paths, body_0 to body_3, and a round of 0.4 seconds.
    for (int i = 0; i < frames && word; ++i)
        paths.push_back(GetGameHeroFilePath(figure::BodyLoopFile(strKeyName, word, i).c_str()));
    eng::Animation* anim = figure::FrameAnimation(paths, 0.1f);
    if (hasFrames(anim)) pHeroBody->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
}

void TankSprite::doFootAction(int facing) {
    if (bReleased) return;
    bTankSpriteCached = false;
    doFootActionNoCached(facing);
}

void TankSprite::doFootActionNoCached(int facing) {
    // A foot with a running action is left alone, so repeated calls don't restart the walk. The
    // foot's bob from doBodyAction counts as an action too and holds the walk back until it ends.
    if (bReleased || !pHeroFoot || pHeroFoot->getNumberOfRunningActions() != 0) return;
    if (nHeroType < 0 || nHeroType >= kNoFigureKind) return;
    bool hero = nHeroType == 0;
    eng::Animation* anim = figure::WalkAnimation(strKeyName, figure::FacingWord(facing, hero), nFigureParam[1], hero);
    if (!hasFrames(anim)) return;
    // One pass takes 0.1 seconds a frame, so nFigureParam[1] = 4 lasts 0.4 seconds; except for
    // kind 5, a later call must start the next pass.
    eng::Animate* walk = eng::Animate::create(anim);
    // boss kind 5 walks without end
    if (nHeroType == 5) pHeroFoot->runAction(eng::RepeatForever::create(walk));
    else pHeroFoot->runAction(walk);
}

void TankSprite::stopFootAction() {
    if (bReleased || !pHeroFoot) return;
    // Kind 5 keeps its endless walk here, as it does in stopBodyAction.
    if (nHeroType >= 0 && nHeroType < kNoFigureKind && nHeroType != 5) pHeroFoot->stopAllActions();
}

void TankSprite::doWeaponAction(int facing) {
    if (nFigureParam[2] == 0) return;
    if (bTankSpriteCached) doWeaponActionCached(facing);
    else doWeaponActionNoCached(facing);
}

// Loops without end, for kinds 2 to 5 only. A busy weapon is left alone, so a nod in progress has
// to end first; once the loop runs, DueBobs gives the weapon no nod.
void TankSprite::doWeaponActionNoCached(int facing) {
    if (bReleased || !pHeroWeapon || pHeroWeapon->getNumberOfRunningActions() != 0) return;
    if (nHeroType < 2 || nHeroType > 5) return;
    const char* word = figure::FacingWord(facing, false);
    std::vector<std::string> paths;
    for (int i = 0; i < nFigureParam[2] && word; ++i)
        paths.push_back(GetGameHeroFilePath(figure::WeaponLoopFile(strKeyName, word, i).c_str()));
    eng::Animation* anim = figure::FrameAnimation(paths, 0.1f);
    if (hasFrames(anim)) pHeroWeapon->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
}

// Covers kinds 2 to 15 and plays a single pass, so the weapon is idle again afterwards and the
// next call or a nod can take it.
void TankSprite::doWeaponActionCached(int facing) {
    if (bReleased || !pHeroWeapon || pHeroWeapon->getNumberOfRunningActions() != 0) return;
    if (nHeroType < 2 || nHeroType >= kNoFigureKind) return;
    const char* word = figure::FacingWord(facing, false);
    eng::Animation* anim = eng::Animation::create();
    for (int i = 0; i < nFigureParam[2] && word; ++i) {
        auto* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            figure::WeaponLoopFile(strKeyName, word, i));
        if (frame) anim->addSpriteFrame(frame);
    }
    anim->setDelayPerUnit(0.1f);
    if (hasFrames(anim)) pHeroWeapon->runAction(eng::Animate::create(anim));
}

void TankSprite::doBodyAction(float t) {
    // The parts are read from parts_ itself: the reference members lie on another cache line.
    if (bReleased || !parts_[figure::Body]) return;
    float F = float(nFlagHeight);
    // With a figure 100 high and a flag height of 20 the bubble is at 205 and the bars at 180;
    // stopBodyAction lowers the bars to 160.
    if (pChatBubble) pChatBubble->setPosition(fHeroWidth / 2, fHeroHeight + 85 + F);
    for (eng::Node* bar : {(eng::Node*)pBloodProcess, (eng::Node*)pDefensProcess})
        if (bar) bar->setPosition(fHeroWidth / 2, fHeroHeight + 60 + F);
    if (const figure::BobDue due = figure::DueBobs(parts_); due.any()) figure::StartBob(*this, t, due);
    // The foot's bob has three legs without a move; it lasts 3 * t, and its end puts the foot back
    // through bobEnded. Its start is given as zero, so the kept bob fits again wherever the foot
    // stands.
    if (eng::Sprite* foot = parts_[figure::Foot]; foot && foot->getNumberOfRunningActions() == 0)
        foot->runAction(bob_.get(figure::Foot, {}, t, [&] {
            return figure::PartBob::create(this, figure::Foot, {}, t, {{false, {}}, {false, {}}, {false, {}}});
        }));
}

void TankSprite::bobEnded(Part part) {
    // The bob's ends put a part back by the body's width. The parts are read from parts_: the
    // reference members lie on a line of their own, which a frame of bob ends would reach for.
    eng::Sprite* s = parts_[part];
    if (bReleased || !s) return;
    eng::Sprite* body = parts_[figure::Body];
    // With a figure 80 wide and a body 60 wide, the head goes to x = 10 whatever its own width,
    // the same x as the body. Only the height in the rule is the part's own.
    placeBack(s, (body ? body : s)->getContentSize().width);
}

void TankSprite::doBodyActionEnd(void*) { bobEnded(figure::Body); }
void TankSprite::doFaceActionEnd(void*) { bobEnded(figure::Face); }
void TankSprite::doheroKuziActionEnd(void*) { bobEnded(figure::Kuzi); }
void TankSprite::doheroHeadActionEnd(void*) { bobEnded(figure::Head); }
void TankSprite::doheroWeaponActionEnd(void*) { bobEnded(figure::Weapon); }
void TankSprite::doFootActionEnd(void*) { bobEnded(figure::Foot); }

// Each part is stopped before it is placed, since a move still running would carry it off again.
// Here a part is centred by its own width, unlike in bobEnded.
void TankSprite::stopBodyAction() {
    if (bReleased) return;
    float F = float(nFlagHeight);
    if (pChatBubble) pChatBubble->setPosition(fHeroWidth / 2, fHeroHeight + 85 + F);
    for (eng::Node* bar : {(eng::Node*)pBloodProcess, (eng::Node*)pDefensProcess})
        if (bar) bar->setPosition(fHeroWidth / 2, fHeroHeight + 40 + F);
    for (eng::Sprite* part : {pHeroBody, pHeroWeapon, pHeroHead, pHeroFace, pHeroKuzi}) {
        if (!part) continue;
        part->stopAllActions();
        placeBack(part, part->getContentSize().width);
    }
    if (pHeroFoot) {
        if (nHeroType != 5) pHeroFoot->stopAllActions();
        placeBack(pHeroFoot, pHeroFoot->getContentSize().width);
    }
}

void TankSprite::doAttckAction() {
    if (bReleased) return;
    // The bob must be stopped first: this puts the body at rest, so p is not a point half way
    // through a dip.
    stopBodyAction();
    eng::Vec2 p = pHeroBody ? pHeroBody->getPosition() : eng::Vec2();
    doFaceAction(2);
    eng::Vec2 d1, d2;
    if (!figure::RecoilOffsets(nTankRotaion, d1, d2) || !pHeroBody) return;
    eng::Vec2 p1{p.x + d1.x, p.y + d1.y}, p2{p.x + d2.x, p.y + d2.y};
    // All five parts are sent to the body's points. With the body at (10, 0) facing left, p1 is
    // (16, 0) and p2 is (13, 0), and the last move ends at (10, 0) after 4 * 0.03 = 0.12 seconds.
    for (eng::Sprite* part : {pHeroBody, pHeroKuzi, pHeroFace, pHeroHead, pHeroWeapon}) {
        if (!part) continue;
        eng::FiniteTimeAction* end = part == pHeroWeapon
            ? eng::CallFunc::create([this] { doWeaponShoot(nullptr); })
            : nullptr;
        part->runAction(eng::Sequence::create(
            {moveTo(0.03f, p1), eng::DelayTime::create(0.03f), moveTo(0.03f, p2), moveTo(0.03f, p), end}));
    }
    // Moves add up, so two sequences on one body would leave it off its place: both end
    // together, and the second puts the body back where it started.
    pHeroBody->runAction(eng::Sequence::create(moveTo(0.03f, p2), eng::DelayTime::create(0.06f), moveTo(0.03f, p),
                                               eng::CallFunc::create([this, p] {
                                                   if (pHeroBody) pHeroBody->setPosition(p);
                                               })));
}

// ---------------------------------------------------------------- bars

eng::ProgressTimer* TankSprite::makeBar(const char* picture, int depth, float percent) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) return nullptr;
    eng::ProgressTimer* bar = eng::ProgressTimer::create(sprite);
    if (!bar) return nullptr;
    bar->setType(eng::ProgressTimer::Type::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(fHeroWidth / 2, fHeroHeight + 50);
    bar->setPercentage(percent);
    addChild(bar, depth);
    return bar;
}

// Returns -1 only for a hero id without a record; a bar whose picture is missing still gives 0 and
// leaves pBloodProcess null.
int TankSprite::AddBloodProcess() {
    _heroInfo* rec = Singleton<TablesManager>::instance()->GetHeroInfo(nHeroID);
    if (!rec) return -1;
    pBloodProcess = makeBar("comm/blood/hero_biood_red.png", 40, 100);
    if (!pBloodProcess) return 0;
    AddBloodProcessBk();
    // a boss shows its hp on the HUD's boss bar instead
    if (rec->nHeroType > 1) pBloodProcess->setVisible(false);
    return 0;
}

void TankSprite::AddBloodProcessBk() {
    if (!pBloodProcess) return;
    const eng::Size& size = pBloodProcess->getContentSize();
    const std::pair<const char*, int> pictures[] = {{"comm/blood/hero_biood_frame.png", -1},
                                                    {"comm/blood/hero_biood_light.png", 2}};
    for (const auto& [file, depth] : pictures) {
        if (eng::Sprite* s = eng::Sprite::create(file)) {
            s->setPosition(size.width / 2, size.height / 2);
            pBloodProcess->addChild(s, depth);
        }
    }
}

int TankSprite::AddDefensProcess() {
    if (!Singleton<TablesManager>::instance()->GetHeroInfo(nHeroID)) return -1;
    pDefensProcess = makeBar("comm/blood/hero_biood_blue.png", 50, 0);
    return 0;
}

void TankSprite::setBarsVisible(bool visible) {
    if (pBloodProcess) pBloodProcess->setVisible(visible);
    if (pDefensProcess) pDefensProcess->setVisible(visible);
}

void TankSprite::HideHeroBlood() {
    if (!bReleased) setBarsVisible(false);
}

void TankSprite::ShowHeroBlood() {
    if (!bReleased) setBarsVisible(true);
}

// ---------------------------------------------------------------- clothes

void TankSprite::AddClothesEffect(int left, int right, int up, int down) {
    if (bReleased) return;
    // The order is that of the facings, so slot i belongs to facing i + 2, as showClothesFor
    // expects.
    const int ids[4] = {left, right, up, down};
    eng::Vec2 at{fHeroWidth / 2, fHeroHeight + float(nClothesOffsetY) + float(nFlagHeight)};
    for (int i = 0; i < 4; ++i) {
        // A filled slot is only moved: a new id passed for it is ignored.
        if (pClothesEffect[i]) {
            pClothesEffect[i]->setPosition(at);
            continue;
        }
        EffectSprite* e = ids[i] != 0 ? EffectSprite::initEffectType(2, ids[i], 0, false) : nullptr;  // 0: none
        if (!e) continue;
        e->setPosition(at);
        addChild(e, i == 2 ? 10 : -1);
        e->setVisible(false);
        keepClothes(i, e);
    }
}

void TankSprite::SetClothesEffectPostion() {
    if (bReleased) return;
    for (EffectSprite* e : pClothesEffect)
        if (e) e->setPosition(fHeroWidth / 2, fHeroHeight + float(nClothesOffsetY) + float(nFlagHeight));
}

void TankSprite::SetOpacityClothesEffect(int opacity) {
    if (bReleased) return;
    // Only the low eight bits count: 255 stays 255, 256 becomes 0.
    for (EffectSprite* e : pClothesEffect)
        if (e) e->setOpacity(uint8_t(opacity & 0xff));
}

// ---------------------------------------------------------------- visibility and colour

void TankSprite::HideHeroBody() {
    for (eng::Sprite* part : parts_)
        if (part) part->setVisible(false);
    setBarsVisible(false);
    HideHeroRedFlag();
    // Set before the turn, so that a turn that does happen keeps the clothes hidden.
    bBodyHidden = true;
    SetTankRotation(nShowRotation);
    // Needed besides the turn, which returns early when the facing hasn't changed and then hides
    // nothing.
    for (EffectSprite* e : pClothesEffect)
        if (e) e->setVisible(false);
}

void TankSprite::ShowHeroBody() {
    for (eng::Sprite* part : parts_)
        if (part) part->setVisible(true);
    setBarsVisible(true);  // a boss's hp bar too
    ShowHeroRedFlag();
    bBodyHidden = false;
    SetTankRotation(nShowRotation);
}

void TankSprite::SetHeroOpacity(int opacity) {
    nOpacityValue = opacity;
    for (eng::Sprite* part : parts_)
        if (part) part->setOpacity(uint8_t(opacity & 0xff));
    SetOpacityClothesEffect(opacity);
}

void TankSprite::setBlackColor() { tintParts({0, 0, 0}); }

// White leaves a picture's own colours as they are, which undoes the black tint; the actions that
// tintParts stopped don't resume by this.
void TankSprite::setOrgColor() { tintParts(eng::Color3B::white()); }

// ---------------------------------------------------------------- attached effects

void TankSprite::ShowEffect(int effect, int, int tag) {
    // An effect already under the tag is kept and no new one is made, so repeated calls don't
    // stack up.
    if (getChildByTag(tag)) return;
    EffectSprite* e = EffectSprite::initEffectType(2, effect, 0, false);
    if (!e) return;
    e->setAnchorPoint({0.5f, 0});
    e->setPosition(fHeroWidth / 2, 35);
    addChild(e, 10, tag);
}

void TankSprite::RemoveShowEffect() { removeChildByTag(100, true); }

void TankSprite::Showffect(int effect, int direction) {
    EffectSprite* e = EffectSprite::initEffectType(2, effect, direction, false);
    if (!e) return;
    e->setPosition(fHeroWidth / 2, fHeroHeight / 2);
    addChild(e, 60);
}

void TankSprite::addSkillPicture(_skill_data_Info* skill, int effect, int height) {
    if (!skill) return;
    EffectSprite* e = EffectSprite::initEffectType(2, effect, 0, false);
    if (!e) return;
    // A given height places the picture's middle: 80 puts it at y = 80. With 0 the lower edge
    // stands at 50 or 25 instead.
    if (height != 0) {
        e->setAnchorPoint({0.5f, 0.5f});
        e->setPosition(fHeroWidth / 2, float(height));
    } else {
        e->setAnchorPoint({0.5f, 0});
        e->setPosition(fHeroWidth / 2, skill->ColInt(44) != 0 ? 50.0f : 25.0f);
    }
    // The skill's id serves as the tag, so the picture can be found by it; 200 draws it over parts
    // and bars, -1 behind them.
    addChild(e, skill->ColInt(42) != 0 ? 200 : -1, skill->nID);
}

void TankSprite::ShowSkillEffect(_skill_data_Info* skill) {
    if (skill) addSkillPicture(skill, skill->ColInt(31), skill->ColInt(62));
}

void TankSprite::ShowSkillPrevEffect(_skill_data_Info* skill) {
    if (skill) addSkillPicture(skill, skill->ColInt(25), skill->ColInt(59));
}

void TankSprite::ShowSkillEffectToMe(_skill_data_Info* skill) {
    if (skill) addSkillPicture(skill, skill->ColInt(32), skill->ColInt(61));
}

void TankSprite::ShowItemEffect(_item_data_Info* item) {
    if (!item) return;
    EffectSprite* e = EffectSprite::initEffectType(2, item->ColInt(28), 0, false);
    if (!e) return;
    e->setAnchorPoint({0.5f, 0});
    // Unlike a skill's height, this one places the effect's lower edge, as the anchor stays at the
    // bottom.
    int height = item->ColInt(53);
    e->setPosition(fHeroWidth / 2, height != 0 ? float(height) : item->ColInt(37) != 0 ? 50.0f : 25.0f);
    addChild(e, item->ColInt(36) != 0 ? 200 : -1, item->nID);
}

void TankSprite::ShowItemEffectToMe(_item_data_Info* item) {
    if (!item) return;
    EffectSprite* e = EffectSprite::initEffectType(2, item->ColInt(29), 0, false);
    if (!e) return;
    e->setAnchorPoint({0.5f, 0});
    int height = item->ColInt(52);
    if (height != 0) {
        e->setPosition(fHeroWidth / 2, float(height));
    } else if (item->ColInt(37) != 0) {
        if (item->ColInt(4) == 23) {  // the flying bomb rides above the figure
            e->setPosition(fHeroWidth / 2, fHeroHeight + 30 + float(nFlagHeight));
            if (EffectSprite* under = EffectSprite::initEffectType(2, item->ColInt(28), 0, false)) {
                under->setPosition(fHeroWidth / 2, 0);
                addChild(under, 100);
            }
        } else {
            e->setPosition(fHeroWidth / 2, fHeroHeight);
        }
    } else {
        e->setPosition(fHeroWidth / 2, fHeroHeight / 2);
    }
    addChild(e, item->ColInt(36) != 0 ? 200 : -1, item->nID);
}

void TankSprite::AddBombModeEffect(EffectSprite* e) {
    // An effect is retained once however often it is passed in, which matches the single release
    // in RemoveBombModeEffect.
    if (!e || mapBombModeEffect.count(e)) return;
    e->retain();  // kept until RemoveBombModeEffect, even past the effect's own end
    mapBombModeEffect[e] = 1;
}

void TankSprite::RemoveBombModeEffect() {
    for (auto& [effect, value] : mapBombModeEffect) {
        // The reference taken in AddBombModeEffect keeps the effect alive through its removal from
        // the parent, so the release must come after.
        effect->removeFromParentAndCleanup(true);
        effect->release();
    }
    mapBombModeEffect.clear();
}

eng::Vec2 TankSprite::GetHeroCenterPostion() const {
    if (bReleased || !pHeroBody) return {};
    const eng::Vec2& p = getPosition();
    const eng::Vec2& b = pHeroBody->getPosition();
    const eng::Size& s = pHeroBody->getContentSize();
    // The unit's position is treated as the figure's middle, hence the half sizes taken off. Unit
    // at (200, 300), figure 100 by 100, body at (20, 10) and 60 by 60: x = 200 + 20 + 30 - 50 =
    // 200, y = 300 + 10 + 30 - 50 = 290. A dip of the body moves the result along.
    return {p.x + b.x + s.width / 2 - fHeroWidth / 2, p.y + b.y + s.height / 2 - fHeroHeight / 2};
}

/*
 * Runs the tutorial one step at a time over the running scene. Each frame RunGuideAction looks up
 * step nGuideTaskID, checks that the player is on its screen, works out the target point and hands
 * it to SetGuideEffect, which first lets KingTalk speak for the ended step and otherwise draws the
 * veil and the highlight. Touches feed back through the same globals: TouchBegan notes the
 * following step in nNextGuideTaskID, and TouchEnded dismisses the talk through MoveOutKing, which
 * also closes the tutorial on a final step.
 */
#include "startflow/GuideLayer.h"

#include "battle/BattleGlobals.h"
#include "battle/InputLayer.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "startflow/MenuGlobals.h"
#include "startflow/ScreenId.h"
#include "ui/EffectSprite.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr int kMoveTag = 0x6e01;  // the king's and the talk box's slides

// The result can be null, so every caller tests it; for the current step null means the tutorial
// is over.
_guide_info* Step(int id) { return Singleton<TablesManager>::instance()->GetMapGuideInfo(id); }

void SaveStep(int stepId) {
    eng::gamelog::write("guide", "save step " + std::to_string(stepId));
    Singleton<MessageCommand>::instance()->ProcessPlayerSaveUserGuideIDPacket(stepId);
}

GuideLayer* SceneGuide(eng::Scene* s) { return s ? dynamic_cast<GuideLayer*>(s->getChildByTag(GuideLayer::kTag)) : nullptr; }

// In the battle a step waits for the result screen of a finished battle.
bool BattleReady(eng::Scene* s) {
    auto* hud = dynamic_cast<InputLayer*>(s->getChildByTag(InputLayer::kSceneTag));
    return hud && hud->bShowResult && bGameFinished;
}
}  // namespace

int RunGuideAction() {
    if (nGuideTaskFinished == 1) return -1;
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    const _guide_info* step = Step(nGuideTaskID);
    // An id without a record ends the tutorial: the overlay goes and the flag makes later calls
    // return at the first line.
    if (!step) {
        if (GuideLayer* g = SceneGuide(s)) g->RemoveAllGuideData();
        nGuideTaskFinished = 1;
        eng::gamelog::write("guide", "finished at step " + std::to_string(nGuideTaskID));
        return -1;
    }
    GuideLayer* guide = SceneGuide(s);
    // SceneGuide gives null for a null scene, so the guide test must stand before s is used. A
    // mismatch leaves nGuideTaskID alone, and the same step is tried again next frame.
    if (step->nScreenID != nPlayerInPlayerTag || !guide || !s->getChildByTag(nPlayerInPlayerTag)) return -1;
    if (nPlayerInPlayerTag == kScreenBattle && !BattleReady(s)) return -1;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const auto point = GuideSpotPosition(*step, win.width, win.height, nScaleUIPercent, fTVScrollButtonHeight);
    // Without a point bGuildTask is cleared here, because the 0 returned is not negative and the
    // pump would leave the flag set. While it is down, TouchBegan lets touches through.
    if (!point) {
        bGuildTask = false;
        return 0;
    }
    // Logged only when the flag goes from down to up, so a step that stays on screen does not
    // write a line each frame.
    if (!bGuildTask) eng::gamelog::write("guide", "step " + std::to_string(nGuideTaskID) + " shown");
    bGuildTask = true;
    guide->SetGuideEffect({point->x, point->y});
    return step->nAnchor;
}

GuideLayer* GuideLayer::create() { return eng::makeRef<GuideLayer>(); }

bool GuideLayer::init() {
    if (!BaseLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    m_winSize = m_visibleSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    m_bInitialised = true;
    return true;
}

void GuideLayer::RemoveVeil() {
    if (!m_pVeil) return;
    m_pVeil->removeFromParentAndCleanup(true);
    m_pVeil = nullptr;
}

void GuideLayer::RemoveHighlight() {
    if (!m_pHighlight) return;
    m_pHighlight->removeFromParentAndCleanup(true);
    m_pHighlight = nullptr;
}

void GuideLayer::RemoveAllGuideData() {
    RemoveVeil();
    RemoveHighlight();
}

void GuideLayer::BuildVeil(const eng::Vec2& point, bool scaledStencil) {
    const _guide_info* step = Step(nGuideTaskID);
    eng::ClippingNode* veil = eng::ClippingNode::create();
    if (!veil || !step) return;
    // Inverted, the clip draws the dark layer everywhere except under the stencil picture. The
    // threshold ignores nearly transparent pixels, so a faint border does not widen the hole.
    veil->setInverted(true);
    veil->setAlphaThreshold(kVeilThreshold);
    if (eng::LayerColor* dark = eng::LayerColor::create({0, 0, 0, 128}, m_winSize.width, m_winSize.height))
        veil->addChild(dark);
    // The engine cuts by the stencil node itself, so the hole's picture is the stencil, at the point;
    // without the picture an empty node cuts nothing.
    eng::Node* stencil = eng::Sprite::create(GetGameEffectSpritePath((step->strMaskPicture + ".png").c_str()));
    if (stencil && scaledStencil) stencil->setScale(nScaleUIPercent);
    if (!stencil) stencil = eng::Node::create();
    stencil->setPosition(point);
    veil->setStencil(stencil);
    addChild(veil);
    m_pVeil = veil;
}

void GuideLayer::BuildHighlight(const eng::Vec2& point) {
    // This sprite's own box is the touch area; the pulse is only a child, so its size does not
    // change what TouchBegan accepts.
    eng::Sprite* h = eng::Sprite::create(GetGameEffectSpritePath("block1x1.png"));
    if (!h) return;
    if (EffectSprite* pulse = EffectSprite::initEffectType(1, kHighlightEffect, 0, true)) {
        const eng::Size hs = h->getContentSize();
        pulse->setPosition(hs.width / 2, hs.height / 2);
        h->addChild(pulse);
    }
    h->setPosition(point);
    h->setScale(nScaleUIPercent);
    // The veil is added anew at the default order, so the highlight needs a higher one to stay
    // above it.
    addChild(h, kHighlightZ);
    m_pHighlight = h;
}

void GuideLayer::SetGuideEffect(const eng::Vec2& point) {
    if (!Step(nGuideTaskID)) {
        RemoveVeil();
        return;
    }
    if (!m_bInitialised) return;
    if (!bGuildTask) {
        RemoveAllGuideData();
        return;
    }
    // Must come before KingTalk, which would otherwise start the slides again on every frame of
    // the talk.
    if (m_bTalkShown) return;
    // While the king speaks there is no hole and no highlight, so a touch anywhere is swallowed by
    // TouchBegan and its release dismisses the talk.
    if (KingTalk() == 0) {
        RemoveAllGuideData();
        return;
    }
    // Also reached after a touch on the highlight removed it: if the step is still current, the
    // standing veil is kept and only the highlight is made again.
    if (!m_pHighlight) {
        if (!m_pVeil) BuildVeil(point, false);
        BuildHighlight(point);
        return;
    }
    // The highlight follows the point and the veil is made again around it every frame.
    m_pHighlight->setPosition(point);
    // BuildVeil overwrites m_pVeil without removing the old node. Two layers of alpha 128 would
    // darken the scene by about 75% instead of 50%, and more with each frame.
    RemoveVeil();
    BuildVeil(point, true);
}

void GuideLayer::MoveTalkPieces(const eng::Vec2& king, const eng::Vec2& box) {
    auto slide = [](eng::Node* n, const eng::Vec2& to) {
        eng::Action* move = eng::MoveTo::create(0.2f, to);
        move->setTag(kMoveTag);
        n->runAction(move);
    };
    if (m_pKing) slide(m_pKing.get(), king);
    if (m_pTalkBox) slide(m_pTalkBox.get(), box);
}

int GuideLayer::KingTalk() {
    const _guide_info* ended = Step(nPrevGuideTaskID);
    if (!ended || ended->nTalkID == 0) return -1;
    const float s = nScaleUIPercent;
    // The pieces are built once, outside their resting places, and reused: MoveOutKing returns
    // them to these same starting points. At a scale of 0.5 the king starts at (-150, 88) and
    // slides to (54.5, 88).
    if (!m_pKing) {
        if (EffectSprite* king = EffectSprite::initEffectType(1, kKingEffect, 0, true)) {
            king->setPosition(-300 * s, 176 * s);
            king->setScale(s);
            addChild(king, 5);
            m_pKing = king;
        }
    }
    if (!m_pTalkBox) {
        if (eng::Sprite* box = eng::Sprite::create("SandUI/sandbox_king_dialog.png")) {
            box->setScale(s);
            box->setPosition(554 * s, -300 * s);
            addChild(box, 4);
            m_pTalkBox = box;
            const eng::Size bs = box->getContentSize();
            if (eng::Label* text = eng::Label::createWithSystemFont("", "", 30, eng::Size(658, 165))) {
                text->setAnchorPoint({0, 1});
                text->setTextColor({142, 73, 53, 255});
                text->setPosition(70, bs.height - 10);
                box->addChild(text, 1, kTalkLabelTag);
            }
            if (eng::Sprite* arrow = eng::Sprite::create("SandUI/sandbox_king_dialog_button.png")) {
                arrow->setScale(s);
                arrow->setPosition(bs.width - 60, 40);
                arrow->runAction(eng::RepeatForever::create(
                    eng::Sequence::create(eng::MoveBy::create(0.2f, {0, 10}), eng::MoveBy::create(0.2f, {0, -10}))));
                box->addChild(arrow, 1);
            }
        }
    }
    // Set on every talk and not only when the box is built, since a reused box still holds the
    // words of the previous one.
    if (m_pTalkBox) {
        auto* text = dynamic_cast<eng::Label*>(m_pTalkBox->getChildByTag(kTalkLabelTag));
        if (const _talk_info* talk = Singleton<TablesManager>::instance()->GetMapTalkDataInfo(ended->nTalkID))
            if (text) text->setString(talk->strText);
    }
    MoveTalkPieces({109 * s, 176 * s}, {554 * s, 111 * s});
    m_bTalkShown = true;
    return 0;
}

void GuideLayer::MoveOutKing() {
    const float s = nScaleUIPercent;
    // Only a slide already under way holds a piece back: the king's own effect runs actions forever.
    if (m_pKing && !m_pKing->getActionByTag(kMoveTag)) {
        eng::Action* move = eng::MoveTo::create(0.2f, {-300 * s, 176 * s});
        move->setTag(kMoveTag);
        m_pKing->runAction(move);
    }
    if (m_pTalkBox && !m_pTalkBox->getActionByTag(kMoveTag)) {
        eng::Action* move = eng::MoveTo::create(0.2f, {554 * s, -300 * s});
        move->setTag(kMoveTag);
        m_pTalkBox->runAction(move);
    }
    // The tutorial closes here, once the talk is dismissed. The id saved is the one after the
    // final step, so the stored progress lies past it.
    const _guide_info* step = Step(nGuideTaskID);
    if (step && step->IsFinalStep()) {
        nGuideTaskFinished = 1;
        RemoveAllGuideData();
        SaveStep(step->nNextStepID);
        eng::gamelog::write("guide", "finished after step " + std::to_string(nGuideTaskID));
    }
    m_bTalkShown = false;
}

bool GuideLayer::TouchBegan(eng::Touch* t) {
    if (!bGuildTask) return false;
    // The highlight is a child of this layer, so its bounding box is in layer coordinates and the
    // touch must be converted to match.
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    if (m_pHighlight && m_pHighlight->getBoundingBox().containsPoint(p)) {
        if (const _guide_info* step = Step(nGuideTaskID)) {
            // Only the following id is noted; nGuideTaskID stays as it is until the step is ended
            // elsewhere. Progress is sent only for steps marked with nSaveStep.
            nNextGuideTaskID = step->nNextStepID;
            if (step->nSaveStep != 0) SaveStep(nNextGuideTaskID);
        }
        RemoveHighlight();
        return false;  // the control below takes the touch and ends the step
    }
    return true;
}

void GuideLayer::TouchEnded(eng::Touch*) {
    if (!m_bTalkShown) return;
    MoveOutKing();
    m_bTalkShown = false;
    // Without this the next frame's KingTalk would find the same ended step and bring the king
    // back.
    nPrevGuideTaskID = 0;
}

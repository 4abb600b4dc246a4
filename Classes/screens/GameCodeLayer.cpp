/*
 * Builds the gift-code box and turns the end of a touch into a close or a redeem request. A press
 * only enlarges the button under it; the release brings the buttons back to their resting size and
 * acts on the one under the finger at that moment. Confirm reads the text, puts up the waiting
 * boxes and sends the code, while close leaves the removal to the parent.
 */
#include "screens/GameCodeLayer.h"

#include "engine/Actions.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "net/ScreenHosts.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

GameCodeLayer* GameCodeLayer::create() { return eng::makeRef<GameCodeLayer>(); }

bool GameCodeLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/shop/shop_game_code_box.png", false, Centre({0, 0}), 0);
    // m_pCode stays null when the box can't be made; TouchEnded then takes the code as empty and
    // sends nothing.
    if ((m_pCode = eng::EditBox::create(eng::Size(220, 40), eng::Node::create()))) {
        m_pCode->setFontColor({255, 255, 255});
        m_pCode->setFont("", 30);
        m_pCode->setPlaceHolder("");
        m_pCode->setPlaceholderFontColor({255, 255, 255});
        m_pCode->setMaxLength(kMaxCodeChars);
        m_pCode->setPosition(Centre({10, 4}));
        addChild(m_pCode, 10);
    }
    m_pClose = AddButton("comm/backpack/common_out.png", kClose, {150, 100}, 10);
    m_pConfirm = AddButton("comm/union/union_pop_up_box_yes.png", kConfirm, {0, -60}, 10);
    return true;
}

void GameCodeLayer::ShowWaiting() {
    for (int tag : {kTagArena, kTagRoom})
        if (auto* room = FindScreenHost<RoomHostView>(tag)) room->ShowWaitingDialog();
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost)) host->ShowWaitingDialog();
}

bool GameCodeLayer::TouchBegan(eng::Touch* t) {
    // The target is 1.1 times the stored resting scale, not the current one, so quick repeated
    // presses don't add up.
    if (ButtonSprite* b = ButtonAt(convertToNodeSpace(t->getLocation()), {kClose, kConfirm}))
        b->runAction(eng::ScaleTo::create(0.2f, 1.1f * b->getScaleValue()));
    return true;
}

void GameCodeLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) b->runAction(eng::ScaleTo::create(0.2f, b->getScaleValue()));
    ButtonSprite* hit = ButtonAt(p, {kClose, kConfirm});
    if (!hit) return;
    FinishGuideStep(kGuideFinishButton);
    if (hit->nButtonID == kClose) {
        // Cleared before the parent is called, so IsShown is already false during the removal.
        m_bShown = false;
        // The parent may drop the last reference to the popup, so this one keeps it alive until
        // the handler is done.
        eng::RefPtr<GameCodeLayer> keep(this);
        if (auto* shop = dynamic_cast<GameCodeParent*>(getParent())) shop->RemoveGameCodeLayer();
        return;
    }
    const std::string code = m_pCode ? m_pCode->getText() : std::string();
    if (code.empty()) return;  // nothing to redeem: the popup stays as it is
    ShowWaiting();
    Singleton<MessageCommand>::instance()->ProcessPlayerGetGiftByGameCode(code);
}

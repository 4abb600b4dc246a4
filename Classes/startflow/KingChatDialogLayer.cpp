/*
 * Puts a single bubble sprite on a layer and lets the modal flag alone decide whether a touch is
 * claimed.
 */
#include "startflow/KingChatDialogLayer.h"

#include "engine/Director.h"
#include "ui/WidgetSupport.h"

KingChatDialogLayer* KingChatDialogLayer::create() { return eng::makeRef<KingChatDialogLayer>(); }

bool KingChatDialogLayer::init() {
    if (!BaseLayer::init()) return false;
    ui::bindTouches(this, [this](eng::Touch* t) { return TouchBegan(t); });
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    return true;
}

void KingChatDialogLayer::onExit() {
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

bool KingChatDialogLayer::TouchBegan(eng::Touch* t) {
    if (t) convertTouchToNodeSpace(t);  // the point is taken, as a later bubble button would need it
    return m_bModal;
}

void KingChatDialogLayer::ShowChatMessage() {
    // A second call keeps the bubble already there. If the picture cannot be loaded the pointer
    // stays null, so a later call tries again.
    if (m_pBubble) return;
    if ((m_pBubble = eng::Sprite::create("SandUI/sandbox_king_dialog.png"))) {
        m_pBubble->setPosition(m_winSize.width / 2, -m_pBubble->getContentSize().height);
        addChild(m_pBubble, kBubbleZ);
    }
}

/*
 * Lays out a small name form around the middle of the window and turns touches into either one
 * add-friend request or the emptying of the form. init puts each button it makes into m_buttons
 * with an extra reference, and ButtonAt searches that list when a touch begins and again when it
 * ends. m_nOpen starts at 1 and drops to 0 when no is released, after which touches are no longer
 * claimed.
 */
#include "screens/AddNewFriendLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "ui/WidgetSupport.h"

AddNewFriendLayer* AddNewFriendLayer::create() { return eng::makeRef<AddNewFriendLayer>(); }

AddNewFriendLayer::~AddNewFriendLayer() {
    for (ButtonSprite* b : m_buttons) b->release();
}

bool AddNewFriendLayer::init() {
    if (!BaseLayer::init()) return false;
    m_winSize = m_visibleSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    const eng::Vec2 c(m_winSize.width / 2, m_winSize.height / 2);
    if (eng::Sprite* bg = eng::Sprite::create("comm/pvp_room/pvp_room_create.png")) {
        bg->setScale(nScaleUIPercent);
        bg->setPosition(c);
        addChild(bg, 5);
    }
    if ((m_pNameBox = eng::EditBox::create(eng::Size(117, 24)))) {
        m_pNameBox->setFontColor({255, 255, 255});
        m_pNameBox->setPlaceHolder("");
        m_pNameBox->setMaxLength(32);
        m_pNameBox->setPosition(c.x + 41, c.y + 32);
        addChild(m_pNameBox, 5);
    }
    auto add = [&](const char* picture, int id, float dx) -> ButtonSprite* {
        // One picture serves all three button states. A button that can't be made returns null and
        // never enters m_buttons, so the touch code needs no null checks.
        ButtonSprite* b = ButtonSprite::InitButtonFile(picture, picture, picture);
        if (!b) return nullptr;
        b->nButtonID = id;
        b->setScaleValue(nScaleUIPercent);
        b->setPosition(c.x + dx, c.y - 41);
        addChild(b, 10);
        b->retain();
        m_buttons.push_back(b);
        return b;
    };
    m_pYes = add("comm/union/union_pop_up_box_yes.png", kYesId, -65);
    m_pNo = add("comm/union/union_creat_no.png", kNoId, 65);
    return true;
}

void AddNewFriendLayer::onExit() {
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

ButtonSprite* AddNewFriendLayer::ButtonAt(eng::Touch* t) const {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons)
        if (b->getBoundingBox().containsPoint(p)) return b;
    return nullptr;
}

bool AddNewFriendLayer::TouchBegan(eng::Touch* t) {
    if (ButtonSprite* b = ButtonAt(t)) {
        b->runAction(eng::ScaleTo::create(0.2f, 1.1f * b->getScaleValue()));
        return true;
    }
    // While open, a touch beside the buttons is claimed too; once closed it is refused.
    return m_nOpen == 1;
}

void AddNewFriendLayer::TouchEnded(eng::Touch* t) {
    ButtonSprite* hit = ButtonAt(t);
    // Every button shrinks back, because the finger may have left the one it enlarged.
    for (ButtonSprite* b : m_buttons) b->runAction(eng::ScaleTo::create(0.2f, b->getScaleValue()));
    if (!hit) return;
    if (hit->nButtonID == kYesId) {
        const std::string name = m_pNameBox ? m_pNameBox->getText() : std::string();
        if (!name.empty()) Singleton<MessageCommand>::instance()->ProcessPlayerAddNewFriendByPlayerNamePacket(name);
        return;
    }
    m_nOpen = 0;
    m_pNameBox = nullptr;
    m_pYes = m_pNo = nullptr;
    removeAllChildren();
    // The extra references kept the buttons alive through removeAllChildren. Clearing the list
    // afterwards stops the destructor from releasing them twice.
    for (ButtonSprite* b : m_buttons) b->release();
    m_buttons.clear();
}

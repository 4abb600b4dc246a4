/*
 * Builds popups from child nodes and turns a touch into a button press for whoever owns the popup.
 * Both dialog classes bind touch handlers in init, keep retained pointers to their buttons, and
 * test each touch against the buttons' bounding boxes in the layer's own space. The touch start
 * picks the pressed look, and the touch end restores it and reports a hit. DialogLayer passes a
 * button id to its direct parent, while MessageDialogLayer asks tagged children of the running
 * scene to remove it.
 */
#include "ui/BaseLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "ui/ButtonSprite.h"
#include "ui/ScreenHooks.h"
#include "ui/WidgetSupport.h"

using namespace eng;

// ------------------------------------------------------------------ BaseLayer

BaseLayer* BaseLayer::create() { return makeRef<BaseLayer>(); }

int BaseLayer::InterfaceFunc(int id) {
    m_nSelectID = id;
    return 0;
}

// ------------------------------------------------------------------ DialogLayer

DialogLayer* DialogLayer::create(const Size& size) { return makeRef<DialogLayer>(size); }

bool DialogLayer::init(const Size& size) {
    if (!BaseLayer::init()) return false;
    m_size = size;
    setContentSize(size);
    setTag(kTag);
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    return true;
}

// Balances the retain in AddButtonSprite. That extra reference keeps the pointers in m_buttons
// valid even if a button is taken off the layer early.
DialogLayer::~DialogLayer() {
    for (ButtonSprite* b : m_buttons) b->release();
}

// Elements added without an explicit z stack in the order they are added.
void DialogLayer::SetDialogBackground(const char* name, bool fromFrameCache) {
    // The z counter moves on only when the picture was added, so a failed load leaves no gap. A
    // background added first gets z 0 and the next automatic element gets z 1. Methods that take
    // an explicit z don't touch the counter.
    if (ui::addPicture(this, name, fromFrameCache, Vec2(m_size.width / 2, m_size.height / 2), m_nZOrder)) ++m_nZOrder;
}

void DialogLayer::AddDialogPhoto(const char* name, bool fromFrameCache, const Vec2& pos, int tag) {
    if (ui::addPicture(this, name, fromFrameCache, pos, m_nZOrder, tag)) ++m_nZOrder;
}

void DialogLayer::AddMenuButton(MenuItem* item, const Vec2& pos) {
    if (ui::addMenuItem(this, item, pos, m_nZOrder)) ++m_nZOrder;
}

void DialogLayer::AddEditBox(Node* box, const Vec2& pos, int tag) {
    if (!box) return;
    box->setPosition(pos);
    addChild(box, m_nZOrder++, tag);
}

void DialogLayer::AddSprite(Sprite* sprite, const Vec2&, int z, int tag) {
    if (sprite) addChild(sprite, z, tag);
}

void DialogLayer::AddButtonSprite(ButtonSprite* button, const Vec2& pos, int z, int tag) {
    if (!button) return;
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(pos);
    addChild(button, z, tag);
    button->setTag(tag);
    m_buttons.push_back(button);
    button->retain();
}

void DialogLayer::AddLabel(Label* label, const Vec2& pos, int z, int tag) {
    if (!label) return;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(pos);
    addChild(label, z, tag);
}

void DialogLayer::doEventHandler(int buttonId) {
    // Presses are forwarded only when the owner has set parent tag 11. The receiver is the node
    // the dialog is attached to, not the one given to SetParentLayer.
    if (m_nParentTag != 11) return;
    // Only a parent that really is a dialog-event handler hears the press.
    if (auto* h = dynamic_cast<DialogEventHandler*>(getParent())) h->doEventHandler(buttonId);
}

bool DialogLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    // Clearing every button first means at most one shows its pressed picture, even if an earlier
    // touch left one lit.
    ui::showAllNormal(m_buttons);
    for (ButtonSprite* b : m_buttons) {
        if (b->getBoundingBox().containsPoint(p)) {
            b->setButtonStatus(true);
            return true;
        }
    }
    // A touch that misses the buttons is claimed only if SetTouchedValue made the dialog modal. By
    // default it is declined.
    return m_bTouched;
}

void DialogLayer::TouchEnded(Touch* t) {
    RefPtr<DialogLayer> keep(this);  // the owner may remove the dialog while handling the press
    const Vec2 p = convertTouchToNodeSpace(t);
    ui::showAllNormal(m_buttons);
    int pressed = -1;
    bool hit = false;
    // The release point alone decides the press, so sliding off a button before lifting cancels
    // it. The loop doesn't stop at the first hit: where buttons overlap, the one added last
    // supplies the id.
    for (ButtonSprite* b : m_buttons) {
        if (b->getBoundingBox().containsPoint(p)) {
            pressed = b->nButtonID;
            hit = true;
        }
    }
    if (hit) doEventHandler(pressed);
}

void DialogLayer::onExit() {
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// ------------------------------------------------------------------ MessageDialogLayer

MessageDialogLayer::~MessageDialogLayer() {
    for (ButtonSprite* b : m_buttons) b->release();
}

bool MessageDialogLayer::init() {
    if (!Layer::init()) return false;
    ui::takeWindow(this, Director::getInstance()->getWinSize(), m_winSize, m_origin);
    setTag(kTag);
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    const float W = m_winSize.width, H = m_winSize.height;
    if (Sprite* bg = Sprite::create("SandUI/tip_box.png")) {
        bg->setPosition(W / 2, H / 2);
        addChild(bg, 1);
    }
    m_pLabel = Label::createWithSystemFont("", "", 33, Size(420, 90), TextHAlign::Left, TextVAlign::Top);
    m_pLabel->setColor(Color3B{142, 73, 53});
    m_pLabel->setPosition(W / 2 + m_origin.x, H / 2 + m_origin.y + 15);
    addChild(m_pLabel, 10);
    const char* close = "SandUI/tip_box_close.png";
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(close, close, close)) {
        b->setPosition(W / 2, H / 2 - 60);
        b->nButtonID = 0;
        addChild(b, 10);
        b->retain();
        m_buttons.push_back(b);
    }
    return true;
}

void MessageDialogLayer::setMessageText(const char* text, int length) {
    // The length only gates the update: zero or less keeps the current text, and a positive value
    // shows the whole string without cutting it.
    if (length > 0 && m_pLabel && text) m_pLabel->setString(text);
}

bool MessageDialogLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    ui::showAllNormal(m_buttons);
    for (ButtonSprite* b : m_buttons) {
        if (b->getBoundingBox().containsPoint(p)) {
            // The target comes from the stored rest scale, not the current one, so quick repeated
            // taps can't make the button creep larger. A rest scale of 1.0 grows to 1.1.
            b->runAction(ScaleTo::create(0.1f, b->getScaleValue() * 1.1f));
            b->setButtonStatus(true);
            break;
        }
    }
    return m_bTouched;  // modal from creation: nothing below reacts while it is shown
}

void MessageDialogLayer::TouchEnded(Touch* t) {
    RefPtr<MessageDialogLayer> keep(this);  // a host's removal may release the box
    const Vec2 p = convertTouchToNodeSpace(t);
    bool hit = false;
    for (ButtonSprite* b : m_buttons) {
        if (b->getBoundingBox().containsPoint(p)) hit = true;
        // Every button returns to its rest scale and normal picture, hit or not, because the
        // finger may have left the one that was enlarged.
        b->runAction(ScaleTo::create(0.1f, b->getScaleValue()));
        b->setButtonStatus(false);
    }
    if (!hit) return;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Hosts are looked up only among the scene's direct children. A tag with no child, or with a
    // child of another type, gives null and is skipped. The loop doesn't stop at the first match,
    // so each host found is told.
    for (int tag : kHostTags) {
        if (auto* host = dynamic_cast<MessageDialogHost*>(scene->getChildByTag(tag))) host->RemoveMessageDialogLayer();
    }
}

void MessageDialogLayer::onExit() {
    Director::getInstance()->purgeCachedData();
    Layer::onExit();
}

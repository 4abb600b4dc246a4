/*
 * Builds the account dialog and turns a released touch into a login, a one-key registration or the
 * register dialog. TouchBegan shows the pressed look, TouchEnded finds the button under the finger
 * and passes its id to Act, and Act calls the parent, which has to be a UserLoginLayer for
 * anything to start. The account travels through the user configuration: SetEditBoxData reads it
 * into the boxes, and a login writes the boxes back before the connection is started.
 */
#include "startflow/LoginDialogLayer.h"

#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/ScreenHosts.h"
#include "startflow/UserLoginLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

EditBox* AccountTextBox(const Size& size, bool password) {
    EditBox* box = EditBox::create(size);
    if (!box) return nullptr;
    box->setAnchorPoint(Vec2(0, 0.5f));
    box->setFont("", 30);
    box->setFontColor(Color3B{255, 255, 255});
    box->setPlaceholderFontColor(Color3B{255, 255, 255});
    box->setPlaceHolder("");
    box->setInputMode(EditBox::InputMode::SingleLine);
    box->setMaxLength(64);
    if (password) box->setInputFlag(EditBox::InputFlag::Password);
    return box;
}

LoginDialogLayer* LoginDialogLayer::create() { return makeRef<LoginDialogLayer>(); }

LoginDialogLayer::~LoginDialogLayer() {
    // Gives back the reference init took for each button in the list.
    for (ButtonSprite* b : m_buttons) b->release();
}

bool LoginDialogLayer::init() {
    if (!BaseLayer::init()) return false;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    m_winSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    const float W = m_winSize.width, H = m_winSize.height;
    if (Sprite* bg = Sprite::create("login/login.png")) {
        bg->setPosition(W / 2, H / 2);
        addChild(bg, 5);
    }
    if ((m_pName = AccountTextBox(Size(250, 36), false))) {
        // The box is anchored at its left end, so with a width of 250 it runs from 75 left of the
        // screen's centre to 175 right of it.
        m_pName->setPosition(W / 2 - 75, H / 2 + 72);
        addChild(m_pName, 10, kNameTag);
    }
    if ((m_pPassword = AccountTextBox(Size(250, 36), true))) {
        m_pPassword->setPosition(W / 2 - 75, H / 2 + 2);
        addChild(m_pPassword, 10, kPasswordTag);
    }
    // Has to come after both boxes are made, as it skips a box that is still null.
    SetEditBoxData();
    const struct {
        int id;
        const char *normal, *pressed;
        float dx;
    } buttons[] = {
        {kOneKey, "login/login_registration_yijian1.png", "login/login_registration_yijian2.png", -125},
        {kRegister, "login/login_registration_yes1.png", "login/login_registration_yes2.png", 15},
        {kLogIn, "login/login_login1.png", "login/login_login2.png", 135},
    };
    for (const auto& b : buttons) {
        ButtonSprite* s = ButtonSprite::InitButtonFile(b.normal, b.pressed, b.pressed);
        // A button whose picture fails is left out and the dialog still opens with the others.
        if (!s) continue;
        s->nButtonID = b.id;
        s->setPosition(W / 2 + b.dx, H / 2 - 95);
        addChild(s, 10);
        s->retain();
        m_buttons.push_back(s);
        if (b.id == kOneKey) m_pOneKey = s;
        m_pLast = s;
    }
    return true;
}

void LoginDialogLayer::onExit() {
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// Only what the store holds fills the password box: nothing saved leaves it empty.
void LoginDialogLayer::SetEditBoxData() {
    TablesManager* t = Singleton<TablesManager>::instance();
    const std::string name = t->GetUserConfigValue("UserName"), pass = t->GetUserConfigValue("UserPass");
    if (m_pName && !name.empty()) m_pName->setText(name);
    if (m_pPassword && !pass.empty()) m_pPassword->setText(pass);
}

void LoginDialogLayer::ShowWaiting() {
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost)) host->ShowWaitingDialog();
}

bool LoginDialogLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID <= kLogIn && b->getBoundingBox().containsPoint(p)) {
            b->setButtonStatus(true);
            break;
        }
    return true;
}

void LoginDialogLayer::TouchEnded(Touch* t) {
    // Act can lead to the parent dropping this dialog, and the extra reference keeps the object
    // alive until the method returns.
    RefPtr<LoginDialogLayer> keep(this);  // the login screen may remove the dialog meanwhile
    const Vec2 p = convertTouchToNodeSpace(t);
    // Every button is reset, not just the one under the finger, because the finger may have slid
    // off the button it pressed. The release point alone picks the action.
    ui::showAllNormal(m_buttons);
    for (ButtonSprite* b : m_buttons)
        if (b->getBoundingBox().containsPoint(p)) {
            Act(b->nButtonID);
            return;
        }
}

void LoginDialogLayer::Act(int id) {
    // Null when the dialog has no parent or one of another type. The press is then still logged,
    // and a login still saves the account, but no connection starts.
    auto* screen = dynamic_cast<UserLoginLayer*>(getParent());
    gamelog::write("input", "LoginDialogLayer button " + std::to_string(id));
    switch (id) {
        case kLogIn: {
            TablesManager* t = Singleton<TablesManager>::instance();
            // Saved ahead of StartAccountConnection, so the configuration already holds what was
            // typed when the connection begins.
            if (m_pName) t->SetUserConfig("UserName", m_pName->getText());
            if (m_pPassword) t->SetUserConfig("UserPass", m_pPassword->getText());
            if (screen) screen->StartAccountConnection(0);
            break;
        }
        case kOneKey:
            if (screen) screen->StartAccountConnection(2);
            break;
        case kRegister:
            if (screen) screen->ShowRegisterDialog();
            break;
        default: break;
    }
}

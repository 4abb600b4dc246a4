// The login screen's account road on the login server: the account dialog, the register dialog
// and its field checks, the login and one-key requests, and the automatic login that follows a
// registration. Every close of the login connection goes through its thread (CloseServerConnections).
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Menu.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "startflow/LoginDialogLayer.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/UserLoginLayer.h"

using namespace eng;

namespace {

TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

enum RegisterBox { kNameBox = 1002, kPassBox = 1003, kPassAgainBox = 1004, kMailBox = 1005 };

}  // namespace

void UserLoginLayer::ShowRegisterDialog() {
    if (m_pRegisterDialog) return;
    const Size size(378, 296);
    DialogLayer* d = DialogLayer::create(size);
    if (!d) return;
    d->SetDialogBackground("login/login_registration_id.png", false);
    d->SetTouchedValue(true);
    auto item = [this](const char* normal, const char* pressed, int tag) {
        MenuItemImage* i = MenuItemImage::create(normal, pressed, [this](Node* n) { toExtensionsMainLayer(n); });
        if (i) i->setTag(tag);
        return i;
    };
    d->AddMenuButton(item("login/login_registration_yes1.png", "login/login_registration_yes2.png", 3000),
                     Vec2(189 - 123, 148 - 174));
    d->AddMenuButton(item("login/login_registration_no1.png", "login/login_registration_no2.png", 3001),
                     Vec2(189 + 123, 148 - 174));
    const struct {
        int tag, dy;
        bool password;
    } boxes[] = {{kNameBox, 131, false}, {kPassBox, 60, true}, {kPassAgainBox, -6, true}, {kMailBox, -72, false}};
    for (const auto& b : boxes)
        if (EditBox* box = AccountTextBox(Size(249, 39), b.password)) d->AddEditBox(box, Vec2(189 + 49, 148 + b.dy), b.tag);
    const float s = nScaleUIPercent;
    d->setAnchorPoint(Vec2(0, 0));
    d->setScale(s);
    d->setPosition(m_winSize.width / 2 - size.width / 2 * s, m_winSize.height / 2 - size.height / 2 * s);
    addChild(d, 5);
    m_pRegisterDialog = d;
    if (m_pAccountDialog) {
        m_pAccountDialog->removeFromParentAndCleanup(true);
        m_pAccountDialog = nullptr;
    }
    gamelog::write("screen", "UserLoginLayer register-dialog");
}

void UserLoginLayer::RemoveRegister() { DropDialog(m_pRegisterDialog); }

std::string UserLoginLayer::RegisterBoxText(int tag) const {
    if (!m_pRegisterDialog) return {};
    auto* box = dynamic_cast<EditBox*>(m_pRegisterDialog->getChildByTag(tag));
    return box ? box->getText() : std::string();
}

void UserLoginLayer::LoginConnectionFailed() {
    CloseServerConnections();
    RemoveWaitingDialog();
    if (Scene* s = Director::getInstance()->getRunningScene(); s && s->getChildByTag(EventLayer::kTag))
        EventLayer::ShowMessageDialog(GetLanguageValue("ConnectionFailed"));
}

// From the register dialog (always) or the dialog's button (only when no server was named yet):
// the server entry by key, 0 as 1, as entering the game takes it.
void UserLoginLayer::Register(bool always) {
    ShowWaitingDialog();
    nLoginScuess = 0;
    nLoginConnectType = 1;
    if (always || strGameServerName.size() < 3) {
        if (const _serverInfo* e = Tables()->GetMapServerInfo(nSelectServerID == 0 ? 1 : nSelectServerID))
            TakeServerEntry(*e);
    }
    if (CreateLoginMessageThread() != 0)
        if (Scene* s = Director::getInstance()->getRunningScene(); s && s->getChildByTag(EventLayer::kTag))
            EventLayer::ShowMessageDialog(GetLanguageValue("ConnectionFailed"));
}

// A failed check ends the registration's login connection, so the next confirm connects and
// checks again instead of waiting out the time-out.
void UserLoginLayer::FailRegisterCheck(const char* key) {
    CloseServerConnections();
    if (Scene* s = Director::getInstance()->getRunningScene(); s && s->getChildByTag(EventLayer::kTag))
        EventLayer::ShowMessageDialog(GetLanguageValue(key));
    RemoveWaitingDialog();
}

void UserLoginLayer::ConnectGameServerRegister() {
    const std::string name = RegisterBoxText(kNameBox), pass = RegisterBoxText(kPassBox),
                      again = RegisterBoxText(kPassAgainBox);
    if (name.size() <= 2) return FailRegisterCheck("UsernameShort");
    if (pass.size() <= 5 || again.size() <= 5) return FailRegisterCheck("PasswordShort");
    m_strRegisterName = name;
    m_strRegisterPass = pass;
    const std::string mail = RegisterBoxText(kMailBox);
    if (pass != again) return FailRegisterCheck("PasswordsDoNotMatch");
    Singleton<MessageCommand>::instance()->ProcessUserRegisterPacket(name, pass, mail);
}

void UserLoginLayer::ConnectGameServer() {
    TablesManager* t = Tables();
    const std::string name = t->GetUserConfigValue("UserName"), pass = t->GetUserConfigValue("UserPass");
    t->UserConfigSave();
    Singleton<MessageCommand>::instance()->ProcessUserLoginPacket(name, pass);
}

void UserLoginLayer::ConnectServerOneKeyRegister() {
    Singleton<MessageCommand>::instance()->ProcessUserOneKeyRegisterPacket();
}

// The registration's connection is still open: it is ended first, so the login connection that
// follows really starts and its local event brings the login request with the saved account.
void UserLoginLayer::RegisterAutoLogin() {
    nLoginConnectType = 0;
    ShowWaitingDialog();
    CloseServerConnections();
    if (CreateLoginMessageThread() != 0) LoginConnectionFailed();
}

void UserLoginLayer::SetRegisterLoginDataInfo() {
    if (m_pRegisterDialog) {
        if (auto* box = dynamic_cast<EditBox*>(m_pRegisterDialog->getChildByTag(kNameBox))) box->setText(m_strRegisterName);
        if (auto* box = dynamic_cast<EditBox*>(m_pRegisterDialog->getChildByTag(kPassBox))) box->setText(m_strRegisterPass);
    }
    Tables()->SetUserConfig("UserName", m_strRegisterName);
    Tables()->SetUserConfig("UserPass", m_strRegisterPass);
}

void UserLoginLayer::SetLoginLayerData() {
    if (m_pAccountDialog) m_pAccountDialog->SetEditBoxData();
}

void UserLoginLayer::ShowUserLoginDialogLayer() {
    if (m_pAccountDialog) return;
    if ((m_pAccountDialog = LoginDialogLayer::create())) addChild(m_pAccountDialog, 20);
    gamelog::write("screen", "UserLoginLayer account-dialog");
}

void UserLoginLayer::StartAccountConnection(int connectType) {
    ShowWaitingDialog();
    nLoginConnectType = connectType;
    if (CreateLoginMessageThread() != 0) LoginConnectionFailed();
}

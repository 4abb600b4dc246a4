// The login screen's building, its reset, the channel poll, the start button and the dialogs it
// keeps on its DialogHost. The server choice is in UserLoginServers.cpp, the account road in
// UserLoginAccount.cpp.
#include "startflow/UserLoginLayer.h"

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameLog.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "startflow/LoginDialogLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/EffectSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

eng::Scene* UserLoginLayer::scene() {
    InitZorbiq();
    Scene* s = Scene::create();
    if (!s) return nullptr;
    // The account code looks for this layer by its tag in the running scene before it shows a
    // connection error; without it those messages are skipped.
    EventLayer::AddTo(s);
    if (UserLoginLayer* layer = create()) s->addChild(layer, 2, kTag);
    return s;
}

UserLoginLayer* UserLoginLayer::create() { return makeRef<UserLoginLayer>(); }

UserLoginLayer::UserLoginLayer() = default;
UserLoginLayer::~UserLoginLayer() = default;

bool UserLoginLayer::init() {
    if (!BaseLayer::init()) return false;
    // Made before the rest of the screen, because the waiting and message methods and TouchBegan()
    // use it without a null check.
    m_dialogs = std::make_unique<ui::DialogHost>(this, ui::WaitingStyle::Picture("login/login_link.png", kWaitSeconds));
    m_dialogs->onWaitingTimeout = [this](int) {
        RemoveWaitingDialog();
        MessageDialog(GetLanguageValue("ConnectionFailed"));
    };
    m_winSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    // Comes before the channel login and the first update: an isLoginSuccessful left at 1 from an
    // earlier visit would make PollChannelLogin() open the server dialog at once.
    ResetLoginState();
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    DoPlayerLogin();
    // With the name empty, Register(false) takes the server entry from the table, as it does for
    // any name shorter than three characters.
    strGameServerName.clear();
    AddBackground();
    platform::seedRandom(static_cast<long>(platform::now()));
    ShowUserRegisterDialog();
    LoadSounds();
    PlayBackgroundMusic(kLoginMusic);
    if (EffectSprite* e = EffectSprite::initEffectType(1, 789, 0, true)) {
        e->setPosition(m_winSize.width / 2 + 100, 0);
        addChild(e, 2);
    }
    scheduleUpdate();
    CheckUpdateClient();
    gamelog::write("screen", "UserLoginLayer");
    return true;
}

// Every per-login state back to its start. The connection threads are stopped and waited for
// (bounded) before the sockets and the queues they use are reset.
void UserLoginLayer::ResetLoginState() {
    ttOnlineSeconds = 0;
    isLoginSuccessful = 0;
    strOpenID.clear();
    CPlayerData.clear();
    CBattleRoom.clear();
    nSystemTimeZone = nTimeZone;  // hours west of UTC, taken when the network was chosen
    ResetConnectionState(3000);
    platform::seedRandom(static_cast<long>(platform::now()));
    nLoginScuess = 0;
    nLoginConnectType = 0;
    // The same tag scene() gives this layer in its parent.
    nPlayerInPlayerTag = kTag;
}

void UserLoginLayer::AddBackground() {
    const float s = nScaleUIPercent, W = m_winSize.width, H = m_winSize.height;
    if (Sprite* bg = Sprite::create(isiPadDev ? "login/login_bk_ipad.png" : "login/login_bk.png")) {
        bg->setPosition(W / 2, H / 2);
        bg->setScale(s);
        // Drawing order on this layer: background 0, overlay 1, effects 2, start button 3, then
        // the dialogs at 5 and above.
        addChild(bg, 0);
    }
    if (nGongCeVer == 0) return;
    if (Sprite* over = Sprite::create("login/mossiq_background_gongce.png")) {
        over->setPosition(isiPadDev ? Vec2(W / 2 + 236, H / 2 + 129) : Vec2(W / 2 + 280, H / 2 + 108));
        over->setScale(s);
        addChild(over, 1);
    }
}

void UserLoginLayer::onExit() {
    // Polling stops before the children go, so no later frame works with dialog pointers whose
    // nodes were removed.
    unscheduleUpdate();
    unscheduleAllCallbacks();
    Audio::get().stopBackgroundMusic(false);
    removeAllChildren();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void UserLoginLayer::LoadSounds() {
    TablesManager* tables = Singleton<TablesManager>::instance();
    // The first null row ends the loop, so the table's size is not needed. A rejected name skips
    // only its own row.
    for (int i = 0; _sound_data_Info* row = tables->GetVecSoundsDataInfo(i); ++i) {
        if (!IsSafeResourceName(row->strFileName)) continue;
        const std::string path = strWritePath + "/data/res/sounds/" + row->strFileName;
        // Kind 1 is preloaded as music, every other kind as a sound effect.
        if (row->nKind == 1) Audio::get().preloadBackgroundMusic(path);
        else Audio::get().preloadEffect(path);
    }
}

void UserLoginLayer::update(float) { PollChannelLogin(); }

// Works in two steps: it asks the channel until an answer comes, then acts on isLoginSuccessful.
// The flag is tested outside the first step, so a success is handled in the same frame, and one
// set elsewhere is picked up too.
void UserLoginLayer::PollChannelLogin() {
    if (!m_bChannelAnswered) {
        const int code = GetLoginResult();
        // Zero or less means asking again next frame. A positive code ends the asking until the
        // next tap; 1 is a success, and any other code leaves the screen as it is.
        if (code > 0) {
            m_bChannelAnswered = true;
            if (code == 1) {
                GetPlayerLoginOpenID();
                isLoginSuccessful = 1;
            }
        }
    }
    if (!isLoginSuccessful) return;
    // Cleared before the work below, so one login opens the server dialog once and not on every
    // frame.
    isLoginSuccessful = 0;
    // The server choice starts without an open login connection, and the dialogs of the login step
    // are taken down before it appears.
    CloseServerConnections();
    nLoginScuess = 1;
    RemoveUserRegisterDialog();
    RemoveWaitingDialog();
    RemoveRegister();
    RemoveUserRegisterLayer();
    RemoveUserSelectServerDialog();
    ShowUserSelectServerDialog();
}

// ------------------------------------------------------------------ start button

void UserLoginLayer::ShowUserRegisterDialog() {
    // Despite its name this adds the start button, and calling it again while the button exists
    // changes nothing. Event 100 uses it to bring the button back after the server dialog closes.
    if (m_pStartButton) return;
    const float s = nScaleUIPercent;
    m_pStartButton = ButtonSprite::InitButtonFile("login/login_game1.png", "login/login_game2.png", "login/login_game2.png");
    if (!m_pStartButton) return;
    m_pStartButton->setScale(s);
    m_pStartButton->setScaleValue(s);
    m_pStartButton->nButtonID = kStartButtonId;
    m_pStartButton->setPosition(m_winSize.width / 2, 100 * s);
    addChild(m_pStartButton, 3);
}

void UserLoginLayer::RemoveUserRegisterDialog() {
    // Takes away both the account dialog and the start button. With the button gone, TouchBegan()
    // refuses touches until ShowUserRegisterDialog() makes a new one.
    if (m_pAccountDialog) {
        m_pAccountDialog->removeFromParentAndCleanup(true);
        m_pAccountDialog = nullptr;
    }
    if (m_pStartButton) {
        m_pStartButton->removeFromParentAndCleanup(true);
        m_pStartButton = nullptr;
    }
}

bool UserLoginLayer::TouchBegan(Touch* t) {
    // The button does not react under the server list, the account or register dialog, or the
    // waiting picture, so a tap meant for those cannot start a login.
    if (!m_pStartButton || m_pServerListDialog || m_pAccountDialog || m_pRegisterDialog || m_dialogs->IsWaiting())
        return false;
    // The button is a direct child, so its bounding box and the converted touch are both in this
    // layer's coordinates.
    if (!m_pStartButton->getBoundingBox().containsPoint(convertTouchToNodeSpace(t))) return false;
    m_pStartButton->setButtonStatus(true);
    return true;
}

void UserLoginLayer::TouchEnded(Touch* t) {
    // A channel success can remove the button between press and release, so it is checked again
    // here.
    if (!m_pStartButton) return;
    m_pStartButton->setButtonStatus(false);
    // Lifting the finger outside the button cancels the tap.
    if (m_pStartButton->getBoundingBox().containsPoint(convertTouchToNodeSpace(t))) MyUserLoginAction();
}

// Each tap asks the channel again, so a refusal can be followed by a retry.
void UserLoginLayer::MyUserLoginAction() {
    m_bChannelAnswered = false;
    PlayerLogin();
    // Besides showing progress, this makes TouchBegan() refuse more taps. It goes away on success
    // in PollChannelLogin() or at the host's time-out, which also shows the connection message.
    ShowWaitingDialog();
}

void UserLoginLayer::UserLoginAction() { PlayerLogin(); }

void UserLoginLayer::ShowUserloginDialogAction() {
    // The logout is called first, even when the dialog is already open; a result other than 0
    // keeps the dialog from opening.
    if (PlayerLogout() != 0 || m_pAccountDialog) return;
    if ((m_pAccountDialog = LoginDialogLayer::create())) {
        m_pAccountDialog->setScale(nScaleUIPercent);
        addChild(m_pAccountDialog, 20);
    }
}

void UserLoginLayer::AutoLogin() {
    SetLoginOldDataInfo();
    doEventHandler(1000);
}

void UserLoginLayer::StartGameEnd(Node*) {
    // The main menu is reached through the loading screen, so its factory must be registered by
    // the time the bar is full.
    if (Scene* next = TransitionLoadingLayer::scene(kScreenMainMenu)) Director::getInstance()->replaceScene(next);
}

void UserLoginLayer::DropStone(Node*) {
    const float W = m_winSize.width, H = m_winSize.height;
    EffectSprite* stone = EffectSprite::initEffectType(1, 807, 0, true);
    if (!stone) return;
    // The width is kept at 1 or more because a modulo by zero is undefined. A width of 960 gives x
    // from 0 to 959.
    const float x = float(platform::random() % int(W > 1 ? W : 1));
    stone->setPosition(x, H);
    addChild(stone, 2);
    // The stone falls straight down for one second, from the top edge to a third of the height,
    // and the callback then runs where it landed.
    stone->runAction(Sequence::create(MoveTo::create(1.0f, Vec2(x, H / 3)), CallFuncN::create([this](Node* n) {
                                          if (EffectSprite* dust = EffectSprite::initEffectType(1, 806, 0, true)) {
                                              dust->setPosition(n->getPosition());
                                              addChild(dust, 2);
                                          }
                                          if (Sprite* mark = Sprite::create("login/login_select_server_box.png")) {
                                              mark->setPosition(n->getPosition());
                                              addChild(mark, 1);
                                          }
                                          // Removed last, because the dust and the mark both take
                                          // their position from the stone.
                                          n->removeFromParentAndCleanup(true);
                                      })));
}

// ------------------------------------------------------------------ waiting and message boxes

void UserLoginLayer::ShowWaitingDialog() { m_dialogs->ShowWaiting(); }

void UserLoginLayer::RemoveWaitingDialog() { m_dialogs->RemoveWaiting(); }

void UserLoginLayer::MessageDialog(const std::string& text) { m_dialogs->ShowMessage(text); }

void UserLoginLayer::ShowMessageDialog() { m_dialogs->ShowMessage(m_dialogs->MessageText()); }

void UserLoginLayer::RemoveMessageDialogLayer() { m_dialogs->RemoveMessage(); }

// ------------------------------------------------------------------ update dialog

void UserLoginLayer::DropDialog(DialogLayer*& dialog) {
    if (!dialog) return;
    RefPtr<DialogLayer> keep(dialog);  // may be removed from inside its own button
    // The parameter refers to the caller's own member, so that field is already null while the
    // removal runs, and the dialog can be opened anew afterwards.
    dialog = nullptr;
    keep->removeAllChildrenWithCleanup(true);
    keep->removeFromParentAndCleanup(true);
}

void UserLoginLayer::ShowUpdateDialog(const std::string& url) {
    // An open dialog keeps its address: a second call returns before the new one is stored.
    if (m_pUpdateDialog) return;
    m_strUpdateUrl = url;
    DialogLayer* d = DialogLayer::create(Size(512, 237));
    if (!d) return;
    d->SetParentTag(kTag);
    d->AddDialogPhoto("SandUI/tip_box.png", false, Vec2(256, 118.5f), -1);
    if (Label* text = Label::createWithSystemFont(GetLanguageValue("newVersionUPdate"), "", 33)) {
        text->setColor(Color3B{142, 73, 53});
        d->AddLabel(text, Vec2(256, 118.5f + 30), 10, -1);
    }
    const char* yes = "comm/union/union_pop_up_box_yes.png";
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(yes, yes, yes)) {
        b->nButtonID = 4001;
        d->AddButtonSprite(b, Vec2(256, 118.5f - 50), 10, 4001);
    }
    const float s = nScaleUIPercent;
    d->setAnchorPoint(Vec2(0, 0));
    d->setScale(s);
    // The anchor is the lower left corner, so half the scaled size is subtracted to centre the
    // dialog. At width 960 and scale 0.5, x is 480 - 128 = 352.
    d->setPosition(m_winSize.width / 2 - 256 * s, m_winSize.height / 2 - 118.5f * s);
    addChild(d, 10);
    m_pUpdateDialog = d;
    gamelog::write("screen", "UserLoginLayer update-dialog");
}

void UserLoginLayer::RemoveUpdateDialog() { DropDialog(m_pUpdateDialog); }

// ------------------------------------------------------------------ the dialogs' buttons

void UserLoginLayer::doEventHandler(int id) {
    // Ids come from the dialogs' buttons and from toExtensionsMainLayer(). An id without a case is
    // ignored.
    switch (id) {
        case 100:
            RemoveUserSelectServerDialog();
            ShowUserRegisterDialog();
            break;
        case 1001:
            if (!m_pRegisterDialog) ShowRegisterDialog();
            break;
        case 2000:
            if (!m_pRegisterDialog) ShowSelectServerList();
            break;
        case 2001: EnterGame(true); break;
        // Keeps a server that already has a name of three or more characters, whereas the register
        // dialog's own confirm takes the table entry every time.
        case 3000: Register(false); break;
        case 3001: RemoveRegister(); break;
        case 4001:
            RemoveUpdateDialog();
            // The address is held by this layer, so it is still there after the dialog has been
            // removed.
            JumpOpenWebView(m_strUpdateUrl.c_str());
            break;
        default: break;  // 1000 acts on an account panel this screen does not make
    }
}

void UserLoginLayer::toExtensionsMainLayer(Node* sender) {
    // Menu items do nothing while a request is waiting or the server list is open, so a second
    // press cannot start another connection.
    if (!sender || m_dialogs->IsWaiting() || m_pServerListDialog) return;
    const int id = sender->getTag();
    // Ids 3000 and 2001 are caught here because doEventHandler() would pass the opposite flag; the
    // rest are shared with it.
    if (id == 3000) Register(true);
    else if (id == 3001) RemoveRegister();
    else if (id == 2001) EnterGame(false);
    else doEventHandler(id);
}

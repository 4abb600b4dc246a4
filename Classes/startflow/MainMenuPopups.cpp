// The popup host half of MainMenuExtLayer: opening and closing popups over the shade, the open-level
// gate, the message box, the waiting box, the challenge dialog and the floating feedback.
#include <map>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Menu.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "startflow/HelperLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/OnlinePlayerLayer.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/DialogHost.h"
#include "ui/GuideStep.h"

namespace {
// The popups the host knows, and whether it hands them their list scale.
struct PopupKind {
    // False for 36, 52, 53 and 54, which open without a SetScaleValue call from OpenPopup.
    bool scaleValue;
};
// This table does two jobs: ShowDialogLayer hands an id to OpenPopup only if it is listed here,
// and ShowDialogLayerScaleEnd walks the same ids to remove popups. An id registered through
// RegisterPopup but missing here gets the shade and no popup.
const std::map<int, PopupKind>& KnownPopups() {
    static const std::map<int, PopupKind> kinds = {
        {16, {true}}, {30, {true}}, {31, {true}}, {32, {true}}, {33, {true}}, {36, {false}}, {37, {true}},
        {38, {true}}, {46, {true}}, {47, {true}}, {48, {true}}, {49, {true}}, {50, {true}}, {51, {true}},
        {52, {false}}, {53, {false}}, {54, {false}}, {55, {true}}, {59, {true}}, {60, {true}}, {63, {true}},
        {69, {true}}, {70, {true}},
    };
    return kinds;
}

// A function-local static is built on its first use, so RegisterPopup works even when called from
// another file's static initialiser.
std::map<int, MainMenuExtLayer::PopupFactory>& Factories() {
    static std::map<int, MainMenuExtLayer::PopupFactory> factories;
    return factories;
}

// The main menu's own popups; later screens add theirs.
void RegisterOwnPopups() {
    // The count tests keep a factory that a caller registered earlier under the same id, and they
    // make repeated calls harmless.
    auto& f = Factories();
    if (!f.count(HelperLayer::kTag)) f[HelperLayer::kTag] = [] { return HelperLayer::create(); };
    if (!f.count(OnlinePlayerLayer::kTag)) f[OnlinePlayerLayer::kTag] = [] { return OnlinePlayerLayer::create(); };
}

constexpr const char* kTimeoutKey = "TheOtherDidNotRespond";
}  // namespace

// A second registration for an id replaces the first. An empty factory still counts as registered,
// but OpenPopup then makes nothing.
void MainMenuExtLayer::RegisterPopup(int id, PopupFactory factory) { Factories()[id] = std::move(factory); }

// The menu's own two factories go as well. They come back with the next IsPopupRegistered call or
// the next layer constructed, not when a popup is opened.
void MainMenuExtLayer::ClearPopups() { Factories().clear(); }

bool MainMenuExtLayer::IsPopupRegistered(int id) {
    RegisterOwnPopups();
    return Factories().count(id) > 0;
}

MainMenuExtLayer::MainMenuExtLayer() { RegisterOwnPopups(); }

// Both callbacks hold a bare this, so the host may only call them while this layer lives. They are
// the way back from the host: a timeout ends in ShowWaitingDialogEnd, and a finished close ends in
// ShowDialogLayerScaleEnd.
std::unique_ptr<ui::DialogHost> MainMenuExtLayer::MakeDialogHost() {
    auto host = std::make_unique<ui::DialogHost>(this, ui::WaitingStyle::Spinner(), 300);
    host->onWaitingTimeout = [this](int waitingType) { ShowWaitingDialogEnd(waitingType); };
    host->onPopupsClosed = [this] { ShowDialogLayerScaleEnd(nullptr); };
    return host;
}

// ------------------------------------------------------------------ opening and closing

void MainMenuExtLayer::ShowDialogLayer(int id) {
    // The sound and the guide step come before the level gate, so a tap on a locked entry still
    // plays and still finishes the step.
    PlaySoundsEffect(kTapSound, false);
    FinishGuideStep(kGuideFinishButton);
    const _build_data_info* gate = Singleton<TablesManager>::instance()->GetMapBuildDataInfo(id);
    // The refusal branch reads gate without a null test, so it relies on PopupOpens refusing only
    // when the table has a row for the id.
    if (!PopupOpens(gate, CPlayerData.nAttr[0])) {
        ShowOpenLevelAction(gate->nOpenLevel);
        return;
    }
    // These two ids replace the whole scene instead of opening a popup. If the scene can't be
    // made, the menu stays, with the shade over it.
    if (id == 19 || id == 35) {
        if (eng::Scene* next = TransitionLoadingLayer::scene(id)) eng::Director::getInstance()->replaceScene(next);
        ShowBackShade();
        return;
    }
    if (id == kMessageId) {
        OpenMessageBox();
        return;
    }
    if (KnownPopups().count(id)) {
        OpenPopup(id);
        return;
    }
    // An id that no branch above takes still brings up the shade, with nothing on it.
    ShowBackShade();
}

void MainMenuExtLayer::OpenPopup(int id) {
    if (!m_pHost) return;
    // A popup that is already open is kept and no second one is made; only the shade is shown
    // again.
    if (m_pHost->GetPopup(id)) {
        ShowBackShade();
        return;
    }
    auto factory = Factories().find(id);
    eng::Node* popup = factory != Factories().end() && factory->second ? factory->second() : nullptr;
    if (!popup) return;  // not made: nothing opens, the host stays usable
    const float s = nScaleUIPercent;
    // at() throws for an unlisted id, so callers must check KnownPopups first, as ShowDialogLayer
    // does. The scale is set before the host opens the popup: with nScaleUIPercent at 0.8 the
    // popup gets 0.88.
    if (KnownPopups().at(id).scaleValue)
        if (auto* p = dynamic_cast<MenuPopup*>(popup)) p->SetScaleValue(s * 1.1f);
    ui::PopupMotion motion = ui::PopupMotion::Popup();
    // Only the three size factors become 1; the durations in motion keep their values.
    if (id == kServicePopup) motion.grow = motion.settle = motion.shrink = 1.0f;
    // If the host refuses, the shown flag, the chat box and the shade are left as they were.
    if (!m_pHost->OpenPopup(id, popup, kPopupZ, id, motion)) return;
    eng::gamelog::write("screen", "MainMenuExtLayer popup " + std::to_string(id));
    // The sign-in popup is the exception: opening it sets the flag to false, even if it was true
    // before.
    m_bDialogShown = id != kSignInPopup;
    // The web page waits for the grow and settle times to pass, so it doesn't appear before the
    // popup has reached its place. The wait runs as an action on the popup itself.
    if (id == kNoticePopup)
        popup->runAction(eng::Sequence::create(eng::DelayTime::create(motion.growSeconds + motion.settleSeconds),
                                               eng::CallFunc::create([this] { OpenNoticePage(); })));
    if (id == kChatPopup) AddChatInputBox(popup);
    ShowBackShade();
}

// The page is 586 x 386 design points, scaled by the same 1.1 factor that OpenPopup hands to
// popups, and centred apart from a vertical shift of 10 * k. In a 1280 x 720 window with
// nScaleUIPercent at 1, k is 1.1, so the page is 644 x 424 at (317, 158) once the casts have cut
// the fractions.
void MainMenuExtLayer::OpenNoticePage() {
    const float k = nScaleUIPercent * 1.1f;
    const float w = 586 * k, h = 386 * k;
    std::string url = strNoticeUrl;
    ShowAndroidWebView(url.data(), int(m_winSize.width / 2 - w / 2), int(m_winSize.height / 2 - h / 2 + 10 * k), int(w),
                       int(h));
}

void MainMenuExtLayer::AddChatInputBox(eng::Node* popup) {
    // The new box is made before the old one is removed, so a failure leaves the old box in place.
    eng::EditBox* box = MakeChatInputBox(m_winSize);
    if (!box) return;
    // At most one chat box hangs on this layer. It is a child of the layer, not of the popup, so
    // removing the popup alone would leave it on screen.
    if (m_pChatInput) m_pChatInput->removeFromParentAndCleanup(true);
    addChild(box, 120);
    m_pChatInput = box;
    if (auto* chat = dynamic_cast<MenuPopup*>(popup)) chat->SetInpubBox(box);
}

// This only starts the close. The flag, the chat box and the shade are dealt with in
// ShowDialogLayerScaleEnd, once the host reports that its popups have closed.
void MainMenuExtLayer::RemoveDialogLayer() {
    if (m_pHost) m_pHost->ClosePopups();
}

// The pointer argument is not used. RemovePopup is called for each known id, whether or not that
// popup is open.
void MainMenuExtLayer::ShowDialogLayerScaleEnd(void*) {
    m_bDialogShown = false;
    if (m_pHost)
        for (const auto& [id, kind] : KnownPopups()) m_pHost->RemovePopup(id);
    // The chat popup's text box sits on the host; it goes with the popup.
    if (m_pChatInput) m_pChatInput->removeFromParentAndCleanup(true);
    // Cleared so that the next AddChatInputBox or close doesn't touch the removed box.
    m_pChatInput = nullptr;
    HideBackShade();
}

eng::Node* MainMenuExtLayer::GetPopupLayer(int id) const { return m_pHost ? m_pHost->GetPopup(id) : nullptr; }

// Null when popup 37 isn't open or is of another type, because dynamic_cast passes null through.
// GetBackpackView and GetFriendView work the same way with 16 and 33.
MailView* MainMenuExtLayer::GetMailView() { return dynamic_cast<MailView*>(GetPopupLayer(37)); }

BackpackView* MainMenuExtLayer::GetBackpackView() { return dynamic_cast<BackpackView*>(GetPopupLayer(16)); }

FriendView* MainMenuExtLayer::GetFriendView() { return dynamic_cast<FriendView*>(GetPopupLayer(33)); }

void MainMenuExtLayer::ShowBackShade() {
    if (m_pHost) m_pHost->ShowShade();
}

void MainMenuExtLayer::HideBackShade() {
    if (m_pHost) m_pHost->HideShade();
}

bool MainMenuExtLayer::ShadeShown() const { return m_pHost && m_pHost->ShadeShown(); }

// ------------------------------------------------------------------ message box and waiting box

void MainMenuExtLayer::MessageDialog(const char* text) {
    // The text has to be stored before the call below, since OpenMessageBox reads it from
    // m_strMessage. Null becomes an empty message.
    m_strMessage = text ? text : "";
    // Taking the common path means a message also plays the tap sound, finishes the guide step and
    // passes the level gate for kMessageId.
    ShowDialogLayer(kMessageId);
}

void MainMenuExtLayer::OpenMessageBox() {
    if (!m_pHost) return;
    // A box already on screen is left as it is and no second one is made.
    if (m_pHost->IsMessageShown()) {
        ShowBackShade();
        return;
    }
    m_pHost->ShowMessage(m_strMessage);
    eng::gamelog::write("screen", "MainMenuExtLayer message " + m_strMessage);
    m_bDialogShown = true;
}

void MainMenuExtLayer::RemoveMessageDialogLayer() {
    m_bDialogShown = false;
    if (m_pHost) m_pHost->RemoveMessage();
    m_strMessage.clear();
}

eng::Node* MainMenuExtLayer::GetMessageDialogLayer() const {
    if (!m_pHost) return nullptr;
    return m_pHost->GetMessage();
}

void MainMenuExtLayer::ShowWaitingDialog(int waitingType) {
    if (m_pHost) m_pHost->ShowWaiting(waitingType);
}

void MainMenuExtLayer::ShowWaitingDialogEnd(int waitingType) {
    // A timeout that arrives after the box has been taken down does nothing. Only waiting type 1
    // tells the player about it; other types just lose the box.
    if (!IsWaiting()) return;
    if (waitingType == 1) EventLayer::ShowMessageDialog(GetLanguageValue(kTimeoutKey));
    RemoveWaitingDialog();
}

void MainMenuExtLayer::RemoveWaitingDialog() {
    m_bDialogShown = false;
    if (m_pHost) m_pHost->RemoveWaiting();
}

void MainMenuExtLayer::SetShowDialogValue() {
    // A waiting box whose flag is cleared would never time out: it goes with its flag.
    if (m_pHost) m_pHost->RemoveWaiting();
    HideBackShade();
}

bool MainMenuExtLayer::IsWaiting() const { return m_pHost && m_pHost->IsWaiting(); }

eng::Node* MainMenuExtLayer::GetWaitingDialog() const {
    if (!m_pHost) return nullptr;
    return m_pHost->GetWaiting();
}

// ------------------------------------------------------------------ challenge

void MainMenuExtLayer::ShowPlayerChallengeDialog() {
    // Both the id and the name must be set, and only one challenge dialog is up at a time.
    if (nChallengePlayerID == 0 || strChallengePlayerName.empty() || m_bChallengeShown) return;
    DialogLayer* d = DialogLayer::create(eng::Size(512, 237));
    if (!d) return;
    // Set only once the dialog exists, so a failed creation can be tried again by the next call.
    m_bChallengeShown = true;
    // The challenger is copied so that the answer goes to the player named in the dialog, even if
    // the globals change while it is open.
    m_nChallengerID = nChallengePlayerID;
    m_strChallenger = strChallengePlayerName;
    d->SetParentTag(kTag);
    d->SetTouchedValue(true);
    d->setScale(nScaleUIPercent);
    // Offsets of 256 and 118.5 are half of the 512 x 237 dialog size.
    d->setPosition(m_winSize.width / 2 - 256, m_winSize.height / 2 - 118.5f);
    d->SetDialogBackground("SandUI/tip_box.png", false);
    if (eng::Label* text = eng::Label::createWithSystemFont(m_strChallenger + "向你发起了挑战!!!", "", 30,
                                                            eng::Size(420, 90))) {
        text->setTextColor({142, 73, 53, 255});
        d->AddLabel(text, {256, 133.5f}, 10, -1);
    }
    struct Answer {
        const char* picture;
        int tag;
        eng::Vec2 at;
    };
    // The buttons sit 100 points either side of the dialog's middle at 256. A picture that fails
    // to load drops only its own button, and the tag tells toExtensionsMainLayer1 which one was
    // pressed.
    for (const Answer& a : {Answer{"comm/union2/union2_work_yes.png", kChallengeAccept, {156, 58.5f}},
                            Answer{"comm/union2/union2_work_no.png", kChallengeRefuse, {356, 58.5f}}}) {
        auto* item = eng::MenuItemImage::create(a.picture, a.picture, [this](eng::Node* n) { toExtensionsMainLayer1(n); });
        if (!item) continue;
        item->setTag(a.tag);
        d->AddMenuButton(item, a.at);
    }
    addChild(d, 200);
    m_pChallenge = d;
}

void MainMenuExtLayer::toExtensionsMainLayer1(eng::Node* item) {
    if (m_pChallenge) {
        m_pChallenge->removeAllChildren();
        m_pChallenge->removeFromParentAndCleanup(true);
    }
    m_pChallenge = nullptr;
    m_bChallengeShown = false;
    const int tag = item ? item->getTag() : -1;
    // Any other sender closes the dialog but leaves the challenge in the globals, so it can be
    // shown again.
    if (tag != kChallengeAccept && tag != kChallengeRefuse) return;
    // Accepting sends the reply and waits for the server. Refusing sends nothing from here and
    // only forgets the challenge.
    if (tag == kChallengeAccept) {
        Singleton<MessageCommand>::instance()->ProcessPlayerChallengeEchoServerPacket(m_nChallengerID);
        ShowWaitingDialog();
    }
    // With id and name cleared, ShowPlayerChallengeDialog returns at once until a new challenge
    // fills them.
    nChallengePlayerID = 0;
    strChallengePlayerName.clear();
    m_nChallengerID = 0;
    m_strChallenger.clear();
}

// ------------------------------------------------------------------ floating feedback

void MainMenuExtLayer::Float(eng::Node* piece, int z, float lift, bool fade) {
    addChild(piece, z);
    // The piece removes itself after the 0.5 s rise, so callers need not keep or free it.
    piece->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, {0, lift}), eng::RemoveSelf::create()));
    // Runs alongside the rise and ends at 0.4 s, so the piece has faded out before it is removed.
    if (fade) piece->runAction(eng::FadeTo::create(0.4f, 0));
}

namespace {
// The digits of a number, sized to their cells so pictures can sit beside them.
NumberSprite* Digits(int value) {
    NumberSprite* n = NumberSprite::initSpriteType("comm/number");
    if (!n) return nullptr;
    const std::string text = Int2Str(value);
    n->SetNumber(text.c_str());
    // Three characters in cells 20 wide give a width of 60. Beside and the callers place their
    // pictures by this size.
    n->setContentSize({n->fCellWidth * float(text.size()), n->fCellHeight});
    return n;
}

// The picture becomes a child of the digits and so moves and scales with them; x is in the digits'
// own unscaled points. An anchorX of 0 puts its left edge at x, and 1 puts its right edge there.
eng::Sprite* Beside(eng::Node* digits, const char* picture, float anchorX, float x) {
    eng::Sprite* p = eng::Sprite::create(picture);
    if (!p) return nullptr;
    p->setAnchorPoint({anchorX, 0.5f});
    p->setPosition(x, digits->getContentSize().height / 2);
    digits->addChild(p, 1);
    return p;
}
}  // namespace

void MainMenuExtLayer::ShowOpenLevelAction(int level) {
    NumberSprite* digits = Digits(level);
    if (!digits) return;
    const float dw = digits->getContentSize().width;
    eng::Sprite* word = Beside(digits, "SandUIMore/openlevel.png", 0, dw);
    // A missing word picture counts as zero width, so the number is then centred alone.
    const float w = dw + (word ? word->getContentSize().width : 0);
    const float k = nScalePercent * 0.5f;
    digits->setAnchorPoint({0, 0.5f});
    digits->setScale(k);
    // The anchor is the left edge, so the row starts half its scaled width left of the middle.
    // With dw 60, a word 140 wide and k 0.5, it starts 50 points left and ends 50 points right.
    digits->setPosition(m_winSize.width / 2 - w * 0.5f * k, m_winSize.height / 2);
    Float(digits, 50, 80 * nScalePercent, true);
}

void MainMenuExtLayer::GetGemAction(int amount) {
    NumberSprite* digits = Digits(amount);
    if (!digits) return;
    const float w = digits->getContentSize().width;
    // This picture starts where the digits end, and the next one ends where they begin, so the
    // number stands between the two.
    Beside(digits, "SandUIMore/gem.png", 0, w);
    Beside(digits, "SandUIMore/get.png", 1, 0);
    digits->setAnchorPoint({0, 0.5f});
    digits->setScale(nScaleUIPercent * 0.5f);
    digits->setPosition(m_winSize.width / 2 - w * 0.5f * nScalePercent * 0.5f, m_winSize.height / 2);
    Float(digits, 120, 80 * nScalePercent, true);
}

namespace {
// The sprite comes back without a parent; the callers hand it to Float, which adds it. Null means
// the feedback is skipped.
eng::Sprite* CentrePicture(const char* picture, float scale, const eng::Size& win) {
    eng::Sprite* p = eng::Sprite::create(picture);
    if (!p) return nullptr;
    p->setScale(scale);
    p->setPosition(win.width / 2, win.height / 2);
    return p;
}
}  // namespace

void MainMenuExtLayer::ShowBuySucessfull() {
    if (eng::Sprite* p = CentrePicture("SandUIMore/buy_sucess.png", nScaleUIPercent, m_winSize))
        Float(p, 50, 80 * nScaleUIPercent, true);
}

void MainMenuExtLayer::ExchangeBuySucessfull() {
    if (eng::Sprite* p = CentrePicture("SandUIMore/exchange_sucess.png", nScaleUIPercent, m_winSize))
        Float(p, 50, 80 * nScaleUIPercent, true);
}

void MainMenuExtLayer::GiveGiftSucessfull() {
    // Unlike the two above, this picture doesn't fade: it stays opaque until it is removed at the
    // end of its rise.
    if (eng::Sprite* p = CentrePicture("SandUIMore/gift_sucess.png", nScalePercent, m_winSize))
        Float(p, 50, 80 * nScalePercent, false);
}

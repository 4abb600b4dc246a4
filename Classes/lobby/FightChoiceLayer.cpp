// The PVE world map: building the map, the lock rule, touches and the popups it hosts.
#include "lobby/FightChoiceLayer.h"

#include "battle/BattleGlobals.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/PveRules.h"
#include "lobby/PveSelectLayer.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "startflow/GuideLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"
#include "ui/EffectSprite.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

// ShowDialogLayerScaleEnd and GetCopyList find the list under this key, so it must stay different
// from kChatPopupId, the other key in the host.
constexpr int kCopyListKey = 1;  // one copy list whatever its region

// The button pictures of one region, the dark overlay for its locked state, and its offset from
// the window centre in units before the UI scale.
struct Region {
    const char* normal;
    const char* pressed;
    const char* disabled;
    const char* dim;
    Vec2 offset;
};
// Index is the region id minus one: the grass entry at 0 is region 1, the devil entry at 6 is
// region 7. Reordering the rows would change which id each picture opens.
const Region kRegions[7] = {
    {"comm/pvemap/pve_grass1.png", "comm/pvemap/pve_grass2.png", "comm/pvemap/pve_grass2.png",
     "comm/pvemap/pve_grass_black.png", {-269, 10.5f}},
    {"comm/pvemap/pve_beach1.png", "comm/pvemap/pve_beach2.png", "comm/pvemap/pve_beach2.png",
     "comm/pvemap/pve_beach_black.png", {-223.5f, -176}},
    {"comm/pvemap/pve_snow1.png", "comm/pvemap/pve_snow2.png", "comm/pvemap/pve_snow2.png",
     "comm/pvemap/pve_snow_black.png", {-111.5f, 198.5f}},
    {"comm/pvemap/pve_ice1.png", "comm/pvemap/pve_ice2.png", "comm/pvemap/pve_ice2.png",
     "comm/pvemap/pve_ice_black.png", {222, 172.5f}},
    {"comm/pvemap/pve_volcano1.png", "comm/pvemap/pve_volcano2.png", "comm/pvemap/pve_volcano2.png",
     "comm/pvemap/pve_volcano_black.png", {68, -82.5f}},
    {"comm/pvemap/pve_death1.png", "comm/pvemap/pve_death.png", "comm/pvemap/pve_death2.png",
     "comm/pvemap/pve_death_black.png", {222.5f, -203.5f}},
    {"comm/pvemap/pve_devil1.png", "comm/pvemap/pve_devil2.png", "comm/pvemap/pve_devil2.png",
     "comm/pvemap/pve_devil_black.png", {278.5f, -30.5f}},
};

// The static lives inside the function, so it exists by the first registration whatever the
// start-up order. Until then it is empty, and OpenChat opens nothing.
FightChoiceLayer::PopupFactory& chatFactory() {
    static FightChoiceLayer::PopupFactory factory;
    return factory;
}

float S() { return nScaleUIPercent; }

// A target that yields no scene leaves the current one running.
void ChangeScene(int target) {
    if (Scene* next = TransitionLoadingLayer::scene(target)) Director::getInstance()->replaceScene(next);
}

// An effect at the window centre plus offset · s; nothing when its pictures are missing.
void AddEffect(Node* layer, int effectId, Vec2 offset, int z) {
    EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true);
    if (!e) return;
    const Size win = Director::getInstance()->getWinSize();
    e->setPosition(win.width / 2 + offset.x * S(), win.height / 2 + offset.y * S());
    layer->addChild(e, z);
}

}  // namespace

void FightChoiceLayer::RegisterChatPopup(PopupFactory factory) { chatFactory() = std::move(factory); }

// The map goes in under kTag because FindScreenHost looks it up by that tag. A missing map or
// guide does not stop the scene from being returned.
Scene* FightChoiceLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (FightChoiceLayer* map = create()) s->addChild(map, 2, kTag);
    if (GuideLayer* guide = GuideLayer::create()) s->addChild(guide, GuideLayer::kLobbyZOrder, GuideLayer::kTag);
    return s;
}

FightChoiceLayer* FightChoiceLayer::create() { return makeRef<FightChoiceLayer>(); }

FightChoiceLayer::FightChoiceLayer() = default;

// Gives back the references taken in AddPictures and AddRegionButtons. They keep the pointers in
// m_buttons valid apart from the layer's own hold on its children.
FightChoiceLayer::~FightChoiceLayer() {
    for (ButtonSprite* b : m_buttons) b->release();
}

// The order matters towards the end: CheckLockStatus needs the region buttons and
// m_nReachedRegion, and ShowChatMessage needs the board made by AddChatCorner.
bool FightChoiceLayer::init() {
    if (!BaseLayer::init()) return false;
    nScaleBombModeUIPercent = 1.0f;
    // Entering the map drops the room, play mode and copy left from an earlier game. The last
    // region id is not reset here; TouchEnded writes it when an open region is tapped.
    CBattleRoom.clear();
    GamePlayMode = 0;
    nGamePlayPVEID = 0;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    nPlayerInPlayerTag = kTag;
    m_winSize = m_visibleSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    m_pHost = std::make_unique<ui::DialogHost>(this, ui::WaitingStyle::Spinner(), kMessageZ);
    // The host reports here once its popups have closed. Without this m_bPopupOpen would stay true
    // and TouchBegan would refuse every later touch.
    m_pHost->onPopupsClosed = [this] { ShowDialogLayerScaleEnd(nullptr); };
    AddChatCorner();
    AddPictures();
    AddRegionButtons();
    // Stored once for the life of the screen, while RegionOpen reads the current task id anew on
    // each call.
    m_nReachedRegion = lobby::ReachedRegion(lobby::CurrentTaskId());
    const float s = S();
    if (Sprite* shark = Sprite::create("comm/pvemap/pve_shark.png")) {
        shark->setScale(s);
        shark->setPosition(m_winSize.width / 2 + 8.5f * s, m_winSize.height / 2 + 46.5f * s);
        addChild(shark, 1);
    }
    // These calls run once each, so the eye effect joins the shark after 3 seconds and the water
    // after 6.
    scheduleOnce([this](float dt) { SharkEye(dt); }, 3, "SharkEye");
    scheduleOnce([this](float dt) { SharkShootingWater(dt); }, 6, "SharkShootingWater");
    scheduleOnce([this](float dt) { sharkSpriteAction(dt); }, 3, "sharkSpriteAction");
    PlayBackgroundMusic(kMusic);
    CheckLockStatus();
    ShowChatMessage();
    scheduleUpdate();
    return true;
}

// The message board is made only when the box picture loads; the chat button does not depend on
// either.
void FightChoiceLayer::AddChatCorner() {
    const float s = S();
    if (Sprite* box = Sprite::create("SandUI/sandbox_button_dialog_box.png")) {
        const Size b = box->getContentSize();
        box->setScale(s);
        // Half the size puts the box against the left edge and 5 scaled units above the bottom: at
        // scale 1 a box 100 high has its centre at y 55 and spans 5 to 105.
        box->setPosition(b.width / 2 * s, (b.height / 2 + 5) * s);
        addChild(box, 10);
        if ((m_pChatBoard = ChatBoardLayer::create(Size((b.width - 90) * s, b.height * s)))) {
            m_pChatBoard->SetMaxCellCount(3);
            m_pChatBoard->setAnchorPoint({0, 0});
            const Size c = m_pChatBoard->getContentSize();
            const Vec2 at = box->getPosition();
            m_pChatBoard->setPosition(s * at.x - c.width / 2 * s + 45 * s, s * at.y - c.height / 2 * s);
            addChild(m_pChatBoard, 10);
        }
    }
    if ((m_pChatButton = MenuButtonSprite::InitMenuButtonSprite("SandUIMore/sandbox_button_dialog.png"))) {
        m_pChatButton->setAnchorPoint({0, 0});
        m_pChatButton->setPosition(5, 12 * s);
        m_pChatButton->setScale(s);
        addChild(m_pChatButton, 30);
    }
}

void FightChoiceLayer::AddPictures() {
    const float s = S();
    const Vec2 centre(m_winSize.width / 2, m_winSize.height / 2);
    const struct {
        const char* file;
        int z;
    } pictures[] = {{"comm/pvemap/pve_bk.png", 0}, {"comm/pvemap/pve_yun.png", 10}, {"comm/pvemap/pve.png", 0}};
    // Effect 860 is added just before the third picture at the same z, so that picture covers it
    // while the background stays below. The second picture, at z 10, lies over the region buttons
    // at z 2.
    for (int i = 0; i < 3; ++i) {
        if (i == 2) AddEffect(this, 860, {0, 0}, 0);
        if (Sprite* p = Sprite::create(pictures[i].file)) {
            p->setScale(s);
            p->setPosition(centre);
            addChild(p, pictures[i].z);
        }
    }
    if (ButtonSprite* back = ButtonSprite::InitButtonFile("comm/pveui/pve_ui_return.png", "comm/pveui/pve_ui_return.png",
                                                          "comm/pveui/pve_ui_return.png")) {
        // Keeps a gap of 10 scaled units to the right and bottom edges. At scale 1, in a window
        // 1000 wide, a button 100 wide is centred at x 940 and ends at 990.
        const Size b = back->getContentSize();
        back->setScaleValue(s);
        back->setPosition(m_winSize.width - b.width / 2 * s - 10 * s, b.height / 2 * s + 10 * s);
        // Id 0 lies outside 1 to 7, so the lock and unselect loops pass this button by and
        // TouchEnded takes it as the way back to the main menu.
        back->nButtonID = 0;
        addChild(back, 20);
        back->retain();
        m_buttons.push_back(back);
    }
}

// The id comes from the region number and not from the position in m_buttons, so a region whose
// pictures are missing does not shift the others.
void FightChoiceLayer::AddRegionButtons() {
    const float s = S();
    for (int r = 1; r <= 7; ++r) {
        const Region& g = kRegions[r - 1];
        ButtonSprite* b = ButtonSprite::InitButtonFile(g.normal, g.pressed, g.disabled);
        if (!b) continue;
        b->setScaleValue(s);
        b->setPosition(m_winSize.width / 2 + g.offset.x * s, m_winSize.height / 2 + g.offset.y * s);
        b->nButtonID = r;
        addChild(b, 2);
        b->retain();
        m_buttons.push_back(b);
    }
    // At z 3 the effects lie over the buttons at z 2. The first two share the x offsets of regions
    // 1 and 3 and sit higher up.
    AddEffect(this, 861, {-269, 126}, 3);
    AddEffect(this, 862, {-111.5f, 350}, 3);
    AddEffect(this, 864, {66, -13}, 3);
    AddEffect(this, 865, {124, -41}, 3);
}

// The same offset as the shark picture in init, two z levels above it.
void FightChoiceLayer::SharkEye(float) { AddEffect(this, 863, {8.5f, 46.5f}, 3); }

void FightChoiceLayer::SharkShootingWater(float) { AddEffect(this, 858, {-25, 86}, 3); }

// A player may leave before the timed shark effects have run, so pending callbacks are cancelled
// here before the base class finishes the exit.
void FightChoiceLayer::onExit() {
    Audio::get().stopBackgroundMusic(false);
    unscheduleUpdate();
    unscheduleAllCallbacks();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// Null also for a known id whose button pictures failed to load.
ButtonSprite* FightChoiceLayer::GetButton(int id) const {
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

// ------------------------------------------------------------------ lock rule

bool FightChoiceLayer::RegionOpen(int region) const {
    return !lobby::RegionLocked(region, m_nReachedRegion, lobby::CurrentTaskId(), nPveDebug);
}

// Only adds overlays and never takes one off. A region that opens while the map is shown keeps its
// padlock until the screen is built again, though RegionOpen already answers by the new task.
void FightChoiceLayer::CheckLockStatus() {
    for (ButtonSprite* b : m_buttons) {
        const int r = b->nButtonID;
        if (r < 1 || r > 7 || RegionOpen(r)) continue;
        // The overlays are children placed in the button's own unscaled coordinates, so they
        // follow its scale. The padlock at 11 lies over the dimming at 10.
        const Size c = b->getContentSize();
        ui::addPicture(b, kRegions[r - 1].dim, false, {c.width / 2, c.height / 2}, 10, kDimTag);
        ui::addPicture(b, "comm/pvemap/pve_lock.png", false, {c.width / 2, c.height / 2}, 11, kPadlockTag);
    }
}

// ------------------------------------------------------------------ touches

bool FightChoiceLayer::TouchBegan(Touch* t) {
    // While a popup is open the map claims no touch, so nothing under the popup reacts.
    if (m_bPopupOpen) return false;
    const Vec2 p = convertToNodeSpace(t->getLocation());
    // Tested before the map buttons, here and in TouchEnded, so the chat button wins where they
    // overlap.
    if (m_pChatButton && m_pChatButton->getBoundingBox().containsPoint(p)) return true;
    for (ButtonSprite* b : m_buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        // Only the return button swells. The target is taken from the stored scale value and not
        // the current scale, so quick repeated taps do not add up.
        if (b->nButtonID == 0) b->runAction(ScaleTo::create(0.1f, 1.1f * b->getScaleValue()));
        return true;
    }
    return false;
}

// What counts is where the finger lifts: a touch that begins on region 1 and ends on region 3 acts
// on region 3.
void FightChoiceLayer::TouchEnded(Touch* t) {
    if (m_bPopupOpen) return;
    const Vec2 p = convertToNodeSpace(t->getLocation());
    if (m_pChatButton && m_pChatButton->getBoundingBox().containsPoint(p)) {
        // A tap is ignored while the button still runs an action.
        if (m_pChatButton->getNumberOfRunningActions() == 0) ShowDialogLayer(kChatPopupId);
        return;
    }
    // Works on a copy, so a change to m_buttons by anything called below cannot invalidate the
    // loops.
    const std::vector<ButtonSprite*> buttons = m_buttons;
    // Every button returns to its normal look and scale first, since the touch may have ended away
    // from the button it began on.
    for (ButtonSprite* b : buttons) {
        b->setButtonStatus(false);
        b->runAction(ScaleTo::create(0.1f, b->getScaleValue()));
    }
    for (ButtonSprite* b : buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        PlaySoundsEffect(kTapSound, false);
        // The world map's buttons end a waiting step whatever control the step waits for.
        if (bGuildTask) {
            // The current id must be saved before it is overwritten. With step 4 current and 5
            // next, this leaves 4 as previous and 5 as current, and clearing the flag keeps the
            // next tap from advancing again.
            nPrevGuideTaskID = nGuideTaskID;
            nGuideTaskID = nNextGuideTaskID;
            bGuildTask = false;
        }
        const int id = b->nButtonID;
        if (id == 0) {
            ChangeScene(kScreenMainMenu);
        } else if (RegionOpen(id)) {
            // The region keeps its pressed look while its list is open; SetSceneUnSelect or the
            // next finished touch clears it. A locked region gets only the tap sound.
            b->setButtonStatus(true);
            // Must be set before the popup opens: OpenCopyList is not given the id, so this global
            // is what tells the regions apart.
            nGamePlayPVESceneID = id;
            gamelog::write("screen", "FightChoiceLayer region " + std::to_string(id));
            ShowDialogLayer(id);
        }
    }
}

// ------------------------------------------------------------------ popups

void FightChoiceLayer::ShowDialogLayer(int id) {
    // All seven region ids lead to the same list.
    if (id >= 1 && id <= 7) OpenCopyList();
    if (id == kChatPopupId) OpenChat();
    ShowBackShade();
}

void FightChoiceLayer::OpenCopyList() {
    // A list that is already open stays as it is.
    if (m_pHost->GetPopup(kCopyListKey)) return;
    PveSelectLayer* list = PveSelectLayer::create();
    if (!list) return;
    list->SetScaleValue(S() * 1.1f);
    // The flag is set only when the host took the popup, so a failed open does not block the map's
    // touches.
    if (m_pHost->OpenPopup(kCopyListKey, list, kPopupZ, PveSelectLayer::kTag)) m_bPopupOpen = true;
}

void FightChoiceLayer::OpenChat() {
    // The factory is checked before use because calling an empty std::function throws.
    if (m_pHost->GetPopup(kChatPopupId) || !chatFactory()) return;
    // The first pair of brackets fetches the stored factory, the second runs it.
    Node* chat = chatFactory()();
    if (!chat) return;
    // A popup of another type still opens, but keeps its own scale.
    if (auto* p = dynamic_cast<MenuPopup*>(chat)) p->SetScaleValue(S() * 1.1f);
    if (!m_pHost->OpenPopup(kChatPopupId, chat, kPopupZ, kChatTag)) return;
    AddChatInput(chat);
    m_bPopupOpen = true;
}

// The text box is a child of the map and not of the popup, at z 120 over the popup's 100. The
// popup only receives a pointer to it, so ShowDialogLayerScaleEnd has to remove the box itself.
void FightChoiceLayer::AddChatInput(Node* popup) {
    EditBox* box = MakeChatInputBox(m_winSize);
    if (!box) return;
    // The old box goes only after the new one exists, so a failed creation leaves the old one in
    // place.
    if (m_pChatInput) m_pChatInput->removeFromParentAndCleanup(true);
    addChild(box, kChatInputZ);
    m_pChatInput = box;
    if (auto* chat = dynamic_cast<MenuPopup*>(popup)) chat->SetInpubBox(box);
}

// Asks only for the closing; the input box, open flag and shade are reset in
// ShowDialogLayerScaleEnd, reached through onPopupsClosed.
void FightChoiceLayer::RemoveDialogLayer() {
    // The copy list shrinks through 1.15, the chat popup through 1.1 (its own motion).
    m_pHost->ClosePopups();
}

void FightChoiceLayer::ShowDialogLayerScaleEnd(void*) {
    // The chat popup's text box sits on the map; it goes with the popup (before it: the popup may
    // hold the last reference to the box).
    if (m_pChatInput) m_pChatInput->removeFromParentAndCleanup(true);
    // The map holds no reference of its own to the box, so the pointer must not outlive the
    // removal.
    m_pChatInput = nullptr;
    // Both keys are cleared without asking which popup was open.
    m_pHost->RemovePopup(kCopyListKey);
    m_pHost->RemovePopup(kChatPopupId);
    m_bPopupOpen = false;
    HideBackShade();
}

// Takes back the pressed look TouchEnded left on the chosen region; the return button is left out.
void FightChoiceLayer::SetSceneUnSelect() {
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID >= 1 && b->nButtonID <= 7 && b->getButtonStatus()) b->setButtonStatus(false);
}

void FightChoiceLayer::ShowBackShade() { m_pHost->ShowShade(); }

void FightChoiceLayer::HideBackShade() { m_pHost->HideShade(); }

// Null when no copy list is open.
PveSelectLayer* FightChoiceLayer::GetCopyList() const {
    return dynamic_cast<PveSelectLayer*>(m_pHost->GetPopup(kCopyListKey));
}

Node* FightChoiceLayer::GetChatPopup() const { return m_pHost->GetPopup(kChatPopupId); }

// ------------------------------------------------------------------ waiting box and message box

void FightChoiceLayer::ShowWaitingDialog() { m_pHost->ShowWaiting(); }

// Goes through the host found by tag and not through this object; without such a host nothing is
// shown.
void FightChoiceLayer::ShowWaiting() {
    if (auto* map = FindScreenHost<FightChoiceLayer>(kTag)) map->ShowWaitingDialog();
}

void FightChoiceLayer::RemoveWaitingDialog() { m_pHost->RemoveWaiting(); }

void FightChoiceLayer::MessageDialog(const char* text) {
    // An open box keeps its first text.
    if (m_pHost->IsMessageShown()) return;
    // A null text becomes an empty one, since building a std::string from null is undefined.
    m_strMessage = text ? text : "";
    ShowMessageDialog();
}

void FightChoiceLayer::ShowMessageDialog() { m_pHost->ShowMessage(m_strMessage); }

// The stored text is cleared together with the box, and stays untouched when no box is shown.
void FightChoiceLayer::RemoveMessageDialogLayer() {
    if (!m_pHost->IsMessageShown()) return;
    m_pHost->RemoveMessage();
    m_strMessage.clear();
}

// ------------------------------------------------------------------ chat

void FightChoiceLayer::ReloadChatDialog() {
    // The popup is refreshed only if it is open and supports it; the corner board is brought up to
    // date either way.
    if (auto* chat = dynamic_cast<AnswerRefreshedPopup*>(GetChatPopup())) chat->ShowMessageBoard();
    ShowChatMessage();
}

void FightChoiceLayer::ShowChatMessage() {
    if (!m_pChatBoard) return;
    // The whole list is inserted again each time, so without clearing first the older messages
    // would appear twice.
    m_pChatBoard->ClearData();
    for (const _message_data_info& m : message_list)
        m_pChatBoard->InsertStringMessage(m.strText.c_str(), m.strName.c_str(), m.nType);
}

// ------------------------------------------------------------------ the copy list's callbacks

void FightChoiceLayer::toExtensionsMainLayer(Node* item) {
    // The item's tag carries the map id; no item gives 0.
    nCreateMapID = item ? item->getTag() : 0;
    ChangeScene(kScreenMapEditor);
}

void FightChoiceLayer::toExtensionsMainLayer1(Node* item) {
    if (Singleton<TablesManager>::instance()->GetMapHpDataInfo(1)) {
        EventLayer::ShowMessageDialog(GetLanguageValue("PhysicalEnough"));
        return;
    }
    nGamePlayPVEID = item ? item->getTag() : 0;
    // The tag names the copy, and the table row supplies the map it is played on.
    if (const _pve_data_Info* copy = Singleton<TablesManager>::instance()->GetMapPVEDataInfo(nGamePlayPVEID))
        nPlayMapID = copy->MapID();
    ChangeScene(kScreenBattle);
}

// The main menu's controls: player panel, side buttons, bars, chat corner, notice, prompts, share
// panel and the small dialogs. The popup host half of the class is in MainMenuPopups.cpp.
#include "startflow/MainMenuExtLayer.h"

#include <cstdlib>

#include "battle/BattleGlobals.h"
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
#include "net/NetGlobals.h"
#include "startflow/MenuGlobals.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"
#include "ui/EffectSprite.h"
#include "ui/GuideStep.h"
#include "ui/MenuButtonLayer.h"
#include "ui/WidgetSupport.h"

namespace {
// How far a hidden bar is parked from its resting place: to the right for the first bar, downwards
// for the second.
constexpr float kBarOffscreen = 2048;
// Guide steps that a toggle of the bars completes: 51 when they come in, 60 when they go out.
constexpr int kBarsStepShown = 51, kBarsStepHidden = 60;
constexpr int kTrainingMap = 2001;

// The hero's portrait picture name (column 35 of hero.csv), empty for none.
std::string PortraitName(const _heroInfo* hero) { return hero ? hero->strCol35 : std::string(); }

// Side buttons that press on touch.
bool Presses(int id) { return id == 7 || id == 13 || (id >= 100 && id <= 104) || id == 106 || id == 108; }
}  // namespace

MainMenuExtLayer* MainMenuExtLayer::create() { return eng::makeRef<MainMenuExtLayer>(); }

MainMenuExtLayer::~MainMenuExtLayer() {
    // Balances the retain taken when a button joins the list, both in AddSideButton and for the
    // help button in AddAllButton.
    for (ButtonSprite* b : m_sideButtons) b->release();
}

// The chat board has to exist before ShowChatMessage runs, since that method returns at once on a
// null board. A picture or board that cannot be created is simply left out; a failing base layer
// is what makes init return false.
bool MainMenuExtLayer::init() {
    if (!BaseLayer::init()) return false;
    nScaleBombModeUIPercent = 1.0f;
    CBattleRoom.clear();
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    nLastClickItemFormFlag = 0;
    nLastClickChongzhiFromFlag = 0;
    m_pHost = MakeDialogHost();
    const float s = nScaleUIPercent;
    if (eng::Sprite* box = eng::Sprite::create("SandUI/sandbox_button_dialog_box.png")) {
        const eng::Size b = box->getContentSize();
        box->setScale(s);
        box->setPosition(b.width / 2 * s, (b.height / 2 + 5) * s);
        addChild(box, 1);
        if ((m_pChatBoard = ChatBoardLayer::create(eng::Size((b.width - 90) * s, b.height * s)))) {
            m_pChatBoard->SetMaxCellCount(3);
            m_pChatBoard->setAnchorPoint({0, 0});
            const eng::Size c = m_pChatBoard->getContentSize();
            const eng::Vec2 at = box->getPosition();
            m_pChatBoard->setPosition(s * at.x - s * c.width / 2 + 45 * s, s * at.y - s * c.height / 2);
            addChild(m_pChatBoard, 2);
        }
    }
    AddAllButton();
    ShowHeroInfo();
    ShowChatMessage();
    scheduleUpdate();
    ShowSystemNotice();
    // atoi gives 0 when the saved text is empty or does not start with a number.
    const int server = std::atoi(Singleton<TablesManager>::instance()->GetUserConfigValue("ServerID").c_str());
    SetPlayerServerID(server, strOpenID.c_str(), Int2Str64(CPlayerData.nPlayerID).c_str());
    return true;
}

void MainMenuExtLayer::onExit() {
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void MainMenuExtLayer::update(float) {
    // Counts frames, not seconds, so the pace of the prompt checks follows the frame rate.
    if (++m_nFrames >= kPromptFrames) {
        m_nFrames = 0;
        GamePrompt();
    }
    if (nHaveChallengeMessage) {
        // Cleared before the dialog opens, so one message opens it once, and a flag raised again
        // while it opens survives until the next frame.
        nHaveChallengeMessage = 0;
        ShowPlayerChallengeDialog();
    }
}

// ------------------------------------------------------------------ buttons and bars

void MainMenuExtLayer::AddSideButton(const char* picture, float x, float y, int id) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(picture, picture, picture);
    if (!b) return;
    const float s = nScaleUIPercent;
    // x and y are unscaled units counted from the top left corner, while the layer counts y
    // upwards. With a height of 720 and a scale of 0.5, (57, 174) lands at (28.5, 633).
    b->setPosition(x * s, m_winSize.height - y * s);
    b->setScaleValue(s);
    b->nButtonID = id;
    addChild(b, 10);
    // The list holds raw pointers. This reference keeps the button valid even after it has left
    // the layer, until the destructor releases it.
    b->retain();
    m_sideButtons.push_back(b);
}

void MainMenuExtLayer::AddBarButton(MenuButtonLayer* bar, const char* picture, int id) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!bar || !sprite) return;
    // The bar is handed a raw pointer to the cell, so the cells are owned through unique_ptr in
    // m_barCells: their addresses stay put when the vector grows.
    auto cell = std::make_unique<_CellInfo>();
    cell->nItemID = id;
    cell->pNode = sprite;
    bar->AddMenuButton(cell.get(), id);
    m_barCells.push_back(std::move(cell));
}

// Leaves a margin of 12 scaled units to the right and bottom edges. For a 60 by 60 arrow, a width
// of 1280 and a scale of 0.5, x is 1280 - 6 - 15 = 1259 and y is 6 + 15 = 21. AddPrompt uses the
// same point, so the arrow's mark sits on the arrow.
eng::Vec2 MainMenuExtLayer::ArrowPosition() const {
    const float s = nScaleUIPercent;
    const eng::Size a = m_pArrow ? m_pArrow->getContentSize() : eng::Size();
    return {m_winSize.width - 12 * s - a.width * s / 2, 12 * s + a.height * s / 2};
}

void MainMenuExtLayer::AddAllButton() {
    const float s = nScaleUIPercent;
    const float W = m_winSize.width, H = m_winSize.height;
    TablesManager* tables = Singleton<TablesManager>::instance();
    AddSideButton("SandUI/sandbox_button_attendance.png", 57, 174, 100);
    AddSideButton("SandUI/sandbox_button_down_recharge.png", 140, 174, 7);
    if (ShowShareButton(tables->GetMapShareUrlInfo(kShareRowID)))
        AddSideButton("SandUI/sandbox_button_down_share.png", 223, 174, 108);
    AddSideButton("SandUI/sandbox_button_daily_prize.png", 57, 250, 101);
    AddSideButton("SandUI/sandbox_button_special_offer.png", 57, 326, 102);
    AddSideButton("SandUI/sandbox_button_online_awards.png", 57, 402, 103);
    // The help button has its own scale and so does not go through AddSideButton. It therefore
    // needs its own retain and its own entry in the list, or touches would miss it and the
    // destructor would release a reference that was not taken.
    if (nHelpSwitch != 0) {
        if (ButtonSprite* help = ButtonSprite::InitButtonFile("SandUI/helperbtn.png", "SandUI/helperbtn.png",
                                                              "SandUI/helperbtn.png")) {
            const eng::Size h = help->getContentSize();
            help->setPosition(W - h.width * 0.5f * 0.7f - 10 * s, H - h.height * 0.5f * 0.7f - 10 * s);
            help->setScaleValue(s * 0.7f);
            help->nButtonID = 104;
            addChild(help, 10);
            help->retain();
            m_sideButtons.push_back(help);
        }
    }
    if ((m_pArrow = ButtonSprite::InitButtonFile("SandUI/sandbox_button_left.png", "SandUI/sandbox_button_right.png",
                                                 "SandUI/sandbox_button_left.png"))) {
        m_pArrow->setScaleValue(s);
        m_pArrow->setPosition(ArrowPosition());
        // False stands for bars out of view, which matches the positions they are given below.
        // TouchEnded flips the status and ShowButtonAction acts on it.
        m_pArrow->setButtonStatus(false);
        addChild(m_pArrow, 10);
    }
    if (MenuButtonSprite* chat = MenuButtonSprite::InitMenuButtonSprite("SandUIMore/sandbox_button_dialog.png")) {
        chat->setAnchorPoint({0, 0});
        chat->setPosition(5, 12 * s);
        chat->setScale(s);
        addChild(chat, 20);
        m_pChatButton = chat;
    }
    // bar and rest are references to members, so the loop below fills m_pBar1, m_bar1Rest and
    // their counterparts directly. The resting places are kept because ShowButtonAction slides the
    // bars back to them.
    struct BarSpec {
        MenuButtonLayer*& bar;
        eng::Vec2& rest;
        eng::Size size;
        int type;
        const char* background;
        eng::Vec2 restAt;
        eng::Vec2 startAt;
    };
    // Lower left corners, as the bars are anchored at (0, 0). At a width of 1280 and a scale of 1
    // the first bar rests from x 372 to 1260 and the second from 1177 to 1260, both 20 short of
    // the right edge. They start out of view, the first at x 372 + 2048 = 2420 and the second at y
    // 20 - 2048 = -2028.
    const eng::Vec2 rest1{W - 888 * s - 20 * s, 20 * s}, rest2{W - 83 * s - 20 * s, 20 * s};
    BarSpec bars[2] = {
        {m_pBar1, m_bar1Rest, {888, 83}, 2, "SandUI/sandbox_button_down_1.png", rest1,
         {rest1.x + kBarOffscreen * s, rest1.y}},
        {m_pBar2, m_bar2Rest, {83, 438}, 1, "SandUI/sandbox_button_down_2.png", rest2,
         {rest2.x, rest2.y - kBarOffscreen * s}},
    };
    for (BarSpec& b : bars) {
        b.rest = b.restAt;
        if (!(b.bar = MenuButtonLayer::create(b.size))) continue;
        b.bar->SetMenuType(b.type);
        b.bar->setAnchorPoint({0, 0});
        b.bar->SetDistanceValue(100);
        b.bar->SetPostionType(1);
        b.bar->SetStartPostionValue(100);
        b.bar->SetBackground(b.background);
        b.bar->setScale(s);
        b.bar->SetParentLayer(this);
        b.bar->setPosition(b.startAt);
        addChild(b.bar, 5);
    }
    // These ids have to match ClickButtonEvent: there 5 opens popup 46, 8 opens popup 54 and 1
    // starts the training battle. If a bar could not be created, AddBarButton skips its buttons.
    AddBarButton(m_pBar1, "SandUI/sandbox_button_down_experience.png", 1);
    AddBarButton(m_pBar1, "SandUI/sandbox_button_warriors_list.png", 5);
    AddBarButton(m_pBar1, "SandUI/sandbox_button_down_friends.png", 6);
    AddBarButton(m_pBar2, "SandUI/sandbox_button_set.png", 8);
    if (bOpenShare) AddBarButton(m_pBar2, "SandUI/sandbox_button_down_share.png", 10);
    if (bOpenClientService) AddBarButton(m_pBar2, "SandUI/sandbox_button_down_service.png", 11);
}

// Gives null for a button that was not added, such as 104 while nHelpSwitch is 0, so callers have
// to check.
ButtonSprite* MainMenuExtLayer::GetSideButton(int id) const {
    for (ButtonSprite* b : m_sideButtons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

void MainMenuExtLayer::ClickButtonEvent(int id) {
    // Ids that just open a popup are looked up here and return early, as 6 does with popup 33. The
    // switch below handles the ids that need a step of their own, and an unknown id does nothing.
    static const std::map<int, int> kPopups = {{2, 60}, {3, 63}, {4, 47}, {5, 46}, {6, 33}, {7, 70}, {8, 54}, {11, 52}};
    if (auto it = kPopups.find(id); it != kPopups.end()) {
        ShowDialogLayer(it->second);
        return;
    }
    switch (id) {
        case 1:
            PlaySoundsEffect(kTapSound, false);
            // Map and mode are global and are set before the loading scene is created, so both are
            // in place while it is being built.
            nPlayMapID = kTrainingMap;
            GamePlayMode = 1;
            if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenBattle))
                eng::Director::getInstance()->replaceScene(next);
            break;
        case 9: ShowVideoDialog(); break;
        case 10: GameSahreContext("Velquor", "竞技游戏", "", ""); break;
        default: break;
    }
}

void MainMenuExtLayer::ShowButtonAction(void*) {
    if (!m_pArrow) return;
    // TouchEnded flips the arrow before calling this, so the status is already the new one: true
    // brings the bars in, false sends them out. The slide takes 0.4 s, less than the 0.5 s for
    // which the arrow ignores taps, so a second slide does not start on top of the first.
    const bool shown = m_pArrow->getButtonStatus();
    if (m_pBar1)
        m_pBar1->runAction(eng::MoveTo::create(0.4f, shown ? m_bar1Rest : eng::Vec2(m_bar1Rest.x + kBarOffscreen, m_bar1Rest.y)));
    if (m_pBar2)
        m_pBar2->runAction(eng::MoveTo::create(0.4f, shown ? m_bar2Rest : eng::Vec2(m_bar2Rest.x, m_bar2Rest.y - kBarOffscreen)));
    FinishBarStep(shown);
}

void MainMenuExtLayer::FinishBarStep(bool shown) {
    // Completes the current guide step when toggling the bars is what it waits for. The direction
    // has to match as well: with step 51 current, bringing the bars in finishes it and sending
    // them out does not.
    if (!bGuildTask) return;
    _guide_info* step = Singleton<TablesManager>::instance()->GetMapGuideInfo(nGuideTaskID);
    if (!step || step->nFinishKind != kGuideFinishButton) return;
    if (nGuideTaskID != (shown ? kBarsStepShown : kBarsStepHidden)) return;
    nPrevGuideTaskID = nGuideTaskID;
    bGuildTask = false;
    nGuideTaskID = nNextGuideTaskID;
    // step was looked up before nGuideTaskID moved on, so this marks the finished step and not the
    // next one.
    step->nDone = 1;
}

// ------------------------------------------------------------------ touches

bool MainMenuExtLayer::TouchBegan(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    // With a dialog shown the menu does not claim the touch, which leaves it to other layers.
    // TouchEnded repeats the test because a dialog may have opened in between.
    if (m_bDialogShown) return false;
    if (m_pArrow && m_pArrow->getBoundingBox().containsPoint(p)) return true;
    if (m_pChatButton && m_pChatButton->getBoundingBox().containsPoint(p)) return true;
    for (ButtonSprite* b : m_sideButtons) {
        if (!b->getBoundingBox().containsPoint(p) || !Presses(b->nButtonID)) continue;
        // Grows from the stored scale value, not from the current scale, so quick repeated presses
        // do not add up. A button with a value of 0.5 goes to 0.55.
        b->runAction(eng::ScaleTo::create(0.1f, 1.1f * b->getScaleValue()));
        return true;
    }
    return false;
}

void MainMenuExtLayer::TouchEnded(eng::Touch* t) {
    if (m_bDialogShown) return;
    // The release point picks the control, tried in the order arrow, chat button, side buttons.
    // Which one was pressed first is not remembered.
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    if (m_pArrow && m_pArrow->getBoundingBox().containsPoint(p)) {
        if (m_pArrow->getNumberOfRunningActions() > 0) return;  // the 0.5 s after a toggle
        PlaySoundsEffect(kTapSound, false);
        // The delay changes nothing on screen. It is there to count as a running action, which the
        // test above uses to ignore taps.
        m_pArrow->runAction(eng::DelayTime::create(0.5f));
        m_pArrow->setButtonStatus(!m_pArrow->getButtonStatus());
        ShowButtonAction();
        eng::gamelog::write("input", std::string("MainMenuExtLayer bars ") + (m_pArrow->getButtonStatus() ? "in" : "out"));
        return;
    }
    if (m_pChatButton && m_pChatButton->getBoundingBox().containsPoint(p)) {
        if (m_pChatButton->getNumberOfRunningActions() == 0) ShowDialogLayer(kChatPopup);
        return;
    }
    // The list may change under a popup's opening: walk a copy.
    const std::vector<eng::RefPtr<ButtonSprite>> buttons(m_sideButtons.begin(), m_sideButtons.end());
    for (const auto& ref : buttons) {
        ButtonSprite* b = ref.get();
        // Comes before the hit test, so an enlarged button also shrinks back when the finger is
        // lifted outside the buttons.
        b->runAction(eng::ScaleTo::create(0.1f, b->getScaleValue()));
        if (!b->getBoundingBox().containsPoint(p)) continue;
        // These ids open their popup and end the walk, while the ids in the switch below let it go
        // on to the remaining buttons.
        static const std::map<int, int> kStopping = {{7, 70}, {100, 48}, {101, 49}, {102, 50}, {103, 51}, {106, 69}};
        if (auto it = kStopping.find(b->nButtonID); it != kStopping.end()) {
            ShowDialogLayer(it->second);
            return;
        }
        switch (b->nButtonID) {
            case 104: ShowDialogLayer(59); break;
            case 105:
                // Raised just for the length of the call, so code running inside ShowDialogLayer
                // can tell that the popup was opened from this button.
                nLastClickItemFormFlag = 1;
                ShowDialogLayer(30);
                nLastClickItemFormFlag = 0;
                break;
            case 108: ShowShareLayer(); break;
            default: break;
        }
    }
}

// ------------------------------------------------------------------ prompts

void MainMenuExtLayer::AddPromptEffect(int effectId, int tag, eng::Node* parent, const eng::Vec2& at, int z,
                                       float scale) {
    EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true);
    if (!e) return;
    // The tag is how CheckPromptEffect and RemovePromptEffect find the effect again.
    e->setTag(tag);
    e->setPosition(at);
    // Callers pass 0 to keep the size the effect was created with.
    if (scale > 0) e->setScale(scale);
    if (parent) parent->addChild(e, z);
    m_prompts.emplace_back(e);
}

// Chooses where the mark for one bit goes. Bits 1 to 3 each have their own tag, 4 to 9 share one,
// 10, 14 and 15 belong to buttons on the first bar, and 12 to the battle field. The remaining bits
// draw nothing.
void MainMenuExtLayer::AddPrompt(int bit, const _prompt_info& mark) {
    const float s = nScaleUIPercent;
    const ScreenPoint at = PromptPosition(mark, m_winSize.width, m_winSize.height, s);
    if (bit >= 1 && bit <= 3) {
        if (!CheckPromptEffect(bit)) AddPromptEffect(kDefaultPromptEffect, bit, this, {at.x, at.y}, 0, 0);
    } else if (bit >= 4 && bit <= 9) {
        // One mark serves six bits. If 5 and 7 are both open, GamePrompt reaches 5 first, its
        // effect takes tag 4, and 7 adds nothing.
        if (!CheckPromptEffect(4)) AddPromptEffect(PromptEffectID(mark), 4, this, {at.x, at.y}, 0, 0);
    } else if (bit == 10 || bit == 14 || bit == 15) {
        // The three bar bits share one extra mark on the arrow, which stays in view while the bar
        // itself is off the screen.
        if (!CheckPromptEffect(kArrowMarkTag))
            AddPromptEffect(kDefaultPromptEffect, kArrowMarkTag, this, ArrowPosition(), 0, s);
        if (CheckPromptEffect(bit)) return;
        // Bit 10 belongs to button 3, bit 14 to button 2 and bit 15 to button 1.
        const int button = bit == 10 ? 3 : bit == 14 ? 2 : 1;
        if (m_pBar1 && m_pBar1->getChildByTag(button)) {
            EffectSprite* e = EffectSprite::initEffectType(1, kDefaultPromptEffect, 0, true);
            if (!e) return;
            e->setTag(bit);
            m_pBar1->AddEffect(e, button, 0);
            m_prompts.emplace_back(e);
        } else {
            // Without that button on the bar the effect goes to the layer's origin, still under
            // its own tag, so the next pass finds it and does not add another.
            AddPromptEffect(kDefaultPromptEffect, bit, this, {0, 0}, 0, 0);
        }
    } else if (bit == 12) {
        // The battle field (scene child 1) carries this mark; the main menu has none.
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (eng::Node* field = scene ? scene->getChildByTag(kScreenBattle) : nullptr)
            AddPromptEffect(kDefaultPromptEffect, 12, field, {at.x, at.y}, 10, 0);
    }
}

void MainMenuExtLayer::GamePrompt() {
    // Attribute 48 holds one bit for each mark that is open, attribute 49 one for each that is
    // done. With bits 1 and 3 set in the first and bit 1 in the second, only mark 3 is handed to
    // AddPrompt. The casts keep the bit tests on unsigned values.
    const unsigned show = static_cast<unsigned>(CPlayerData.nAttr[48]);
    const unsigned done = static_cast<unsigned>(CPlayerData.nAttr[49]);
    TablesManager* tables = Singleton<TablesManager>::instance();
    for (int i = 0; i < 20; ++i) {
        if (!GetIntBit(show, i) || GetIntBit(done, i)) continue;
        if (const _prompt_info* mark = tables->GetMapProtmpDataInfo(i)) AddPrompt(i, *mark);
    }
}

int MainMenuExtLayer::CheckPromptEffect(int tag) const {
    for (const auto& e : m_prompts)
        if (e->getTag() == tag) return 1;
    return 0;
}

void MainMenuExtLayer::RemovePromptEffect(int tag) {
    for (auto it = m_prompts.begin(); it != m_prompts.end(); ++it) {
        if ((*it)->getTag() != tag) continue;
        // The local reference keeps the effect alive once erase has dropped the list's own, as it
        // still has to be taken off its parent. The loop must end here, because erase makes the
        // iterator invalid.
        eng::RefPtr<eng::Node> e = *it;
        m_prompts.erase(it);
        e->removeAllChildren();
        e->removeFromParentAndCleanup(true);
        return;
    }
}

// ------------------------------------------------------------------ player panel

void MainMenuExtLayer::ShowHeroInfo() {
    const float s = nScaleUIPercent;
    const float H = m_winSize.height;
    // Same convention as AddSideButton: unscaled units from the top left corner.
    auto at = [&](float x, float y) { return eng::Vec2(x * s, H - y * s); };
    const _heroInfo* hero = Singleton<TablesManager>::instance()->GetHeroInfo(CPlayerData.nHeroID);
    if (!PortraitName(hero).empty()) {
        if ((m_pPortrait = eng::Sprite::create("SandUI/" + PortraitName(hero) + ".png"))) {
            m_pPortrait->setScale(s);
            m_pPortrait->setPosition(at(67, 57));
            addChild(m_pPortrait, 1);
        }
    }
    if (eng::Label* name = eng::Label::createWithSystemFont(CPlayerData.strRoleName, "", 18)) {
        name->setAnchorPoint({0.5f, 0.5f});
        name->setTextColor({38, 64, 77, 255});
        name->setScale(s);
        name->setPosition(at(67, 120));
        addChild(name, 10);
    }
    // On the first build the number labels do not exist yet, so this call deals with the VIP
    // picture. The call at the end fills in the numbers.
    RefreshPlayerInfo();
    if (eng::Label* level = eng::Label::createWithSystemFont(Int2Str(CPlayerData.nAttr[0]), "", 17, eng::Size(80, 30),
                                                             eng::TextHAlign::Center, eng::TextVAlign::Center)) {
        level->setAnchorPoint({0.5f, 0.5f});
        level->setScale(s);
        level->setPosition(at(150, 86));
        addChild(level, 3);
    }
    if (eng::Sprite* bar = eng::Sprite::create("SandUI/sandbox_hero_property.png")) {
        bar->setScale(s);
        bar->setPosition(at(342, 41));
        addChild(bar, 1);
    }
    const eng::Vec2 places[3] = {at(167, 39), at(313, 39), at(452, 39)};
    for (int i = 0; i < 3; ++i) {
        if (!(m_pNumbers[i] = eng::Label::createWithSystemFont("", "", 25))) continue;
        m_pNumbers[i]->setTextColor({142, 86, 49, 255});
        m_pNumbers[i]->setAnchorPoint({0, 0.5f});
        m_pNumbers[i]->setScale(s);
        m_pNumbers[i]->setPosition(places[i]);
        addChild(m_pNumbers[i], 3);
    }
    RefreshPlayerInfo();
}

void MainMenuExtLayer::RefreshPlayerInfo() {
    // Indexes into nAttr for the three labels, from left to right.
    static constexpr int kShown[3] = {5, 38, 37};
    for (int i = 0; i < 3; ++i)
        if (m_pNumbers[i]) m_pNumbers[i]->setString(Int2Str(CPlayerData.nAttr[kShown[i]]));
    const int vip = CPlayerData.nAttr[1];
    // A picture name is built for levels 1 to 6 alone: level 3 gives sandbox_hero_vip3.png. For
    // other levels the method ends here, after the numbers have been updated.
    if (vip < 1 || vip > 6) return;
    const std::string picture = "SandUI/sandbox_hero_vip" + std::to_string(vip) + ".png";
    if (m_pVip) {
        // Swapping the texture of the existing sprite keeps repeated refreshes from stacking
        // badges on each other.
        m_pVip->setTexture(picture);
        return;
    }
    if ((m_pVip = eng::Sprite::create(picture))) {
        const float s = nScaleUIPercent;
        m_pVip->setScale(s);
        m_pVip->setPosition(27 * s, m_winSize.height - 27 * s);
        addChild(m_pVip, 1);
    }
}

void MainMenuExtLayer::ChangeHero() {
    const _heroInfo* hero = Singleton<TablesManager>::instance()->GetHeroInfo(CPlayerData.nHeroID);
    // Needs a portrait made earlier by ShowHeroInfo. A hero without a picture name leaves the
    // present portrait in place.
    if (m_pPortrait && !PortraitName(hero).empty()) m_pPortrait->setTexture("SandUI/" + PortraitName(hero) + ".png");
}

// ------------------------------------------------------------------ notice, chat, share

void MainMenuExtLayer::ShowSystemNotice() {
    // A text of five characters or fewer counts as no notice and also takes down one that is
    // already scrolling.
    if (strSystemNotice.size() <= 5) {
        if (m_pNotice) m_pNotice->removeFromParentAndCleanup(true);
        m_pNotice = nullptr;
        return;
    }
    if (m_pNotice) {
        // Only the text changes, so the scroll goes on from where it is.
        m_pNotice->setString(strSystemNotice);
        return;
    }
    if (!(m_pNotice = eng::Label::createWithSystemFont(strSystemNotice, "", 30))) return;
    const float s = nScaleUIPercent;
    m_pNotice->setAnchorPoint({0, 1});
    m_pNotice->setScale(s);
    m_pNotice->setTextColor({249, 75, 92, 255});
    // Sets the starting point of the first pass; the callback below does the same for later ones.
    // At a width of 1280 and a scale of 1 the label goes from x 1380 to -2560 in 20 s, about 197
    // units a second, and then jumps back.
    SetLabelStartPostion();
    addChild(m_pNotice, 100, kNoticeTag);
    m_pNotice->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveTo::create(20.0f, {-2 * m_winSize.width, m_winSize.height}),
                              eng::CallFunc::create([this] { SetLabelStartPostion(); }))));
}

void MainMenuExtLayer::SetLabelStartPostion() {
    if (m_pNotice) m_pNotice->setPosition(m_winSize.width + 100 * nScaleUIPercent, m_winSize.height);
}

void MainMenuExtLayer::ShowChatMessage() {
    if (!m_pChatBoard) return;
    // The whole message list is inserted again each time, so without clearing first the older
    // messages would appear twice.
    m_pChatBoard->ClearData();
    for (const _message_data_info& m : message_list)
        m_pChatBoard->InsertStringMessage(m.strText.c_str(), m.strName.c_str(), m.nType);
}

MainMenuExtLayer::PopupFactory& MainMenuExtLayer::ShareLayerFactory() {
    // A static inside the function exists from its first use on, so the factory can be set through
    // the returned reference at any point in start-up. Until then it is empty and ShowShareLayer
    // does nothing.
    static PopupFactory factory;
    return factory;
}

void MainMenuExtLayer::ShowShareLayer() {
    if (m_pShare || !ShareLayerFactory()) return;
    if (!(m_pShare = ShareLayerFactory()())) return;
    const float s = nScaleUIPercent;
    // Starts 300 scaled units too low and slides up into place in 0.2 s.
    m_pShare->setPosition(0, -300 * s);
    addChild(m_pShare, kPopupZ);
    m_pShare->runAction(eng::MoveTo::create(0.2f, {0, 0}));
}

void MainMenuExtLayer::RemoveShareLayer() {
    // A panel still sliding in or already sliding out is left alone. m_pShare is cleared only when
    // the slide out ends, so ShowShareLayer cannot add a second panel before that.
    if (!m_pShare || m_pShare->getNumberOfRunningActions() > 0) return;
    const float s = nScaleUIPercent;
    m_pShare->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, {0, -300 * s}), eng::CallFunc::create([this] {
                                                  if (m_pShare) m_pShare->removeFromParentAndCleanup(true);
                                                  m_pShare = nullptr;
                                              })));
}

// ------------------------------------------------------------------ small dialogs

void MainMenuExtLayer::RemoveSmallDialog(DialogLayer*& member) {
    // member refers to the class's own pointer. Setting it to null is what lets the same dialog be
    // opened again.
    if (!member) return;
    member->removeAllChildren();
    member->removeFromParentAndCleanup(true);
    member = nullptr;
}

void MainMenuExtLayer::ShowSmallDialog(DialogLayer*& member, eng::Size size, const char* picture, int closeTag,
                                       eng::Vec2 closeAt) {
    if (member) return;
    const float s = nScaleUIPercent;
    DialogLayer* d = DialogLayer::create(eng::Size(size.width * s, size.height * s));
    if (!d) return;
    if (eng::Sprite* bg = eng::Sprite::create(picture)) {
        bg->setAnchorPoint({0, 0});
        bg->setPosition(0, 0);
        d->addChild(bg, -1, 100);
    }
    // The close button fires long after this method has returned, so it captures the address of
    // the class's pointer. A copy of its value would still be null, as member is set at the very
    // end.
    DialogLayer** slot = &member;
    if (auto* close = eng::MenuItemImage::create("SandUI/sandbox_service_close.png", "SandUI/sandbox_service_close.png",
                                                 [this, slot](eng::Node*) { RemoveSmallDialog(*slot); })) {
        close->setTag(closeTag);
        d->AddMenuButton(close, closeAt);
    }
    // Centres the dialog by its lower left corner: 437 by 495 at a scale of 1 on a 1280 by 720
    // screen goes to (421.5, 112.5).
    d->setPosition(m_winSize.width / 2 - size.width * s / 2, m_winSize.height / 2 - size.height * s / 2);
    addChild(d, 5);
    member = d;
}

void MainMenuExtLayer::ShowVideoDialog() {
    // Sizes and the close button's place are unscaled. The button sits 23 in from the right edge
    // and 14 below the top, 437 - 23 = 414 and 495 - 14 = 481, and the task dialog keeps the same
    // offsets.
    ShowSmallDialog(m_pVideo, {437, 495}, "SandUI/sandbox_video.png", 44, {414, 481});
}

void MainMenuExtLayer::ShowSystemTaskDialog() {
    ShowSmallDialog(m_pSystemTask, {826, 555}, "SandUI/sandbox_task.png", 34, {803, 541});
}

void MainMenuExtLayer::ShowSystemChatDialog() {
    if (m_pSystemChat) return;
    const float s = nScaleUIPercent;
    DialogLayer* d = DialogLayer::create(eng::Size(784 * s, 416 * s));
    if (!d) return;
    if (eng::Sprite* bg = eng::Sprite::create("SandUI/sandbox_dialog.png")) {
        bg->setAnchorPoint({0, 0});
        d->addChild(bg, -1, 100);
    }
    // One handler serves all six buttons and tells them apart by tag. 22 opens the friends menu
    // unless it is already open, 24 closes the dialog, and the other tags do nothing.
    auto pressed = [this](eng::Node* item) {
        const int tag = item ? item->getTag() : -1;
        if (tag == 22 && !m_pFriendsMenu) {
            if (MenuButtonLayer* friends = MenuButtonLayer::create(eng::Size(200 * nScaleUIPercent, 300 * nScaleUIPercent))) {
                friends->SetBackground("SandUI/sandbox_dialog_friends.png");
                friends->SetParentLayer(this);
                addChild(friends, 6);
                m_pFriendsMenu = friends;
            }
        } else if (tag == 24) {
            // The friends menu is a child of this layer and not of the dialog, so it would stay on
            // the screen if it were not removed here.
            if (m_pFriendsMenu) m_pFriendsMenu->removeFromParentAndCleanup(true);
            m_pFriendsMenu = nullptr;
            RemoveSmallDialog(m_pSystemChat);
        }
    };
    for (int tag = 20; tag <= 25; ++tag) {
        const char* picture = tag == 24 ? "SandUI/sandbox_service_close.png" : "SandUI/editBtn.png";
        if (auto* item = eng::MenuItemImage::create(picture, picture, pressed)) {
            item->setTag(tag);
            // Tags 20 to 23 form a row at x 80, 210, 340 and 470. 24 is the close button near the
            // top right corner, and 25 sits at the lower right.
            const eng::Vec2 at = tag <= 23 ? eng::Vec2(80.0f + 130 * (tag - 20), 380) : tag == 24 ? eng::Vec2(760, 392) : eng::Vec2(700, 40);
            d->AddMenuButton(item, at);
        }
    }
    if (ChatBoardLayer* board = ChatBoardLayer::create(eng::Size(720 * s, 280 * s))) d->addChild(board, 1);
    if (eng::EditBox* box = eng::EditBox::create(eng::Size(560 * s, 40 * s))) d->AddEditBox(box, {320, 40}, 26);
    d->setPosition(15, 50);
    addChild(d, 5);
    m_pSystemChat = d;
}

void MainMenuExtLayer::RemoveAndroidWebView() {
    // The notice counts as open for as long as its close button exists.
    if (m_pNoticeClose) RemoveNotice();
}

void MainMenuExtLayer::RemoveWebViewButton() {
    if (!m_pNoticeClose) return;
    m_pNoticeClose->removeFromParentAndCleanup(true);
    // Cleared because RemoveAndroidWebView tests this pointer, which would otherwise refer to a
    // button that has been removed.
    m_pNoticeClose = nullptr;
}

void MainMenuExtLayer::toClientServiceExtenMainLayer(eng::Node* item) {
    // Tag 50 is the one item that closes the client service dialog; a null item or another tag is
    // ignored.
    if (item && item->getTag() == 50) RemoveSmallDialog(m_pClientService);
}

void MainMenuExtLayer::ShowChatDialogEnd(void* popup) {
    (void)popup;  // the chat popup's text box comes back with the chat popup itself (a later screen)
}

/*
 * Lets the player pick a hero, a sex and a name and sends the registration, over a background
 * layer with effects of its own. Portrait button ids 0 to 2 double as indexes into kLooks,
 * kHeroIds and m_pHeroes, which ties the choice to its art and its hero. A touch end updates
 * m_nSelected and m_nSex, and CreateRole sends them with the name box's text. In init the dialog
 * host comes first, then the name tables, then the widgets, because the name box is filled from
 * those tables.
 */
#include "startflow/CreateRoleLayer.h"

#include <sstream>

#include "battle/units/TankNBodySprite.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/EffectSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

// Art and placement of one hero. Its position in kLooks must match the hero's position in
// kHeroIds, since the portrait's button id indexes both.
struct HeroLook {
    const char *portraitNormal, *portraitPressed, *picture;
    float dx;      // the picture's x offset from the window centre, unscaled
    float frameY;  // the portrait's y offset
    struct {
        int id, z;
    } effects[4];
    int moreEffect;  // ShowHeroMoreAction's
};

// An effect id of 0 marks an unused slot, which AddHeroPicture skips. Effects become children of
// the hero picture, so z -1 puts one behind it and z 1 in front.
const HeroLook kLooks[3] = {
    {"role/creat_hero_portraits_zuzu1.png", "role/creat_hero_portraits_zuzu2.png", "role/zuzu/effect_creat_hero_zuzu.png",
     -189, 226, {{790, 1}, {791, 1}, {792, 1}, {793, 1}}, 792},
    {"role/creat_hero_portraits_tavita1.png", "role/creat_hero_portraits_tavita2.png",
     "role/tavita/effect_creat_hero_tavita.png", -127, 86, {{796, -1}, {797, 1}, {0, 0}, {0, 0}}, 796},
    {"role/creat_hero_portraits_nik1.png", "role/creat_hero_portraits_nik2.png", "role/nik/effect_creat_hero_nik.png",
     -104, -50, {{799, -1}, {808, -1}, {802, 1}, {803, 1}}, 800},
};

EffectSprite* HeroEffect(int id) { return EffectSprite::initEffectType(2, id, 1, true); }

void AddAtCentre(Node* parent, Node* child, int z, int tag = -1) {
    // The content size is in the parent's own unscaled space, so a 400 by 600 picture gives (200,
    // 300) at whatever scale it is shown, and the child scales along with it.
    const Size s = parent->getContentSize();
    child->setPosition(s.width / 2, s.height / 2);
    parent->addChild(child, z, tag);
}

}  // namespace

// Before C++17 a static constexpr array indexed at run time needs this definition outside the
// class, or linking fails.
constexpr int CreateRoleLayer::kHeroIds[3];

// ------------------------------------------------------------------ scene

Scene* CreateRoleLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    // Background at 2 and chooser at 3, so stones and flashes stay beneath the buttons.
    if (CreateRoleLayerBk* bk = CreateRoleLayerBk::create()) s->addChild(bk, 2, kBackgroundTag);
    if (CreateRoleLayer* layer = create()) s->addChild(layer, 3, kTag);
    return s;
}

CreateRoleLayer* CreateRoleLayer::create() { return makeRef<CreateRoleLayer>(); }

CreateRoleLayer::CreateRoleLayer() = default;

CreateRoleLayer::~CreateRoleLayer() {
    // Runs only when onExit has not already given up this reference; onExit nulls the pointer, so
    // it is released once.
    if (m_pDark) m_pDark->release();
}

bool CreateRoleLayer::init() {
    if (!BaseLayer::init()) return false;
    // The dialog methods use m_dialogs without a null check, so it is made before the touches and
    // timers that can reach them.
    m_dialogs = std::make_unique<ui::DialogHost>(this, ui::WaitingStyle::Picture("login/login_link.png", kWaitSeconds), 30);
    m_dialogs->onWaitingTimeout = [this](int) {
        // The waiting picture goes first, so the failure message does not share the screen with
        // it.
        RemoveWaitingDialog();
        MessageDialog(GetLanguageValue("ConnectionFailed"));
    };
    m_winSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    if ((m_pDark = Sprite::create("role/creat_hero_background_dark.png"))) {
        m_pDark->setScale(nScaleUIPercent);
        m_pDark->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        m_pDark->retain();
        addChild(m_pDark, 0);
    }
    const int64_t us = platform::nowMicros();
    // The seed is the time in milliseconds plus a random draw: 5,250,000 microseconds give 5 *
    // 1000 + 250 = 5250 before the draw is added. It must precede AddHeroList, which draws the
    // first random name.
    platform::seedRandom(static_cast<long>((us / 1000000) * 1000 + (us % 1000000) / 1000 + platform::random()));
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    LoadNameTables();
    AddHeroList();
    // Fires once, for the hero selected when the 8 seconds are over rather than the one shown at
    // the start.
    scheduleOnce([this](float dt) { ShowHeroMoreAction(dt); }, 8.0f, "more");
    scheduleUpdate();
    nPlayerInPlayerTag = kTag;
    gamelog::write("screen", "CreateRoleLayer");
    return true;
}

void CreateRoleLayer::onExit() {
    if (m_pDark) {
        m_pDark->release();
        m_pDark = nullptr;
    }
    unscheduleUpdate();
    // Stops the pending 8 second callback before the hero pictures it would draw on are removed.
    unscheduleAllCallbacks();
    removeAllChildren();
    // The list holds plain pointers to the children just removed, so it is emptied with them.
    m_buttons.clear();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void CreateRoleLayer::update(float) {
    // The frame time is ignored: figures get the same 0.2 on each frame, so their pace follows the
    // frame rate.
    for (TankNBodySprite* f : m_figures) f->doBodyAction(0.2f);
}

// ------------------------------------------------------------------ building

void CreateRoleLayer::AddButton(int id, const char* normal, const char* pressed, Vec2 at, float restScale, int z) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(normal, pressed, pressed);
    // With its art missing the button is left out, and GetButton later gives null for that id.
    if (!b) return;
    b->nButtonID = id;
    b->setScale(restScale);
    b->setScaleValue(restScale);
    b->setPosition(at);
    addChild(b, z);
    m_buttons.push_back(b);
}

void CreateRoleLayer::AddHeroPicture(int portrait) {
    const float s = nScaleUIPercent, W = m_winSize.width, H = m_winSize.height;
    const HeroLook& look = kLooks[portrait];
    Sprite* hero = Sprite::create(look.picture);
    if (!hero) return;
    hero->setScale(s);
    // For portrait 0 with W 960, H 640 and s 1 this is (480 - 189, 320 + 106), or (291, 426).
    hero->setPosition(W / 2 + look.dx * s, H / 2 + 106 * s);
    addChild(hero, 2);
    for (const auto& e : look.effects)
        if (e.id)
            if (EffectSprite* fx = HeroEffect(e.id)) AddAtCentre(hero, fx, e.z);
    // The slot is filled only when the picture loads, which is why the users of m_pHeroes test for
    // null.
    m_pHeroes[portrait] = hero;
}

void CreateRoleLayer::AddHeroList() {
    const float s = nScaleUIPercent, W = m_winSize.width, H = m_winSize.height;
    for (int p = 0; p < 3; ++p)
        AddButton(p, kLooks[p].portraitNormal, kLooks[p].portraitPressed, Vec2(W / 2 + 313 * s, H / 2 + kLooks[p].frameY * s),
                  0.75f * s);
    const Color3B brown{142, 73, 53};
    const struct {
        const char* text;
        float dx;
    } sexes[] = {{"男", 230}, {"女", 328}};
    for (const auto& x : sexes)
        if (Label* l = Label::createWithSystemFont(x.text, "", 25)) {
            l->setColor(brown);
            l->setPosition(W / 2 + x.dx * s, H / 2 - 155 * s);
            addChild(l, 2);
        }
    AddButton(kMale, "role/role_sex_box.png", "role/role_sex_box_flag.png", Vec2(W / 2 + 270 * s, H / 2 - 155 * s), 0.8f * s);
    AddButton(kFemale, "role/role_sex_box.png", "role/role_sex_box_flag.png", Vec2(W / 2 + 365 * s, H / 2 - 155 * s), 0.8f * s);
    // The two sex boxes act as a radio pair. TouchEnded keeps them in step with m_nSex, but no
    // touch has happened yet, so the first mark is set by hand.
    SetButtonStatus(kMale, true);
    AddButton(kCreate, "login/login_enter1.png", "login/login_enter2.png", Vec2(W / 2 + 315 * s, H / 2 - 280 * s), s);
    // One picture serves both states, so the dice show no pressed look.
    const char* dice = "role/creat_hero_dice.png";
    AddButton(kDice, dice, dice, Vec2(W / 2 + 435 * s, H / 2 - 208 * s), s);

    if (Sprite* plate = Sprite::create("role/creat_hero_name.png")) {
        plate->setScale(s);
        plate->setPosition(W / 2 + 311 * s, H / 2 - 208 * s);
        addChild(plate, 2);
    }
    if ((m_pNameBox = EditBox::create(Size(140 * s, 35 * s)))) {
        m_pNameBox->setPosition(W / 2 + m_origin.x + 311 * s, H / 2 + m_origin.y - 208 * s);
        m_pNameBox->setFont("fonts/.ttf", 20);
        m_pNameBox->setFontColor(Color3B{255, 0, 0});
        m_pNameBox->setPlaceHolder("Name:");
        m_pNameBox->setPlaceholderFontColor(Color3B{255, 255, 255});
        m_pNameBox->setMaxLength(8);
        m_pNameBox->setScale(s);
        // Prefilled so the player can create a role without typing. If the name tables are empty,
        // the text is just the joining character 的.
        m_pNameBox->setText(GetRandomName());
        addChild(m_pNameBox, 3);
    }
    // Stays 0 when the panel picture is missing; the description is then placed relative to the
    // panel's centre line instead of its top edge.
    float introHalf = 0;
    if (Sprite* intro = Sprite::create("role/creat_hero_introduction.png")) {
        intro->setScale(s);
        intro->setPosition(W / 2 - 151 * s, H / 2 - 202 * s);
        addChild(intro, 2);
        introHalf = intro->getContentSize().height / 2;
    }
    if ((m_pDescription = Label::createWithSystemFont("", "", 28, Size(381 * s, 170 * s), TextHAlign::Left, TextVAlign::Top))) {
        m_pDescription->setAnchorPoint(Vec2(0, 1));
        // The anchor is the top left corner. With H 640, s 1 and a panel 180 high, y is 320 - 202
        // + 90 - 10 = 198, ten below the panel's top edge at 208.
        m_pDescription->setPosition(W / 2 - 151 * s - 200 * s, H / 2 - 202 * s + introHalf * s - 10 * s);
        m_pDescription->setScale(s);
        addChild(m_pDescription, 5);
    }
    if (Sprite* logo = Sprite::create("login/creat_hero_logo.png")) {
        logo->setAnchorPoint(Vec2(0, 0.5f));
        logo->setPosition(15, H - 50 * s);
        logo->setScale(s);
        addChild(logo, 2);
    }
    // All three pictures are made once and then only shown or hidden, so changing the hero loads
    // nothing.
    for (int p = 0; p < 3; ++p) AddHeroPicture(p);
    if ((m_pFrame = Sprite::create("role/creat_hero_portraits2.png"))) {
        // Starts on portrait 0, whose frameY is 226. The portraits share one x, so ShowHeroInfo
        // later moves only the y.
        m_pFrame->setPosition(W / 2 + 313 * s, H / 2 + 226 * s);
        m_pFrame->setScale(0.75f * s);
        addChild(m_pFrame, 2);
    }
    m_nSelected = 0;
    ShowSelectHeroInfo(0);
    // Has to follow the pictures, the frame and the description label, as it hides two heroes,
    // places the frame and fills in the text.
    ShowHeroInfo(0);
    m_nShownHeroId = kHeroIds[0];
}

// ------------------------------------------------------------------ choosing

ButtonSprite* CreateRoleLayer::GetButton(int id) const {
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

void CreateRoleLayer::SetButtonStatus(int id, bool pressed) {
    if (ButtonSprite* b = GetButton(id)) b->setButtonStatus(pressed);
}

void CreateRoleLayer::ShowHeroInfo(int portrait) {
    // An index outside 0 to 2 changes no picture; only the text of the hero last shown is written
    // again.
    if (portrait >= 0 && portrait < 3) {
        for (int p = 0; p < 3; ++p)
            if (m_pHeroes[p]) m_pHeroes[p]->setVisible(p == portrait);
        m_nShownHeroId = kHeroIds[portrait];
        // With a window height of 640 and scale 1, portrait 2 puts the frame at 320 - 50 = 270.
        if (m_pFrame) m_pFrame->setPositionY(m_winSize.height / 2 + kLooks[portrait].frameY * nScaleUIPercent);
    }
    if (!m_pDescription) return;
    if (_heroInfo* hero = Singleton<TablesManager>::instance()->GetHeroInfo(m_nShownHeroId))
        m_pDescription->setString(hero->strDesc);
}

void CreateRoleLayer::ShowHeroMoreAction(float) {
    // Used as an index without a check, so m_nSelected must stay within 0 to 2; it is set from
    // portrait button ids.
    Sprite* hero = m_pHeroes[m_nSelected];
    if (!hero) return;
    if (EffectSprite* fx = HeroEffect(kLooks[m_nSelected].moreEffect)) AddAtCentre(hero, fx, 2);
}

void CreateRoleLayer::ShowNikeWeapon(float) {
    Sprite* nik = m_pHeroes[2];
    // Tag 1000 marks the weapon effect, so a repeated call adds no second one while it is
    // attached.
    if (!nik || nik->getChildByTag(1000)) return;
    if (EffectSprite* fx = HeroEffect(801)) AddAtCentre(nik, fx, 2, 1000);
}

void CreateRoleLayer::ShowNikeWeaponEnd(Node*) {
    Sprite* nik = m_pHeroes[2];
    if (!nik) return;
    // Removed before its successor takes the same tag, so lookups by 1000 find one child. While
    // that successor is attached, ShowNikeWeapon does nothing.
    nik->removeChildByTag(1000, true);
    if (EffectSprite* fx = HeroEffect(802)) AddAtCentre(nik, fx, 2, 1000);
}

void CreateRoleLayer::StartGameEnd(Node*) {
    if (Scene* next = TransitionLoadingLayer::scene(kScreenMainMenu)) Director::getInstance()->replaceScene(next);
}

bool CreateRoleLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : m_buttons)
        if (b->getBoundingBox().containsPoint(p)) {
            // Only the create button reacts at touch start; the others change when the touch ends.
            // A touch outside the buttons is not claimed and gets no end call.
            if (b->nButtonID == kCreate) b->setButtonStatus(true);
            return true;
        }
    return false;
}

void CreateRoleLayer::TouchEnded(Touch* t) {
    // Keeps the layer alive for the whole call, since a handler may lead to its removal while its
    // members are still used below.
    RefPtr<CreateRoleLayer> keep(this);
    const Vec2 p = convertTouchToNodeSpace(t);
    // Everything is reset here, then the last two lines press the chosen portrait and sex again,
    // so those marks survive a touch elsewhere.
    ui::showAllNormal(m_buttons);
    // Ids are collected first, so no handler runs while m_buttons is being walked. Overlapping
    // buttons all act, in the order they were added, and only the release point counts, not where
    // the touch began.
    std::vector<int> hit;
    for (ButtonSprite* b : m_buttons)
        if (b->getBoundingBox().containsPoint(p)) hit.push_back(b->nButtonID);
    for (int id : hit) {
        gamelog::write("input", "CreateRoleLayer button " + std::to_string(id));
        switch (id) {
            case kPortrait0:
            case kPortrait1:
            case kPortrait2:
                ShowHeroInfo(id);
                m_nSelected = id;
                break;
            case kCreate: CreateRole(); break;
            case kDice:
                if (m_pNameBox) m_pNameBox->setText(GetRandomName());
                break;
            case kMale: m_nSex = 0; break;
            case kFemale: m_nSex = 1; break;
            default: break;
        }
    }
    SetButtonStatus(m_nSelected, true);
    SetButtonStatus(m_nSex == 1 ? kFemale : kMale, true);
}

void CreateRoleLayer::CreateRole() {
    SetButtonStatus(kCreate, true);
    nHeroID = kHeroIds[m_nSelected];
    // Shown before the name is tested. A rejected name takes it down again; after a send it stays
    // up, with the timeout from init as a limit.
    ShowWaitingDialog();
    // A missing name box counts as an empty name.
    const std::string name = m_pNameBox ? m_pNameBox->getText() : std::string();
    // A match in the keyword table stops the registration here, and no packet is sent.
    if (Singleton<TablesManager>::instance()->FindKeyWordsInfo(name)) {
        MessageDialog(GetLanguageValue("IllegalCharacters"));
        RemoveWaitingDialog();
    } else {
        // The log records the name's length in bytes, not the name; three Chinese characters in
        // UTF-8 count as 9.
        gamelog::write("input", "CreateRoleLayer create hero=" + std::to_string(nHeroID) + " sex=" +
                                    std::to_string(m_nSex) + " name-bytes=" + std::to_string(name.size()));
        Singleton<MessageCommand>::instance()->ProcessPlayerRegisterPacket(name, "", nHeroID, m_nSex);
    }
    SetButtonStatus(kCreate, false);
}

// ------------------------------------------------------------------ names

void CreateRoleLayer::LoadNameTables() {
    // Emptied first so that a reload does not append. Each word's key is the map's size before
    // insertion, giving keys 0 to n - 1 without gaps, which the random draw in WordAt relies on.
    m_given.clear();
    m_family.clear();
    const std::string path = GetGameConfigFilePath("name.csv");
    std::string bytes;
    auto* fu = FileUtils::getInstance();
    // The path is tried as given, then as resolved by the file utilities. If both fail, the tables
    // stay empty and random names lose both words.
    if (!fu->getContents(path, bytes) && !fu->getContents(fu->fullPathForFilename(path), bytes)) return;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 1022) line.resize(1022);
        // getline strips only the line feed, so a file with Windows line ends would otherwise
        // leave a carriage return in the last name on the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find(',');
        // Without a comma find gives npos, and the whole line becomes the given name.
        const std::string given = line.substr(0, first);
        if (!given.empty()) m_given[int(m_given.size())] = given;
        if (first == std::string::npos) continue;
        const size_t second = line.find(',', first + 1);
        // In "ab,cde,f" the commas are at 2 and 6, so the family name is 6 - 2 - 1 = 3 bytes from
        // index 3, "cde". Without a second comma it runs to the end of the line.
        const std::string family = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (family.size() >= 3) m_family[int(m_family.size())] = family;  // at least one CJK character
    }
}

std::string CreateRoleLayer::WordAt(const std::map<int, std::string>& words, int i) {
    const int size = int(words.size());
    // A negative index asks for a random word. The division maps draws below 2^31 onto 0 up to but
    // not including 1, so with 10 words a draw of 2^30 gives index 5 and the result stays below
    // the size.
    if (i < 0 || i > size) i = int((double(platform::random()) / 2147483648.0) * size);
    auto it = words.find(i);
    // With an empty table the draw gives 0, which is not found, and the caller gets an empty
    // string.
    return it == words.end() ? std::string() : it->second;
}

std::string CreateRoleLayer::GetFamilyNameInfo(int i) { return WordAt(m_family, i); }

std::string CreateRoleLayer::GetNameInfo(int i) { return WordAt(m_given, i); }

// The -1 makes both lookups draw at random.
std::string CreateRoleLayer::GetRandomName() { return GetNameInfo(-1) + "的" + GetFamilyNameInfo(-1); }

// ------------------------------------------------------------------ waiting and message boxes

void CreateRoleLayer::MessageDialog(const std::string& text) { m_dialogs->ShowMessage(text); }

// Shows the text the dialog host already holds once more.
void CreateRoleLayer::ShowMessageDialog() { m_dialogs->ShowMessage(m_dialogs->MessageText()); }

void CreateRoleLayer::RemoveMessageDialogLayer() { m_dialogs->RemoveMessage(); }

void CreateRoleLayer::ShowWaitingDialog() { m_dialogs->ShowWaiting(); }

void CreateRoleLayer::RemoveWaitingDialog() { m_dialogs->RemoveWaiting(); }

// ------------------------------------------------------------------ background

CreateRoleLayerBk* CreateRoleLayerBk::create() { return makeRef<CreateRoleLayerBk>(); }

bool CreateRoleLayerBk::init() {
    if (!BaseLayer::init()) return false;
    m_winSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    if ((m_pBackground = Sprite::create("login/creat_hero_background.png"))) {
        m_pBackground->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_pBackground->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        // This extra reference is given back in onExit.
        m_pBackground->retain();
        addChild(m_pBackground, 0);
    }
    // Seeds by the clock alone. scene() creates this layer before the chooser, whose init then
    // seeds again.
    platform::seedRandom(static_cast<long>(platform::now()));
    scheduleUpdate();
    return true;
}

void CreateRoleLayerBk::onExit() {
    if (m_pBackground) {
        m_pBackground->release();
        m_pBackground = nullptr;
    }
    unscheduleAllCallbacks();
    // Also ends the sequences on falling stones and settling dust, whose callbacks hold a plain
    // pointer to this layer.
    removeAllChildren();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void CreateRoleLayerBk::DropStone(float) {
    EffectSprite* stone = EffectSprite::initEffectType(1, 807, 0, true);
    if (!stone) return;
    // Kept at 1 or more because the width is the divisor of the remainder below, where 0 would be
    // a division by zero. A width of 960 gives x from 0 to 959.
    const float W = m_winSize.width > 1 ? m_winSize.width : 1, H = m_winSize.height;
    const float x = float(platform::random() % long(W));
    stone->setPosition(x, H);
    addChild(stone, 2);
    // The stone falls from the top edge to a third of the height in one second, for example from
    // 640 to about 213. DropEnd then swaps it for dust, and DropEnd1 swaps the dust for a mark.
    stone->runAction(Sequence::create(MoveTo::create(1.0f, Vec2(x, H / 3)), CallFuncN::create([this](Node* n) { DropEnd(n); })));
}

void CreateRoleLayerBk::DropEnd(Node* stone) {
    // Read before the removal, which can free the node.
    const Vec2 at = stone->getPosition();
    stone->removeFromParentAndCleanup(true);
    if (EffectSprite* dust = EffectSprite::initEffectType(1, 806, 0, true)) {
        dust->setPosition(at);
        addChild(dust, 2);
        dust->runAction(Sequence::create(DelayTime::create(1.0f), CallFuncN::create([this](Node* n) { DropEnd1(n); })));
    }
}

void CreateRoleLayerBk::DropEnd1(Node* dust) {
    const Vec2 at = dust->getPosition();
    dust->removeFromParentAndCleanup(true);
    if (Sprite* mark = Sprite::create("login/login_select_server_box.png")) {
        mark->setPosition(at);
        // The mark has no action of its own and stays until onExit clears the children; z 1 keeps
        // it under later stones and dust.
        addChild(mark, 1);
    }
}

void CreateRoleLayerBk::doScreenShake(float) {
    // A shake under way is left to finish, because a second one would add its moves to the first.
    if (getNumberOfRunningActions() > 0) return;
    // The moves add up to 6 - 12 + 6 = 0 over 0.15 seconds, so the layer ends where it began.
    runAction(Sequence::create(MoveBy::create(0.05f, Vec2(6, 0)), MoveBy::create(0.05f, Vec2(-12, 0)),
                               MoveBy::create(0.05f, Vec2(6, 0)), CallFuncN::create([this](Node* n) { doScreenShakeEnd(n); })));
}

// Sets the exact resting place, clearing rounding left by the relative moves; it assumes the layer
// rests at the origin.
void CreateRoleLayerBk::doScreenShakeEnd(Node*) { setPosition(0, 0); }

void CreateRoleLayerBk::FlashLighting(float) {
    if (EffectSprite* flash = EffectSprite::initEffectType(1, 804, 0, true)) {
        flash->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        // z 3 puts the flash over marks at 1 and over stones and dust at 2.
        addChild(flash, 3);
    }
}

void CreateRoleLayerBk::StartGameEnd(Node*) {
    if (Scene* next = TransitionLoadingLayer::scene(kScreenMainMenu)) Director::getInstance()->replaceScene(next);
}

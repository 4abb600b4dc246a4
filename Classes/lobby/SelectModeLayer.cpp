/*
 * Shows the mode buttons and records the choice. init() builds the whole layer, scaled by
 * nScaleUIPercent, so no further set-up call is needed. A touch that starts on a button is
 * claimed, and the button under the finger at release decides the mode. The result goes to the
 * global nRoomMode and raises bChosen; the layer does not remove itself, so its owner has to poll
 * GetCleanup().
 */
#include "lobby/SelectModeLayer.h"

#include "engine/Actions.h"
#include "lobby/LobbyShell.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "net/NetGlobals.h"
#include "ui/ButtonSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.1f;

// Matches the ids given out in init(); a button with another id would neither react to a press nor
// set a mode.
bool IsModeButton(int id) { return id >= 1 && id <= 4; }

// A frame of the loaded atlases, or the file of that name when the atlas is not loaded.
ButtonSprite* ModeButton(const char* normal, const char* pressed) {
    if (ButtonSprite* b = ButtonSprite::InitButtonSprite(normal, pressed, pressed)) return b;
    return ButtonSprite::InitButtonFile(normal, pressed, pressed);
}
}  // namespace

SelectModeLayer* SelectModeLayer::create() { return makeRef<SelectModeLayer>(); }

Scene* SelectModeLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (SelectModeLayer* picker = create()) s->addChild(picker, 2, kSceneTag);
    return s;
}

SelectModeLayer::~SelectModeLayer() {
    lobby::ReleaseButtons(vecButtons);
}

bool SelectModeLayer::init() {
    if (!BaseLayer::init()) return false;
    sizeWin = Director::getInstance()->getWinSize();
    ptOrigin = Director::getInstance()->getVisibleOrigin();
    const float s = nScaleUIPercent;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    // The layer takes a scaled size of its own, so its extent does not depend on the panel picture
    // being found.
    setContentSize(Size(140 * s, 183 * s));
    Sprite* panel = ui::picture("room_mode_panel.png", true);
    if (!panel) panel = ui::picture("room_mode_panel.png", false);
    if (panel) {
        panel->setAnchorPoint(Vec2(0, 0));
        panel->setScale(s);
        panel->setPosition(0, 0);
        addChild(panel, 0);
    }
    struct Spec {
        const char* normal;
        const char* pressed;
        int id;
        int row;  // from the bottom
    };
    // Listed from top to bottom: id 4 has row 3 and stands highest, id 3 has row 0 and stands at
    // the bottom.
    const Spec specs[] = {{"room_mode_typic1.png", "room_mode_typic2.png", 4, 3},
                          {"room_mode_time1.png", "room_mode_time2.png", 1, 2},
                          {"room_mode_item1.png", "room_mode_item2.png", 2, 1},
                          {"room_mode_boss1.png", "room_mode_boss2.png", 3, 0}};
    for (const Spec& sp : specs) {
        ButtonSprite* b = ModeButton(sp.normal, sp.pressed);
        // A button without art is left out, and the others keep their places because the row comes
        // from the table, not from a running count.
        if (!b) continue;
        b->nButtonID = sp.id;
        // Anchored at the bottom centre, so a pressed button grows upwards and sideways while its
        // foot stays put.
        b->setAnchorPoint(Vec2(0.5f, 0));
        b->setScaleValue(s);
        // The x is half of the scaled width of 140 plus 3: 73 at scale 1, 143 at scale 2.
        b->setPosition(70 * s + 3, sp.row * b->getContentSize().height);
        addChild(b, 2);
        // This reference belongs to vecButtons and is given up in the destructor.
        b->retain();
        vecButtons.push_back(b);
    }
    scheduleUpdate();
    return true;
}

void SelectModeLayer::onExit() {
    unscheduleUpdate();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

ButtonSprite* SelectModeLayer::GetButton(int id) const { return lobby::FindButton(vecButtons, id); }

bool SelectModeLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : vecButtons)
        if (IsModeButton(b->nButtonID) && b->getBoundingBox().containsPoint(p)) {
            b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
            return true;
        }
    // A touch beside the buttons is not claimed, which leaves it to other listeners.
    return false;
}

void SelectModeLayer::TouchEnded(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    ui::showAllNormal(vecButtons);
    for (ButtonSprite* b : vecButtons) b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
    for (ButtonSprite* b : vecButtons)
        if (IsModeButton(b->nButtonID) && b->getBoundingBox().containsPoint(p)) {
            b->setButtonStatus(true);
            nRoomMode = b->nButtonID;
            // Nothing in this class resets the flag, so a further choice after cleanup needs a new
            // picker.
            bChosen = true;
            return;
        }
}

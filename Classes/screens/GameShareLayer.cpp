/*
 * Shows a panel whose background, button sizes and button offsets are all multiplied by the global
 * UI scale, so the buttons keep their places on the picture. A release resets every button, and a
 * hit on one ends the tutorial's button step; for the close button the menu host is then asked to
 * remove the popup.
 */
#include "screens/GameShareLayer.h"

#include "foundation/GlobalData.h"
#include "startflow/MainMenuExtLayer.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

GameShareLayer* GameShareLayer::create() { return eng::makeRef<GameShareLayer>(); }

bool GameShareLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    setTag(kTag);
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    const float s = nScaleUIPercent;
    if (eng::Sprite* bg = eng::Sprite::create("comm/task/task.png")) {
        bg->setScale(s);
        bg->setPosition(Centre({0, 0}));
        addChild(bg, 0);
    }
    struct Spec {
        const char* picture;
        int id;
        eng::Vec2 at;
    };
    // Offsets are given for scale 1: at 0.5 the close button lands at {171, 110} from the centre.
    for (const Spec& b : {Spec{"closeBtn.png", kCloseId, {342, 220}}, Spec{"comm/task/task_complete.png", 1, {248, -196}},
                          Spec{"comm/task/task_go.png", 2, {120, -196}}})
        if (ButtonSprite* made = AddButton(b.picture, b.id, {b.at.x * s, b.at.y * s}, 10)) made->setScaleValue(s);
    scheduleUpdate();
    return true;
}

bool GameShareLayer::TouchBegan(eng::Touch* t) { return PressTouched(t); }

void GameShareLayer::TouchEnded(eng::Touch* t) {
    ButtonSprite* hit = TouchedButton(t);
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        ReleaseButton(b);
    }
    if (!hit) return;
    FinishGuideStep(kGuideFinishButton);
    if (hit->nButtonID == kCloseId)
        if (MainMenuExtLayer* host = MenuHost()) host->RemoveDialogLayer();
}

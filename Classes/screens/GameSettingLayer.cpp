/*
 * Ties three sliders and two pairs of option buttons to the global sound and joystick settings.
 * Opening copies the globals into the controls; after that a slider's handler or a button's
 * release writes its global directly, so closing has nothing left to apply and can't undo a
 * change. m_nType and m_nMode hold the chosen button id of each pair, and ShowButtonStatus draws
 * the buttons from them.
 */
#include "screens/GameSettingLayer.h"

#include "engine/Audio.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "net/ScreenHosts.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr const char* kOptionNormal = "SandUIMore/set_duigou_1.png";
constexpr const char* kOptionChosen = "SandUIMore/set_duigou_2.png";
}  // namespace

GameSettingLayer* GameSettingLayer::create() { return eng::makeRef<GameSettingLayer>(); }

// The result is cut to a whole number twice, first the full radius and then its share. At scale
// 1.5 and size 33 the full radius is 240, and 79.2 becomes 79.
int GameSettingLayer::StickRadius(int sizePercent, float uiScale) {
    const int full = static_cast<int>(uiScale * 160);
    return static_cast<int>(full * (sizePercent / 100.0));
}

eng::Slider* GameSettingLayer::AddSlider(int tag, float low, float high, float value, eng::Vec2 offset) {
    eng::Slider* s = eng::Slider::create(eng::Sprite::create("SandUIMore/set_strip_0.png"),
                                         eng::Sprite::create("SandUIMore/set_strip.png"),
                                         eng::Sprite::create("SandUIMore/set_button.png"));
    if (!s) return nullptr;
    s->setAnchorPoint({0.5f, 0.5f});
    s->setMinimumValue(low);
    s->setMaximumValue(high);
    // The start value is the global's own: no handler runs for it.
    s->setValue(value);
    s->setPosition(Centre(offset));
    addChild(s, 100, tag);
    return s;
}

bool GameSettingLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    setTag(kTag);
    ui::addPicture(this, "SandUIMore/set.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {252, 221}, 10);
    auto volume = [this](eng::Slider* s, float v) { backgroundSliderValue(s, v); };
    // The handler is attached after AddSlider has set the start value, so opening the popup
    // changes neither the globals nor the volume.
    if ((m_pEffect = AddSlider(kEffectSliderTag, 0, 1, fEffectSoundValue, {42, 100}))) m_pEffect->onValueChanged = volume;
    if ((m_pMusic = AddSlider(kMusicSliderTag, 0, 1, fBackgroundMusicSoundValue, {42, 37})))
        m_pMusic->onValueChanged = volume;
    AddButton(kOptionNormal, kOptionChosen, kStickFree, {46, -35}, 10);
    AddButton(kOptionNormal, kOptionChosen, kStickPad, {198, -35}, 10);
    AddButton(kOptionNormal, kOptionChosen, kCtrlFixed, {46, -97}, 10);
    AddButton(kOptionNormal, kOptionChosen, kCtrlFollow, {198, -97}, 10);
    // This slider shares the effect slider's tag and so needs its own handler:
    // backgroundSliderValue would take its 20 to 100 for an effects volume.
    if ((m_pSize = AddSlider(kEffectSliderTag, kMinStickSize, kMaxStickSize, float(nJoyStickSize), {42, -161})))
        m_pSize->onValueChanged = [this](eng::Slider* s, float v) { SetJoyScaleSize(s, v); };
    // Any value but 0 counts as the second option, so each pair starts with exactly one button
    // chosen.
    m_nType = nJoyStickType != 0 ? kStickPad : kStickFree;
    m_nMode = nJoyStickCtrl != 0 ? kCtrlFollow : kCtrlFixed;
    ShowButtonStatus();
    scheduleUpdate();
    return true;
}

void GameSettingLayer::backgroundSliderValue(eng::Slider* sender, float value) {
    if (!sender) return;
    if (sender->getTag() == kMusicSliderTag) {
        fBackgroundMusicSoundValue = value;
        eng::Audio::get().setBackgroundMusicVolume(value);
    } else if (sender->getTag() == kEffectSliderTag) {
        fEffectSoundValue = value;
        eng::Audio::get().setEffectsVolume(value);
    }
}

void GameSettingLayer::SetJoyScaleSize(eng::Slider* sender, float value) {
    // The cast drops the fraction, so 57.9 is stored as 57. A size below the minimum is raised to
    // it and the slider moved to match; the radius comes last because it must follow from the
    // corrected size.
    nJoyStickSize = static_cast<int>(value);
    if (nJoyStickSize < kMinStickSize) {
        nJoyStickSize = kMinStickSize;
        if (sender) sender->setValue(float(kMinStickSize));
    }
    nJoyStickRadius = StickRadius(nJoyStickSize, nScaleUIPercent);
}

void GameSettingLayer::ShowButtonStatus() {
    // The type ids (3, 4) and the mode ids (5, 6) don't overlap, so this one test lights one
    // button in each pair. The close button's id 0 matches neither.
    for (ButtonSprite* b : m_buttons) b->setButtonStatus(b->nButtonID == m_nType || b->nButtonID == m_nMode);
}

bool GameSettingLayer::TouchBegan(eng::Touch* t) {
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {kClose}));
    return true;
}

void GameSettingLayer::TouchEnded(eng::Touch* t) {
    if (m_bClosing) return;
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        ReleaseButton(b);
        // This also clears the two chosen buttons; ShowButtonStatus after the loop lights them
        // again, even when the release hit nothing.
        b->setButtonStatus(false);
        if (!b->getBoundingBox().containsPoint(p)) continue;
        switch (b->nButtonID) {
            case kClose:
                FinishGuideStep(kGuideFinishButton);
                m_bClosing = true;
                Singleton<MessageCommand>::instance()->ProcessPlayerSaveConfigPacket();
                if (auto* menu = FindScreenHost<PopupHostView>(kTagMainMenuHost)) menu->RemoveDialogLayer();
                // The host may have freed the popup by now, so the loop must not go on to the next
                // button.
                return;
            case kStickFree: m_nType = kStickFree; nJoyStickType = 0; break;
            case kStickPad: m_nType = kStickPad; nJoyStickType = 1; break;
            case kCtrlFixed: m_nMode = kCtrlFixed; nJoyStickCtrl = 0; break;
            case kCtrlFollow: m_nMode = kCtrlFollow; nJoyStickCtrl = 1; break;
            default: break;
        }
    }
    ShowButtonStatus();
}

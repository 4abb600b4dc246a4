#pragma once
// The settings popup (tag 54) of the town: music and effect volumes, the joystick's size, type and
// control mode. Every change is in its global at once, and a volume is heard at once; the close
// button sends the whole set to the game server as one settings word (request 1210), once.
#include "engine/widgets/Slider.h"
#include "startflow/MenuPopupLayer.h"

class GameSettingLayer : public MenuPopupLayer {
public:
    static constexpr int kTag = 54;
    enum ButtonId { kClose = 0, kStickFree = 3, kStickPad = 4, kCtrlFixed = 5, kCtrlFollow = 6 };
    static constexpr int kMusicSliderTag = 100;
    static constexpr int kEffectSliderTag = 101;  // the joystick-size slider carries it too
    static constexpr int kMinStickSize = 20, kMaxStickSize = 100;

    static GameSettingLayer* create();
    // A scene with a pump (z 1, tag 0) and the popup (z 2, tag 54); the host does not use it.
    static eng::Scene* scene() { return MakeScene<GameSettingLayer>(kTag); }
    // The joystick radius in points for a size in percent at the UI scale.
    static int StickRadius(int sizePercent, float uiScale);

    bool init() override;
    // Both volume sliders, told apart by their tag.
    void backgroundSliderValue(eng::Slider* sender, float value);
    void SetJoyScaleSize(eng::Slider* sender, float value);
    void ShowButtonStatus();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::Slider* GetMusicSlider() const { return m_pMusic; }
    eng::Slider* GetEffectSlider() const { return m_pEffect; }
    eng::Slider* GetSizeSlider() const { return m_pSize; }
    int GetChosenType() const { return m_nType; }
    int GetChosenMode() const { return m_nMode; }

private:
    eng::Slider* AddSlider(int tag, float low, float high, float value, eng::Vec2 offset);

    eng::Slider* m_pMusic = nullptr;
    eng::Slider* m_pEffect = nullptr;
    eng::Slider* m_pSize = nullptr;
    int m_nType = kStickFree;
    int m_nMode = kCtrlFixed;
    bool m_bClosing = false;  // the close button has sent the word: one request per close
};

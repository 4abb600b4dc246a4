#pragma once
// The battle HUD (the running scene's child with tag 2). This is the part the battlefield calls;
// the HUD issue fills in its buttons, joystick, radar and counters.
#include <cstdint>

#include "engine/Scene.h"

class InputLayer : public eng::Layer {
public:
    static constexpr int kSceneTag = 2;
    static InputLayer* create();
    bool init() override;

    void InputLayerInit() {}
    void StartPlayGame() {}
    void ShowButtonStatus() {}
    void ClearJoyinputAction() {}
    void SetHeroEventRotation(int) {}
    void ShowRadar() {}
    void ClearRadar() {}
    void SetMyRadarPostion(const eng::Vec2&) {}
    void SetHeroBloodValue(uint64_t, float) {}
    void AddHeroPostion(int, const eng::Vec2&, int) {}
    void ShowMonsterCount(int, int) {}
};

// The HUD of the running scene, or null.
InputLayer* GetRunningInputLayer();

#pragma once
// The picker of the room play mode nRoomMode: four stacked two-state buttons (classic 4, time 1,
// items 2, boss 3) on a small panel; the boss-war and friend-war lists remove it once a mode was
// chosen (GetCleanup).
#include <vector>

#include "engine/Scene.h"
#include "ui/BaseLayer.h"

class ButtonSprite;

class SelectModeLayer : public BaseLayer {
public:
    static constexpr int kSceneTag = 40;
    static SelectModeLayer* create();
    static eng::Scene* scene();
    ~SelectModeLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    bool GetCleanup() const { return bChosen; }
    void toExtensionsMainLayer(eng::Ref*) {}
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    ButtonSprite* GetButton(int id) const;

private:
    eng::Size sizeWin;
    eng::Vec2 ptOrigin;
    std::vector<ButtonSprite*> vecButtons;  // retained
    bool bChosen = false;
};

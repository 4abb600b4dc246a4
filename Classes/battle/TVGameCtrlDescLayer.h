#pragma once
// The help screen of the TV controller: the controller's layout picture over white, with the
// controller layer on top; a touch or a key leads on to the network selection screen. The start
// flow does not open it.
#include "engine/Scene.h"
#include "engine/Sprite.h"

class TVGameCtrlDescLayer : public eng::LayerColor {
public:
    static constexpr int kSceneTag = 72;
    static constexpr float kScrollButtonHeight = 29.0f;

    // The help layer at z 2 (tag 72) and the controller layer at z 3 (tag 71); a layer whose
    // creation fails is left out.
    static eng::Scene* scene();
    static TVGameCtrlDescLayer* create();
    bool init() override;
    void onExit() override;

    void ShowCtrlDesc();
    void ShowCtrlDescEnd(eng::Node* node);

    bool TouchBegan(eng::Touch*) { return true; }
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::Sprite* GetDescPicture() const { return pDescPicture; }

private:
    eng::Size sizeWin, sizeScreen;
    eng::Vec2 ptVisibleOrigin;
    eng::Sprite* pDescPicture = nullptr;
};

#pragma once
// A share panel on the task popup's background (popup 53): a close button and two buttons that only
// animate. No control of the town opens it.
#include "screens/TownPopupLayer.h"

class GameShareLayer : public TownPopupLayer {
public:
    static constexpr int kTag = 53;
    static eng::Scene* scene() { return MakeScene<GameShareLayer>(kTag); }
    static GameShareLayer* create();
    bool init() override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
};

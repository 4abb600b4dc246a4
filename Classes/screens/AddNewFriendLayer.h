#pragma once
// The add-friend popup the friends popup lays over itself: a name box and yes / no buttons. Yes
// with a name asks the server to add that player (5012) and stays open; no empties the popup.
#include <vector>

#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"

namespace eng {
class EditBox;
}

class AddNewFriendLayer : public BaseLayer {
public:
    static constexpr int kYesId = 0, kNoId = 1;
    static AddNewFriendLayer* create();
    ~AddNewFriendLayer() override;
    bool init() override;
    void onExit() override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::EditBox* GetNameBox() const { return m_pNameBox; }
    ButtonSprite* GetYesButton() const { return m_pYes; }
    ButtonSprite* GetNoButton() const { return m_pNo; }
    bool IsOpen() const { return m_nOpen == 1; }

private:
    ButtonSprite* ButtonAt(eng::Touch* t) const;

    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    eng::EditBox* m_pNameBox = nullptr;
    std::vector<ButtonSprite*> m_buttons;  // retained
    ButtonSprite* m_pYes = nullptr;
    ButtonSprite* m_pNo = nullptr;
    int m_nOpen = 1;
};

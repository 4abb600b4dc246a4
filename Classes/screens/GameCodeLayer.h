#pragma once
// The gift-code popup: one text box for the code and a confirm button that sends it to the game
// server (7002); the answer 7003 reports the result. It lives as a child of the shop, which opens
// it from its gift-code button and removes it when its close button is pressed.
#include "startflow/MenuPopupLayer.h"

namespace eng {
class EditBox;
}

// The screen that holds the popup as its child and removes it on its close button.
class GameCodeParent {
public:
    virtual ~GameCodeParent() = default;
    virtual void RemoveGameCodeLayer() = 0;
};

class GameCodeLayer : public MenuPopupLayer {
public:
    enum ButtonId { kClose = 0, kConfirm = 1 };
    static constexpr int kMaxCodeChars = 32;
    static GameCodeLayer* create();
    bool init() override;

    // Every host present among the room list, the room screen and the main menu's host.
    void ShowWaiting();
    bool IsShown() const { return m_bShown; }
    eng::EditBox* GetCodeBox() const { return m_pCode; }

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

private:
    eng::EditBox* m_pCode = nullptr;
    ButtonSprite* m_pConfirm = nullptr;
    ButtonSprite* m_pClose = nullptr;
    bool m_bShown = true;
};

#pragma once
// The login screen's account dialog: name and password boxes filled from the saved account (the
// password from the credential store, only when it holds one) and three buttons: one-key
// registration (0), the register dialog (1) and log in (2). The login screen adds it at z 20 when
// the login server refuses a login and refills it after a one-key registration.
#include <vector>

#include "ui/BaseLayer.h"

class ButtonSprite;
namespace eng {
class EditBox;
}

// The account text boxes of the login screen: white text, no placeholder, font size 30, one
// line, at most 64 characters, anchored at their left end; masked for a password.
eng::EditBox* AccountTextBox(const eng::Size& size, bool password);

class LoginDialogLayer : public BaseLayer {
public:
    static constexpr int kNameTag = 3;
    static constexpr int kPasswordTag = 4;
    enum ButtonId { kOneKey = 0, kRegister = 1, kLogIn = 2 };

    static LoginDialogLayer* create();
    ~LoginDialogLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void SetEditBoxData();
    void ShowWaiting();  // the main menu's host's waiting box, when that host is up

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::EditBox* GetNameBox() const { return m_pName; }
    eng::EditBox* GetPasswordBox() const { return m_pPassword; }
    const std::vector<ButtonSprite*>& GetButtons() const { return m_buttons; }

private:
    void Act(int id);

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    eng::EditBox* m_pName = nullptr;
    eng::EditBox* m_pPassword = nullptr;
    std::vector<ButtonSprite*> m_buttons;  // retained
    ButtonSprite* m_pOneKey = nullptr;
    ButtonSprite* m_pLast = nullptr;
};

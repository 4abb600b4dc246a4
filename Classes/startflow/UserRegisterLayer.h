#pragma once
// A stand-alone registration screen (tag 12): four captioned boxes (name, password, the password
// again, e-mail) and a start picture that turns in after 3 s. Touching it opens the login
// connection and, a second later, sends the registration. No other screen opens it.
#include <array>

#include "ui/BaseLayer.h"

namespace eng {
class EditBox;
}

class UserRegisterLayer : public BaseLayer {
public:
    static constexpr int kTag = 12;
    static constexpr float kSendDelay = 1.0f;

    static eng::Scene* scene();
    static UserRegisterLayer* create();
    bool init() override;
    void onExit() override;
    void update(float) override {}
    void StartGameEnd(eng::Node*);

    bool TouchBegan(eng::Touch*) { return true; }
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::Sprite* GetStartSprite() const { return m_pStart; }
    eng::EditBox* GetBox(int i) const { return m_boxes[i]; }
    enum Box { kName, kPassword, kPasswordAgain, kMail };

private:
    void Send();

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    eng::Sprite* m_pStart = nullptr;
    std::array<eng::EditBox*, 4> m_boxes{};
    std::array<eng::Label*, 4> m_captions{};
    bool m_bSending = false;
};

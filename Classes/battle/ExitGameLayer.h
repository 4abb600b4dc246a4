#pragma once
// The confirmation the TV controller opens on the back key: yes ends the game (the network layer
// is asked to stop first and closes its own sockets), no closes the dialog. It swallows every
// touch while it is shown.
#include <vector>

#include "ui/BaseLayer.h"

class ButtonSprite;

class ExitGameLayer : public BaseLayer {
public:
    static constexpr int kYes = 1;
    static constexpr int kNo = 2;
    static constexpr const char* kQuestion = "确定退出游戏吗?";

    static ExitGameLayer* create();
    bool init() override;
    ~ExitGameLayer() override;
    void onExit() override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    const std::vector<ButtonSprite*>& GetButtons() const { return vecButtons; }
    eng::Label* GetQuestionLabel() const { return pQuestion; }

private:
    ButtonSprite* buttonAt(const eng::Vec2& p) const;

    std::vector<ButtonSprite*> vecButtons;  // retained
    eng::Size sizeWin, sizeScreen;
    eng::Vec2 ptVisibleOrigin;
    eng::Label* pQuestion = nullptr;
};

#pragma once
// The online-players popup (popup 69): a framed list with close and refresh buttons. Nothing in
// this edition fills the list: the server has no request for it.
#include "startflow/MenuPopupLayer.h"

class OnlinePlayerLayer : public MenuPopupLayer {
public:
    static constexpr int kTag = 69;
    static constexpr int kRefreshId = 1;
    static constexpr int kBoardTab = 4;
    static eng::Scene* scene() { return MakeScene<OnlinePlayerLayer>(kTag); }
    static OnlinePlayerLayer* create();
    bool init() override;

    void ShowBoardList();
    void ShowLeaderBoardList(int tab);
    int GetSelectedTab() const { return m_nSelectedTab; }

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

private:
    int m_nSelectedTab = -1;
    int m_nSpare = 0;
};

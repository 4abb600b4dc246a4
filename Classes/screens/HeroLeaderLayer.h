#pragma once
// The leaderboard popup (popup 46): the record board (4) and the experience board (3) as the
// server sends them, one cell a ranked line, and a claim button for each board's daily reward.
// Opening it asks for fresh boards (the request is skipped while both are held for the day); the
// boards' answer shows the record board again whichever was shown.
#include "engine/Sprite.h"
#include "net/ScreenHosts.h"
#include "screens/TownPopupLayer.h"

class HeroLeaderLayer : public TownPopupLayer, public AnswerRefreshedPopup {
public:
    static constexpr int kTag = 46;
    static constexpr int kClaimId = 1;
    static constexpr int kExperienceBoard = 3;
    static constexpr int kRecordBoard = 4;
    static constexpr int kClaimAttr = 18;  // bit 0 experience, bit 1 record: today's reward claimed
    static constexpr float kCellWidth = 620, kCellHeight = 47;

    static eng::Scene* scene() { return MakeScene<HeroLeaderLayer>(kTag); }
    static HeroLeaderLayer* create();
    bool init() override;

    void ShowBoardList() override;
    void ShowLeaderBoardList(int board);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    int GetCurrentBoard() const { return m_nCurrentBoard; }
    int GetShownBoard() const { return m_nShownBoard; }
    eng::Sprite* GetHeader() const { return m_pHeader; }

private:
    void Claim();

    eng::Sprite* m_pHeader = nullptr;
    int m_nCurrentBoard = -1;
    int m_nShownBoard = -1;
};

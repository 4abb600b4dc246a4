#pragma once
// The panel that closes every battle (the HUD adds it under tag 58): by game mode the result
// picture, one row per player, the experience, honour and justice bars counting up from the
// values before the battle, the award items of PVE battles, and the return button that leaves the
// battle scene. A PVP room goes back to the room by itself after 5 s. At creation it raises the
// main menu's new-content prompts for what the player's new level opens.
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/widgets/ProgressTimer.h"
#include "ui/BaseLayer.h"

class ButtonSprite;
struct _RoomPlayerInfo;
namespace eng {
class Touch;
}

class BattleResultLayer : public BaseLayer {
public:
    static constexpr int kOwnTag = 54;
    static constexpr int kLevelLabelTag = 10000;
    static constexpr int kReturnButtonID = 0;
    static constexpr int kLevelUpEffect = 948;
    static constexpr int kLastLevelRow = 50;
    static constexpr float kAutoReturnSeconds = 5.0f;

    static BattleResultLayer* create();
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void ShowResult();
    void ShowBattleResult();
    void ShowPveLoseBattleReport();
    void AutoReturn(eng::Node* node);
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
    // Index 0..7 of the local player's seat, or -1.
    int GetMyRoomSeatID() const;
    void CheckUpdateNewOpened(int level);
    void SetClientPromptFlag(int n);

    // Read by tests.
    const std::vector<eng::RefPtr<ButtonSprite>>& GetButtons() const { return vecButtons; }
    eng::ProgressTimer* GetExpBar() const { return pExpBar; }
    eng::ProgressTimer* GetHonorBar() const { return pHonorBar; }
    eng::ProgressTimer* GetJusticeBar() const { return pJusticeBar; }
    eng::Label* GetExpLabel() const { return pExpLabel; }
    eng::Label* GetHonorLabel() const { return pHonorLabel; }
    eng::Label* GetJusticeLabel() const { return pJusticeLabel; }

    bool bExpCounting = false;
    bool bHonorCounting = false;
    bool bJusticeCounting = false;
    eng::Size sizeWin;
    eng::Size sizeScreen;
    eng::Vec2 ptVisibleOrigin;
    std::vector<eng::RefPtr<ButtonSprite>> vecButtons;
    int nExpNeed = 0;
    int nExpShown = 0;
    int nExpLeft = 0;
    int nJusticeGain = 0;
    int nHonorGain = 0;
    int nJusticeShown = 0;
    int nHonorShown = 0;
    int nLevelIndex = 0;
    eng::ProgressTimer* pJusticeBar = nullptr;
    eng::ProgressTimer* pHonorBar = nullptr;
    eng::ProgressTimer* pExpBar = nullptr;
    eng::Label* pHonorLabel = nullptr;
    eng::Label* pJusticeLabel = nullptr;
    eng::Label* pExpLabel = nullptr;
    int nFrameToggle = 0;

private:
    // Where a mode puts its picture, button and bars.
    struct Layout {
        const char* picture;
        float buttonY, expBarY, expLabelX, attrY, honorBarX, justiceBarX;
    };
    // The totals the bars start from and the gains they count up by.
    struct BarStart {
        int level, exp, expGain, justice, justiceGain, honor, honorGain;
    };
    static const Layout* layoutFor(int mode);
    void showTrial();
    void addButton(const char* picture, float y);
    // False (nothing set) without the next level row.
    bool startBars(const BarStart& b);
    void placeBars(const Layout& layout, bool withExp);
    void showAwards();
    void showAwardRow(int awardId, int k);
    void showPlayerRow(const _RoomPlayerInfo& seat, int column, int k, bool pvp);
    eng::Label* addText(const std::string& text, float x, float y, float size, int z, int tag = -1);
    void addBadge(int vipLevel, float x, float y);
    void countExp();
    void countUp(bool& counting, int& gain, int& shown, int limit, eng::ProgressTimer* bar, eng::Label* label);
    void leaveTo(int screen);

    int nHonorLimit = 0, nJusticeLimit = 0;
};

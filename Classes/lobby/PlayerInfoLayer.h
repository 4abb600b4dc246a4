#pragma once
// The player card of a seat: name, sex, levels, wins and losses; add friend for another player,
// and for the room master also kick.
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "lobby/RoomScreens.h"
#include "ui/BaseLayer.h"

class ButtonSprite;

class PlayerInfoLayer : public BaseLayer, public PlayerCard {
public:
    enum Button { kClose = 0, kAddFriend = 1, kKick = 2 };
    static PlayerInfoLayer* create();
    static eng::Scene* scene();
    ~PlayerInfoLayer() override;
    bool init() override;
    void onExit() override;

    void ShowPlayerInfoData(uint64_t id, const std::string& name, int vipLevel, int level, int sex, int heroId,
                            int seat, int wins, int losses) override;
    bool isRoomMaster() const;
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    ButtonSprite* GetButton(int id) const;
    // The labels: name, sex, level, VIP level, wins, losses.
    const std::vector<eng::Label*>& GetLabels() const { return vecLabels; }

private:
    ButtonSprite* AddButton(const char* picture, int id, const eng::Vec2& pos);

    eng::Size sizeWin;
    eng::Vec2 ptOrigin;
    std::vector<ButtonSprite*> vecButtons;  // retained
    std::vector<eng::Label*> vecLabels;
    uint64_t nPlayerID = 0;
    std::string strName;
    int nSex = 0, nVipLevel = 0, nLevel = 0, nHeroID = 0;
    int nSeat = -1;
};

#pragma once
// The network selection screen, the first scene after launch (ScreenId 7): the logo and one row
// per download.csv entry. Tapping a row's button picks that entry (nSelectLoginServerID) and goes
// to the resource update through the loading screen; with exactly one entry it goes there by
// itself after 2 s. No server message is processed while it is up.
#include <ctime>
#include <vector>

#include "ui/BaseLayer.h"

class CellListCtronller;

extern int nSelectServerID;

// Minutes west of UTC of the system's zone rules at that time (-480 for UTC+8).
int SystemMinutesWest(time_t at);

class NetowrkSelectLayer : public BaseLayer {
public:
    static eng::Scene* scene();
    static NetowrkSelectLayer* create();
    ~NetowrkSelectLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void startgameLogo();
    void ShowServerSelect();
    void toExtensionsMainLayer(eng::Node* sender);
    void StartGameEnd(eng::Node*);
    void FarlumeLogo();
    void LogoChange(eng::Node* logo);
    void LogoShowEnd(eng::Node*) {}

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch*) {}

    CellListCtronller* GetList() const { return m_pList; }
    eng::Sprite* GetRowTemplate() const { return m_pTemplate; }

    static constexpr int kLayerZ = 7;
    static constexpr int kRowButtonZ = 3;

private:
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    CellListCtronller* m_pList = nullptr;
    eng::Sprite* m_pTemplate = nullptr;
    std::vector<eng::Node*> m_buttons;  // retained; nothing fills it
};

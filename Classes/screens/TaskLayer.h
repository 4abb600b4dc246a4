#pragma once
// The task popup (popup 47): the player's current main task and the daily tasks in a list, the
// chosen task's title, description and reward, and a go button that takes the player where the
// task is done — the battle of the main task's copy, or a daily task's popup or screen. It sends
// no request: progress and rewards are the server's.
#include <vector>

#include "engine/Label.h"
#include "screens/TownPopupLayer.h"

class TaskLayer : public TownPopupLayer {
public:
    static constexpr int kTag = 47;
    static constexpr int kGoId = 2;
    static constexpr int kMainTaskRow = 10000;
    static constexpr int kDailyHeadingRow = 10001;
    static constexpr int kRowButtonTag = 10;
    static constexpr int kTaskAttr = 39;  // base attribute: the current main task's id

    static eng::Scene* scene() { return MakeScene<TaskLayer>(kTag); }
    static TaskLayer* create();
    ~TaskLayer() override;
    bool init() override;

    void ShowTaskList();      // the main task and the daily heading
    void ShowAllTaskList();   // the two, then one row per daily task
    void ShowProductInfo(int rowId);
    void ShowAwardInfo(int rewardId);
    int InterfaceFunc(int rowId) override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    int GetSelectedTask() const { return m_nSelected; }
    eng::Label* GetTitle() const { return m_pTitle; }
    eng::Label* GetDescription() const { return m_pDesc; }
    const std::vector<eng::Node*>& GetRewardIcons() const { return m_rewardIcons; }
    const std::vector<eng::Label*>& GetRewardLabels() const { return m_rewardLabels; }

private:
    void AddRow(int id, const char* picture, const char* pressed, const std::string& name);
    void Go();
    void ClearReward();

    std::vector<eng::Node*> m_rewardIcons;    // retained
    std::vector<eng::Label*> m_rewardLabels;  // retained
    eng::Label* m_pTitle = nullptr;
    eng::Label* m_pDesc = nullptr;
    int m_nSelected = kMainTaskRow;
};

#pragma once
// The story (loading target 45): five picture pages turned with next and previous buttons; the
// next button of the last page goes on to role creation.
#include <vector>

#include "ui/BaseLayer.h"

class StoryLayer : public BaseLayer {
public:
    static constexpr int kLastPage = 5;
    static constexpr int kPrevTag = 1, kNextTag = 2;
    static constexpr int kPageSound = 9068;
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr int kLayerZ = 45;

    static eng::Scene* scene(int page);
    static StoryLayer* create();
    ~StoryLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void SetStoryPage(int page);
    int GetStoryPage() const { return m_nPage; }
    void RunTransitionAction();
    void RunTransitionActionEnd(void*) {}
    void toExtensionsMainLayer(eng::Node* sender);
    void StartGameEnd(void*);

    bool TouchBegan(eng::Touch*) { return true; }

    eng::MenuItem* GetPrevButton() const { return m_pPrev; }
    eng::MenuItem* GetNextButton() const { return m_pNext; }

private:
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    std::vector<eng::Node*> m_nodes;  // retained; nothing fills it
    eng::MenuItem* m_pPrev = nullptr;
    eng::MenuItem* m_pNext = nullptr;
    int m_nPage = 1;
};

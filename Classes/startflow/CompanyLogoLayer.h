#pragma once
// A splash picture shown for one second, then the network selection screen (loading target 7).
#include <vector>

#include "engine/Scene.h"
#include "engine/Input.h"

class CompanyLogoLayer : public eng::Layer {
public:
    static constexpr float kShowSeconds = 1.0f;
    static constexpr int kLayerZ = 44;

    static eng::Scene* scene();
    static CompanyLogoLayer* create();
    ~CompanyLogoLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}
    void StartGameEnd(eng::Node*);
    bool TouchBegan(eng::Touch*) { return true; }

private:
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    std::vector<eng::Node*> m_nodes;  // retained; nothing fills it
};

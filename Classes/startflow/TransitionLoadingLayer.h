#pragma once
// The loading screen every whole-scene change goes through: a bar fills, then the scene of the
// target ScreenId replaces it. Screens register how their scene is built.
#include <functional>

#include "engine/Scene.h"

class TransitionLoadingLayer : public eng::Layer {
public:
    using SceneFactory = std::function<eng::Scene*()>;

    static eng::Scene* scene(int screenId);
    static TransitionLoadingLayer* create(int screenId);
    static void RegisterScene(int screenId, SceneFactory factory);
    static void ClearScenes();

    bool init(int screenId);
    void update(float dt) override;
    int GetTargetScreen() const { return target_; }
    int GetProgress() const { return progress_; }  // percent

    static constexpr int kLayerTag = 3;
    static constexpr int kFillFrames = 30;

private:
    int target_ = 0;
    int progress_ = 0;
    int frames_ = 0;
    bool done_ = false;
};

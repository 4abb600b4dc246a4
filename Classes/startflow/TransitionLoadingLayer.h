#pragma once
// The loading screen every whole-scene change goes through: a random background, a bar with a
// particle at its tip, a blinking caption and a random tip. The bar fills over 60 frames, then
// the target ScreenId's scene replaces this one; the battle (target 1) gets its atlases loaded
// and switches on the first frame. Screens of this floor are built here; screens above it
// register how their scene is built. An unknown target leaves the screen up.
#include <functional>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace eng {
class ParticleSystem;
}
class ActionProcessSprite;

class TransitionLoadingLayer : public eng::Layer {
public:
    using SceneFactory = std::function<eng::Scene*()>;

    static eng::Scene* scene(int screenId);
    static TransitionLoadingLayer* create();
    static void RegisterScene(int screenId, SceneFactory factory);
    static void ClearScenes();
    // The loading layer of a scene made by scene(), or null.
    static TransitionLoadingLayer* Find(eng::Node* scene);

    bool init() override;
    void onExit() override;
    void update(float dt) override;
    void SetTransitionLayerTag(int target);
    void RunTransitionAction();
    void ShowLoadingDesc();
    void RunTransitionActionEnd();

    int GetTargetScreen() const { return m_nTarget; }
    int GetTicks() const { return m_nTicks; }
    ActionProcessSprite* GetBar() const { return m_pBar; }
    eng::ParticleSystem* GetParticle() const { return m_pParticle; }
    eng::Label* GetCaption() const { return m_pCaption; }
    eng::Label* GetTip() const { return m_pTip; }
    eng::Sprite* GetBackground() const { return m_pBackground; }
    int GetBackgroundNumber() const { return m_nBackground; }

    static constexpr int kLayerZ = 2;
    static constexpr int kMaxTicks = 60;

private:
    void LoadBattleAtlases();

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    int m_nTarget = 0;
    ActionProcessSprite* m_pBar = nullptr;
    eng::ParticleSystem* m_pParticle = nullptr;  // retained while shown
    int m_nMaxTicks = 0;
    int m_nTicks = 0;
    int m_nCaptionTicks = 0;
    int m_nDotState = 0;
    bool m_bSwitched = false;
    eng::Label* m_pCaption = nullptr;
    eng::Label* m_pTip = nullptr;
    eng::Sprite* m_pBackground = nullptr;
    int m_nBackground = -1;  // the picture number shown, -1 none
};

#pragma once
// The tutorial overlay (tag 65) of the main menu, the battle and the lobby scenes. While a step of
// "bootstrap.csv" waits for its target, the screen is veiled except for a hole at the step's point,
// a pulsing highlight marks the point and touches elsewhere are swallowed; a touch on the highlight
// passes through to the control below, whose handler ends the step. Before the next step the king
// may slide in and say the ended step's talk. The state lives in the tutorial globals; the scene's
// pump drives this layer once a frame (RunGuideAction).
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/widgets/ClippingNode.h"
#include "ui/BaseLayer.h"

class GuideLayer : public BaseLayer {
public:
    static constexpr int kTag = 65;
    static constexpr int kMenuZOrder = 4;   // main menu and battle
    static constexpr int kLobbyZOrder = 3;  // world map, room, room list
    static constexpr int kHighlightZ = 10;
    static constexpr int kTalkLabelTag = 100;
    static constexpr int kHighlightEffect = 966;
    static constexpr int kKingEffect = 985;
    static constexpr float kVeilThreshold = 0.05f;

    static GuideLayer* create();
    bool init() override;
    void update(float) override {}

    // Shows the current step at the point (window coordinates).
    void SetGuideEffect(const eng::Vec2& point);
    // The talk of the step just ended (nPrevGuideTaskID): 0 when shown, -1 when it has none.
    int KingTalk();
    void MoveOutKing();
    void RemoveAllGuideData();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::ClippingNode* GetVeil() const { return m_pVeil; }
    eng::Sprite* GetHighlight() const { return m_pHighlight; }
    eng::Node* GetKing() const { return m_pKing.get(); }
    eng::Sprite* GetTalkBox() const { return m_pTalkBox.get(); }
    bool IsTalkShown() const { return m_bTalkShown; }

private:
    void RemoveVeil();
    void RemoveHighlight();
    void BuildVeil(const eng::Vec2& point, bool scaledStencil);
    void BuildHighlight(const eng::Vec2& point);
    void MoveTalkPieces(const eng::Vec2& king, const eng::Vec2& box);

    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    eng::Sprite* m_pHighlight = nullptr;
    eng::ClippingNode* m_pVeil = nullptr;
    bool m_bInitialised = false;
    eng::RefPtr<eng::Node> m_pKing;  // kept: the effect may end itself
    eng::RefPtr<eng::Sprite> m_pTalkBox;
    bool m_bTalkShown = false;
};

// One frame of the tutorial for the running scene: the pump's GuideAction. Negative when no step
// is shown (the pump then clears bGuildTask), else the step's anchor (0 for an anchor beyond 5).
int RunGuideAction();

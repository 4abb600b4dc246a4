#pragma once
// The king's speech bubble. While modal it claims every touch; otherwise touches pass through.
#include "ui/BaseLayer.h"

class KingChatDialogLayer : public BaseLayer {
public:
    static KingChatDialogLayer* create();
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void ShowChatMessage();
    void RemoveChatMessage() {}
    void SetModal(bool modal) { m_bModal = modal; }
    bool IsModal() const { return m_bModal; }
    eng::Sprite* GetBubble() const { return m_pBubble; }

    bool TouchBegan(eng::Touch* t);

    static constexpr int kBubbleZ = 10;

private:
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    eng::Sprite* m_pBubble = nullptr;
    bool m_bModal = false;
};

#pragma once
// The 3-2-1 start countdown: three digits one second apart, then two knives meet in the middle.
#include <string>

#include "engine/Sprite.h"

class PVPStartSprite : public eng::Sprite {
public:
    // Base from the effect picture name; null when it cannot be loaded. Autoreleased.
    static PVPStartSprite* initSpriteType(const std::string& name);
    ~PVPStartSprite() override = default;

    void AddLeftSprite(const std::string& name, const eng::Vec2& position);
    void AddRightSprite(const std::string& name, const eng::Vec2& position);
    void DoAction();

    void ShowSprite(eng::Node* digit);
    void ShowEffect(eng::Node* knife);
    void DoEffectSoundActionEnd(eng::Node* carrier);
    void DoActionEnd(eng::Node* knife);
    void DoActionEndEnd(eng::Node* node);

private:
    eng::Sprite* effectPicture(const std::string& name) const;
    void addDigit(const std::string& name, float at);
    void closeIn(eng::Sprite* knife, bool withEffect);

    eng::Sprite* pLeftSprite = nullptr;
    eng::Sprite* pRightSprite = nullptr;
    float fWidth = 0, fHeight = 0;
};

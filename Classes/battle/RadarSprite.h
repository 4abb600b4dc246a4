#pragma once
// The HUD minimap: a scanning disc with one point per unit near the own hero.
#include <vector>

#include "engine/Ref.h"
#include "engine/Sprite.h"

class RadarSprite : public eng::Sprite {
public:
    static constexpr float kDiscRadius = 73;  // in the radar's own coordinates

    // Null without the background frame. Autoreleased.
    static RadarSprite* RadarSpriteInit();
    ~RadarSprite() override = default;

    void RadarInit() {}
    void AddScanAction();
    void ClearHeroPoint();
    void SetMyHeroPostion(const eng::Vec2& p) { ptMyHero = p; }
    // view 1 normal field, 0 the field turned by 180 degrees; side 0 blue, 1 red, 2 white.
    void AddHeroPostion(int view, const eng::Vec2& p, int side);

    const std::vector<eng::RefPtr<eng::Sprite>>& GetPoints() const { return vecPoints; }
    eng::Sprite* GetScan() const { return pScan; }

private:
    eng::Sprite* pScan = nullptr;
    eng::Vec2 ptMyHero;
    std::vector<eng::RefPtr<eng::Sprite>> vecPoints;
    float fWidth = 0, fHeight = 0;
};

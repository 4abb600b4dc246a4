#pragma once
// A row of digit pictures "a/b" on the HUD: the monster counter.
#include <string>

#include "engine/Sprite.h"

class BattleStatusSprite : public eng::Sprite {
public:
    // Base picture path + "/numbk.png"; null when it cannot be loaded. Autoreleased.
    static BattleStatusSprite* initSpriteType(const std::string& path);
    ~BattleStatusSprite() override = default;

    void SetPath(const std::string& path) { strPath = path; }
    void ClearAllChild() { removeAllChildren(); }
    void SetNumber(const std::string& a, const std::string& b);

private:
    std::string strPath;
    float fWidth = 0, fHeight = 0;
};

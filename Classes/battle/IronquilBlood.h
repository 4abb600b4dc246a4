#pragma once
// A hero's circular blood panel on the HUD: head, name and a radial blood bar. It turns grey at 0
// and stays so.
#include <cstdint>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/widgets/ProgressTimer.h"

class IronquilBlood : public eng::Sprite {
public:
    // Null without a hero row or base frame. Autoreleased.
    static IronquilBlood* IronquilBloodInit(int heroId);
    ~IronquilBlood() override = default;

    void SetHeroBloodValue(float percent);
    void AddHeroBloodValue(float percent);  // animates to percent over 0.5 s
    void SetNameLable(const std::string& text);
    void SetPlayerID(uint64_t id) { nPlayerID = id; }
    uint64_t GetPlayerID() const { return nPlayerID; }
    int GetHeroID() const { return nHeroID; }
    bool IsDead() const { return bDead; }
    float GetBloodPercent() const { return pBloodTimer ? pBloodTimer->getPercentage() : 0; }
    eng::Sprite* GetHead() const { return pHead; }

private:
    eng::Label* pNameLabel = nullptr;
    int nHeroID = 0;
    uint64_t nPlayerID = 0;
    eng::Sprite* pBloodBar = nullptr;
    eng::ProgressTimer* pBloodTimer = nullptr;
    eng::Sprite* pHead = nullptr;
    bool bDead = false;
    float fWidth = 0, fHeight = 0;
};

#pragma once
// The on-screen stick: turns a touch point into a unit velocity towards it, and shows it with a
// knob that follows the finger (free stick) or one of four lit arrows (four-way pad).
#include <string>

#include "engine/Sprite.h"

class JoyStickCtrl : public eng::Sprite {
public:
    // Arrow numbers of the stick itself (not the game's directions).
    enum Arrow { kNone = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };

    // Base picture from a file; null when it cannot be loaded. Autoreleased.
    static JoyStickCtrl* initSpriteType(const std::string& file);
    ~JoyStickCtrl() override = default;

    void SetJoyStickType(int t) { nStickType = t; }
    void SetRadius(float r) { fRadius = r; }
    void SetInsideRadius(float d) { fInsideRadius = d; }
    void addRoundSprite(const std::string& file);
    void addUpSprite(const std::string& file) { pUpArrow = addArrow(file); }
    void addDownSprite(const std::string& file) { pDownArrow = addArrow(file); }
    void addLeftSprite(const std::string& file) { pLeftArrow = addArrow(file); }
    void addRightSprite(const std::string& file) { pRightArrow = addArrow(file); }

    bool GetActive() const { return bActive; }
    void SetEnableActive() { bActive = true; }
    void SetDisableActive() { bActive = false; }

    // t in the coordinates of the stick's parent.
    void JoySticUpdate(const eng::Vec2& t);
    eng::Vec2 getVelocity() const { return ptVelocity; }
    void ClearJoyVelocity() { ptVelocity = {}; }
    void ShowJoyStatus(int n);
    void HideJoyButton();
    int GetDirection() const { return nLitArrow; }

    eng::Sprite* GetKnob() const { return pKnob; }
    float GetRadius() const { return fRadius; }
    float GetInsideRadius() const { return fInsideRadius; }

private:
    eng::Sprite* addArrow(const std::string& file);

    eng::Sprite* pKnob = nullptr;
    eng::Sprite* pUpArrow = nullptr;
    eng::Sprite* pDownArrow = nullptr;
    eng::Sprite* pLeftArrow = nullptr;
    eng::Sprite* pRightArrow = nullptr;
    bool bActive = false;
    int nStickType = 0;
    eng::Vec2 ptVelocity;
    int nLitArrow = kNone;
    float fWidth = 0, fHeight = 0;
    float fRadius = 80;
    float fInsideRadius = 20;
};

#pragma once
// A timed visual effect: plays one overlay row of up to ten delayed sub-effects, then removes
// itself. Everything is timed by actions on the player; it has no per-frame logic.
#include <string>
#include <vector>

#include "engine/Sprite.h"

struct _overlay_effect_data;
struct _overlay_effect_data_Info;
struct _effect_data_Info;

class EffectSprite : public eng::Sprite {
public:
    // Null when the base picture is missing. The player is autoreleased: a holder that keeps
    // the pointer past the player's end retains it.
    static EffectSprite* initEffectType(int type, int effectId, int direction, bool bScale);
    ~EffectSprite() override;

    void update(float dt) override;
    void onExit() override;

    void AddEffect();
    void effectFunc1();
    void effectFunc2();
    void effectFunc3();
    void effectFunc4();
    void effectFunc5();
    void effectFunc6();
    void effectFunc7();
    void effectFunc8();
    void effectFunc9();
    void effectFunc10();
    void effectFuncEnd();
    void RunEffectFunc1(void* node);
    void RunEffectFunc2(void* node);
    void RunEffectFunc3(void* node);
    void RunEffectFunc4(void* node);
    void RunEffectFunc5(void* node);
    void RunEffectFunc6(void* node);
    void RunEffectFunc7(void* node);
    void RunEffectFunc8(void* node);
    void RunEffectFunc9(void* node);
    void RunEffectFunc10(void* node);
    void RuneffectFuncEnd(void* node);
    void RunEffect(_overlay_effect_data* slot);

    void SetSpriteFunc(void* node);
    void SetParticleFunc(void* node);
    void ExtEffectAction(void* node, int actionKind, int nodeKind, _effect_data_Info* row);
    void ExtEffectActionEffectID(void* node, int nodeKind, int effectId, int place);
    void EffectOverMagnifyEnd(void* node);
    void EffectOverShrinkEnd(void* node);

    void SetEffectType(int t) { nEffectType = t; }
    void SetEffectID(int id) { nEffectID = id; }
    void SetDirection(int d) { nDirection = d; }
    void setEffectFlippedX(bool flip);

    float fEffectWidth = 0;
    float fEffectHeight = 0;
    int nEffectType = 0;
    int nEffectID = 0;
    int nDirection = 0;
    _overlay_effect_data_Info* pOverlayInfo = nullptr;  // owned by the table manager

private:
    EffectSprite() = default;
    void scheduleSlot(int index, void (EffectSprite::*run)(void*));
    void runSlot(int index);
    void stopLoopingSounds();
    void turnForFacing(eng::Node* node, int kind);
    eng::Node* makeParticle(const std::string& stem, bool followParent);

    std::vector<int> loopingSounds_;  // handles of looping sounds started by this player
};

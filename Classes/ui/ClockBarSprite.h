#pragma once
// Two countdown bars: a background picture with a progress timer over it that can blink when
// time runs short. ProcessBarSprite fills a bar from its left edge, RoundProcessSprite sweeps a
// clock face. Available to the screens; nothing creates them yet.
#include "engine/Sprite.h"
#include "engine/widgets/ProgressTimer.h"

class ClockBarSprite : public eng::Sprite {
public:
    static constexpr float kBlinkSeconds = 15.0f;
    static constexpr unsigned kBlinks = 31;
    static constexpr int kBlinkTag = 0x626c;

    // Blinks the bar kBlinks times over kBlinkSeconds; a blink still running starts over.
    void doFlashAction();
    void TimeUp(eng::Node*) { bTimeUp = true; }
    bool IsTimeUp() const { return bTimeUp; }
    int GetSeconds() const { return nSeconds; }
    // The timer over the background; null when its picture was missing.
    eng::ProgressTimer* GetTimer() const { return pTimer; }

protected:
    ClockBarSprite() = default;
    // The background and a timer over the front picture, centred at 0 %; false when the
    // background cannot be loaded (a missing front picture leaves the bar without a timer).
    bool initClock(const char* background, const char* front, eng::ProgressTimer::Type type, int seconds);

    eng::ProgressTimer* pTimer = nullptr;  // a child

private:
    bool bTimeUp = false;
    int nSeconds = 0;
};

class ProcessBarSprite : public ClockBarSprite {
public:
    static constexpr int kPictureSwapCalls = 50;
    static constexpr int kDrainTag = 0x6472;
    static ProcessBarSprite* initClockType(int seconds);

    void SetProcessValue(int percent);
    // Not scheduled: every kPictureSwapCalls-th call shows "ab1.png" in the bar, the call after
    // "ab2.png".
    void update(float dt) override;

private:
    ProcessBarSprite() = default;
    int nUpdateCalls = 0;
};

class RoundProcessSprite : public ClockBarSprite {
public:
    static RoundProcessSprite* InitProcessSprite(int seconds);

private:
    RoundProcessSprite() = default;
};

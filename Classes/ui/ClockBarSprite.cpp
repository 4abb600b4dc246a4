/*
 * Builds the two countdown bars from one shared setup: a background sprite with a progress timer
 * centred on it. The factories choose the pictures and the timer type, and the straight bar also
 * starts a timed run to 0. A missing front picture leaves pTimer null, so later steps test it
 * first.
 */
#include "ui/ClockBarSprite.h"

#include "engine/Actions.h"
#include "ui/WidgetSupport.h"

using namespace eng;

bool ClockBarSprite::initClock(const char* background, const char* front, ProgressTimer::Type type, int seconds) {
    // Without a background there is no size to centre the timer on, so the setup ends here.
    if (!initWithFile(background)) return false;
    nSeconds = seconds;
    Sprite* face = Sprite::create(front);
    pTimer = face ? ProgressTimer::create(face) : nullptr;
    if (!pTimer) return true;
    pTimer->setType(type);
    pTimer->setPercentage(0);
    pTimer->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(pTimer);
    return true;
}

void ClockBarSprite::doFlashAction() {
    // Stopping by tag ends an earlier blink and leaves other actions on the sprite running.
    stopActionByTag(kBlinkTag);
    Action* blink = Blink::create(kBlinkSeconds, kBlinks);
    blink->setTag(kBlinkTag);
    runAction(blink);
}

ProcessBarSprite* ProcessBarSprite::initClockType(int seconds) {
    auto* bar = new ProcessBarSprite();
    const bool ok = bar->initClock("process_bk.png", "process_value.png", ProgressTimer::Type::Bar, seconds);
    if (ok && bar->pTimer) {
        // The bar changes in width only, and the midpoint at x 0 fixes its left edge.
        bar->pTimer->setBarChangeRate(Vec2(1, 0));
        bar->pTimer->setMidpoint(Vec2(0, 0));
        Action* drain = ProgressTo::create(50, 0);
        // The tag lets SetProcessValue stop this action alone.
        drain->setTag(kDrainTag);
        bar->pTimer->runAction(drain);
    }
    return ui::keepIfMade(bar, ok);
}

// The drain would put the bar back to 0 on the next frame, so a value set by hand ends it.
void ProcessBarSprite::SetProcessValue(int percent) {
    if (!pTimer) return;
    pTimer->stopActionByTag(kDrainTag);
    pTimer->setPercentage(float(percent));
}

void ProcessBarSprite::update(float) {
    ++nUpdateCalls;
    Sprite* face = pTimer ? pTimer->getSprite() : nullptr;
    if (!face) return;
    // Calls 50 and 100 show the first picture, calls 51 and 101 the second. Call 1 also leaves a
    // remainder of 1, which is why the other branch asks for more than 50 calls.
    if (nUpdateCalls % kPictureSwapCalls == 0)
        face->setTexture(std::string("ab1.png"));
    else if (nUpdateCalls > kPictureSwapCalls && nUpdateCalls % kPictureSwapCalls == 1)
        face->setTexture(std::string("ab2.png"));
}

RoundProcessSprite* RoundProcessSprite::InitProcessSprite(int seconds) {
    auto* clock = new RoundProcessSprite();
    return ui::keepIfMade(clock, clock->initClock("clock.png", "clock_front.png", ProgressTimer::Type::Radial, seconds));
}

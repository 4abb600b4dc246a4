/*
 * Runs a scene change as a scene of its own. Setup retains the incoming and the running scene,
 * update adds up the elapsed time, and visit draws both scenes from the resulting progress. When
 * the time is up, update hands the incoming scene to the Director.
 */
#include "engine/Transition.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Input.h"

namespace eng {

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* incoming, bool backwards) {
    auto* t = new TransitionPageTurn();
    if (!t->initWith(duration, incoming, backwards)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionPageTurn::initWith(float duration, Scene* incoming, bool backwards) {
    if (!incoming || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    backwards_ = backwards;
    in_ = incoming;
    in_->retain();
    out_ = Director::getInstance()->getRunningScene();
    if (out_) out_->retain();
    return true;
}

TransitionPageTurn::~TransitionPageTurn() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionPageTurn::onEnter() {
    Scene::onEnter();
    // Entering again finds the listener already there, so a second one is not added.
    if (getEventListeners().empty()) {
        TouchListener* swallow = TouchListener::create();
        swallow->swallowTouches = true;
        swallow->onTouchBegan = [](Touch*) { return true; };
        addEventListener(swallow);
    }
    scheduleUpdate();
}

float TransitionPageTurn::progress() const {
    // A zero duration counts as finished, which also avoids dividing by zero.
    return duration_ <= 0 ? 1.0f : std::min(1.0f, elapsed_ / duration_);
}

void TransitionPageTurn::update(float dt) {
    if (done_) return;
    elapsed_ += dt;
    // A frame's worth of float rounding must not cost a whole frame.
    if (elapsed_ + 1e-4f >= duration_) {
        // Set before the replacement, so a later update returns early and cannot replace the scene
        // twice.
        done_ = true;
        Director::getInstance()->replaceScene(in_);
    }
}

void TransitionPageTurn::visit(Renderer& r, const Affine& parentToWorld) {
    // The turning page narrows towards (or widens from) the window's left edge.
    const float t = progress();
    Scene* under = backwards_ ? out_ : in_;
    Scene* page = backwards_ ? in_ : out_;
    // With duration 2 and elapsed 0.5, t is 0.25: the page is 0.75 wide going forwards and 0.25
    // wide going backwards.
    const float width = backwards_ ? t : 1.0f - t;
    if (under) under->visit(r, parentToWorld);
    if (page && width > 0) {
        Affine fold;
        fold.a = width;
        page->visit(r, parentToWorld.concat(fold));
    }
    Scene::visit(r, parentToWorld);
}

}  // namespace eng

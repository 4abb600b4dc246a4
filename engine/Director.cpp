#include "engine/Director.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/Actions.h"
#include "engine/Backend.h"
#include "engine/GameLog.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

namespace eng {


Scheduler* Director::getScheduler() {
    static Scheduler* s = new Scheduler();
    return s;
}

ActionManager* Director::makeActionManager() { return new ActionManager(); }

EventDispatcher* Director::getEventDispatcher() {
    static EventDispatcher* e = new EventDispatcher();
    return e;
}

namespace {

std::string className(const Node& n) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(n).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(n).name();
    std::free(name);
    return out;
}

// A scene is named by the game's own layers on it (engine nodes such as colour layers left out),
// in child order: "TransitionLoadingLayer", "GamePalyLayer,InputLayer,EventLayer".
std::string sceneName(const Scene& s) {
    std::string names;
    for (Node* child : s.getChildren()) {
        std::string n = className(*child);
        if (n.rfind("eng::", 0) == 0) continue;
        if (!names.empty()) names += ',';
        names += n;
    }
    return names.empty() ? "-" : names;
}

}  // namespace

void Director::runWithScene(Scene* s) {
    if (!s) return;
    if (running_) {
        replaceScene(s);
        return;
    }
    s->retain();
    running_ = s;
    gamelog::write("scene", sceneName(*s));
    s->onEnter();
}

void Director::replaceScene(Scene* s) {
    if (!s) return;
    if (!running_) {
        runWithScene(s);
        return;
    }
    s->retain();
    if (next_) next_->release();
    next_ = s;
}

void Director::setNextScene() {
    Scene* old = running_;
    Scene* next = next_;
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    running_ = next;
    if (running_) gamelog::write("scene", sceneName(*running_));
    // Whoever still holds a pointer to the old scene from this frame may use it until the pool drains.
    if (old) old->autorelease();
    if (running_) running_->onEnter();
}

void Director::purgeCachedData() {
    // Animations hold frames and frames hold their textures: drop the unused ones in that order so
    // what they held counts as unused.
    AnimationCache::getInstance()->removeUnusedAnimations();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
    ActionPool::trim();
    NodePool::trim();
}

void Director::drawScene(float dt) {
    if (!animating_) return;
    gamelog::setFrame(frames_ + 1);
    getEventDispatcher()->dispatchQueued();
    getActionManager()->update(dt);
    getScheduler()->updateNodes(dt);
    getScheduler()->updateTimers(dt);
    if (next_) setNextScene();
    if (backend_ && !backend_->isHeadless() && running_) {
        RefPtr<Scene> scene(running_);
        backend_->present([&](Renderer& r) { scene->visit(r, Affine{}); });
    }
    AutoreleasePool::instance().drain();
    ++frames_;
}

void Director::stepFrames(int n) {
    for (int i = 0; i < n; ++i) drawScene(kFrameDt);
}

bool Director::saveScreenshot(const std::string& path) {
    if (!backend_) return false;
    RefPtr<Scene> scene(running_);
    return backend_->capture([&](Renderer& r) {
        if (scene) scene->visit(r, Affine{});
    }, path);
}

void Director::reset() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (Scene* s = running_) {
        running_ = nullptr;
        s->onExit();
        s->cleanup();
        s->release();
    }
    getEventDispatcher()->reset();
    getActionManager()->reset();
    getScheduler()->reset();
    // Releasing one batch can autorelease more (removed children): drain until quiet.
    for (int i = 0; i < 64 && AutoreleasePool::instance().size() > 0; ++i) AutoreleasePool::instance().drain();
    ActionPool::trim();
    NodePool::trim();
    frames_ = 0;
    gamelog::setFrame(0);
    animating_ = true;
    ending_ = false;
}

}  // namespace eng

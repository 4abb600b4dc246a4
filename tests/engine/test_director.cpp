/*
 * Checks how the Director steps a frame, stops and restarts, draws through a backend, and lets go
 * of scenes and cached data. Tests build on the scene, log and frames() that SceneFixture
 * supplies; nodes and callbacks append to the log, so the order of its entries shows the order of
 * the work. Objects made by create() belong to the autorelease pool until something else holds
 * them, and several tests depend on when that pool drains.
 */
#include <gtest/gtest.h>

#include "engine/Actions.h"
#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Sprite.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

using DirectorTest = SceneFixture;

// Logs its entry after the base has entered the scene and its exit before the base leaves it. The
// log pointer is used unchecked, so scenes must come from create(), and the log must outlive them.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(std::vector<std::string>* log, const std::string& name) {
        auto* s = new LoggingScene();
        s->init();
        s->log_ = log;
        s->setName(name);
        // The pool now owns the new reference; a scene nobody takes up is destroyed at the next
        // drain.
        s->autorelease();
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back("enter " + getName());
    }
    void onExit() override {
        log_->push_back("exit " + getName());
        Scene::onExit();
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(DirectorTest, FrameRunsInputActionsUpdatesTimersSceneChangeThenDrains) {
    auto* first = LoggingScene::create(&log, "first");
    director()->replaceScene(first);
    // One frame makes the first scene current, and the log is then cleared so that its entry does
    // not count.
    frames(1);
    log.clear();
    Probe* probe = Probe::create(&log, "probe");
    first->addChild(probe, 0, 42);
    probe->scheduleUpdate();
    // Until the action hands it over, only the pool keeps this scene alive. That is enough because
    // the pool drains at the end of the frame, after the change.
    auto* second = LoggingScene::create(&log, "second");
    auto* touch = TouchListener::create();
    touch->onTouchBegan = [&](Touch*) {
        log.push_back("input");
        return false;
    };
    first->addEventListener(touch);
    probe->runAction(CallFunc::create([&] {
        log.push_back("action");
        // Only asks for the change: the update and the timer of the old scene still run in this
        // frame.
        director()->replaceScene(second);
    }));
    // A delay of 0 fires within the same frame, after the updates.
    probe->scheduleOnce([&](float) {
        // The old scene is still running and its children findable until the boundary.
        bool findable = director()->getRunningScene() == first && first->getChildByTag(42) == probe;
        log.push_back(findable ? "timer" : "timer: scene gone");
    }, 0, "t");
    // The event is queued, not delivered here; the next frame hands it to the listener first.
    director()->getEventDispatcher()->post({InputEvent::Kind::TouchBegan, 1, {5, 5}});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "action", "update probe", "timer", "exit first",
                                             "enter second", "~probe"}));
    EXPECT_EQ(director()->getRunningScene(), second);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, {60, 0}));
    frames(10);
    director()->stopAnimation();
    frames(10);
    // Ten frames of 1/60 s at 60 units a second move the node 10 units. The ten stopped frames add
    // nothing, and no lost time is made up after the restart, so the end is 20.
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    EXPECT_EQ(director()->getTotalFrames(), 10u);
    director()->startAnimation();
    frames(10);
    EXPECT_NEAR(n->getPositionX(), 20, 1e-3);
}

// Stands in for a window: drawing goes to a recording renderer, and only present is counted, so a
// screenshot adds draw calls but no presents. Tests may flip headless between frames.
class FakeBackend : public Backend {
public:
    bool headless = true;
    int presents = 0;
    RecordingRenderer renderer;
    bool open(const std::string&, const Size&) override { return true; }
    void close() override {}
    bool isHeadless() const override { return headless; }
    void pollEvents(EventDispatcher&) override {}
    bool quitRequested() const override { return false; }
    void present(const std::function<void(Renderer&)>& draw) override {
        ++presents;
        draw(renderer);
    }
    bool capture(const std::function<void(Renderer&)>& draw, const std::string& path) override {
        draw(renderer);
        // Success hangs on the extension so that a test can get both answers; no file is written.
        return path.ends_with(".png");
    }
};

TEST_F(DirectorTest, DrawsThroughBackendOnlyWithAWindow) {
    FakeBackend b;
    director()->setBackend(&b);
    scene->addChild(LayerColor::create({1, 2, 3, 255}, 10, 10));
    frames(2);
    EXPECT_EQ(b.presents, 0);
    EXPECT_TRUE(b.renderer.calls.empty());
    EXPECT_TRUE(director()->saveScreenshot("/tmp/x.png"));
    EXPECT_EQ(b.renderer.calls.size(), 1u);
    EXPECT_FALSE(director()->saveScreenshot("/tmp/x.bmp"));  // the backend's answer
    b.headless = false;
    frames(3);
    EXPECT_EQ(b.presents, 3);
    // The scene holds one layer, so each drawing adds one call: two from the screenshots, the
    // refused one included, and three from the windowed frames.
    EXPECT_EQ(b.renderer.calls.size(), 5u);
    // The backend is a local variable, so the Director must drop its pointer before the test
    // returns.
    director()->setBackend(nullptr);
    EXPECT_FALSE(director()->saveScreenshot("/tmp/x.png"));
}

TEST_F(DirectorTest, ResetDropsSceneAndPendingObjects) {
    Probe* p = Probe::create(&log, "kept by scene");
    scene->addChild(p);
    p->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    p->schedule([](float) {}, 1, "t");
    Probe::create(&log, "only in pool");
    // No frame follows, so this change is still pending when reset comes; reset has to deal with
    // the running and the waiting scene.
    director()->replaceScene(Scene::create());
    director()->reset();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
    // Sorted because the test asks that both probes are destroyed, not in which order.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"~kept by scene", "~only in pool"}));
}

TEST_F(DirectorTest, PurgeDropsUnusedFramesThenTheirTextures) {
    auto* textures = TextureCache::getInstance();
    // The trailing underscore keeps the fixture's frames() callable below.
    auto* frames_ = SpriteFrameCache::getInstance();
    uint32_t px[4] = {~0u, ~0u, ~0u, ~0u};
    Texture2D* shown = Texture2D::createWithRGBA(px, 2, 2, "purge-shown");
    Texture2D* framed = Texture2D::createWithRGBA(px, 2, 2, "purge-framed");
    ASSERT_TRUE(shown && framed);
    scene->addChild(Sprite::createWithTexture(shown));
    // The framed texture is now held by its frame as well as by the texture cache, while the shown
    // one is held by a sprite in the scene.
    frames_->addSpriteFrame(SpriteFrame::create(framed, Rect(0, 0, 2, 2)), "purge-frame");
    frames(1);  // nothing but the caches and the scene hold them now
    // Frames have to go first: a dropped frame releases its texture, which the same call can then
    // remove. The other way round, the frame would still be holding it.
    director()->purgeCachedData();
    EXPECT_NE(textures->getTextureForKey("purge-shown"), nullptr);
    EXPECT_EQ(frames_->getSpriteFrameByName("purge-frame"), nullptr);
    EXPECT_EQ(textures->getTextureForKey("purge-framed"), nullptr);
    // Resetting drops the scene and its sprite, the last user of the shown texture, so the second
    // purge can take it.
    director()->reset();
    director()->purgeCachedData();
    EXPECT_EQ(textures->getTextureForKey("purge-shown"), nullptr);
}

}  // namespace
}  // namespace eng::test

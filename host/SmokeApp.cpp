/*
 * Builds a small fixed scene that exercises the engine without the game: atlas sprites, a
 * system-font label, a loose image and timed actions. The host gets it through makeSmokeDelegate
 * and drives it by the delegate's callbacks. Only a missing atlas makes the launch fail; a sprite
 * or label that cannot be created is left out.
 */
#include "SmokeApp.h"

#include <cstdio>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace host {

namespace {

class SmokeApp : public eng::ApplicationDelegate {
public:
    // The atlas has to be loaded first, because the tank and the turret are looked up by frame
    // name.
    bool applicationDidFinishLaunching() override {
        using namespace eng;
        if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("engine/smoke/atlas.plist")) {
            std::fprintf(stderr, "smoke: the packaged atlas engine/smoke/atlas.plist is missing\n");
            return false;
        }
        Director* d = Director::getInstance();
        Size win = d->getWinSize();
        Scene* scene = Scene::create();
        // Order -1 keeps the background behind the sprites; the title at 1 and the badge at 2 go
        // above them.
        scene->addChild(LayerColor::create(Color4B{40, 44, 52, 255}), -1);

        if (Sprite* tank = Sprite::createWithSpriteFrameName("tank.png")) {
            tank->setPosition(Vec2(win.width * 0.2f, win.height * 0.5f));
            scene->addChild(tank);
        }
        if (Sprite* turret = Sprite::createWithSpriteFrameName("turret.png")) {
            turret->setPosition(Vec2(win.width * 0.2f + 80, win.height * 0.5f));
            scene->addChild(turret);
        }
        if (Label* title = Label::createWithSystemFont("坦克大战", "", 48)) {
            title->setPosition(Vec2(win.width / 2, win.height * 0.8f));
            title->setTextColor(Color4B{255, 210, 60, 255});
            scene->addChild(title, 1);
        }
        if (Sprite* badge = Sprite::create("engine/smoke/badge.png")) {
            badge->setPosition(Vec2(win.width * 0.45f, win.height * 0.3f));
            // The three actions run together for 2 seconds: the badge goes from 0.45 to 0.75 of
            // the width while it turns 135 degrees and fades to opacity 110.
            badge->runAction(Spawn::create(MoveBy::create(2, Vec2(win.width * 0.3f, 0)), RotateBy::create(2, 135),
                                           FadeTo::create(2, 110)));
            scene->addChild(badge, 2);
        }
        d->runWithScene(scene);
        return true;
    }

    // Paired with applicationWillEnterForeground, which restarts both the animation and the music.
    void applicationDidEnterBackground() override {
        eng::Director::getInstance()->stopAnimation();
        eng::Audio::get().pauseBackgroundMusic();
    }

    void applicationWillEnterForeground() override {
        eng::Director::getInstance()->startAnimation();
        eng::Audio::get().resumeBackgroundMusic();
    }
};

}  // namespace

std::unique_ptr<eng::ApplicationDelegate> makeSmokeDelegate() { return std::make_unique<SmokeApp>(); }

}  // namespace host

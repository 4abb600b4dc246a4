/*
 * Holds a splash picture on screen for a moment, then replaces the scene with the loading scene
 * that leads to network selection. The delay and the call to StartGameEnd run as one action on the
 * splash sprite, and the chosen server id is zeroed on the way in and on the way out.
 */
#include "startflow/CompanyLogoLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/WidgetSupport.h"

eng::Scene* CompanyLogoLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    if (CompanyLogoLayer* layer = create()) s->addChild(layer, kLayerZ);
    return s;
}

CompanyLogoLayer* CompanyLogoLayer::create() { return eng::makeRef<CompanyLogoLayer>(); }

CompanyLogoLayer::~CompanyLogoLayer() {
    for (eng::Node* n : m_nodes) n->release();
}

bool CompanyLogoLayer::init() {
    if (!Layer::init()) return false;
    // Only a touch start is bound and it does nothing but claim the touch, so tapping does not
    // shorten the splash.
    ui::bindTouches(this, [this](eng::Touch* t) { return TouchBegan(t); });
    nSelectServerID = 0;
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    if (eng::Sprite* splash = eng::Sprite::create("Default.png")) {
        splash->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        addChild(splash, 0);
        splash->runAction(eng::Sequence::create(eng::DelayTime::create(kShowSeconds),
                                                eng::CallFuncN::create([this](eng::Node* n) { StartGameEnd(n); })));
    }
    return true;
}

void CompanyLogoLayer::onExit() {
    unscheduleUpdate();
    // Takes the splash away together with its pending action, whose callback holds a plain pointer
    // to this layer.
    removeAllChildren();
    eng::Director::getInstance()->purgeCachedData();
    Layer::onExit();
}

void CompanyLogoLayer::StartGameEnd(eng::Node*) {
    // Zeroed again so the next screen starts from 0 whatever was set while the splash showed.
    nSelectServerID = 0;
    if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenNetworkSelect))
        eng::Director::getInstance()->replaceScene(next);
}

#include "startflow/TransitionLoadingLayer.h"

#include <map>

#include "engine/Director.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "startflow/ScreenId.h"

namespace {
std::map<int, TransitionLoadingLayer::SceneFactory>& factories() {
    static std::map<int, TransitionLoadingLayer::SceneFactory> m;
    return m;
}
}  // namespace

void TransitionLoadingLayer::RegisterScene(int screenId, SceneFactory factory) {
    factories()[screenId] = std::move(factory);
}

void TransitionLoadingLayer::ClearScenes() { factories().clear(); }

eng::Scene* TransitionLoadingLayer::scene(int screenId) {
    if (screenId == kScreenBattle) nLoadingBackgroundIndex = static_cast<int>(eng::platform::random() % 5);
    eng::Scene* s = eng::Scene::create();
    TransitionLoadingLayer* layer = create(screenId);
    if (!s || !layer) return nullptr;
    s->addChild(layer, 0, kLayerTag);
    return s;
}

TransitionLoadingLayer* TransitionLoadingLayer::create(int screenId) {
    return eng::makeRef<TransitionLoadingLayer>(screenId);
}

bool TransitionLoadingLayer::init(int screenId) {
    if (!Layer::init()) return false;
    target_ = screenId;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (auto* bg = eng::LayerColor::create({0, 0, 0, 255}, win.width, win.height)) addChild(bg, -1);
    scheduleUpdate();
    return true;
}

void TransitionLoadingLayer::update(float) {
    if (done_) return;
    ++frames_;
    progress_ = frames_ * 100 / kFillFrames;
    if (progress_ < 100) return;
    progress_ = 100;
    done_ = true;
    auto it = factories().find(target_);
    if (it == factories().end() || !it->second) return;  // the target screen is not built in
    if (eng::Scene* next = it->second()) eng::Director::getInstance()->replaceScene(next);
}

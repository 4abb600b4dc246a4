#include "battle/InputLayer.h"

#include "engine/Director.h"

InputLayer* InputLayer::create() { return eng::makeRef<InputLayer>(); }

bool InputLayer::init() { return eng::Layer::init(); }

InputLayer* GetRunningInputLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<InputLayer*>(scene->getChildByTag(InputLayer::kSceneTag)) : nullptr;
}

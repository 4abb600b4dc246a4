#include "battle/units/BattleField.h"

#include "engine/Director.h"
#include "engine/Scene.h"

BattleField* GetRunningBattleField() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    return dynamic_cast<BattleField*>(scene->getChildByTag(BattleField::kSceneTag));
}

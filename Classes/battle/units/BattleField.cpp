/*
 * Finds the battle in play: an installed field wins, otherwise the running scene's tagged child,
 * or null when there is no such child.
 */
#include "battle/units/BattleField.h"

#include "engine/Director.h"
#include "engine/Scene.h"

namespace {
BattleField* gInstalled = nullptr;
}

BattleField* GetRunningBattleField() {
    if (gInstalled) return gInstalled;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    return dynamic_cast<BattleField*>(scene->getChildByTag(BattleField::kSceneTag));
}

void InstallBattleField(BattleField* field) { gInstalled = field; }

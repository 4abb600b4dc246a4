/*
 * Looks the HUD up by tag on each call; a tagged child of another type gives null.
 */
#include "battle/units/LocalHeroHud.h"

#include "engine/Director.h"
#include "engine/Scene.h"

LocalHeroHud* GetRunningLocalHeroHud() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    return dynamic_cast<LocalHeroHud*>(scene->getChildByTag(LocalHeroHud::kSceneTag));
}

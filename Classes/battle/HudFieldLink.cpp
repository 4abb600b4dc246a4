#include "battle/HudField.h"

#include "engine/Director.h"
#include "engine/Scene.h"

HudField* FindHudField() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* layer = scene ? scene->getChildByTag(1) : nullptr;
    if (!layer) return nullptr;
    if (auto* f = dynamic_cast<HudField*>(layer)) return f;
    return LinkBattleField(layer);
}

// The battlefield layer joins the HUD here once it offers the calls above.
HudField* LinkBattleField(eng::Node*) { return nullptr; }

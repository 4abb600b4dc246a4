#include "battle/GamePalyLayer.h"

#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Director.h"

GamePalyLayer* GamePalyLayer::create() { return eng::makeRef<GamePalyLayer>(); }

bool GamePalyLayer::init() { return eng::Layer::init(); }

void GamePalyLayer::release_sprite(eng::Node* node) {
    if (!node) return;
    if (auto* unit = dynamic_cast<TankSprite*>(node)) {
        if (unit->bReleased) return;
        unit->bReleased = 1;
        unit->DropHandles();
    } else if (auto* block = dynamic_cast<BlockSprite*>(node)) {
        if (block->bReleased) return;
        block->bReleased = 1;
        block->DropHandles();
    } else {
        return;  // other objects leave through the rules that own them
    }
    node->retain();  // keep the node until its factory's reference is given back
    node->removeFromParentAndCleanup(true);
    node->release();
    node->release();
}

GamePalyLayer* GetRunningGamePalyLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    return dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag));
}

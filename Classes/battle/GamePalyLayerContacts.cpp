// The battlefield's physics callbacks: every contact report (begin, each step while it lasts,
// separation) becomes a rule's answer, and the objects the answer names leave after the rule
// returned.
#include "battle/ContactRules.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/SolveRules.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/physics/Physics.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"

int GamePalyLayer::Random() { return static_cast<int>(eng::platform::random()); }

bool GamePalyLayer::ReadBullet(eng::Node* node, BulletFacts& out) {
    auto* b = dynamic_cast<BulletSprite*>(node);
    if (!b) return false;
    out = {b, b->GetBulletColor(), b->nDamage, b->pShooter.get(), b->nWeaponID, b->bPassBlocks, &b->bHitDone,
           b->getPosition()};
    return true;
}

bool GamePalyLayer::ReadBlockShot(eng::Node* node, BlockShotFacts& out) {
    auto* s = dynamic_cast<BlockAttackBullet*>(node);
    if (!s) return false;
    out = {s, s->nPyItemID, s->nDirection, s->ptStart, s->getPosition()};
    return true;
}

// A bomb lowered the local hero's figure.
void GamePalyLayer::ShowMyHeroFigure(int attribute, int value) {
    InputLayer* hud = GetRunningInputLayer();
    if (!hud) return;
    if (attribute == 4) hud->SetHeroSpeedValue(0, value);
    else if (attribute == 2) hud->SetHeroAttckValue(0, value);
}

void GamePalyLayer::ShowItemButtonStatus() {
    if (InputLayer* hud = GetRunningInputLayer()) hud->ShowButtonStatus();
}

void GamePalyLayer::SetItemButtonIcon(int slot, int itemId) {
    if (InputLayer* hud = GetRunningInputLayer()) hud->SetItemButtonIcon(slot, itemId, 1);
}

void GamePalyLayer::RequestLoadingScreen(int screen) {
    bScreenRequested = true;
    // The loading screen sits above the battle; the start flow installs how it is made.
    if (auto& loading = GetStartupHooks().loadingScene)
        if (eng::Scene* next = loading(screen)) eng::Director::getInstance()->replaceScene(next);
}

namespace {
// The first point with both coordinates non-zero, in the layer's space; (0, 0) without one.
eng::Vec2 firstPoint(const GamePalyLayer& layer, const eng::Vec2* points, int count) {
    for (int i = 0; i < count && i < eng::PhysicsContact::kMaxPoints; ++i)
        if (points[i].x != 0 && points[i].y != 0) return layer.convertToNodeSpace(points[i]);
    return {};
}
}  // namespace

bool GamePalyLayer::cpBeginContact(eng::PhysicsContact& contact) {
    eng::Node* first = contact.nodeA();
    eng::Node* second = contact.nodeB();
    if (!first || !second) return true;
    const eng::Vec2 a = firstPoint(*this, contact.points, contact.pointCount);
    // No begin rule reads the previous step's point; a new contact has none anyway.
    ContactAnswer answer = DispatchContact(first, second, [&](eng::Node* f, eng::Node* s, ContactExtras& extras) {
        return BeginConnectRule(*this, f, s, a, {}, extras);
    });
    for (eng::Node* n : answer.removals) release_sprite(n);
    return answer.keep;
}

bool GamePalyLayer::cpPreSolveFunc(eng::PhysicsContact& contact) {
    eng::Node* first = contact.nodeA();
    eng::Node* second = contact.nodeB();
    if (!first || !second) return true;
    ContactAnswer answer = DispatchContact(first, second, [&](eng::Node* f, eng::Node* s, ContactExtras&) {
        return BeginSolveRule(*this, f, s);
    });
    for (eng::Node* n : answer.removals) release_sprite(n);
    return answer.keep;
}

void GamePalyLayer::cpSeparateFunc(eng::PhysicsContact& contact) {
    eng::Node* first = contact.nodeA();
    eng::Node* second = contact.nodeB();
    if (first && second && BeginSeparateRule(first, second) != 0) BeginSeparateRule(second, first);
}

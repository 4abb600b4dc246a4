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

namespace {
// The battlefield as the contact rules see it.
class LayerField : public CombatField {
public:
    explicit LayerField(GamePalyLayer& layer) : layer_(layer) {}
    bool IsRoomMaster() override { return layer_.isRoomMaster(); }
    int RoomMasterSeat() const override { return layer_.nRoomMasterSeatID; }
    int Random() override { return static_cast<int>(eng::platform::random()); }
    int MapCols() const override { return layer_.nMapCols; }
    int MapRows() const override { return layer_.nMapRows; }
    void ShowParticleExple(int weaponId, const eng::Vec2& at) override { layer_.ShowParticleExple(weaponId, at); }
    void ShowAttackParticleExple(int weaponId, const eng::Vec2& at) override {
        layer_.ShowAttackParticleExple(weaponId, at);
    }
    void ShowGameEffect(int effectId, const eng::Vec2& at, int z) override { layer_.ShowGameEffect(effectId, at, 0, z); }
    bool ReadBullet(eng::Node* node, BulletFacts& out) override {
        auto* b = dynamic_cast<BulletSprite*>(node);
        if (!b) return false;
        out = {b, b->GetBulletColor(), b->nDamage, b->pShooter.get(), b->nWeaponID, b->bPassBlocks, &b->bHitDone,
               b->getPosition()};
        return true;
    }
    bool ReadBlockShot(eng::Node* node, BlockShotFacts& out) override {
        auto* s = dynamic_cast<BlockAttackBullet*>(node);
        if (!s) return false;
        out = {s, s->nPyItemID, s->nDirection, s->ptStart, s->getPosition()};
        return true;
    }
    int LocalSide() const override { return layer_.nColor; }
    TankSprite* MyHero() const override { return layer_.pMyHero; }
    void SendCrossBombEnd(eng::Node* bomb) override { layer_.SendCorssBombEnd(bomb); }
    // The HUD's figure panel is never made, so a new figure shows nowhere.
    void ShowMyHeroFigure(int, int) override {}
    void ShowItemButtons() override {
        if (InputLayer* hud = GetRunningInputLayer()) hud->ShowButtonStatus();
    }
    void ShowItemOnButton(int slot, int itemId) override {
        if (InputLayer* hud = GetRunningInputLayer()) hud->SetItemButtonIcon(slot, itemId, 1);
    }
    void RequestScreen(int screen) override {
        layer_.bScreenRequested = true;
        // The loading screen sits above the battle; the start flow installs how it is made.
        if (auto& loading = GetStartupHooks().loadingScene)
            if (eng::Scene* next = loading(screen)) eng::Director::getInstance()->replaceScene(next);
    }
    bool ScreenRequested() const override { return layer_.bScreenRequested; }

private:
    GamePalyLayer& layer_;
};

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
    const eng::Vec2 b = firstPoint(*this, contact.previousPoints, contact.previousCount);
    LayerField field(*this);
    ContactAnswer answer = DispatchContact(first, second, [&](eng::Node* f, eng::Node* s, ContactExtras& extras) {
        return BeginConnectRule(field, f, s, a, b, extras);
    });
    for (eng::Node* n : answer.removals) release_sprite(n);
    return answer.keep;
}

bool GamePalyLayer::cpPreSolveFunc(eng::PhysicsContact& contact) {
    eng::Node* first = contact.nodeA();
    eng::Node* second = contact.nodeB();
    if (!first || !second) return true;
    LayerField field(*this);
    ContactAnswer answer = DispatchContact(first, second, [&](eng::Node* f, eng::Node* s, ContactExtras&) {
        return BeginSolveRule(field, f, s);
    });
    for (eng::Node* n : answer.removals) release_sprite(n);
    return answer.keep;
}

void GamePalyLayer::cpSeparateFunc(eng::PhysicsContact& contact) {
    eng::Node* first = contact.nodeA();
    eng::Node* second = contact.nodeB();
    if (first && second && BeginSeparateRule(first, second) != 0) BeginSeparateRule(second, first);
}

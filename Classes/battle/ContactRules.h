#pragma once
// The begin-contact rules of the battlefield. Each rule decides and returns what happens to an
// ordered pair (first, second); it never removes anything itself: the objects it names leave
// after it returns, through the battle layer's removal.
#include <functional>
#include <vector>

#include "engine/Types.h"

namespace eng {
class Node;
}
class BlockSprite;
class TankSprite;

struct ContactResult {
    enum : int { NotHandled = -1, Ignore = 0, Collide = 1, RemoveFirst = 2, RemoveSecond = 3, RemoveBoth = 4 };
};

// A weapon bullet as the rules read it; hitDone points at the bullet's own flag.
struct BulletFacts {
    eng::Node* node = nullptr;
    int side = 0;
    int damage = 0;
    TankSprite* shooter = nullptr;
    int weaponId = 0;
    int passBlocks = 0;
    bool* hitDone = nullptr;
    eng::Vec2 position;
};

// A block projectile as the rules read it.
struct BlockShotFacts {
    eng::Node* node = nullptr;
    int obstacleId = 0;
    int direction = 0;  // 1 left, 2 right, 3 up, 4 down
    eng::Vec2 start;
    eng::Vec2 position;
};

// What the rules ask of the battlefield.
class CombatField {
public:
    virtual ~CombatField() = default;
    virtual int Mode() const;
    virtual bool IsRoomMaster() = 0;
    virtual int RoomMasterSeat() const = 0;
    virtual int Random() = 0;
    virtual int MapCols() const { return 26; }
    virtual int MapRows() const { return 26; }
    virtual float TileSize() const;
    // The miss or impact effect of a weapon, and its destruction effect.
    virtual void ShowParticleExple(int weaponId, const eng::Vec2& at) = 0;
    virtual void ShowAttackParticleExple(int weaponId, const eng::Vec2& at) = 0;
    virtual void ShowGameEffect(int effectId, const eng::Vec2& at, int z) = 0;
    // Reads a node as a weapon bullet or a block projectile; false for other nodes.
    virtual bool ReadBullet(eng::Node* node, BulletFacts& out) = 0;
    virtual bool ReadBlockShot(eng::Node*, BlockShotFacts&) { return false; }

    // The local player's side (the layer's nColor) and hero, for hiding and the trial door.
    virtual int LocalSide() const { return 1; }
    virtual TankSprite* MyHero() const { return nullptr; }
    // A cross bomb of item 500 met by a blast of item 501 is ended by the bomb mode.
    virtual void SendCrossBombEnd(eng::Node*) {}
    // The local hero's new speed or attack figure on the HUD (a bomb's attribute kind 4 or 2).
    virtual void ShowMyHeroFigure(int, int) {}
    // The HUD's item buttons after a slot changed: all of them, or one newly filled slot.
    virtual void ShowItemButtons() {}
    virtual void ShowItemOnButton(int, int) {}
    // Asks for the loading screen towards a screen; the change happens at the frame boundary.
    virtual void RequestScreen(int) {}
    virtual bool ScreenRequested() const { return false; }
};

// Objects a rule removes besides the pair, before the pair's own removals.
using ContactExtras = std::vector<eng::Node*>;

// Rules by pair kind.
int BulletHitsUnit(CombatField& field, TankSprite& unit, BulletFacts& bullet, ContactExtras& extras);
int BulletHitsBlock(CombatField& field, BulletFacts& bullet, BlockSprite& block, const eng::Vec2& contactPoint);
int BulletMeetsBullet(CombatField& field, const BulletFacts& first, const BulletFacts& second);
int UnitMeetsUnit(CombatField& field, TankSprite& first, TankSprite& second);
int UnitMeetsBlock(const TankSprite& unit, const BlockSprite& block);
int BlockShotHitsUnit(CombatField& field, const BlockShotFacts& shot, TankSprite& unit);
int DropMeetsUnit(const TankSprite& unit);

// The begin-contact rule of an ordered pair of nodes, by their tags.
int BeginConnectRule(CombatField& field, eng::Node* first, eng::Node* second, const eng::Vec2& pointA,
                     const eng::Vec2& pointB, ContactExtras& extras);

// The engine's answer for a pair and the objects to remove, in order.
struct ContactAnswer {
    bool keep = true;
    std::vector<eng::Node*> removals;
};
using ContactRuleFn = std::function<int(eng::Node* first, eng::Node* second, ContactExtras& extras)>;
// Asks the rule for (first, second) and, when that order has no rule, for (second, first).
ContactAnswer DispatchContact(eng::Node* first, eng::Node* second, const ContactRuleFn& rule);


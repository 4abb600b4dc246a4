#pragma once
// The begin-contact rules of the battlefield. Each rule decides and returns what happens to an
// ordered pair (first, second); it never removes anything itself: the objects it names leave
// after it returns, through the battle layer's removal.
#include <functional>
#include <vector>

#include "battle/units/BattleField.h"
#include "engine/Types.h"

namespace eng {
class Node;
}
class BlockSprite;
class TankSprite;

struct ContactResult {
    enum : int { NotHandled = -1, Ignore = 0, Collide = 1, RemoveFirst = 2, RemoveSecond = 3, RemoveBoth = 4 };
};

// Objects a rule removes besides the pair, before the pair's own removals.
using ContactExtras = std::vector<eng::Node*>;

// Rules by pair kind.
int BulletHitsUnit(BattleField& field, TankSprite& unit, BulletFacts& bullet, ContactExtras& extras);
int BulletHitsBlock(BattleField& field, BulletFacts& bullet, BlockSprite& block, const eng::Vec2& contactPoint);
int BulletMeetsBullet(BattleField& field, const BulletFacts& first, const BulletFacts& second);
int UnitMeetsUnit(BattleField& field, TankSprite& first, TankSprite& second);
int UnitMeetsBlock(const TankSprite& unit, const BlockSprite& block);
int BlockShotHitsUnit(BattleField& field, const BlockShotFacts& shot, TankSprite& unit);
int DropMeetsUnit(const TankSprite& unit);

// The begin-contact rule of an ordered pair of nodes, by their tags.
int BeginConnectRule(BattleField& field, eng::Node* first, eng::Node* second, const eng::Vec2& pointA,
                     const eng::Vec2& pointB, ContactExtras& extras);

// The engine's answer for a pair and the objects to remove, in order.
struct ContactAnswer {
    bool keep = true;
    std::vector<eng::Node*> removals;
};
using ContactRuleFn = std::function<int(eng::Node* first, eng::Node* second, ContactExtras& extras)>;
// Asks the rule for (first, second) and, when that order has no rule, for (second, first).
ContactAnswer DispatchContact(eng::Node* first, eng::Node* second, const ContactRuleFn& rule);


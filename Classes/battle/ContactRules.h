#pragma once
// The begin-contact rules of the battlefield. Each rule decides and returns what happens to an
// ordered pair (first, second); it never removes anything itself: the objects it names leave
// after it returns, through the battle layer's removal.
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

// A dynamic_cast of a node, made when first asked for and kept: a rule reads a pair through the
// one or two casts its kinds need.
template <class T>
class Cast {
public:
    explicit Cast(eng::Node* node) : node_(node) {}
    T* operator()() {
        if (node_) {
            cast_ = dynamic_cast<T*>(node_);
            node_ = nullptr;
        }
        return cast_;
    }

private:
    eng::Node* node_;
    T* cast_ = nullptr;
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
// The answer for the rule result `r` of the ordered pair (one, two), after the rule's extras.
ContactAnswer AnswerFor(int r, eng::Node* one, eng::Node* two, ContactExtras& extras);
// Asks the rule, an int(eng::Node* first, eng::Node* second, ContactExtras& extras), for (first,
// second) and, when that order has no rule, for (second, first). A template: a pass of the physics
// step asks it for every new contact, and a wrapped rule would cost a heap block each time.
template <class Rule>
ContactAnswer DispatchContact(eng::Node* first, eng::Node* second, Rule&& rule) {
    ContactExtras extras;
    const int r = rule(first, second, extras);
    if (r >= ContactResult::Ignore && r <= ContactResult::RemoveBoth) return AnswerFor(r, first, second, extras);
    const int r2 = rule(second, first, extras);
    return AnswerFor(r2, second, first, extras);
}

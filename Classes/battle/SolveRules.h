#pragma once
// The rules of a continuing contact: asked every physics step while two bodies touch (pre-solve)
// and once when they part (separation). Units hide in hiding blocks and leave a trial level by its
// door, bombs let through the units laid on them, and player units pick up dropped items.
#include "battle/ContactRules.h"

class BulletSprite;
class SkillBulletSprite;

int UnitSolveBlock(BattleField& field, TankSprite& unit, BlockSprite& block);
int BombSolveUnit(const SkillBulletSprite& bomb, const TankSprite& unit);
int DropSolveUnit(BattleField& field, const BulletSprite& drop, TankSprite& unit);
// The pre-solve rule of an ordered pair, by their tags (-1 when that order has none).
int BeginSolveRule(BattleField& field, eng::Node* first, eng::Node* second);
// The separation rule of an ordered pair: 0 handled, 1 when the swapped order is to be asked.
int BeginSeparateRule(eng::Node* first, eng::Node* second);
// The node as a unit, or null when it is none (the same answer as dynamic_cast, cheaper for blocks
// and plain nodes).
TankSprite* UnitOf(eng::Node* node);
// Two positions within half a tile of each other on both axes.
bool Centred(const eng::Vec2& a, const eng::Vec2& b, float tile);

#pragma once
// The begin-contact rules of the shots that carry an item or skill effect, by the effect's kind:
// flying and cross bombs and item shots carry an item, skill and expanding shots a skill. The
// shot is the first object; the answers are those of the other contact rules.
#include "battle/ContactRules.h"

class SkillBulletSprite;

int BombHitsUnit(BattleField& field, SkillBulletSprite& bomb, TankSprite& unit);
int BombMeetsBlock(const SkillBulletSprite& bomb);
int BombMeetsBomb(BattleField& field, SkillBulletSprite& first, SkillBulletSprite& second);
int ExpandShotHitsUnit(BattleField& field, SkillBulletSprite& shot, TankSprite& unit);
int SkillShotHitsUnit(BattleField& field, SkillBulletSprite& shot, TankSprite& unit);
int SkillShotMeetsBlock(BattleField& field, SkillBulletSprite& shot, BlockSprite& block);
int ItemShotHitsUnit(BattleField& field, SkillBulletSprite& shot, TankSprite& unit);
int ItemShotMeetsBlock(BattleField& field, SkillBulletSprite& shot, BlockSprite& block);

// How the attraction skill's rope lies from where its shot left to where it struck: along one
// axis only (aligned), its fill in percent of the bar's picture width and its turn in degrees.
struct AttractionBarShape {
    bool aligned = false;
    int value = 0;
    float rotation = 0;
};
AttractionBarShape AttractionBarFor(const eng::Vec2& start, const eng::Vec2& at, float barWidth);

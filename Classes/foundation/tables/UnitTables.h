#pragma once
// Unit tables: heroes and monsters, their attribute scale, weapons, skills, items, map obstacles and
// three small number tables. Column numbers count the key as column 0; columns not named here stay
// readable by number through TableRow::ColInt / ColText.
#include <string>

#include "foundation/StaticDataLoader.h"

struct _heroInfo : TableRow {  // hero.csv: one hero, monster or boss figure
    std::string strName;
    std::string strKeyName;
    int nHeroType = 0;
    int nOpenLevel = 0;
    int nPrice = 0;
    int nHp = 0;
    int nWeaponID = 0;
    int nCol8 = 0;
    int nSpeed = 0;
    int nCol10 = 0;
    int nChaseChance = 0;
    int nSearchRange = 0;
    int nCol13 = 0;
    int nCol14 = 0;
    int nWalkFrames = 0;
    int bWeaponAnim = 0;
    int nCol17 = 0;
    int nCol18 = 0;
    int nCol19 = 0;
    int bCentreParts = 0;
    int nAttack = 0;
    int nSpriteKind = 0;
    int nCol23 = 0;
    int nCol24 = 0;
    int nCol25 = 0;
    int nCol26 = 0;
    int nOpenVipLevel = 0;
    std::string strCol28;
    std::string strCol29;
    std::string strHeadPicture;
    std::string strPicture;
    std::string strCol32;
    std::string strCol33;
    std::string strCol34;
    std::string strCol35;
    std::string strIconPicture;
    int nClothesHeight = 0;
    int nClothesOffsetY = 0;
    std::string strDesc;

    // The boss hp bar shows "comm/bossblood/" + this + ".png".
    const std::string& BossHeadName() const { return strCol28; }
    // What killing this monster adds to the trial score.
    int Score() const { return nCol25; }
    // The main menu's player panel shows "SandUI/" + this + ".png"; empty = none.
    const std::string& PortraitName() const { return strCol35; }
};
extern const TableSpec<_heroInfo> kHeroTable;

struct _hero_attr_info : TableRow {  // hero_attr.csv: full-bar values; record 1 also caps every battle unit
    int nMaxAttack = 0;
    int nMaxDefense = 0;
    int nMaxHp = 0;
    int nMaxSpeed = 0;
};
extern const TableSpec<_hero_attr_info> kHeroAttrTable;

struct _weapon_data_Info : TableRow {  // weapon.csv: one weapon
    std::string strName;
    std::string strCol2;
    int nWeaponKind = 0;
    int nCol4 = 0;
    int nPutDelay = 0;
    int nPutTime = 0;
    int nCol7 = 0;
    int nAttack = 0;
    int nCol9 = 0;
    int nFlyTime = 0;
    int nRange = 0;
    int nCol12 = 0;
    int nCol13 = 0;
    std::string strIconPicture;
    std::string strButtonPicture;
    std::string strPicture;
    int nCol17 = 0;
    int nEffectID = 0;
    int nCol19 = 0;
    int nCol20 = 0;
    int nExplodeEffectID = 0;
    int nCol22 = 0;
    int nSoundID = 0;
    int nSoundLoop = 0;
    int nCol25 = 0;
    int nCD = 0;
    int nCol27 = 0;
    int nPassBlocks = 0;
    int nCol29 = 0;
    int nCol30 = 0;
    int nCol31 = 0;
    int nCol32 = 0;
    int nCol33 = 0;
    int nCol34 = 0;
    int nCol35 = 0;
    int nCol36 = 0;
    int nCol37 = 0;
    std::string strCol38;
};
extern const TableSpec<_weapon_data_Info> kWeaponTable;

struct _skill_data_Info : TableRow {  // skill.csv: one skill
    std::string strName;
    int nSkillClass = 0;
    int nSkillType = 0;
    int nShotCount = 0;
    int nCol5 = 0;
    int nAngleStep = 0;
    int nCol7 = 0;
    int nFlyTime = 0;
    int nAttack = 0;
    int nCol10 = 0;
    int nCol11 = 0;
    int nAddDefense = 0;
    int nAddBlood = 0;
    int nCol14 = 0;
    int nCol15 = 0;
    int nCol16 = 0;
    int nCol17 = 0;
    int nCol18 = 0;
    int nEffectTime = 0;
    int nCD = 0;
    int nRange = 0;
    int nAreaRange = 0;
    std::string strIconPicture;
    std::string strButtonPicture;
    int nCastEffectID = 0;
    int nCastEffectOffset = 0;
    int bCastEffectOnHero = 0;
    int nLaunchDelay = 0;
    int nSendEffectID = 0;
    int nStartOffset = 0;
    int nHitEffectID = 0;
    int nAttackEffectID = 0;
    int nCol33 = 0;
    int nCol34 = 0;
    int nSoundID = 0;
    int nSoundLoop = 0;
    int nCol37 = 0;
    int nCol38 = 0;
    std::string strPicture;
    int nShapeType = 0;
    int nLockFlag = 0;
    int nCol42 = 0;
    int nCol43 = 0;
    int nCol44 = 0;
    int bQuickExpand = 0;
    int nCol46 = 0;
    int nCol47 = 0;
    int nCol48 = 0;
    int nCol49 = 0;
    int nExpandEffect = 0;
    std::string strPicture2;
    int nCol52 = 0;
    int nCol53 = 0;
    int nCol54 = 0;
    int nCol55 = 0;
    int bScreenShake = 0;
    int nFollowDelay = 0;
    int nCol58 = 0;
    int nEffectOffsetY = 0;
    int nCol60 = 0;
    int nCol61 = 0;
    int nCol62 = 0;
    int nCasterPauseTime = 0;
    int nCol64 = 0;
    int nCol65 = 0;
    int nCol66 = 0;
    std::string strCol67;
    void Clear();  // every int to 0, texts kept
};
extern const TableSpec<_skill_data_Info> kSkillTable;

struct _item_data_Info : TableRow {  // item.csv: battle items, clothes, goods and rewards
    std::string strName;
    int nItemKind = 0;
    int nCol3 = 0;
    int nEffectType = 0;
    int nCol5 = 0;
    int nFlyTime = 0;
    std::string strCol7;
    int nAttack = 0;
    int nRange = 0;
    int nCol10 = 0;
    int nCol11 = 0;
    int nAttackBonus = 0;
    int nAttackMalus = 0;
    int nCol14 = 0;
    int nDefense = 0;
    int nAddDefense = 0;
    int nCol17 = 0;
    int nSpeedMalus = 0;
    int nSpeedBoost = 0;
    int nAddBlood = 0;
    int nStandTime = 0;
    int nCol22 = 0;
    int nCol23 = 0;
    std::string strIconPicture;
    std::string strButtonPicture;
    int nUseEffectID = 0;
    int nShotCount = 0;
    int nSubEffectID = 0;
    int nItemEffectID = 0;
    int nSoundID = 0;
    int nSoundLoop = 0;
    int nCol32 = 0;
    int nCol33 = 0;
    int nShapeType = 0;
    int nLockFlag = 0;
    int nCol36 = 0;
    int nCol37 = 0;
    int nCol38 = 0;
    int nCol39 = 0;
    int nCol40 = 0;
    int nCol41 = 0;
    int nCol42 = 0;
    int nCol43 = 0;
    int nCol44 = 0;
    int nCol45 = 0;
    std::string strBurstPicture;
    int bScreenShake = 0;
    int nBurstDelay = 0;
    int nCol49 = 0;
    int nCol50 = 0;
    int nCol51 = 0;
    int nCol52 = 0;
    int nCol53 = 0;
    int nClothesEffectID1 = 0;
    int nClothesEffectID2 = 0;
    int nClothesEffectID3 = 0;
    int nClothesEffectID4 = 0;
    int nBuffKind = 0;
    std::string strDropPicture;
    int nCol60 = 0;
    std::string strShotPicture;
    std::string strCol62;
    void Clear();  // every int to 0, texts kept
};
extern const TableSpec<_item_data_Info> kItemTable;

struct _pyItemInfo : TableRow {  // obstacle.csv: one kind of map block
    std::string strPicture;
    int nAttackType = 0;
    int nFrameCount = 0;
    int nCol4 = 0;
    int nCol5 = 0;
    int nBlockKind = 0;
    int nHp = 0;
    int nCol8 = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nShapeType = 0;
    std::string strCol12;
    std::string strFrameName;
    std::string strCol14;
    int nSendEffectID = 0;
    int nAttackDamage = 0;
    int nAttackRange = 0;
    int nAttackDirection = 0;
    int nHitEffectID = 0;
    int nCol20 = 0;
    int nAttackCD = 0;
    int nAnimLoop = 0;
    int nAttackDelay = 0;
    int nGiveItemID = 0;
    std::string strAttackPicture;
    int bHitAtContact = 0;
    std::string strCol27;
    // The map editor reads two fields the battle does not: the scene filter (0 = every scene)
    // and the icon of the obstacle list.
    int SceneValue() const { return nCol4; }
    const std::string& IconName() const { return strCol12; }
};
extern const TableSpec<_pyItemInfo> kObstacleTable;

struct _hp_data_info : TableRow {  // hp.csv
    int nCol1 = 0;
    int nCol2 = 0;
    int nCol3 = 0;
    int nCol4 = 0;
    int nCol5 = 0;
};
extern const TableSpec<_hp_data_info> kHpTable;

struct _game_level : TableRow {  // level.csv: column 1 is the experience at which the level starts
    int nCol1 = 0;
};
extern const TableSpec<_game_level> kLevelTable;

struct _experience_data_info : TableRow {  // pvp_exp.csv
    int nCol1 = 0;
    int nCol2 = 0;
    int nCol3 = 0;
    int nCol4 = 0;
    int nCol5 = 0;
    int nCol6 = 0;
    int nCol7 = 0;
    int nCol8 = 0;
};
extern const TableSpec<_experience_data_info> kPvpExpTable;


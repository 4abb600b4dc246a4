/*
 * Ties the numbered columns of the unit CSV files to the fields of their record types. Each table
 * is a constant built during static initialisation by a lambda called on the spot, and it carries
 * the file name, a second name and the column list. The same lists serve a second purpose: the
 * Clear methods walk them to find which fields are numbers. A column list is therefore both the
 * reading map and the reset map of its record, and code that runs during static initialisation
 * elsewhere must not count on the tables being built yet.
 */
#include "foundation/tables/UnitTables.h"

#include <type_traits>

// The header included above declares this constant extern. Without that declaration a const at
// namespace scope would be private to this source file and other files could not link to it.
const TableSpec<_heroInfo> kHeroTable = [] {
    using R = _heroInfo;
    // The number in each entry decides which cell is read, not its place in the list. Two fields
    // of the same type can be swapped without a compile error, so check number and field together
    // when editing. BossHeadName, Score and PortraitName read columns 28, 25 and 35 through their
    // fields, so moving one of those changes what the accessor returns.
    return TableSpec<R>{"hero.csv", "LoadHeroFile",
    {TextCol(1, &R::strName), TextCol(2, &R::strKeyName), IntCol(3, &R::nHeroType),
     IntCol(4, &R::nOpenLevel), IntCol(5, &R::nPrice), IntCol(6, &R::nHp),
     IntCol(7, &R::nWeaponID), IntCol(8, &R::nCol8), IntCol(9, &R::nSpeed),
     IntCol(10, &R::nCol10), IntCol(11, &R::nChaseChance), IntCol(12, &R::nSearchRange),
     IntCol(13, &R::nCol13), IntCol(14, &R::nCol14), IntCol(15, &R::nWalkFrames),
     IntCol(16, &R::bWeaponAnim), IntCol(17, &R::nCol17), IntCol(18, &R::nCol18),
     IntCol(19, &R::nCol19), IntCol(20, &R::bCentreParts), IntCol(21, &R::nAttack),
     IntCol(22, &R::nSpriteKind), IntCol(23, &R::nCol23), IntCol(24, &R::nCol24),
     IntCol(25, &R::nCol25), IntCol(26, &R::nCol26), IntCol(27, &R::nOpenVipLevel),
     TextCol(28, &R::strCol28), TextCol(29, &R::strCol29), TextCol(30, &R::strHeadPicture),
     TextCol(31, &R::strPicture), TextCol(32, &R::strCol32), TextCol(33, &R::strCol33),
     TextCol(34, &R::strCol34), TextCol(35, &R::strCol35), TextCol(36, &R::strIconPicture),
     IntCol(37, &R::nClothesHeight), IntCol(38, &R::nClothesOffsetY), TextCol(39, &R::strDesc)}};
}();

const TableSpec<_hero_attr_info> kHeroAttrTable = [] {
    using R = _hero_attr_info;
    // All four columns are numbers, so a record of this table carries no text beyond what its base
    // may hold.
    return TableSpec<R>{"hero_attr.csv", "LoadHeroAttrDataTables",
    {IntCol(1, &R::nMaxAttack), IntCol(2, &R::nMaxDefense), IntCol(3, &R::nMaxHp),
     IntCol(4, &R::nMaxSpeed)}};
}();

const TableSpec<_weapon_data_Info> kWeaponTable = [] {
    using R = _weapon_data_Info;
    // Columns 14 to 16 are three neighbouring picture names of the same string type. Mixing them
    // up still compiles and only shows as a wrong picture.
    return TableSpec<R>{"weapon.csv", "LoadWeaponDataTables",
    {TextCol(1, &R::strName), TextCol(2, &R::strCol2), IntCol(3, &R::nWeaponKind),
     IntCol(4, &R::nCol4), IntCol(5, &R::nPutDelay), IntCol(6, &R::nPutTime),
     IntCol(7, &R::nCol7), IntCol(8, &R::nAttack), IntCol(9, &R::nCol9),
     IntCol(10, &R::nFlyTime), IntCol(11, &R::nRange), IntCol(12, &R::nCol12),
     IntCol(13, &R::nCol13), TextCol(14, &R::strIconPicture), TextCol(15, &R::strButtonPicture),
     TextCol(16, &R::strPicture), IntCol(17, &R::nCol17), IntCol(18, &R::nEffectID),
     IntCol(19, &R::nCol19), IntCol(20, &R::nCol20), IntCol(21, &R::nExplodeEffectID),
     IntCol(22, &R::nCol22), IntCol(23, &R::nSoundID), IntCol(24, &R::nSoundLoop),
     IntCol(25, &R::nCol25), IntCol(26, &R::nCD), IntCol(27, &R::nCol27),
     IntCol(28, &R::nPassBlocks), IntCol(29, &R::nCol29), IntCol(30, &R::nCol30),
     IntCol(31, &R::nCol31), IntCol(32, &R::nCol32), IntCol(33, &R::nCol33),
     IntCol(34, &R::nCol34), IntCol(35, &R::nCol35), IntCol(36, &R::nCol36),
     IntCol(37, &R::nCol37), TextCol(38, &R::strCol38)}};
}();

const TableSpec<_skill_data_Info> kSkillTable = [] {
    using R = _skill_data_Info;
    // Of the 67 columns six are texts (1, 23, 24, 39, 51 and 67), so Clear resets the other 61.
    // The flags bCastEffectOnHero, bQuickExpand and bScreenShake are int fields and go through
    // IntCol like any number.
    return TableSpec<R>{"skill.csv", "LoadSkillDataTables",
    {TextCol(1, &R::strName), IntCol(2, &R::nSkillClass), IntCol(3, &R::nSkillType),
     IntCol(4, &R::nShotCount), IntCol(5, &R::nCol5), IntCol(6, &R::nAngleStep),
     IntCol(7, &R::nCol7), IntCol(8, &R::nFlyTime), IntCol(9, &R::nAttack),
     IntCol(10, &R::nCol10), IntCol(11, &R::nCol11), IntCol(12, &R::nAddDefense),
     IntCol(13, &R::nAddBlood), IntCol(14, &R::nCol14), IntCol(15, &R::nCol15),
     IntCol(16, &R::nCol16), IntCol(17, &R::nCol17), IntCol(18, &R::nCol18),
     IntCol(19, &R::nEffectTime), IntCol(20, &R::nCD), IntCol(21, &R::nRange),
     IntCol(22, &R::nAreaRange), TextCol(23, &R::strIconPicture), TextCol(24, &R::strButtonPicture),
     IntCol(25, &R::nCastEffectID), IntCol(26, &R::nCastEffectOffset), IntCol(27, &R::bCastEffectOnHero),
     IntCol(28, &R::nLaunchDelay), IntCol(29, &R::nSendEffectID), IntCol(30, &R::nStartOffset),
     IntCol(31, &R::nHitEffectID), IntCol(32, &R::nAttackEffectID), IntCol(33, &R::nCol33),
     IntCol(34, &R::nCol34), IntCol(35, &R::nSoundID), IntCol(36, &R::nSoundLoop),
     IntCol(37, &R::nCol37), IntCol(38, &R::nCol38), TextCol(39, &R::strPicture),
     IntCol(40, &R::nShapeType), IntCol(41, &R::nLockFlag), IntCol(42, &R::nCol42),
     IntCol(43, &R::nCol43), IntCol(44, &R::nCol44), IntCol(45, &R::bQuickExpand),
     IntCol(46, &R::nCol46), IntCol(47, &R::nCol47), IntCol(48, &R::nCol48),
     IntCol(49, &R::nCol49), IntCol(50, &R::nExpandEffect), TextCol(51, &R::strPicture2),
     IntCol(52, &R::nCol52), IntCol(53, &R::nCol53), IntCol(54, &R::nCol54),
     IntCol(55, &R::nCol55), IntCol(56, &R::bScreenShake), IntCol(57, &R::nFollowDelay),
     IntCol(58, &R::nCol58), IntCol(59, &R::nEffectOffsetY), IntCol(60, &R::nCol60),
     IntCol(61, &R::nCol61), IntCol(62, &R::nCol62), IntCol(63, &R::nCasterPauseTime),
     IntCol(64, &R::nCol64), IntCol(65, &R::nCol65), IntCol(66, &R::nCol66),
     TextCol(67, &R::strCol67)}};
}();

const TableSpec<_item_data_Info> kItemTable = [] {
    using R = _item_data_Info;
    // Eight of the 62 columns are texts (1, 7, 24, 25, 46, 59, 61 and 62), which leaves 54 numbers
    // for Clear to reset. The four clothes effects sit side by side: effect n is in column 53 + n,
    // so effect 3 comes from column 56.
    return TableSpec<R>{"item.csv", "LoadItemDataTables",
    {TextCol(1, &R::strName), IntCol(2, &R::nItemKind), IntCol(3, &R::nCol3),
     IntCol(4, &R::nEffectType), IntCol(5, &R::nCol5), IntCol(6, &R::nFlyTime),
     TextCol(7, &R::strCol7), IntCol(8, &R::nAttack), IntCol(9, &R::nRange),
     IntCol(10, &R::nCol10), IntCol(11, &R::nCol11), IntCol(12, &R::nAttackBonus),
     IntCol(13, &R::nAttackMalus), IntCol(14, &R::nCol14), IntCol(15, &R::nDefense),
     IntCol(16, &R::nAddDefense), IntCol(17, &R::nCol17), IntCol(18, &R::nSpeedMalus),
     IntCol(19, &R::nSpeedBoost), IntCol(20, &R::nAddBlood), IntCol(21, &R::nStandTime),
     IntCol(22, &R::nCol22), IntCol(23, &R::nCol23), TextCol(24, &R::strIconPicture),
     TextCol(25, &R::strButtonPicture), IntCol(26, &R::nUseEffectID), IntCol(27, &R::nShotCount),
     IntCol(28, &R::nSubEffectID), IntCol(29, &R::nItemEffectID), IntCol(30, &R::nSoundID),
     IntCol(31, &R::nSoundLoop), IntCol(32, &R::nCol32), IntCol(33, &R::nCol33),
     IntCol(34, &R::nShapeType), IntCol(35, &R::nLockFlag), IntCol(36, &R::nCol36),
     IntCol(37, &R::nCol37), IntCol(38, &R::nCol38), IntCol(39, &R::nCol39),
     IntCol(40, &R::nCol40), IntCol(41, &R::nCol41), IntCol(42, &R::nCol42),
     IntCol(43, &R::nCol43), IntCol(44, &R::nCol44), IntCol(45, &R::nCol45),
     TextCol(46, &R::strBurstPicture), IntCol(47, &R::bScreenShake), IntCol(48, &R::nBurstDelay),
     IntCol(49, &R::nCol49), IntCol(50, &R::nCol50), IntCol(51, &R::nCol51),
     IntCol(52, &R::nCol52), IntCol(53, &R::nCol53), IntCol(54, &R::nClothesEffectID1),
     IntCol(55, &R::nClothesEffectID2), IntCol(56, &R::nClothesEffectID3), IntCol(57, &R::nClothesEffectID4),
     IntCol(58, &R::nBuffKind), TextCol(59, &R::strDropPicture), IntCol(60, &R::nCol60),
     TextCol(61, &R::strShotPicture), TextCol(62, &R::strCol62)}};
}();

const TableSpec<_pyItemInfo> kObstacleTable = [] {
    using R = _pyItemInfo;
    // Columns 4 and 12 keep neutral field names but are in use: SceneValue and IconName return
    // them to the map editor. Renumbering either one changes the editor even if battles look the
    // same.
    return TableSpec<R>{"obstacle.csv", "LoadPyItemFile",
    {TextCol(1, &R::strPicture), IntCol(2, &R::nAttackType), IntCol(3, &R::nFrameCount),
     IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nBlockKind),
     IntCol(7, &R::nHp), IntCol(8, &R::nCol8), IntCol(9, &R::nWidth),
     IntCol(10, &R::nHeight), IntCol(11, &R::nShapeType), TextCol(12, &R::strCol12),
     TextCol(13, &R::strFrameName), TextCol(14, &R::strCol14), IntCol(15, &R::nSendEffectID),
     IntCol(16, &R::nAttackDamage), IntCol(17, &R::nAttackRange), IntCol(18, &R::nAttackDirection),
     IntCol(19, &R::nHitEffectID), IntCol(20, &R::nCol20), IntCol(21, &R::nAttackCD),
     IntCol(22, &R::nAnimLoop), IntCol(23, &R::nAttackDelay), IntCol(24, &R::nGiveItemID),
     TextCol(25, &R::strAttackPicture), IntCol(26, &R::bHitAtContact), TextCol(27, &R::strCol27)}};
}();

const TableSpec<_hp_data_info> kHpTable = [] {
    using R = _hp_data_info;
    // The fields are named after their column numbers, so number and name have to stay in step:
    // nCol3 belongs to column 3.
    return TableSpec<R>{"hp.csv", "LoadHpDataInfo",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), IntCol(3, &R::nCol3),
     IntCol(4, &R::nCol4), IntCol(5, &R::nCol5)}};
}();

const TableSpec<_game_level> kLevelTable = [] {
    using R = _game_level;
    // A single column is enough because the row key is column 0 and is not part of the list.
    return TableSpec<R>{"level.csv", "LoadGameLevelTables",
    {IntCol(1, &R::nCol1)}};
}();

const TableSpec<_experience_data_info> kPvpExpTable = [] {
    using R = _experience_data_info;
    return TableSpec<R>{"pvp_exp.csv", "LoadExprienceDataInfoTables",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), IntCol(3, &R::nCol3),
     IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nCol6),
     IntCol(7, &R::nCol7), IntCol(8, &R::nCol8)}};
}();

// Resets the number fields of a record by way of its column list, so a new IntCol entry is covered
// without touching this code. An int field that has no column entry would keep its old value.
template <class R>
static void zeroInts(R& r, const TableSpec<R>& layout) {
    // Each number goes through the column's own setter with an empty text, the same setter that
    // takes a cell's text. Text columns are skipped, which is why names and pictures survive a
    // Clear.
    for (const Column<R>& c : layout.columns)
        if (c.kind == ColumnKind::Int) c.set(r, std::string());
}

void _skill_data_Info::Clear() {
    zeroInts(*this, kSkillTable);
    // The key is not in the column list, which starts at 1, so zeroInts does not reach it and it
    // needs its own line.
    nID = 0;
}
// Works as for skills but over the item columns. The list passed must be the one for this record
// type; the template ties both to the same R, so another table's list would not compile.
void _item_data_Info::Clear() {
    zeroInts(*this, kItemTable);
    nID = 0;
}

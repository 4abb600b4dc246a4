/*
 * Describes how the map, scene and battle csv files fill their row structs, and converts boss
 * hours from text to seconds. The battle tables of the different modes share one layout idea: a
 * few leading columns, a block of 150 spawn columns, then trailing columns. addSpawnGroups appends
 * that block by reaching each monster field through _monster_data_Info::Member, so the member
 * order there is also the file's column order. The specs are built during static initialisation,
 * before any row is loaded.
 */
#include "foundation/tables/MapTables.h"

#include <algorithm>
#include <climits>

#include "foundation/Utility.h"

int& _monster_data_Info::Member(int m) {
    using M = _monster_data_Info;
    // The position in this list is the member index: 11 is nSkillID1, 18 is nWeaponID1 and 24 is
    // nSpeed, the last one read from a file. Swapping two entries would silently swap their
    // columns in every table with spawn groups. Keep exactly kMembers entries, since a shorter
    // list would leave null member pointers at the end.
    static int M::* const kOrder[kMembers] = {
        &M::nHeroID,    &M::nHp,        &M::nMember2,   &M::nMember3,   &M::nMember4,   &M::nMember5,
        &M::nMember6,   &M::nMember7,   &M::nMember8,   &M::nMember9,   &M::nMember10,  &M::nSkillID1,
        &M::nSkillID2,  &M::nSkillID3,  &M::nSkillID4,  &M::nSkillID5,  &M::nMember16,  &M::nMember17,
        &M::nWeaponID1, &M::nWeaponID2, &M::nWeaponID3, &M::nMember21,  &M::nMember22,  &M::nMember23,
        &M::nSpeed,     &M::nRuntime25, &M::nRuntime26, &M::nRuntime27};
    // An index outside the group reaches a scratch value, never a neighbouring field.
    static int scratch;
    // The scratch value is reset on each such call, so a value written through a bad index is not
    // read back by the next one. All bad indexes share this one int.
    if (m < 0 || m >= kMembers) return scratch = 0, scratch;
    return this->*kOrder[m];
}

const TableSpec<_mapDataInfo> kMapTable = [] {
    using R = _mapDataInfo;
    return TableSpec<R>{"map.csv", "LoadMapDataTables",
    {IntCol(1, &R::nSceneID), TextCol(2, &R::strMapFile), TextCol(3, &R::strName),
     IntCol(4, &R::nDownloaded), TextCol(5, &R::strPreview), IntCol(6, &R::nCol6),
     IntCol(7, &R::nCol7)}};
}();

const TableSpec<_SceneInfo> kSceneTable = [] {
    using R = _SceneInfo;
    return TableSpec<R>{"scene.csv", "LoadSceneFile",
    {IntCol(1, &R::nCol1), TextCol(2, &R::strName), TextCol(3, &R::strCol3),
     TextCol(4, &R::strCol4), TextCol(5, &R::strCol5), IntCol(6, &R::nCol6)}};
}();

const TableSpec<_SceneSizeInfo> kSceneSizeTable = [] {
    using R = _SceneSizeInfo;
    return TableSpec<R>{"scene_size.csv", "LoadSceneSizeFile",
    {IntCol(1, &R::nColumns), IntCol(2, &R::nRows)}};
}();

// Kept in the map only, so rows of this table are reached by id and not by walking a list.
const TableSpec<_pve_level_info> kPveLevelTable = [] {
    using R = _pve_level_info;
    return TableSpec<R>{"pve_level.csv", "LoadPveLevelInfoTables",
    {IntCol(1, &R::nCol1)},
    nullptr, nullptr, /*inMap=*/true, /*inList=*/false};
}();

const TableSpec<_weapon_postion_Info> kWeaponPositionTable = [] {
    using R = _weapon_postion_Info;
    return TableSpec<R>{"weapon_weizhi.csv", "LoadWeaponPostionTable",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), IntCol(3, &R::nCol3),
     IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nCol6),
     IntCol(7, &R::nCol7), IntCol(8, &R::nCol8), IntCol(9, &R::nCol9)}};
}();

const TableSpec<_defense_weapon_info> kDefenseWeaponTable = [] {
    using R = _defense_weapon_info;
    return TableSpec<R>{"defense_weapon.csv", "LoadDefenseWeaponTable",
    {TextCol(2, &R::strCol2), IntCol(3, &R::nCol3), TextCol(4, &R::strCol4),
     IntCol(5, &R::nCol5), IntCol(6, &R::nCol6), IntCol(7, &R::nCol7),
     IntCol(8, &R::nCol8)},
    nullptr, nullptr, /*inMap=*/true, /*inList=*/false};
}();

const TableSpec<_game_item_info> kDropTable = [] {
    using R = _game_item_info;
    return TableSpec<R>{"item_tanchu.csv", "LoadGameItemDataTables",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), IntCol(3, &R::nCol3),
     IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nCol6),
     IntCol(7, &R::nCol7), IntCol(8, &R::nCol8), IntCol(9, &R::nCol9),
     IntCol(10, &R::nCol10), IntCol(11, &R::nCol11), IntCol(12, &R::nCol12),
     IntCol(13, &R::nCol13)}};
}();

// Spawn groups: group g takes the 25 columns from SpawnGroupColumn(first, g).
template <class R>
static void addSpawnGroups(std::vector<Column<R>>& cols, int first) {
    // Six groups of 25 members take 150 consecutive columns. With first = 6 they cover 6 to 155,
    // and member 11 of group 2 is column 6 + 50 + 11 = 67. The accessor captures g and m by value
    // because it is called for rows loaded after these loops have ended.
    for (int g = 0; g < kSpawnGroups; ++g)
        for (int m = 0; m < _monster_data_Info::kFileMembers; ++m)
            cols.push_back(IntRefCol<R>(SpawnGroupColumn(first, g) + m,
                                        [g, m](R& r) -> int& { return r.monster[g].Member(m); }));
}

// Builds the columns for both PVP files; lastText is the number of the file's final text column,
// 162 or 161, and selects the layout.
static std::vector<Column<_pvp_data_Info>> pvpColumns(int lastText) {
    using R = _pvp_data_Info;
    std::vector<Column<R>> cols = {IntCol(1, &R::nCol1), TextCol(2, &R::strCol2), IntCol(3, &R::nCol3),
                                   IntCol(4, &R::nCol4), IntCol(5, &R::nCol5)};
    addSpawnGroups(cols, 6);
    // The first column after the spawn block, 6 + 150. The fields in the loop must stay in file
    // order, because each takes the next number.
    int c = 156;
    for (auto f : {&R::nCol156, &R::nCol157, &R::nCol158, &R::nCol159, &R::nCol160}) cols.push_back(IntCol(c++, f));
    // With lastText 161 this column is skipped, so strCol161 stays empty in union_pvp.csv rows.
    if (lastText == 162) cols.push_back(TextCol(161, &R::strCol161));
    // union_pvp.csv ends one column early: its column 161 fills the field of pvp.csv's column 162.
    cols.push_back(TextCol(lastText, &R::strCol162));
    return cols;
}

const TableSpec<_pvp_data_Info> kPvpTable{"pvp.csv", "LoadPVPDataTables", pvpColumns(162)};
const TableSpec<_pvp_data_Info> kUnionPvpTable{"union_pvp.csv", "LoadUnionPVPDataTables", pvpColumns(161)};

// The text is parsed again on each call, so the result follows strCol3 and no second copy can fall
// out of step.
int _pve_data_Info::MapID() const { return Str2Int(strCol3); }

const TableSpec<_pve_data_Info> kPveTable = [] {
    using R = _pve_data_Info;
    std::vector<Column<R>> cols = {TextCol(1, &R::strName), IntCol(2, &R::nCol2), TextCol(3, &R::strCol3),
                                   IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nCol6),
                                   IntCol(7, &R::nCol7), IntCol(8, &R::nCol8), IntCol(9, &R::nCol9),
                                   IntCol(10, &R::nCol10)};
    // The groups fill columns 11 to 160, so the trailing columns start at 161. Moving the start
    // means renumbering everything after it.
    addSpawnGroups(cols, 11);
    cols.push_back(IntCol(161, &R::nCol161));
    cols.push_back(IntCol(162, &R::nRewardID));
    int c = 163;
    for (auto f : {&R::nCol163, &R::nCol164, &R::nCol165, &R::nCol166, &R::nCol167, &R::nCol168})
        cols.push_back(IntCol(c++, f));
    cols.push_back(TextCol(169, &R::strDesc));
    return TableSpec<R>{"pve.csv", "LoadPVEDataTables", cols};
}();

const TableSpec<_pve_lilian_data_Info> kPveLilianTable = [] {
    using R = _pve_lilian_data_Info;
    std::vector<Column<R>> cols = {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2)};
    // The groups start at column 3 here and end at 152.
    addSpawnGroups(cols, 3);
    cols.push_back(IntCol(153, &R::nCol153));
    cols.push_back(IntCol(154, &R::nCol154));
    return TableSpec<R>{"pve_lilian.csv", "LoadPVELiLianDataTables", cols};
}();

const TableSpec<_ppve_data_Info> kPpveTable = [] {
    using R = _ppve_data_Info;
    std::vector<Column<R>> cols = {TextCol(1, &R::strCol1), IntCol(2, &R::nCol2), TextCol(3, &R::strCol3),
                                   IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nCol6)};
    // One more leading column than in the PVP tables: the groups fill 7 to 156, which puts the
    // reward id at 157.
    addSpawnGroups(cols, 7);
    cols.push_back(IntCol(157, &R::nRewardID));
    int c = 158;
    for (auto f : {&R::nCol158, &R::nCol159, &R::nCol160, &R::nCol161, &R::nCol162}) cols.push_back(IntCol(c++, f));
    cols.push_back(TextCol(163, &R::strCol163));
    return TableSpec<R>{"ppve.csv", "LoadPPVEDataTables", cols};
}();

const TableSpec<_union_pve_data_info> kUnionPveTable = [] {
    using R = _union_pve_data_info;
    std::vector<Column<R>> cols = {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), TextCol(3, &R::strCol3),
                                   IntCol(4, &R::nCol4), IntCol(5, &R::nCol5)};
    // The groups fill 6 to 155. The reward id is again column 157, but column 156 before it is a
    // separate field.
    addSpawnGroups(cols, 6);
    cols.push_back(IntCol(156, &R::nCol156));
    cols.push_back(IntCol(157, &R::nRewardID));
    int c = 158;
    for (auto f : {&R::nCol158, &R::nCol159, &R::nCol160, &R::nCol161}) cols.push_back(IntCol(c++, f));
    return TableSpec<R>{"union_pve.csv", "LoadUnionPveDataTables", cols};
}();

const TableSpec<_boss_battle_info> kBossBattleTable = [] {
    using R = _boss_battle_info;
    std::vector<Column<R>> cols = {TextCol(1, &R::strCol1), IntCol(2, &R::nCol2), IntCol(3, &R::nCol3),
                                   IntCol(4, &R::nCol4), IntCol(5, &R::nCol5)};
    // Same block position as in the PVP tables, 6 to 155, with five numbers and one text after it.
    addSpawnGroups(cols, 6);
    int c = 156;
    for (auto f : {&R::nCol156, &R::nCol157, &R::nCol158, &R::nCol159, &R::nCol160}) cols.push_back(IntCol(c++, f));
    cols.push_back(TextCol(161, &R::strCol161));
    return TableSpec<R>{"boss_battle.csv", "LoadBossBattleDataTables", cols};
}();

int DayTimeSeconds(const std::string& text) {
    std::string rest = text;
    // Each call takes the next section off rest, so the three reads must stay in the order hours,
    // minutes, seconds. The work is done on a copy to leave the caller's text unchanged.
    // "20-30-15" gives 72000 + 1800 + 15 = 73815.
    int h = Str2Int(GetNextSection(rest, '-'));
    int m = Str2Int(GetNextSection(rest, '-'));
    int s = Str2Int(GetNextSection(rest, '-'));
    // Held to an int the way Str2Int holds each part: a downloaded "99999999-0-0" must not overflow.
    const long long total = h * 3600LL + m * 60LL + s;
    // The LL factors make the sum 64-bit before it is limited: 99999999 hours are 359999996400
    // seconds, which becomes INT_MAX. The parts have no range check of their own, so "25-0-0"
    // gives 90000, past the end of a day.
    return int(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

// A column with its own setter, because the cell holds "h-m-s" text that a plain integer column
// would not turn into seconds. The field pointer is captured by value, as the setter outlives this
// call.
static Column<_boss_time_info> dayTimeCol(int col, int _boss_time_info::*field) {
    return {col, ColumnKind::Int, [field](_boss_time_info& r, std::string_view t) { r.*field = DayTimeSeconds(std::string(t)); }};
}

// Both ends of a window go through the same conversion, so they can be compared directly with a
// second-of-day count: "12-0-0" is stored as 43200.
const TableSpec<_boss_time_info> kBossTimeTable{
    "boss_time.csv", "LoadBossTimeDataTables",
    {dayTimeCol(1, &_boss_time_info::nBeginSecond), dayTimeCol(2, &_boss_time_info::nEndSecond)}};

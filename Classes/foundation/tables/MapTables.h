#pragma once
// Map and mode tables: maps with their tile sets and sizes, the battle records of every game mode
// with their monster spawn groups, boss hours, boss muzzle offsets, defence weapons and drop tables.
#include <string>

#include "foundation/StaticDataLoader.h"

// One monster spawn group: 25 members come from the file (25 consecutive columns), the last three
// belong to the battle and are 0 after loading.
struct _monster_data_Info {
    int nHeroID = 0;  // hero.csv id of the monster or computer hero
    int nHp = 0;
    int nMember2 = 0, nMember3 = 0, nMember4 = 0, nMember5 = 0, nMember6 = 0;
    int nMember7 = 0, nMember8 = 0, nMember9 = 0, nMember10 = 0;
    int nSkillID1 = 0, nSkillID2 = 0, nSkillID3 = 0, nSkillID4 = 0, nSkillID5 = 0;
    int nMember16 = 0, nMember17 = 0;
    int nWeaponID1 = 0, nWeaponID2 = 0, nWeaponID3 = 0;
    int nMember21 = 0, nMember22 = 0, nMember23 = 0;
    int nSpeed = 0;
    int nRuntime25 = 0, nRuntime26 = 0, nRuntime27 = 0;

    static constexpr int kFileMembers = 25;
    static constexpr int kMembers = 28;
    // Member m (0..27) in declaration order.
    int& Member(int m);
    int Member(int m) const { return const_cast<_monster_data_Info*>(this)->Member(m); }
};

constexpr int kSpawnGroups = 6;

// The first column of spawn group g in a mode table whose groups start at `first`.
constexpr int SpawnGroupColumn(int first, int g) { return first + g * _monster_data_Info::kFileMembers; }

struct _mapDataInfo : TableRow {  // map.csv: one battle map
    int nSceneID = 0;
    std::string strMapFile;
    std::string strName;
    int nDownloaded = 0;
    std::string strPreview;
    int nCol6 = 0;
    int nCol7 = 0;
    int PictureNo() const { return nCol6; }  // the map picker shows "comm/pvp/<n>.png"
};
extern const TableSpec<_mapDataInfo> kMapTable;

struct _SceneInfo : TableRow {  // scene.csv: one tile set
    int nCol1 = 0;
    std::string strName;
    std::string strCol3;
    std::string strCol4;
    std::string strCol5;
    int nCol6 = 0;
    int SceneID() const { return nCol1; }
    const std::string& TilePicture() const { return strCol3; }  // without ".png"
};
extern const TableSpec<_SceneInfo> kSceneTable;

struct _SceneSizeInfo : TableRow {  // scene_size.csv: a map size of the editor
    int nColumns = 0;
    int nRows = 0;
};
extern const TableSpec<_SceneSizeInfo> kSceneSizeTable;

struct _pve_level_info : TableRow {  // pve_level.csv
    int nCol1 = 0;
};
extern const TableSpec<_pve_level_info> kPveLevelTable;

struct _weapon_postion_Info : TableRow {  // weapon_weizhi.csv: muzzle offsets of the boss patterns
    int nCol1 = 0;
    int nCol2 = 0;
    int nCol3 = 0;
    int nCol4 = 0;
    int nCol5 = 0;
    int nCol6 = 0;
    int nCol7 = 0;
    int nCol8 = 0;
    int nCol9 = 0;
    std::string strUnused;  // no column fills it
};
extern const TableSpec<_weapon_postion_Info> kWeaponPositionTable;

struct _defense_weapon_info : TableRow {  // defense_weapon.csv: column 1 is not read
    std::string strCol2;
    int nCol3 = 0;
    std::string strCol4;
    int nCol5 = 0;
    int nCol6 = 0;
    int nCol7 = 0;
    int nCol8 = 0;
    std::string strUnused;  // no column fills it
};
extern const TableSpec<_defense_weapon_info> kDefenseWeaponTable;

struct _game_item_info : TableRow {  // item_tanchu.csv: columns 1 to 10 are five (item id, count) pairs of drops
    int nCol1 = 0;
    int nCol2 = 0;
    int nCol3 = 0;
    int nCol4 = 0;
    int nCol5 = 0;
    int nCol6 = 0;
    int nCol7 = 0;
    int nCol8 = 0;
    int nCol9 = 0;
    int nCol10 = 0;
    int nCol11 = 0;
    int nCol12 = 0;
    int nCol13 = 0;
};
extern const TableSpec<_game_item_info> kDropTable;

// pvp.csv and union_pvp.csv (one column fewer at the end: its last text lands in strCol162).
struct _pvp_data_Info : TableRow {
    int nCol1 = 0;  // the room game mode of the map: 0 shooting, 1 bomb
    std::string strCol2;  // display name
    int nCol3 = 0;  // map.csv id
    int nCol4 = 0;  // non-zero: the map picker shows an edit button
    int nCol5 = 0;  // the room list reads this column as a picture name: see ListPicture()
    _monster_data_Info monster[kSpawnGroups];
    int nCol156 = 0, nCol157 = 0, nCol158 = 0, nCol159 = 0, nCol160 = 0;
    std::string strCol161;
    std::string strCol162;

    int GameMode() const { return nCol1; }
    const std::string& Name() const { return strCol2; }
    int MapID() const { return nCol3; }
    int Editable() const { return nCol4; }
    // Kept as its raw text: the room list shows "comm/pvp/" + this + ".png".
    std::string ListPicture() const { return ColText(5); }
};
extern const TableSpec<_pvp_data_Info> kPvpTable;
extern const TableSpec<_pvp_data_Info> kUnionPvpTable;

struct _pve_data_Info : TableRow {  // pve.csv: one PVE copy
    std::string strName;
    int nCol2 = 0;  // the world-map region, 1 to 7
    std::string strCol3;  // the copy's map id, as text
    int nCol4 = 0, nCol5 = 0, nCol6 = 0, nCol7 = 0, nCol8 = 0, nCol9 = 0, nCol10 = 0;
    _monster_data_Info monster[kSpawnGroups];
    int nCol161 = 0;
    int nRewardID = 0;
    int nCol163 = 0, nCol164 = 0, nCol165 = 0, nCol166 = 0, nCol167 = 0, nCol168 = 0;
    std::string strDesc;

    int Region() const { return nCol2; }
    int MapID() const;  // strCol3 read as a number
    int AlwaysOpen() const { return nCol163; }
    int Editable() const { return nCol164; }
};
extern const TableSpec<_pve_data_Info> kPveTable;

struct _pve_lilian_data_Info : TableRow {  // pve_lilian.csv: one trial level, run in list order
    int nCol1 = 0;  // map.csv id of the level
    int nCol2 = 0;
    _monster_data_Info monster[kSpawnGroups];
    int nCol153 = 0, nCol154 = 0;

    int MapID() const { return nCol1; }
};
extern const TableSpec<_pve_lilian_data_Info> kPveLilianTable;

struct _ppve_data_Info : TableRow {  // ppve.csv: one co-op PVE copy
    std::string strCol1;  // name
    int nCol2 = 0;
    std::string strCol3;
    int nCol4 = 0;  // map.csv id
    int nCol5 = 0, nCol6 = 0;
    _monster_data_Info monster[kSpawnGroups];
    int nRewardID = 0;
    int nCol158 = 0;  // non-zero: the copy list shows an edit button
    int nCol159 = 0, nCol160 = 0, nCol161 = 0, nCol162 = 0;
    std::string strCol163;

    const std::string& Name() const { return strCol1; }
    int MapID() const { return nCol4; }
    int Editable() const { return nCol158; }
};
extern const TableSpec<_ppve_data_Info> kPpveTable;

struct _union_pve_data_info : TableRow {  // union_pve.csv: one union PVE copy
    int nCol1 = 0;
    int nCol2 = 0;  // map.csv id
    std::string strCol3;  // name
    int nCol4 = 0, nCol5 = 0;
    _monster_data_Info monster[kSpawnGroups];
    int nCol156 = 0;
    int nRewardID = 0;
    int nCol158 = 0;  // non-zero: the copy list shows an edit button
    int nCol159 = 0, nCol160 = 0, nCol161 = 0;

    int MapID() const { return nCol2; }
    const std::string& Name() const { return strCol3; }
    int Editable() const { return nCol158; }
};
extern const TableSpec<_union_pve_data_info> kUnionPveTable;

struct _boss_battle_info : TableRow {  // boss_battle.csv: one boss battle
    std::string strCol1;
    int nCol2 = 0;
    int nCol3 = 0;  // map.csv id
    int nCol4 = 0;  // most monsters alive at once
    int nCol5 = 0;
    _monster_data_Info monster[kSpawnGroups];
    int nCol156 = 0, nCol157 = 0, nCol158 = 0, nCol159 = 0, nCol160 = 0;
    std::string strCol161;

    int MapID() const { return nCol3; }
};
extern const TableSpec<_boss_battle_info> kBossBattleTable;

struct _boss_time_info : TableRow {  // boss_time.csv: one opening window of the boss battle
    int nBeginSecond = 0;  // seconds since midnight
    int nEndSecond = 0;
};
extern const TableSpec<_boss_time_info> kBossTimeTable;

// "h-m-s" (hours, minutes and seconds, each read with Str2Int) as seconds since midnight; a text
// without "-" gives hours only.
int DayTimeSeconds(const std::string& text);

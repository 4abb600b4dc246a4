// Hero creation, the effect preload list and the drop items dealt to blocks.
#include <algorithm>
#include <set>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/GuideTables.h"
#include "foundation/tables/MapTables.h"

namespace {

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Columns of the weapon record that hold effect ids; the two lists below do the same for skills
// and items. A column missing from its list is not preloaded by addRecordEffects.
constexpr int kWeaponEffectColumns[] = {18, 21, 27, 30, 31, 33};
constexpr int kSkillEffectColumns[] = {25, 29, 31, 32, 48, 49};
constexpr int kItemEffectColumns[] = {26, 28, 29};
constexpr int kFixedEffects[] = {1102, 1101, 1103, 1100};
constexpr int kDropListSize = 50;

// The player's loadout words in the attribute list.
constexpr int kAttrWeapon = 15, kAttrSkill = 17, kAttrItemSlot = 20;

// Works for any record type that offers ColInt, and takes the column count from the array itself.
// A null record adds nothing, so callers pass table lookups straight in.
template <class Rec, size_t N>
void addRecordEffects(EffectLoad& load, const Rec* rec, const int (&columns)[N]) {
    if (!rec) return;
    for (int col : columns) load.AddEffectPhoto(rec->ColInt(col));
}

// The item id a battle item slot word holds, or 0 for an empty slot.
int slotItem(int word) { return word > 65535 && (word & 0xFF) != 0 ? word >> 16 : 0; }

}  // namespace

// Must run once for each unit, and after its speed is set: attack and defence are added and the
// malus is subtracted from what is already there. An unknown weapon or clothes id skips that half.
void GamePalyLayer::addHeroLoadout(TankSprite* unit, int weaponId, int clothesId, bool trialDefence) {
    if (_weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(weaponId)) {
        unit->nWeaponAttack = weapon->nAttack;
        unit->nWeaponRange = weapon->nRange;
        unit->nWeaponFlyTime = weapon->nFlyTime;
        unit->nAttackValue += weapon->nAttack;
        // The base is taken after the weapon's attack has been added, so it includes the weapon.
        // With 40 of its own and 25 from the weapon, both values become 65.
        unit->nBaseAttack = unit->nAttackValue;
    }
    if (_item_data_Info* clothes = tables()->GetMapItemDataInfo(clothesId)) {
        // In a trial the preset defence replaces that of the clothes, but it is still applied only
        // if the clothes record exists.
        unit->AddDef(trialDefence && nPVELiLianID != 0 ? nPVELilianDefValue : clothes->nDefense);
        // Only the current speed drops; nBaseSpeed keeps the hero's speed without the malus.
        unit->nSpeedValue -= clothes->nSpeedMalus;
        unit->AddClothesEffect(clothes->nClothesEffectID1, clothes->nClothesEffectID2, clothes->nClothesEffectID3,
                               clothes->nClothesEffectID4);
    }
}

// Returns 1 when the hero stands on the map and 0 when its record or sprite could not be had. In
// the second case pMyHero is null, since it is assigned before the check.
int GamePalyLayer::addMyHeroSpriteSingle() {
    const int heroId = CPlayerData.nHeroID;
    _heroInfo* rec = tables()->GetHeroInfo(heroId);
    if (!rec) return 0;
    TankSprite* unit = TankSprite::initHeroType(heroId);
    pMyHero = unit;
    if (!unit) return 0;
    unit->SetBulletType(0);
    unit->ShowTankRotation(5);
    unit->doFootAction(5);
    unit->ShowTankRotation(4);
    unit->doFootAction(4);
    unit->SetTankRotation(4);

    const int weaponId = CPlayerData.nAttr[kAttrWeapon];
    const int skillId = CPlayerData.nAttr[kAttrSkill];
    // A single-player battle writes the player into seat 0, so later code can read the hero from
    // the room record as in a shared battle. The clothes id is not written here but taken as the
    // seat already holds it.
    _RoomPlayerInfo& seat = CBattleRoom.seats[0];
    seat.nPlayerID = CPlayerData.nPlayerID;
    seat.nMoveState = 4;
    seat.nFacing = 4;
    seat.nHeroID = heroId;
    seat.nWeaponID = weaponId;
    if (_weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(weaponId))
        seat.nWeaponBaseCD = seat.nWeaponCD = seat.nWeaponCDCount = uint32_t(weapon->nCD);
    // The skill id reaches the seat only when its record exists, while the weapon id above is
    // stored in either case.
    if (_skill_data_Info* skill = tables()->GetMapSkillDataInfo(skillId)) {
        seat.nSkillID = skillId;
        seat.nSkillCD = seat.nSkillCDCount = uint32_t(skill->nCD);
    }

    unit->SetHeroColor(1);
    unit->SetHeroType(0);
    unit->AddHeroColorFlag(1);
    unit->SetSeatID(0);
    unit->nPlayerID = seat.nPlayerID;
    unit->nHeroID = seat.nHeroID;
    unit->nSpeedValue = unit->nBaseSpeed = rec->nSpeed;
    unit->nSkillSlotID[0] = skillId;
    addHeroLoadout(unit, weaponId, seat.nClothesItemID, true);
    addChild(unit, 4);

    // A trial starts with the preset blood, which may be less than the maximum, so the bar is set
    // as a percentage: 150 of 600 shows 25. The check on the maximum prevents a division by zero.
    if (GamePlayMode == 1 && nPVELiLianID != 0) {
        unit->SetHeroBlood(nPVELilianBloodValue);
        unit->SetBloodProcess(unit->nHeroMaxBlood > 0 ? unit->nHeroBlood * 100 / unit->nHeroMaxBlood : 0);
    } else {
        unit->SetHeroBlood(unit->nHeroMaxBlood);
    }

    const float T = TileSize();
    // Half a tile on each axis moves the hero from the cell's position to its middle.
    const eng::Vec2 start = GetBoxPostion(2, 1) + eng::Vec2(T / 2, T / 2);
    unit->setPosition(start);
    CBattleRoom.nHeroTotal = 1;
    CBattleRoom.nSide1Heroes = 1;
    CBattleRoom.nSide1Killed = 0;
    moveMyHeroSprite(start);
    vecHeroList.emplace_back(unit);
    nColor = unit->GetHeroColor();
    return 1;
}

void GamePalyLayer::addMyHeroSprite() {
    // The counters describe this battle's heroes only, whatever the room record held before.
    CBattleRoom.nHeroTotal = CBattleRoom.nSide1Heroes = CBattleRoom.nSide0Heroes = 0;
    CBattleRoom.nSide1HeroCount = CBattleRoom.nSide0HeroCount = 0;
    const float T = TileSize();
    // The seat number decides the side: 0 to 3 are colour 1, 4 to 7 colour 0. Seats without a
    // player, a hero record or a sprite are skipped and not counted.
    for (int i = 0; i < 8; ++i) {
        _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        if (seat.nPlayerID == 0) continue;
        _heroInfo* rec = tables()->GetHeroInfo(seat.nHeroID);
        if (!rec) continue;
        TankSprite* unit = TankSprite::initHeroType(seat.nHeroID);
        if (!unit) continue;
        unit->SetBulletType(0);
        unit->ShowTankRotation(5);
        unit->doFootAction(5);
        seat.nFacing = 5;
        unit->SetHeroType(0);
        const bool blue = i < 4;
        // The two sides start out facing each other: 3 for seats 0 to 3, and 2 for the rest.
        const int facing = blue ? 3 : 2;
        unit->ShowTankRotation(facing);
        unit->doFootAction(facing);
        unit->SetHeroColor(blue ? 1 : 0);
        unit->AddHeroColorFlag(blue ? 1 : 0);
        seat.nFacing = uint8_t(facing);
        if (blue) {
            ++CBattleRoom.nSide1HeroCount;
            ++CBattleRoom.nSide1Heroes;
        } else {
            ++CBattleRoom.nSide0HeroCount;
            ++CBattleRoom.nSide0Heroes;
        }
        ++CBattleRoom.nHeroTotal;
        CBattleRoom.nHeroKilled = CBattleRoom.nSide1Killed = CBattleRoom.nSide0Killed = 0;

        unit->nPlayerID = seat.nPlayerID;
        addChild(unit, 4);
        unit->nSpeedValue = unit->nBaseSpeed = rec->nSpeed;
        unit->nHeroMaxBlood = rec->nHp;
        unit->SetHeroBlood(rec->nHp);

        // The start cell packs the row into the high 16 bits and the column into the low ones:
        // 327683 is row 5, column 3. The cast to int16_t keeps the sign of a negative column.
        const int column = int16_t(seat.nStartCell & 0xFFFF);
        const int row = seat.nStartCell >> 16;
        unit->setPosition(GetBoxPostion(column, row) + eng::Vec2(T / 2, T / 2));
        unit->setTag(BattleNodeTag::Hero);
        unit->nSkillSlotID[0] = seat.nSkillID;
        unit->nSkillSlotID[1] = seat.nSkillID2;
        // Has to follow the speed assignment above, which would otherwise overwrite the clothes'
        // malus.
        addHeroLoadout(unit, seat.nWeaponID, seat.nClothesItemID, false);

        // Cooldowns are filled in for the local player's seat alone; the other seats keep theirs
        // as they were.
        if (seat.nPlayerID == nMyPlayerID) {
            if (_weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(seat.nWeaponID))
                seat.nWeaponBaseCD = seat.nWeaponCD = seat.nWeaponCDCount = uint32_t(weapon->nCD);
            if (_skill_data_Info* skill = tables()->GetMapSkillDataInfo(seat.nSkillID))
                seat.nSkillCD = seat.nSkillCDCount = uint32_t(skill->nCD);
        }
        unit->SetSeatID(i);
        vecHeroList.emplace_back(unit);
    }
    for (auto& hero : vecHeroList) {
        // An id of 0 means the local player is not known, so no hero is chosen and pMyHero and
        // nColor keep their values.
        if (hero->nPlayerID != nMyPlayerID || nMyPlayerID == 0) continue;
        pMyHero = hero.get();
        nColor = hero->GetHeroColor();
        break;
    }
    for (auto& hero : vecHeroList) hero->SetTankRotation(hero->GetSeatID() < 4 ? 4 : 5);
}

// Ids of 0 or less are skipped, so empty slots and seats can be passed as they are. A
// single-player loadout passes 0 for the second skill.
void GamePalyLayer::addLoadoutEffects(int weaponId, int skillId, int skillId2, const int* items, int itemCount) {
    for (int i = 0; i < itemCount; ++i)
        if (items[i] > 0) addRecordEffects(effectLoad, tables()->GetMapItemDataInfo(items[i]), kItemEffectColumns);
    if (weaponId > 0) addRecordEffects(effectLoad, tables()->GetMapWeaponDataInfo(weaponId), kWeaponEffectColumns);
    if (skillId > 0) addRecordEffects(effectLoad, tables()->GetMapSkillDataInfo(skillId), kSkillEffectColumns);
    if (skillId2 > 0) addRecordEffects(effectLoad, tables()->GetMapSkillDataInfo(skillId2), kSkillEffectColumns);
}

void GamePalyLayer::addMonsterGroupEffects(const _monster_data_Info* groups, int count) {
    for (int g = 0; g < count; ++g) {
        const _monster_data_Info& group = groups[g];
        // Members 4, 6 and 8 hold item ids, and each counts only if the member after it is not
        // zero. An item in member 6 with a 0 in member 7 is not preloaded.
        for (int m = 4; m <= 8; m += 2)
            if (group.Member(m) > 0 && group.Member(m + 1) != 0)
                addRecordEffects(effectLoad, tables()->GetMapItemDataInfo(group.Member(m)), kItemEffectColumns);
        for (int m = 18; m <= 20; ++m)
            if (group.Member(m) > 0)
                addRecordEffects(effectLoad, tables()->GetMapWeaponDataInfo(group.Member(m)), kWeaponEffectColumns);
        for (int m = 11; m <= 15; ++m)
            if (group.Member(m) > 0)
                addRecordEffects(effectLoad, tables()->GetMapSkillDataInfo(group.Member(m)), kSkillEffectColumns);
    }
}

void GamePalyLayer::LoadGameResourceProcess() {
    for (int id : kFixedEffects) effectLoad.AddEffectPhoto(id);
}

void GamePalyLayer::LoadGameResourceDataFile() {
    auto localLoadout = [this] {
        int items[3];
        // A slot word carries the item id in its high 16 bits: 458755 gives item 7, while 458752,
        // whose low byte is 0, counts as empty.
        for (int i = 0; i < 3; ++i) items[i] = slotItem(CPlayerData.nAttr[kAttrItemSlot + i]);
        addLoadoutEffects(CPlayerData.nAttr[kAttrWeapon], CPlayerData.nAttr[kAttrSkill], 0, items, 3);
    };
    auto seats = [this] {
        for (const auto& seat : CBattleRoom.seats) addLoadoutEffects(seat.nWeaponID, seat.nSkillID, seat.nSkillID2, seat.nItemID, 4);
    };
    // Every mode record: its spawn groups first, then the heroes' loadouts, then the fixed effects.
    auto load = [&](const auto* rec, auto heroes, int groupColumn) {
        // Without a record for the mode nothing is loaded, not even the fixed effects.
        if (!rec) return;
        nMonsterArrayIndex = 0;
        addMonsterGroupEffects(rec->monster, kSpawnGroups);
        heroes();
        LoadGameResourceProcess();
        // Modes that pass column 0 leave nMonsterGroupCount unchanged.
        if (groupColumn > 0) nMonsterGroupCount = rec->ColInt(groupColumn);
    };
    switch (GamePlayMode) {
    case 0: load(tables()->GetMapPVEDataInfo(nGamePlayPVEID), localLoadout, 5); break;
    // Mode 1 has no record to walk here, so it loads the fixed effects alone.
    case 1: LoadGameResourceProcess(); break;
    case 2: load(tables()->GetMapPVPDataInfo(nGamePlayPVPID), seats, 0); break;
    case 3: load(tables()->GetMapPPVEDataInfo(nPlayPvpID), localLoadout, 5); break;
    case 4: load(tables()->GetMapUnionPVPDataInfo(nGamePlayPVPID), seats, 0); break;
    case 5: load(tables()->GetMapBossBattleDataInfo(nPlayPvpID), localLoadout, 4); break;
    case 6: load(tables()->GetMapUnionPveDataInfo(nPlayPvpID), localLoadout, 4); break;
    default: break;
    }
}

void GamePalyLayer::InitGamePickItemData(int dropTableId) {
    nPickItemCount = 0;
    // Cleared first, so that without a table row no item of an earlier battle remains in the list.
    std::fill(std::begin(CBattleRoom.nPickItemList), std::end(CBattleRoom.nPickItemList), 0);
    _game_item_info* row = dropTableId != 0 ? tables()->GetMapGameDataInfo(dropTableId) : nullptr;
    if (row) {
        std::vector<std::pair<int, int>> pairs;
        int most = 0;
        // Columns 1 to 10 hold up to five pairs of item and count. The first pair with a zero in
        // it ends the list, even if later pairs are filled.
        for (int col = 1; col <= 9; col += 2) {
            const int item = row->ColInt(col), count = row->ColInt(col + 1);
            if (item == 0 || count == 0) break;
            pairs.emplace_back(item, count);
            most = std::max(most, count);
        }
        // Items are dealt in rounds, so that a short list of blocks still gets a mix. With A three
        // times, B once and C twice the order is A B C A C A. The list stops at its fixed size and
        // drops the rest.
        for (int k = 0; k < most; ++k)
            for (const auto& [item, count] : pairs)
                if (count > k && nPickItemCount < kDropListSize) CBattleRoom.nPickItemList[nPickItemCount++] = item;
    }
    // A block listed under several cells is dealt once.
    std::set<const BlockSprite*> dealt;
    int next = 0;
    for (const auto& [key, block] : mapBlockSprites) {
        if (!block || block->nBlockKind != 1 || !dealt.insert(block).second) continue;
        // Remainders 0 to 28 pass, so about 29 in 100 eligible blocks receive an item. Items left
        // over when the blocks run out are not placed.
        if (eng::platform::random() % 100 > 28) continue;
        if (next == nPickItemCount) break;
        block->nDropItemID = CBattleRoom.nPickItemList[next];
        // The block remembers its place in the list as well as the item, which tells apart two
        // drops of the same item.
        block->nDropIndex = next;
        ++next;
    }
}

void GamePalyLayer::LoadGameResource() {
    // The map set beforehand is kept when the mode has no case below or its record is not found.
    int mapId = nPlayMapID;
    switch (GamePlayMode) {
    case 1: {
        const int rows = tables()->GetVecPVELiLianDataSize();
        // The check prevents a division by zero. The division is whole: id 25 with 10 rows gives
        // degree 2.
        if (rows > 0) nPVELiLianDegree = nPVELiLianID / rows;
        if (_pve_lilian_data_Info* level = tables()->GetVecPVELiLianDataInfo(nPVELiLianID)) mapId = level->MapID();
        break;
    }
    case 2:
        if (_pvp_data_Info* rec = tables()->GetMapPVPDataInfo(nGamePlayPVPID)) mapId = rec->MapID();
        break;
    case 3:
        if (_ppve_data_Info* rec = tables()->GetMapPPVEDataInfo(nPlayPvpID)) mapId = rec->MapID();
        break;
    case 6:
        if (_union_pve_data_info* rec = tables()->GetMapUnionPveDataInfo(nPlayPvpID)) mapId = rec->MapID();
        break;
    default: break;
    }
    nPlayMapID = mapId;
    _mapDataInfo* map = tables()->GetMapDataInfo(nPlayMapID);
    // An unknown map loads no atlases, though nPlayMapID has already taken the new value.
    if (!map) return;
    std::vector<_Game_Resource_Data*> rows;
    // The table is read by index until it returns null, so the first gap ends the list.
    for (int i = 0; _Game_Resource_Data* row = tables()->GetVecGameResourceInfo(i); ++i) rows.push_back(row);
    for (const AtlasFiles& atlas : SceneAtlases(rows, map->nSceneID, map->nDownloaded != 0, strWritePath))
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas.plist);
}

/*
 * Turns the ids of rewards and slots into things a screen can draw. LookUpThing copies name,
 * description and icon name out of one of three tables, KnownRewardIcons runs an award record
 * through it to get an ordered list with count texts, and MakeThingIcon builds a tile from one
 * such result. An id without a record comes back as nullopt and is left out, so later steps work
 * on found records alone.
 */
#include "screens/RewardIcons.h"

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

std::optional<ThingInfo> LookUpThing(ThingTable table, int id) {
    TablesManager* tables = Singleton<TablesManager>::instance();
    ThingInfo t;
    t.table = table;
    t.nID = id;
    switch (table) {
        case ThingTable::Weapon: {
            const _weapon_data_Info* w = tables->GetMapWeaponDataInfo(id);
            if (!w) return std::nullopt;
            t.strName = w->strName;
            t.strDesc = w->strCol38;
            t.strIcon = w->strIconPicture;
            return t;
        }
        case ThingTable::Skill: {
            const _skill_data_Info* s = tables->GetMapSkillDataInfo(id);
            if (!s) return std::nullopt;
            t.strName = s->strName;
            t.strDesc = s->strCol67;
            t.strIcon = s->strIconPicture;
            return t;
        }
        case ThingTable::Item: {
            const _item_data_Info* i = tables->GetMapItemDataInfo(id);
            if (!i) return std::nullopt;
            t.strName = i->strName;
            t.strDesc = i->strCol62;
            t.strIcon = i->strIconPicture;
            t.nItemKind = i->nItemKind;
            return t;
        }
    }
    // Reached only by a value outside the three enumerators, since each case above returns by
    // itself.
    return std::nullopt;
}

std::optional<ThingTable> TableOfSlotKind(int kind) {
    switch (kind) {
        case 1: return ThingTable::Weapon;
        case 2: return ThingTable::Skill;
        case 3:
        case 4:
        case 5: return ThingTable::Item;
        default: return std::nullopt;
    }
}

std::vector<RewardIcon> KnownRewardIcons(const _award_data_info& a) {
    std::vector<RewardIcon> out;
    for (const RewardPair& p : a.Pairs()) {
        // Both halves must be positive: the pair (12, 3) goes on and becomes "X3", while (12, 0)
        // and (0, 3) are skipped before any lookup.
        if (p.nItemID <= 0 || p.nCount <= 0) continue;
        if (auto t = LookUpThing(ThingTable::Item, p.nItemID))
            out.push_back({RewardEntry::Item, *t, "X" + Int2Str(p.nCount)});
    }
    struct Single {
        RewardEntry::Kind kind;
        ThingTable table;
        int id;
    };
    for (const Single& s : {Single{RewardEntry::Weapon, ThingTable::Weapon, a.nWeaponID},
                            Single{RewardEntry::ExtraItem, ThingTable::Item, a.nExtraItemID},
                            Single{RewardEntry::Skill, ThingTable::Skill, a.nSkillID}}) {
        // Here 0 alone means unset; another id goes to the lookup, which drops it when the table
        // has no such record.
        if (s.id == 0) continue;
        if (auto t = LookUpThing(s.table, s.id)) out.push_back({s.kind, *t, "X1"});
    }
    return out;
}

IconSprite* MakeThingIcon(const ThingInfo& thing, float iconScale) {
    IconSprite* icon = IconSprite::InitButtonFile("comm/backpack/backpack_box1.png", "comm/backpack/backpack_box1.png",
                                                  "comm/backpack/backpack_box1.png");
    if (!icon) return nullptr;
    icon->SetSpriteScale(iconScale);
    // Without an icon name the tile stays an empty box; it is still returned.
    if (!thing.strIcon.empty()) icon->SetIconPhoto(thing.strIcon.c_str(), false);
    return icon;
}

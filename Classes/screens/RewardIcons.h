#pragma once
// The things a reward or a backpack slot names — weapons, skills and items — as the screens show
// them: looked up in their tables, with the name, the description and the icon picture.
#include <optional>
#include <string>
#include <vector>

#include "foundation/tables/EconomyTables.h"
#include "ui/ButtonSprite.h"

enum class ThingTable { Weapon, Skill, Item };

struct ThingInfo {
    ThingTable table = ThingTable::Item;
    int nID = 0;
    std::string strName, strDesc, strIcon;
    int nItemKind = 0;  // the item table's kind (4 for clothes); 0 for weapons and skills
};

// The thing's record in its table, or nothing when the table has none.
std::optional<ThingInfo> LookUpThing(ThingTable table, int id);
// The table of a backpack slot's kind: 1 weapon, 2 skill, 3, 4 and 5 the item table.
std::optional<ThingTable> TableOfSlotKind(int kind);

// One entry of a reward panel: the thing and its count text.
struct RewardIcon {
    RewardEntry::Kind kind = RewardEntry::Item;
    ThingInfo thing;
    std::string strCount;  // "X" + count for the pairs, "X1" for the weapon, the item and the skill
};
// The pairs with an id and a count above 0, then the weapon, the item and the skill when set,
// each only when its table knows it; in that order.
std::vector<RewardIcon> KnownRewardIcons(const _award_data_info& award);

// An icon tile on the backpack's box picture with the thing's icon at the given scale; null when
// the box picture is missing.
IconSprite* MakeThingIcon(const ThingInfo& thing, float iconScale);
inline IconSprite* MakeRewardIcon(const RewardIcon& r, float iconScale) { return MakeThingIcon(r.thing, iconScale); }

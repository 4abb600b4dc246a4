#pragma once
// What the backpack shows, decided from the player record and the tables alone: the rows of a tab
// and the four attribute bars of a hero. The layer only draws the result.
#include <optional>
#include <vector>

namespace backpack {

// Tabs, which are also the ids of their buttons.
enum Tab { kClothesTab = 3, kWeaponsTab = 4, kItemsTab = 5, kSkillsTab = 6, kHeroesTab = 7 };
inline bool IsGoodsTab(int tab) { return tab >= kClothesTab && tab <= kSkillsTab; }

constexpr int kSlotCount = 100;  // inventory slots held; the backpack size may claim more

// The rows of a tab: slot indices (goods tabs) or hero ids (hero tab), then the free places.
struct TabRows {
    std::vector<int> tags;
    int freeRows = 0;
};
TabRows ListTab(int tab);

// The picture, name and description of the goods in a slot; empty texts when none.
struct GoodsText {
    const char* icon = nullptr;  // null: no record
    const char* name = "";
    const char* desc = "";
};
GoodsText SlotGoods(int slot);

// Percentages of the four bars (attack, defence, hit points, speed); a bar without a value is
// not shown. A full-bar value of 0 (or a speed delay of 100) gives an empty bar, not a division.
struct HeroBars {
    bool shown = false;  // false: no hero or no full-bar record, so no bars at all
    std::optional<float> percent[4];
};
HeroBars ComputeHeroBars(int heroId);

}  // namespace backpack

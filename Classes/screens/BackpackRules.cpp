/*
 * Turns the player record and the data tables into plain values for the screen: the rows of a tab,
 * the texts of one slot and the fill of a hero's bars. ListTab hands a goods tab to a walk over
 * the inventory slots and the hero tab to a walk over the owned hero ids. The slot indices it
 * returns for goods are what SlotGoods takes to find the picture and texts. Everything is read
 * from CPlayerData on each call and nothing is stored here, so a changed record shows only when
 * the caller asks again.
 */
#include "screens/BackpackRules.h"

#include <algorithm>

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace backpack {

namespace {

TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

// Positions in CPlayerData.nAttr: the backpack size here, the table ids of the worn weapon and
// clothes below.
constexpr int kSizeAttr = 27;
constexpr int kWeaponAttr = 15, kClothesAttr = 19;

// Whether a listed slot of the tab's kind has its record; kind 4 items are not shown on the items
// tab. Answers for slots of another kind: listed = false, known = true.
struct SlotFit {
    bool listed = false;
    bool known = true;
};
SlotFit FitTab(int tab, const _PlayerProductInfo& p) {
    TablesManager* t = Tables();
    switch (tab) {
        case kClothesTab:
            if (p.ntype != 4) return {};
            return {true, t->GetMapItemDataInfo(p.nid) != nullptr};
        case kWeaponsTab:
            if (p.ntype != 1) return {};
            return {true, t->GetMapWeaponDataInfo(p.nid) != nullptr};
        case kItemsTab: {
            if (p.ntype != 3 && p.ntype != 5) return {};
            const _item_data_Info* item = t->GetMapItemDataInfo(p.nid);
            if (!item) return {true, false};
            // A kind 4 item counts as known, so the listing skips it and goes on, whereas a
            // missing record ends it.
            return {item->nItemKind != 4, true};
        }
        case kSkillsTab:
            if (p.ntype != 2) return {};
            return {true, t->GetMapSkillDataInfo(p.nid) != nullptr};
        default: return {};
    }
}

TabRows ListGoods(int tab) {
    TabRows rows;
    const int size = CPlayerData.nAttr[kSizeAttr];
    for (int i = 0; i < size && i < kSlotCount; ++i) {
        const _PlayerProductInfo& p = CPlayerData.products[i];
        if (p.nstatus == 1 || p.nid == 0) continue;
        const SlotFit fit = FitTab(tab, p);
        if (!fit.known) break;  // a goods id the tables do not know ends the listing
        if (fit.listed) rows.tags.push_back(i);
    }
    // Free places are counted over the goods of every kind, including slots skipped above and
    // those after a break. Size 30 with 12 filled slots gives 18; size 120 with all 100 held slots
    // filled still gives 20.
    int occupied = 0;
    for (int i = 0; i < size && i < kSlotCount; ++i)
        if (CPlayerData.products[i].nid != 0) ++occupied;
    rows.freeRows = std::max(0, size - occupied);
    return rows;
}

TabRows ListHeroes() {
    TabRows rows;
    for (int id : CPlayerData.nOwnHeroID) {
        if (id == 0) continue;
        const _heroInfo* hero = Tables()->GetHeroInfo(id);
        if (!hero) break;
        if (hero->nHeroType != 0) continue;
        rows.tags.push_back(id);
    }
    return rows;
}

// value x 100 / full in integers; an empty bar for a full value that is not above 0.
float Percent(int value, int full) { return full > 0 ? float(value * 100 / full) : 0.0f; }

}  // namespace

TabRows ListTab(int tab) {
    if (IsGoodsTab(tab)) return ListGoods(tab);
    if (tab == kHeroesTab) return ListHeroes();
    return {};
}

// The returned pointers lead into the table records' own strings, so they last only as long as
// those records do.
GoodsText SlotGoods(int slot) {
    if (slot < 0 || slot >= kSlotCount) return {};
    const _PlayerProductInfo& p = CPlayerData.products[slot];
    TablesManager* t = Tables();
    switch (p.ntype) {
        case 1:
            if (const _weapon_data_Info* w = t->GetMapWeaponDataInfo(p.nid))
                return {w->strIconPicture.c_str(), w->strName.c_str(), w->strCol38.c_str()};
            break;
        case 2:
            if (const _skill_data_Info* s = t->GetMapSkillDataInfo(p.nid))
                return {s->strIconPicture.c_str(), s->strName.c_str(), s->strCol67.c_str()};
            break;
        case 3:
        case 4:
        case 5:
            if (const _item_data_Info* i = t->GetMapItemDataInfo(p.nid))
                return {i->strIconPicture.c_str(), i->strName.c_str(), i->strCol62.c_str()};
            break;
        default: break;
    }
    return {};
}

HeroBars ComputeHeroBars(int heroId) {
    HeroBars bars;
    const _heroInfo* hero = Tables()->GetHeroInfo(heroId);
    const _hero_attr_info* full = Tables()->GetMapHeroAttrInfo(1);
    if (!hero || !full) return bars;
    bars.shown = true;
    int attack = hero->nAttack;
    // Without a weapon record the bar shows the hero's own attack; without a clothes record the
    // defence bar stays unset, which is not the same as 0.
    if (const _weapon_data_Info* w = Tables()->GetMapWeaponDataInfo(CPlayerData.nAttr[kWeaponAttr]))
        attack += w->nAttack;
    bars.percent[0] = Percent(attack, full->nMaxAttack);
    if (const _item_data_Info* clothes = Tables()->GetMapItemDataInfo(CPlayerData.nAttr[kClothesAttr]))
        bars.percent[1] = Percent(clothes->nDefense, full->nMaxDefense);
    bars.percent[2] = Percent(hero->nHp, full->nMaxHp);
    // Speed is a delay, lower being faster, so both sides are turned round: a hero at 40 against a
    // full value of 20 gives 60 * 100 / 80 = 75.
    bars.percent[3] = Percent(100 - hero->nSpeed, 100 - full->nMaxSpeed);
    return bars;
}

}  // namespace backpack

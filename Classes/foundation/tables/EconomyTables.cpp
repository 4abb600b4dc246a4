/*
 * Binds columns of the economy CSV files to record fields and holds the rules that turn loaded
 * records into what the shop, recharge, reward and task code needs. The table specs are plain
 * constants built at start-up; column 0 is bound by none of them. The functions after them keep no
 * state and work on records passed in. Shop filtering reaches the weapon, item and skill tables
 * through a GoodsLookup argument, which TablesGoodsLookup fills with calls to the TablesManager
 * singleton.
 */
#include "foundation/tables/EconomyTables.h"

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

// The lambda is called on the spot, which keeps the alias R local to this one initializer, so the
// next table can reuse the name for its own record type.
const TableSpec<_chongzhi_data_Info> kChongzhiTable = [] {
    using R = _chongzhi_data_Info;
    return TableSpec<R>{"chongzhi.csv", "LoadChongzhiDataTables",
    {IntCol(1, &R::nPrice), IntCol(2, &R::nAmount), IntCol(3, &R::nBonus),
     TextCol(4, &R::strIcon), TextCol(5, &R::strIcon2), IntCol(6, &R::nVipRightsID),
     TextCol(7, &R::strCol7), IntCol(8, &R::nCategory), IntCol(9, &R::nCol9),
     TextCol(10, &R::strProductID), TextCol(11, &R::strDesc), TextCol(12, &R::strCol12)}};
}();

const TableSpec<_vip_right_data_Info> kVipRightsTable = [] {
    using R = _vip_right_data_Info;
    // The last argument puts 100 into nDiscount, a field that column 9 also writes, so which value
    // stays depends on the one applied last.
    return TableSpec<R>{"vip_quanxian.csv", "LoadVipRightsDataInfo",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), IntCol(3, &R::nCol3),
     IntCol(4, &R::nCol4), IntCol(5, &R::nGiftHeroID), IntCol(6, &R::nItemProductID),
     IntCol(7, &R::nWeaponProductID), IntCol(8, &R::nSkillProductID), IntCol(9, &R::nDiscount)},
    [](R& r) { r.nDiscount = 100; }};
}();

const TableSpec<_chongzhi_vip_Info> kChongzhiVipTable = [] {
    using R = _chongzhi_vip_Info;
    return TableSpec<R>{"chongzhi_vip.csv", "LoadChongzhiVipTable",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2), TextCol(3, &R::strCol3)}};
}();

const TableSpec<_shop_data_Info> kShopTable = [] {
    using R = _shop_data_Info;
    return TableSpec<R>{"product.csv", "LoadShopDataTables",
    {TextCol(1, &R::strName), IntCol(2, &R::nProductType), IntCol(3, &R::nGoodsID),
     IntCol(4, &R::nCol4), IntCol(5, &R::nCol5), IntCol(6, &R::nPrice),
     IntCol(7, &R::nHidden), IntCol(8, &R::nNeedLevel), IntCol(9, &R::nCol9),
     IntCol(10, &R::nNeedVipLevel), IntCol(11, &R::nOnSale), TextCol(12, &R::strDesc)}};
}();

const TableSpec<_tejia_product_info> kTejiaTable = [] {
    using R = _tejia_product_info;
    return TableSpec<R>{"tejia.csv", "LoadTejiaDataTables",
    {IntCol(1, &R::nGoodsType), IntCol(2, &R::nGoodsID), IntCol(3, &R::nCount),
     IntCol(4, &R::nPrice)}};
}();

const TableSpec<_exchange_data_info> kExchangeTable = [] {
    using R = _exchange_data_info;
    return TableSpec<R>{"exchange.csv", "LoadExchangeDataTables",
    {IntCol(1, &R::nPriceKind), IntCol(2, &R::nGoodsType), IntCol(3, &R::nGoodsID),
     IntCol(4, &R::nCount), IntCol(5, &R::nPrice1), IntCol(6, &R::nPrice2)}};
}();

// The five pairs from column `first` on.
template <class R>
static void addRewardPairs(std::vector<Column<R>>& cols, int first) {
    // IDs and counts alternate in the same order as the columns, so fields[k] belongs to column
    // first + k. With first = 2, nItemID1 comes from column 2 and nItemCount5 from column 11.
    // Reordering this array would silently load counts as IDs.
    int RewardPairFields::*fields[10] = {
        &RewardPairFields::nItemID1, &RewardPairFields::nItemCount1, &RewardPairFields::nItemID2,
        &RewardPairFields::nItemCount2, &RewardPairFields::nItemID3, &RewardPairFields::nItemCount3,
        &RewardPairFields::nItemID4, &RewardPairFields::nItemCount4, &RewardPairFields::nItemID5,
        &RewardPairFields::nItemCount5};
    for (int k = 0; k < 10; ++k) cols.push_back(IntCol<R>(first + k, fields[k]));
}

// Returns five pairs even when some are unused; NonEmptyRewardPairs drops those.
std::vector<RewardPair> RewardPairFields::Pairs() const {
    return {{nItemID1, nItemCount1}, {nItemID2, nItemCount2}, {nItemID3, nItemCount3},
            {nItemID4, nItemCount4}, {nItemID5, nItemCount5}};
}

const TableSpec<_award_data_info> kAwardTable = [] {
    using R = _award_data_info;
    std::vector<Column<R>> cols;
    // The pairs take columns 1 to 10, which is why the single rewards start at 11.
    addRewardPairs(cols, 1);
    cols.push_back(IntCol(11, &R::nWeaponID));
    cols.push_back(IntCol(12, &R::nExtraItemID));
    cols.push_back(IntCol(13, &R::nSkillID));
    return TableSpec<R>{"reward.csv", "LoadAwardDataTables", cols};
}();

const TableSpec<_signIn_award_info> kSignInTable = [] {
    using R = _signIn_award_info;
    return TableSpec<R>{"qiandao_reward.csv", "LoadSignInDataTables",
    {IntCol(1, &R::nCol1), TextCol(2, &R::strIcon), IntCol(3, &R::nCol3)}};
}();

const TableSpec<_login_award_info> kLoginAwardTable = [] {
    std::vector<Column<_login_award_info>> cols;
    addRewardPairs(cols, 1);
    return TableSpec<_login_award_info>{"denglu_reward.csv", "LoadLoginDataTables", cols};
}();

const TableSpec<_online_award_info> kOnlineAwardTable = [] {
    using R = _online_award_info;
    std::vector<Column<R>> cols = {IntCol(1, &R::nCol1)};
    // Column 1 is already taken by nCol1, so the pairs move up to columns 2 to 11.
    addRewardPairs(cols, 2);
    return TableSpec<R>{"huoyuedu_reward.csv", "LoadOnlineDataTables", cols};
}();

const TableSpec<_billboard_gift_info> kBillboardGiftTable = [] {
    using R = _billboard_gift_info;
    return TableSpec<R>{"billboard_gift.csv", "LoadBillBoardGiftDataInfo",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nCol2)}};
}();

const TableSpec<_task_data_info> kTaskTable = [] {
    using R = _task_data_info;
    return TableSpec<R>{"task.csv", "LoadTaskDataTables",
    {IntCol(1, &R::nCol1), IntCol(2, &R::nPveID)}};
}();

const TableSpec<_daytask_data_info> kDayTaskTable = [] {
    using R = _daytask_data_info;
    return TableSpec<R>{"task_daily.csv", "LoadDayTaskDataTables",
    {TextCol(1, &R::strName), TextCol(2, &R::strDesc), IntCol(3, &R::nCol3),
     IntCol(4, &R::nAwardID)}};
}();

// A pair needs both a non-zero ID and a non-zero count to stay; the order is kept.
std::vector<RewardPair> NonEmptyRewardPairs(const std::vector<RewardPair>& pairs) {
    std::vector<RewardPair> out;
    for (const RewardPair& p : pairs)
        if (p.nItemID != 0 && p.nCount != 0) out.push_back(p);
    return out;
}

// Item pairs come first, then weapon, extra item and skill, where an ID of 0 means no such reward.
// Pairs show their own count, so {7, 3} becomes "x3", while the single rewards have no count field
// and get a fixed "X1".
std::vector<RewardEntry> RewardDisplayList(const _award_data_info& a) {
    std::vector<RewardEntry> out;
    for (const RewardPair& p : NonEmptyRewardPairs(a.Pairs()))
        out.push_back({RewardEntry::Item, p.nItemID, "x" + Int2Str(p.nCount)});
    if (a.nWeaponID != 0) out.push_back({RewardEntry::Weapon, a.nWeaponID, "X1"});
    if (a.nExtraItemID != 0) out.push_back({RewardEntry::ExtraItem, a.nExtraItemID, "X1"});
    if (a.nSkillID != 0) out.push_back({RewardEntry::Skill, a.nSkillID, "X1"});
    return out;
}

// The result points at the same records as the input, so it must not outlive them. Null entries
// are skipped.
std::vector<_chongzhi_data_Info*> RechargePopupOffers(const std::vector<_chongzhi_data_Info*>& offers) {
    std::vector<_chongzhi_data_Info*> out;
    for (_chongzhi_data_Info* o : offers)
        if (o && o->nCategory == kRechargePopupCategory) out.push_back(o);
    return out;
}

std::string RechargeCellPicture(int number) { return "comm/chongzhi/recharge_" + Int2Str(number) + ".png"; }

std::vector<_chongzhi_data_Info*> RechargePageOffers(const std::vector<_chongzhi_data_Info*>& offers,
                                                     int chongzhiSwitch) {
    if (chongzhiSwitch == 0) return {};
    return offers;
}

// Discounts are spoken in tenths of the price, so multiples of ten lose their zero: 80 gives
// "购物8折", while 85 stays "购物85折".
std::string DiscountText(int d) { return "购物" + Int2Str(d % 10 == 0 ? d / 10 : d) + "折"; }

// The singleton is looked up when a lambda runs, not here, so building the lookup does not touch
// the tables.
GoodsLookup TablesGoodsLookup() {
    GoodsLookup g;
    g.weapon = [](int id) -> const _weapon_data_Info* {
        return Singleton<TablesManager>::instance()->GetMapWeaponDataInfo(id);
    };
    g.item = [](int id) -> const _item_data_Info* {
        return Singleton<TablesManager>::instance()->GetMapItemDataInfo(id);
    };
    g.skill = [](int id) -> const _skill_data_Info* {
        return Singleton<TablesManager>::instance()->GetMapSkillDataInfo(id);
    };
    return g;
}

// Products off sale or hidden are refused before the page is considered. After that the goods ID
// must resolve in the page's own table; an empty lookup function counts as not found. Only the
// Skills page also tests the product type.
bool ShopProductListed(const _shop_data_Info& p, const ShopPage& page, const GoodsLookup& goods) {
    if (p.nOnSale == 0 || p.nHidden != 0) return false;
    switch (page.kind) {
        case ShopPage::Weapons:
            return goods.weapon && goods.weapon(p.nGoodsID) != nullptr;
        case ShopPage::Props: {
            const _item_data_Info* it = goods.item ? goods.item(p.nGoodsID) : nullptr;
            // Kinds 1 and 3 are props and kind 2 is clothes, so an item of another kind appears on
            // neither page.
            return it && (it->nItemKind == 1 || it->nItemKind == 3);
        }
        case ShopPage::Clothes: {
            const _item_data_Info* it = goods.item ? goods.item(p.nGoodsID) : nullptr;
            return it && it->nItemKind == 2;
        }
        case ShopPage::Skills: {
            if (p.nProductType != 2) return false;
            const _skill_data_Info* s = goods.skill ? goods.skill(p.nGoodsID) : nullptr;
            return s && s->nSkillClass == page.nSkillClass;
        }
    }
    return false;
}

// Either level is enough: with needs of 10 and VIP 2, a role at level 3 with VIP 2 passes.
bool ShopProductAvailable(const _shop_data_Info& p, int roleLevel, int vipLevel) {
    return roleLevel >= p.nNeedLevel || vipLevel >= p.nNeedVipLevel;
}

PurchaseRefresh RefreshAfterPurchase(int kind) {
    if (kind == 2) return PurchaseRefresh::SkillShop;
    if (kind == 1 || kind == 3 || kind == 4 || kind == 5) return PurchaseRefresh::Shop;
    return PurchaseRefresh::None;
}

// Bit 1 reports new goods of type 1 or 4 and bit 2 new goods of type 2, so both together give 6.
unsigned NewGoodsPromptBits(const std::vector<_shop_data_Info*>& products, int oldLevel, int newLevel) {
    unsigned bits = 0;
    bool shop = false, skills = false;
    for (const _shop_data_Info* p : products) {
        // Only needs above oldLevel and up to newLevel count: going from 5 to 8 takes 6, 7 and 8,
        // but not 5, which was reached before. Without a level gain nothing passes.
        if (!p || p->nNeedLevel <= oldLevel || p->nNeedLevel > newLevel) continue;
        if (!shop && (p->nProductType == 1 || p->nProductType == 4)) {
            shop = true;
            bits |= 1u << 1;
        }
        if (!skills && p->nProductType == 2) {
            skills = true;
            bits |= 1u << 2;
        }
    }
    return bits;
}

// A stored ID of 0 means none yet and falls back to the first task, or to 0 when that is null.
int CurrentMainTaskID(int stored, const _task_data_info* first) {
    if (stored != 0) return stored;
    return first ? first->nID : 0;
}

// The day is used directly as the bit number, so days count from 0. The sign test comes first to
// keep negative days away from GetIntBit.
bool SignInDaySigned(unsigned bits, int day) { return day >= 0 && GetIntBit(bits, day) != 0; }

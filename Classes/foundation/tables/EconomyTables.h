#pragma once
// Economy and reward tables, and the rules the shop, recharge, gift, task and result screens apply
// to them. A reward pair is an item.csv id and a count; a pair with either value 0 is empty.
#include <functional>
#include <string>
#include <vector>

#include "foundation/StaticDataLoader.h"

struct _weapon_data_Info;

struct RewardPair {
    int nItemID = 0;
    int nCount = 0;
};

// Five reward pairs in consecutive columns, shared by reward.csv and the two daily gift lists.
struct RewardPairFields {
    int nItemID1 = 0;
    int nItemCount1 = 0;
    int nItemID2 = 0;
    int nItemCount2 = 0;
    int nItemID3 = 0;
    int nItemCount3 = 0;
    int nItemID4 = 0;
    int nItemCount4 = 0;
    int nItemID5 = 0;
    int nItemCount5 = 0;

    std::vector<RewardPair> Pairs() const;  // all five, in order, empty ones included
};
struct _item_data_Info;
struct _skill_data_Info;

struct _chongzhi_data_Info : TableRow {  // chongzhi.csv: one recharge offer
    int nPrice = 0;
    int nAmount = 0;
    int nBonus = 0;
    std::string strIcon;
    std::string strIcon2;
    int nVipRightsID = 0;
    std::string strCol7;
    int nCategory = 0;
    int nCol9 = 0;
    std::string strProductID;
    std::string strDesc;
    std::string strCol12;
};
extern const TableSpec<_chongzhi_data_Info> kChongzhiTable;

struct _vip_right_data_Info : TableRow {  // vip_quanxian.csv: the rights shown with an offer
    int nCol1 = 0;
    int nCol2 = 0;
    int nCol3 = 0;
    int nCol4 = 0;
    int nGiftHeroID = 0;
    int nItemProductID = 0;
    int nWeaponProductID = 0;
    int nSkillProductID = 0;
    int nDiscount = 100;
};
extern const TableSpec<_vip_right_data_Info> kVipRightsTable;

struct _chongzhi_vip_Info : TableRow {  // chongzhi_vip.csv
    int nCol1 = 0;
    int nCol2 = 0;
    std::string strCol3;
};
extern const TableSpec<_chongzhi_vip_Info> kChongzhiVipTable;

struct _shop_data_Info : TableRow {  // product.csv: goods of the shop and the skill shop
    std::string strName;
    int nProductType = 0;
    int nGoodsID = 0;
    int nCol4 = 0;
    int nCol5 = 0;
    int nPrice = 0;
    int nHidden = 0;
    int nNeedLevel = 0;
    int nCol9 = 0;
    int nNeedVipLevel = 0;
    int nOnSale = 0;
    std::string strDesc;
};
extern const TableSpec<_shop_data_Info> kShopTable;

struct _tejia_product_info : TableRow {  // tejia.csv: a daily special offer
    int nGoodsType = 0;
    int nGoodsID = 0;
    int nCount = 0;
    int nPrice = 0;
};
extern const TableSpec<_tejia_product_info> kTejiaTable;

struct _exchange_data_info : TableRow {  // exchange.csv: one castle exchange
    int nPriceKind = 0;
    int nGoodsType = 0;
    int nGoodsID = 0;
    int nCount = 0;
    int nPrice1 = 0;
    int nPrice2 = 0;
};
extern const TableSpec<_exchange_data_info> kExchangeTable;

struct _award_data_info : TableRow, RewardPairFields {  // reward.csv: one reward bundle (pairs 1 to 10)
    int nWeaponID = 0;
    int nExtraItemID = 0;
    int nSkillID = 0;
};
extern const TableSpec<_award_data_info> kAwardTable;

struct _signIn_award_info : TableRow {  // qiandao_reward.csv: one day of the monthly sign-in
    int nCol1 = 0;
    std::string strIcon;
    int nCol3 = 0;
};
extern const TableSpec<_signIn_award_info> kSignInTable;

struct _login_award_info : TableRow, RewardPairFields {  // denglu_reward.csv: the login gift of a day
};
extern const TableSpec<_login_award_info> kLoginAwardTable;

struct _online_award_info : TableRow, RewardPairFields {  // huoyuedu_reward.csv: pairs in 2 to 11
    int nCol1 = 0;
};
extern const TableSpec<_online_award_info> kOnlineAwardTable;

struct _billboard_gift_info : TableRow {  // billboard_gift.csv
    int nCol1 = 0;
    int nCol2 = 0;
};
extern const TableSpec<_billboard_gift_info> kBillboardGiftTable;

struct _task_data_info : TableRow {  // task.csv: one step of the main task chain
    int nCol1 = 0;
    int nPveID = 0;
};
extern const TableSpec<_task_data_info> kTaskTable;

struct _daytask_data_info : TableRow {  // task_daily.csv: one daily task
    std::string strName;
    std::string strDesc;
    int nCol3 = 0;
    int nAwardID = 0;
};
extern const TableSpec<_daytask_data_info> kDayTaskTable;

// ---------------------------------------------------------------- rules

// The non-empty pairs, in order, of the pairs given.
std::vector<RewardPair> NonEmptyRewardPairs(const std::vector<RewardPair>& pairs);

// One entry of a reward display: an icon and its count text.
struct RewardEntry {
    enum Kind { Item, Weapon, ExtraItem, Skill };
    Kind kind = Item;
    int nID = 0;
    std::string strCount;  // "x" + count for pairs, "X1" for the single goods
};
// Pairs 1 to 5 that are not empty, then the weapon, the extra item and the skill when set.
std::vector<RewardEntry> RewardDisplayList(const _award_data_info& award);

constexpr int kRechargePopupCategory = 16;
// The offers of the recharge popup (category 16), in ascending id order; cell n (from 1) shows
// RechargeCellPicture(n).
std::vector<_chongzhi_data_Info*> RechargePopupOffers(const std::vector<_chongzhi_data_Info*>& offers);
std::string RechargeCellPicture(int number);
// The recharge pages of the shop, the skill shop and the tavern list every offer, and only while
// the recharge switch is on.
std::vector<_chongzhi_data_Info*> RechargePageOffers(const std::vector<_chongzhi_data_Info*>& offers,
                                                     int chongzhiSwitch);
// "购物" + the discount (tenths when a multiple of 10) + "折": 90 -> 购物9折, 85 -> 购物85折.
std::string DiscountText(int nDiscount);

// The pages of the shop and the skill shop.
struct ShopPage {
    enum Kind { Weapons, Props, Clothes, Skills };
    Kind kind = Weapons;
    int nSkillClass = 0;  // Skills only: the skill class the page lists
};
// How a product's goods are looked up; an absent entry means "not such goods".
struct GoodsLookup {
    std::function<const _weapon_data_Info*(int)> weapon;
    std::function<const _item_data_Info*(int)> item;
    std::function<const _skill_data_Info*(int)> skill;
};
GoodsLookup TablesGoodsLookup();  // the lookups of the table manager
// On sale, not hidden, and its goods belong to the page.
bool ShopProductListed(const _shop_data_Info& product, const ShopPage& page, const GoodsLookup& goods);
// Available from the role level, or from the VIP level whatever the role level; an unavailable
// cell shows kShopLockPicture instead of the goods.
bool ShopProductAvailable(const _shop_data_Info& product, int roleLevel, int vipLevel);
inline constexpr const char* kShopLockPicture = "comm/backpack/backpack_box0_lock.png";

enum class PurchaseRefresh { None, Shop, SkillShop };
PurchaseRefresh RefreshAfterPurchase(int productType);

// Prompt bits raised by a level rise from oldLevel to newLevel: bit 1 (shop) for the first product
// of kind 1 or 4, bit 2 (skill shop) for the first of kind 2, whose level lies in (old, new].
unsigned NewGoodsPromptBits(const std::vector<_shop_data_Info*>& products, int oldLevel, int newLevel);

// The current main task: the stored id, or the first task row's id when none is stored yet
// (0 without tasks).
int CurrentMainTaskID(int storedTaskID, const _task_data_info* firstTask);

// The sign-in screen shows the first 30 rows; the online gift screen the first six.
constexpr int kSignInDays = 30;
constexpr int kOnlineGiftRows = 6;
constexpr int kOnlineGiftMinutes[kOnlineGiftRows] = {30, 60, 90, 120, 150, 180};
// Day cell i (from 0) is signed when bit i of the sign-in word is set.
bool SignInDaySigned(unsigned signInBits, int day);

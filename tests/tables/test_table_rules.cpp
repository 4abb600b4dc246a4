// The screen rules that sit beside the economy, guide and text tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/TablesManager.h"

namespace {

// Builds an award row from a short list of id and count pairs plus the three single goods. The
// pairs land in the numbered fields in the order given, a sixth or later pair is dropped, and pair
// fields not given stay as the struct initialises them.
_award_data_info award(std::vector<RewardPair> pairs, int weapon = 0, int item = 0, int skill = 0) {
    _award_data_info a;
    // The numbered members can't be indexed, so these two arrays of pointers let the loop reach
    // them. They point into the local row and are used only before it is returned.
    int* ids[5] = {&a.nItemID1, &a.nItemID2, &a.nItemID3, &a.nItemID4, &a.nItemID5};
    int* counts[5] = {&a.nItemCount1, &a.nItemCount2, &a.nItemCount3, &a.nItemCount4, &a.nItemCount5};
    for (size_t i = 0; i < pairs.size() && i < 5; ++i) {
        *ids[i] = pairs[i].nItemID;
        *counts[i] = pairs[i].nCount;
    }
    a.nWeaponID = weapon;
    a.nExtraItemID = item;
    a.nSkillID = skill;
    return a;
}

// Flattens a display list into one string so a case can compare order, kinds and counts at once.
// No separator is added before strCount, because that text brings its own x or X: kind 0, id 300
// and "x5" give "0:300x5 ". An empty list gives an empty string.
std::string describe(const std::vector<RewardEntry>& list) {
    std::string s;
    for (const RewardEntry& e : list) s += std::to_string(e.kind) + ":" + std::to_string(e.nID) + e.strCount + " ";
    return s;
}

// The defaults describe a product that is on sale, not hidden, and needs level 1 and VIP 0, so a
// case spells out just the values it varies.
_shop_data_Info product(int type, int goods, int sale = 1, int hidden = 0, int level = 1, int vip = 0) {
    _shop_data_Info p;
    p.nProductType = type;
    p.nGoodsID = goods;
    p.nOnSale = sale;
    p.nHidden = hidden;
    p.nNeedLevel = level;
    p.nNeedVipLevel = vip;
    return p;
}

// Goods of a small fixture: weapon 1; items 10 (kind 1), 11 (kind 2), 12 (kind 3), 13 (kind 4);
// skills 20 (class 1), 21 (class 2).
struct Goods {
    // The maps are keyed by goods id. The lookups hand out addresses of the mapped rows, which
    // std::map keeps valid when other rows are inserted.
    std::map<int, _weapon_data_Info> weapons;
    std::map<int, _item_data_Info> items;
    std::map<int, _skill_data_Info> skills;
    Goods() {
        weapons[1].nID = 1;
        // The element type of the list is deduced from the first entry, so that one must name
        // std::pair and the rest can be bare braces. The id is set as the map key; the row itself
        // receives just its kind.
        for (auto [id, kind] : {std::pair{10, 1}, {11, 2}, {12, 3}, {13, 4}}) items[id].nItemKind = kind;
        skills[20].nSkillClass = 1;
        skills[21].nSkillClass = 2;
    }
    // Serves the three maps alike. It uses find and not operator[], which would insert a row for
    // an unknown id and make missing goods look present; an unknown id gives null instead.
    template <class M>
    static auto find(M& m, int id) -> decltype(&m.begin()->second) {
        auto it = m.find(id);
        return it == m.end() ? nullptr : &it->second;
    }
    GoodsLookup lookup() {
        // The lambdas capture this, so the Goods object must outlive the returned lookup and stay
        // at the same address while it is in use.
        return {[this](int id) -> const _weapon_data_Info* { return find(weapons, id); },
                [this](int id) -> const _item_data_Info* { return find(items, id); },
                [this](int id) -> const _skill_data_Info* { return find(skills, id); }};
    }
};

}  // namespace

// Filled pairs come first as kind 0, then the weapon as kind 1, the extra item as kind 2 and the
// skill as kind 3. Pairs show their count after a small x, while single goods show a fixed X1. A
// single good with id 0 adds no entry.
TEST(TableRules, RewardDisplayShowsFilledPairsThenSingleGoods) {
    struct Case {
        _award_data_info a;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // pair 2 empty, pair 3 filled: 1 and 3 in order, no gap entry
        {award({{300, 5}, {0, 0}, {302, 2}}), "0:300x5 0:302x2 "},
        {award({{300, 0}, {0, 7}}), ""},  // an id or a count of 0 is an empty pair
        {award({{301, 1}}, 4, 105, 1100), "0:301x1 1:4X1 2:105X1 3:1100X1 "},
        {award({}, 0, 0, 2000), "3:2000X1 "},
        {award({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), "0:1x1 0:2x2 0:3x3 0:4x4 0:5x5 "},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(RewardDisplayList(c.a)), c.shown);
}

// One trailing zero is dropped and other values are printed whole: 90 gives 9 and 85 stays 85.
// Just a single zero goes, so 100 gives 10 and not 1.
TEST(TableRules, DiscountText) {
    const std::vector<std::pair<int, std::string>> cases = {
        {90, "购物9折"}, {85, "购物85折"}, {100, "购物10折"}, {50, "购物5折"}, {5, "购物5折"}};
    for (const auto& [d, text] : cases) EXPECT_EQ(DiscountText(d), text) << d;
}

TEST(TableRules, RechargeListings) {
    std::vector<_chongzhi_data_Info> offers(4);
    // The popup takes the offers of category 16, here the first and third, which carry ids 1 and 3
    // and keep their table order. Page 1 takes all four whatever their category, and page 0 takes
    // none.
    int categories[4] = {16, 0, 16, 3};
    for (int i = 0; i < 4; ++i) {
        offers[i].nID = i + 1;
        offers[i].nCategory = categories[i];
    }
    std::vector<_chongzhi_data_Info*> list;
    for (auto& o : offers) list.push_back(&o);
    auto popup = RechargePopupOffers(list);
    ASSERT_EQ(popup.size(), 2u);
    EXPECT_EQ(popup[0]->nID, 1);
    EXPECT_EQ(popup[1]->nID, 3);
    EXPECT_EQ(RechargeCellPicture(2), "comm/chongzhi/recharge_2.png");
    EXPECT_EQ(RechargePageOffers(list, 1).size(), 4u);
    EXPECT_TRUE(RechargePageOffers(list, 0).empty());
}

TEST(TableRules, ShopListing) {
    Goods goods;
    GoodsLookup g = goods.lookup();
    const ShopPage weapons{ShopPage::Weapons}, props{ShopPage::Props}, clothes{ShopPage::Clothes};
    // The second value of a skills page is the skill class it shows, matched against nSkillClass
    // of the goods the product points to.
    const ShopPage skills1{ShopPage::Skills, 1}, skills2{ShopPage::Skills, 2};
    struct Case {
        _shop_data_Info p;
        ShopPage page;
        bool listed;
    };
    // Listing needs the sale flag set, the hidden flag clear and goods that the lookup finds. The
    // goods' own row then picks the page: item kinds 1 and 3 go to props and kind 2 to clothes.
    const std::vector<Case> cases = {
        {product(1, 1), weapons, true},
        {product(1, 1, 1, 1), weapons, false},  // on sale but hidden
        {product(1, 1, 0), weapons, false},     // not on sale
        {product(1, 2), weapons, false},        // no such weapon
        {product(3, 10), props, true},
        {product(3, 12), props, true},
        {product(3, 11), props, false},
        {product(4, 11), clothes, true},
        {product(3, 13), props, false},  // item kind 4 belongs to no page
        {product(2, 20), skills1, true},
        {product(2, 20), skills2, false},
        {product(5, 21), skills2, false},  // a skill sold as another kind is not skill-shop goods
        {product(2, 21), skills2, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ShopProductListed(cases[i].p, cases[i].page, g), cases[i].listed) << "case " << i;
}

// Either requirement is enough and both limits are inclusive. With level 20 and VIP 3 needed, a
// level 5 role gets in at VIP 3 but not at VIP 2, and a level 20 role gets in at VIP 0.
TEST(TableRules, ShopAvailability) {
    struct Case {
        int needLevel, needVip, level, vip;
        bool available;
    };
    const std::vector<Case> cases = {
        {20, 3, 5, 3, true},  // the VIP level opens it whatever the role level
        {20, 3, 5, 2, false},
        {20, 3, 20, 0, true},
        {1, 0, 1, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopProductAvailable(product(1, 1, 1, 0, c.needLevel, c.needVip), c.level, c.vip), c.available)
            << c.needLevel << "/" << c.needVip << " for " << c.level << "/" << c.vip;
}

// Kind 2 refreshes the skill shop and kinds 1, 3, 4 and 5 the ordinary shop. Values just outside
// that range, 0, 6 and -1, refresh nothing.
TEST(TableRules, RefreshByKind) {
    const std::vector<std::pair<int, PurchaseRefresh>> cases = {
        {1, PurchaseRefresh::Shop},      {2, PurchaseRefresh::SkillShop}, {3, PurchaseRefresh::Shop},
        {4, PurchaseRefresh::Shop},      {5, PurchaseRefresh::Shop},      {0, PurchaseRefresh::None},
        {6, PurchaseRefresh::None},      {-1, PurchaseRefresh::None}};
    for (const auto& [kind, refresh] : cases) EXPECT_EQ(RefreshAfterPurchase(kind), refresh) << kind;
}

TEST(TableRules, NewGoodsAfterLevelRise) {
    std::vector<_shop_data_Info> rows = {product(3, 0, 1, 0, 6), product(1, 0, 1, 0, 8), product(2, 0, 1, 0, 9),
                                         product(4, 0, 1, 0, 12)};
    std::vector<_shop_data_Info*> list;
    for (auto& r : rows) list.push_back(&r);
    struct Case {
        int from, to;
        unsigned bits;
    };
    // The range excludes the old level and includes the new one. Kinds 1 and 4 share bit 1, so
    // going from 5 to 12 passes all four rows yet sets two bits.
    const std::vector<Case> cases = {
        {5, 7, 0},                    // only a kind-3 product in range
        {5, 8, 1u << 1},              // kind 1 at 8: the shop
        {8, 9, 1u << 2},              // 8 is not above the old level; kind 2 at 9: the skill shop
        {5, 12, (1u << 1) | (1u << 2)},
        {11, 12, 1u << 1},            // kind 4
        {12, 20, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NewGoodsPromptBits(list, c.from, c.to), c.bits) << c.from << "->" << c.to;
}

// An id of 0 stands for no current task and falls back to the first row's id; another id is
// returned unchanged. Without a first row the result stays 0.
TEST(TableRules, MainTaskStartsAtTheFirstRow) {
    _task_data_info first;
    first.nID = 4;
    EXPECT_EQ(CurrentMainTaskID(0, &first), 4);
    EXPECT_EQ(CurrentMainTaskID(9, &first), 9);
    EXPECT_EQ(CurrentMainTaskID(0, nullptr), 0);
}

// Day n is bit n counted from 0, so 0b101 marks days 0 and 2. Days 32 and -1 have to be refused
// before shifting, since C++ leaves such shifts of a 32-bit value undefined.
TEST(TableRules, SignInDays) {
    EXPECT_TRUE(SignInDaySigned(0b101u, 0));
    EXPECT_FALSE(SignInDaySigned(0b101u, 1));
    EXPECT_TRUE(SignInDaySigned(0x80000000u, 31));
    EXPECT_FALSE(SignInDaySigned(0xFFFFFFFFu, 32));
    EXPECT_FALSE(SignInDaySigned(0xFFFFFFFFu, -1));
}

TEST(TableRules, GuideSpotPlacement) {
    const float W = 1280, H = 720;
    struct Case {
        int anchor, x, y, popup, finish;
        float s, tv;
        float ex, ey;
    };
    // The result is the anchor point plus the offset times s. Anchor 0 is the centre, 1 to 4 are
    // the corners (0,0), (W,0), (0,H) and (W,H), and 5 is the middle of the x = W edge. A popup
    // value of 1 stretches the offset by 1.1, so 100 becomes 110. Finish kind 2 subtracts tv times
    // s: in the last row y is 360 - 20 * 0.5 = 350.
    const std::vector<Case> cases = {
        {1, 100, 50, 1, 1, 1.0f, 0, 110, 55},
        {0, 10, -20, 0, 0, 2.0f, 29, 640 + 20, 360 - 40},
        {2, -60, 60, 0, 2, 1.0f, 29, 1280 - 60, 60 - 29},  // finish kind 2 lowers the spot
        {3, 5, -5, 0, 1, 1.0f, 29, 5, 715},
        {4, -5, -5, 0, 0, 1.0f, 0, 1275, 715},
        {5, -10, 0, 0, 2, 0.5f, 20, 1275, 350},
    };
    for (const Case& c : cases) {
        _guide_info g;
        g.nAnchor = c.anchor;
        g.nPosX = c.x;
        g.nPosY = c.y;
        g.nPopupScale = c.popup;
        g.nFinishKind = c.finish;
        auto p = GuideSpotPosition(g, W, H, c.s, c.tv);
        ASSERT_TRUE(p.has_value()) << "anchor " << c.anchor;
        EXPECT_NEAR(p->x, c.ex, 1e-3) << "anchor " << c.anchor;
        EXPECT_NEAR(p->y, c.ey, 1e-3) << "anchor " << c.anchor;
    }
    // An anchor outside 0 to 5 yields no position at all, not a default point, so a caller must
    // test the optional before using it.
    for (int anchor : {6, -1, 99}) {
        _guide_info g;
        g.nAnchor = anchor;
        EXPECT_FALSE(GuideSpotPosition(g, W, H, 1, 0).has_value()) << anchor;
    }
}

TEST(TableRules, FinalGuideStepHasAOneCharacterMask) {
    _guide_info g;
    g.strMaskPicture = "x";
    EXPECT_TRUE(g.IsFinalStep());
    g.strMaskPicture = "";
    EXPECT_FALSE(g.IsFinalStep());
    g.strMaskPicture = "guide_mask";
    EXPECT_FALSE(g.IsFinalStep());
}

TEST(TableRules, SensitiveWordSearch) {
    std::vector<_chat_key_words> words(3);
    words[0].strWord = "管理员";
    words[1].strWord = "GM";
    // A blank word needs its own check, because std::string::find reports an empty string at
    // position 0 of whatever text it searches, and such a row would then refuse everything.
    words[2].strWord = "";  // a row with only a key
    std::vector<_chat_key_words*> list;
    for (auto& w : words) list.push_back(&w);
    const std::vector<std::pair<std::string, bool>> cases = {
        {"我是管理员", true},      {"超级管理员大人", true},  // inside a longer text
        {"gm", false},              // case-sensitive
        {"GMT", true},              // inside a longer word
        {"管理", false},            // a word longer than the text never matches
        {"你好", false},            // the empty word matches nothing
        {"", false},
    };
    for (const auto& [text, found] : cases) EXPECT_EQ(ContainsKeyWord(list, text), found) << text;
    EXPECT_FALSE(ContainsKeyWord({}, "管理员"));
}

TEST(TableRules, PromptMarks) {
    _prompt_info m;
    m.nEffectID = 1300;
    m.nPosX = 100;
    m.nPosY = -40;
    // Ids 3 and 10 sit on either side of the ids tested below, 4 and 9, and ignore the row's
    // nEffectID in favour of the default.
    for (int bit : {0, 3, 10, 12, 19}) {
        m.nID = bit;
        EXPECT_EQ(PromptEffectID(m), kDefaultPromptEffect) << bit;
    }
    for (int bit : {4, 9}) {
        m.nID = bit;
        EXPECT_EQ(PromptEffectID(m), 1300) << bit;
    }
    m.nID = 1;
    // Offsets are multiplied by the scale and, for id 1, added to the point (0, 720): x is 100 * 2
    // = 200 and y is 720 - 40 * 2 = 640. Id 12 adds the same offsets to (640, 360).
    ScreenPoint p = PromptPosition(m, 1280, 720, 2);
    EXPECT_FLOAT_EQ(p.x, 200);
    EXPECT_FLOAT_EQ(p.y, 640);
    m.nID = 12;  // from the centre
    p = PromptPosition(m, 1280, 720, 2);
    EXPECT_FLOAT_EQ(p.x, 840);
    EXPECT_FLOAT_EQ(p.y, 280);
}

// A popup with no row has no level limit and opens at level 1. With a row, the open level itself
// already counts.
TEST(TableRules, PopupOpenLevel) {
    _build_data_info row;
    row.nOpenLevel = 10;
    EXPECT_TRUE(PopupOpens(nullptr, 1));
    EXPECT_FALSE(PopupOpens(&row, 9));
    EXPECT_TRUE(PopupOpens(&row, 10));
}

// The button needs both a row and a set flag, so a missing row hides it. The link does not fail in
// that case but falls back to the built-in one.
TEST(TableRules, ShareRow) {
    _share_url row;
    row.nID = kShareRowID;
    row.strUrl = "https://share.example/t";
    row.nShowButton = 0;
    EXPECT_FALSE(ShowShareButton(&row));
    row.nShowButton = 1;
    EXPECT_TRUE(ShowShareButton(&row));
    EXPECT_FALSE(ShowShareButton(nullptr));
    EXPECT_EQ(ShareLink(&row, "builtin"), "https://share.example/t");
    EXPECT_EQ(ShareLink(nullptr, "builtin"), "builtin");
}

TEST(TableRules, AtlasesOfAScene) {
    std::vector<_Game_Resource_Data> rows(4);
    struct R {
        int scene;
        const char* name;
        // For scene 1 the rows a and d qualify: b has load flag 0 and c belongs to scene 2. Flag 2
        // loads just as flag 1 does.
        int flag;
    } given[4] = {{1, "a", 1}, {1, "b", 0}, {2, "c", 1}, {1, "d", 2}};
    std::vector<_Game_Resource_Data*> list;
    for (int i = 0; i < 4; ++i) {
        rows[i].nSceneID = given[i].scene;
        rows[i].strResName = given[i].name;
        rows[i].nLoadFlag = given[i].flag;
        list.push_back(&rows[i]);
    }
    auto packaged = SceneAtlases(list, 1, false, "/w/");
    ASSERT_EQ(packaged.size(), 2u);
    EXPECT_EQ(packaged[0].plist, "data/res/resources/a.plist");
    EXPECT_EQ(packaged[0].png, "data/res/resources/a.png");
    EXPECT_EQ(packaged[1].png, "data/res/resources/d.png");
    auto downloaded = SceneAtlases(list, 2, true, "/w/");
    ASSERT_EQ(downloaded.size(), 1u);
    // The writable path is joined with a slash of its own, so a path that already ends in one
    // gives a double slash.
    EXPECT_EQ(downloaded[0].plist, "/w//data/res/resources/c.plist");
    EXPECT_TRUE(SceneAtlases(list, 3, false, "").empty());

    // A downloaded table cannot point the atlas lookup outside its folder.
    rows[0].strResName = "../../etc/secret";
    // Rows 0 and 3 are the two that scene 1 listed above, so the empty result shows that both the
    // climbing name and the absolute name are dropped.
    rows[3].strResName = "/abs";
    EXPECT_TRUE(SceneAtlases(list, 1, false, "").empty());
}

// List order decides between rows sharing a key: v1 is held by ids 1 and 2, and id 2 is returned.
// An unknown key gives null.
TEST(TableRules, UpgradeByKeyTakesTheLaterRow) {
    std::vector<_upgrade_data_info> rows(3);
    rows[0].nID = 1;
    rows[0].strKey = "v1";
    rows[1].nID = 2;
    rows[1].strKey = "v1";
    rows[2].nID = 3;
    rows[2].strKey = "v2";
    std::vector<_upgrade_data_info*> list = {&rows[0], &rows[1], &rows[2]};
    ASSERT_NE(FindUpgradeByKey(list, "v1"), nullptr);
    EXPECT_EQ(FindUpgradeByKey(list, "v1")->nID, 2);
    EXPECT_EQ(FindUpgradeByKey(list, "v2")->nID, 3);
    EXPECT_EQ(FindUpgradeByKey(list, "v3"), nullptr);
}

// Column maps of the record tables: one generated full-width row per table must land every column
// in its field; short rows keep their starting values; spawn groups sit at their offsets.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "foundation/TablesManager.h"

namespace {

// The value written into column c of a generated row: unique per column, numeric so that int and
// text fields can both be told apart.
int cellValue(int col) { return 1000 + col; }

// Builds one row as file text: the key in column 0, then a value for each column up to width - 1,
// with a comma after every cell, the last included. generatedRow(7, 3) gives "7,1001,1002," and a
// newline. The width counts the key column.
std::string generatedRow(int key, int width) {
    std::string line = std::to_string(key) + ",";
    for (int c = 1; c < width; ++c) line += std::to_string(cellValue(c)) + ",";
    return line + "\n";
}

// Runs text through the real loader and the table's own layout, then returns copies of the
// records, so the results do not depend on the table and loader, which end with this call.
template <class R>
std::vector<R> fill(const TableSpec<R>& layout, const std::string& text) {
    CStaticDataLoader rows;
    rows.LoadStaticText(text);
    Table<R> table(layout);
    table.Fill(rows);
    std::vector<R> out;
    // By id, so that map-only tables come out too; the order is the same as the list's.
    for (const auto& [id, r] : table.Map()) out.push_back(*r);
    // A layout outside the map has its records only in the list. Reading the list just in that
    // case keeps a record held in both from being returned twice.
    if (!layout.inMap)
        for (R* r : table.List()) out.push_back(*r);
    return out;
}

// Every column from 1 to width - 1 is mapped exactly once (except the ones the table leaves unread),
// and nothing is mapped beyond the width.
template <class R>
void expectEveryColumnOnce(const TableSpec<R>& layout, int width, std::set<int> unread = {}) {
    // Counts how many layout entries name each column, so a column mapped twice shows as 2 and a
    // forgotten one as 0.
    std::map<int, int> seen;
    for (const Column<R>& c : layout.columns) ++seen[c.col];
    // Starts at 1 because column 0 holds the id, which expectFields checks through nID.
    for (int c = 1; c < width; ++c) {
        // An unread column must have no entry at all, so mapping one later fails here until it is
        // taken out of the unread set.
        int expected = unread.count(c) ? 0 : 1;
        EXPECT_EQ(seen[c], expected) << layout.file << " column " << c;
    }
    // Reading seen[c] above inserted a zero entry for each missing column, so the last key is at
    // least width - 1 by now. This check can therefore fail only through a column past the row's
    // end.
    EXPECT_EQ(seen.rbegin()->first, width - 1) << layout.file << " maps a column beyond its last";
}

// A pointer to either an int or a text member, so that one list can mix both kinds. Flags with a b
// prefix go in as ints too, since the variant has no bool alternative.
template <class R>
using Field = std::variant<int R::*, std::string R::*>;

// Checks that each listed column of a generated row reaches the given field. Column 31 of the hero
// row holds 1031, so strPicture must be "1031"; a layout shifted by one column would put a
// neighbour's number there, and the failure message names the file and column.
template <class R>
void expectFields(const TableSpec<R>& layout, int width, const std::vector<std::pair<int, Field<R>>>& fields) {
    // A heading line goes in front of the data row, and exactly one record must come out, so the
    // heading must not turn into a record of its own.
    std::vector<R> recs = fill(layout, "header,row,\n" + generatedRow(7, width));
    ASSERT_EQ(recs.size(), 1u) << layout.file;
    const R& r = recs[0];
    EXPECT_EQ(r.nID, 7);
    // The kind of member pointer picks the comparison: an int field must equal the number, a text
    // field its decimal digits.
    for (const auto& [col, f] : fields) {
        if (std::holds_alternative<int R::*>(f))
            EXPECT_EQ(r.*std::get<int R::*>(f), cellValue(col)) << layout.file << " column " << col;
        else
            EXPECT_EQ(r.*std::get<std::string R::*>(f), std::to_string(cellValue(col)))
                << layout.file << " column " << col;
    }
    // Raw columns stay addressable by number whatever field they fill.
    EXPECT_EQ(r.ColInt(width - 1), cellValue(width - 1));
}

}  // namespace

// Each number is the full row width with the id column included, so 40 for the heroes means
// columns 1 to 39. A column added to a table needs both a layout entry and a higher width here.
// This test counts entries only; the tests after it check which field a column fills.
TEST(ColumnMaps, EveryColumnOfEveryTableIsMappedOnce) {
    expectEveryColumnOnce(kHeroTable, 40);
    expectEveryColumnOnce(kHeroAttrTable, 5);
    expectEveryColumnOnce(kWeaponTable, 39);
    expectEveryColumnOnce(kSkillTable, 68);
    expectEveryColumnOnce(kItemTable, 63);
    expectEveryColumnOnce(kObstacleTable, 28);
    expectEveryColumnOnce(kHpTable, 6);
    expectEveryColumnOnce(kLevelTable, 2);
    expectEveryColumnOnce(kPvpExpTable, 9);
    expectEveryColumnOnce(kMapTable, 8);
    expectEveryColumnOnce(kSceneTable, 7);
    expectEveryColumnOnce(kSceneSizeTable, 3);
    expectEveryColumnOnce(kPvpTable, 163);
    expectEveryColumnOnce(kUnionPvpTable, 162);
    expectEveryColumnOnce(kPveTable, 170);
    expectEveryColumnOnce(kPveLilianTable, 155);
    expectEveryColumnOnce(kPpveTable, 164);
    expectEveryColumnOnce(kUnionPveTable, 162);
    expectEveryColumnOnce(kBossBattleTable, 162);
    expectEveryColumnOnce(kBossTimeTable, 3);
    expectEveryColumnOnce(kPveLevelTable, 2);
    expectEveryColumnOnce(kWeaponPositionTable, 10);
    // Column 1 of this table is deliberately expected to have no entry, while columns 2 to 8 must
    // each have one.
    expectEveryColumnOnce(kDefenseWeaponTable, 9, {1});
    expectEveryColumnOnce(kDropTable, 14);
    expectEveryColumnOnce(kChongzhiTable, 13);
    expectEveryColumnOnce(kVipRightsTable, 10);
    expectEveryColumnOnce(kChongzhiVipTable, 4);
    expectEveryColumnOnce(kShopTable, 13);
    expectEveryColumnOnce(kTejiaTable, 5);
    expectEveryColumnOnce(kExchangeTable, 7);
    expectEveryColumnOnce(kAwardTable, 14);
    expectEveryColumnOnce(kSignInTable, 4);
    expectEveryColumnOnce(kLoginAwardTable, 11);
    expectEveryColumnOnce(kOnlineAwardTable, 12);
    expectEveryColumnOnce(kBillboardGiftTable, 3);
    expectEveryColumnOnce(kTaskTable, 3);
    expectEveryColumnOnce(kDayTaskTable, 5);
    expectEveryColumnOnce(kGuideTable, 16);
    expectEveryColumnOnce(kDialogTable, 2);
    expectEveryColumnOnce(kGameTalkTable, 2);
    expectEveryColumnOnce(kQuickWordsTable, 2);
    expectEveryColumnOnce(kKeyWordsTable, 2);
    expectEveryColumnOnce(kLoadingTipTable, 2);
    expectEveryColumnOnce(kHelpTable, 3);
    expectEveryColumnOnce(kPromptTable, 5);
    expectEveryColumnOnce(kBuildTable, 4);
    expectEveryColumnOnce(kShareTable, 3);
    expectEveryColumnOnce(kGameResourceTable, 4);
    expectEveryColumnOnce(kCreateMapResourceTable, 3);
    expectEveryColumnOnce(kUpgradeTable, 3);
    expectEveryColumnOnce(kUnionIconTable, 2);
}

// The named fields on both sides of every run of carried columns, where an offset slip shows first.
TEST(ColumnMaps, UnitTablesLandInTheirFields) {
    using H = _heroInfo;
    // Two swapped columns would pass the counting test above and fail only in lists like this one.
    // Fields named by number are expected at that very column, such as nCol25 at 25, and the last
    // column, 39, is listed to pin the end of the row.
    expectFields<H>(kHeroTable, 40,
                    {{1, &H::strName}, {3, &H::nHeroType}, {7, &H::nWeaponID}, {9, &H::nSpeed},
                     {11, &H::nChaseChance}, {12, &H::nSearchRange}, {15, &H::nWalkFrames},
                     {16, &H::bWeaponAnim}, {20, &H::bCentreParts}, {21, &H::nAttack}, {22, &H::nSpriteKind},
                     {25, &H::nCol25}, {27, &H::nOpenVipLevel}, {30, &H::strHeadPicture}, {31, &H::strPicture},
                     {36, &H::strIconPicture}, {37, &H::nClothesHeight}, {38, &H::nClothesOffsetY},
                     {39, &H::strDesc}});
    using A = _hero_attr_info;
    expectFields<A>(kHeroAttrTable, 5, {{1, &A::nMaxAttack}, {2, &A::nMaxDefense}, {3, &A::nMaxHp}, {4, &A::nMaxSpeed}});
    using W = _weapon_data_Info;
    // Neighbouring texts are the easiest to mix up: columns 14, 15 and 16 must give the icon
    // "1014", the button "1015" and the picture "1016".
    expectFields<W>(kWeaponTable, 39,
                    {{3, &W::nWeaponKind}, {5, &W::nPutDelay}, {6, &W::nPutTime}, {8, &W::nAttack},
                     {10, &W::nFlyTime}, {11, &W::nRange}, {14, &W::strIconPicture}, {15, &W::strButtonPicture},
                     {16, &W::strPicture}, {18, &W::nEffectID}, {21, &W::nExplodeEffectID}, {23, &W::nSoundID},
                     {24, &W::nSoundLoop}, {26, &W::nCD}, {27, &W::nCol27}, {28, &W::nPassBlocks},
                     {32, &W::nCol32}, {36, &W::nCol36}, {38, &W::strCol38}});
    using S = _skill_data_Info;
    // The widest of the unit tables. Its listed columns reach from 2 to the last one, 67, so a
    // slip anywhere before a listed column shows at the next one after it.
    expectFields<S>(kSkillTable, 68,
                    {{2, &S::nSkillClass}, {3, &S::nSkillType}, {4, &S::nShotCount}, {6, &S::nAngleStep},
                     {8, &S::nFlyTime}, {9, &S::nAttack}, {12, &S::nAddDefense}, {13, &S::nAddBlood},
                     {19, &S::nEffectTime}, {20, &S::nCD}, {21, &S::nRange}, {22, &S::nAreaRange},
                     {23, &S::strIconPicture}, {24, &S::strButtonPicture}, {25, &S::nCastEffectID},
                     {28, &S::nLaunchDelay}, {29, &S::nSendEffectID}, {32, &S::nAttackEffectID},
                     {35, &S::nSoundID}, {39, &S::strPicture}, {40, &S::nShapeType}, {41, &S::nLockFlag},
                     {43, &S::nCol43}, {44, &S::nCol44}, {45, &S::bQuickExpand}, {50, &S::nExpandEffect},
                     {51, &S::strPicture2}, {56, &S::bScreenShake}, {57, &S::nFollowDelay},
                     {59, &S::nEffectOffsetY}, {63, &S::nCasterPauseTime}, {67, &S::strCol67}});
    using I = _item_data_Info;
    expectFields<I>(kItemTable, 63,
                    {{2, &I::nItemKind}, {4, &I::nEffectType}, {6, &I::nFlyTime}, {7, &I::strCol7},
                     {8, &I::nAttack}, {9, &I::nRange}, {12, &I::nAttackBonus}, {15, &I::nDefense},
                     {20, &I::nAddBlood}, {21, &I::nStandTime}, {24, &I::strIconPicture},
                     {25, &I::strButtonPicture}, {29, &I::nItemEffectID}, {34, &I::nShapeType},
                     {35, &I::nLockFlag}, {46, &I::strBurstPicture}, {48, &I::nBurstDelay},
                     {54, &I::nClothesEffectID1}, {57, &I::nClothesEffectID4}, {58, &I::nBuffKind},
                     {59, &I::strDropPicture}, {61, &I::strShotPicture}, {62, &I::strCol62}});
    using O = _pyItemInfo;
    // bHitAtContact at column 26 is compared as the number 1026, so the field must keep the cell's
    // value and not reduce it to 0 or 1.
    expectFields<O>(kObstacleTable, 28,
                    {{1, &O::strPicture}, {2, &O::nAttackType}, {3, &O::nFrameCount}, {6, &O::nBlockKind},
                     {7, &O::nHp}, {9, &O::nWidth}, {10, &O::nHeight}, {12, &O::strCol12},
                     {13, &O::strFrameName}, {15, &O::nSendEffectID}, {21, &O::nAttackCD}, {24, &O::nGiveItemID},
                     {25, &O::strAttackPicture}, {26, &O::bHitAtContact}, {27, &O::strCol27}});
}

// Uses the same check for recharge, shop, award and guide tables. Where items and counts repeat,
// the first and last of the run are listed, as with nItemID1 at 2 and nItemCount5 at 11 in the
// online awards, which pins both ends of the pairs.
TEST(ColumnMaps, EconomyAndGuideTablesLandInTheirFields) {
    using C = _chongzhi_data_Info;
    expectFields<C>(kChongzhiTable, 13,
                    {{1, &C::nPrice}, {4, &C::strIcon}, {5, &C::strIcon2}, {6, &C::nVipRightsID},
                     {8, &C::nCategory}, {10, &C::strProductID}, {11, &C::strDesc}, {12, &C::strCol12}});
    using V = _vip_right_data_Info;
    expectFields<V>(kVipRightsTable, 10, {{5, &V::nGiftHeroID}, {8, &V::nSkillProductID}, {9, &V::nDiscount}});
    using P = _shop_data_Info;
    expectFields<P>(kShopTable, 13,
                    {{2, &P::nProductType}, {3, &P::nGoodsID}, {6, &P::nPrice}, {7, &P::nHidden},
                     {8, &P::nNeedLevel}, {10, &P::nNeedVipLevel}, {11, &P::nOnSale}, {12, &P::strDesc}});
    using E = _exchange_data_info;
    expectFields<E>(kExchangeTable, 7, {{1, &E::nPriceKind}, {3, &E::nGoodsID}, {6, &E::nPrice2}});
    using R = _award_data_info;
    expectFields<R>(kAwardTable, 14,
                    {{1, &R::nItemID1}, {4, &R::nItemCount2}, {10, &R::nItemCount5}, {11, &R::nWeaponID},
                     {12, &R::nExtraItemID}, {13, &R::nSkillID}});
    using On = _online_award_info;
    // The online awards carry one extra column before the first item, so their items start at
    // column 2, while the login awards below start at column 1. Copying one layout to the other
    // would shift every item and count.
    expectFields<On>(kOnlineAwardTable, 12, {{1, &On::nCol1}, {2, &On::nItemID1}, {11, &On::nItemCount5}});
    using Lg = _login_award_info;
    expectFields<Lg>(kLoginAwardTable, 11, {{1, &Lg::nItemID1}, {10, &Lg::nItemCount5}});
    using G = _guide_info;
    expectFields<G>(kGuideTable, 16,
                    {{2, &G::nNextStepID}, {4, &G::nScreenID}, {7, &G::nAnchor}, {8, &G::nFinishKind},
                     {10, &G::nSaveStep}, {11, &G::nPopupScale}, {12, &G::nTalkID}, {14, &G::strMaskPicture},
                     {15, &G::strCol15}});
    using Pr = _prompt_info;
    expectFields<Pr>(kPromptTable, 5, {{1, &Pr::nEffectID}, {2, &Pr::nPosX}, {3, &Pr::nPosY}});
    using Gr = _Game_Resource_Data;
    expectFields<Gr>(kGameResourceTable, 4, {{1, &Gr::nSceneID}, {2, &Gr::strResName}, {3, &Gr::nLoadFlag}});
    using M = _mapDataInfo;
    expectFields<M>(kMapTable, 8,
                    {{1, &M::nSceneID}, {2, &M::strMapFile}, {4, &M::nDownloaded}, {5, &M::strPreview}, {7, &M::nCol7}});
    using D = _defense_weapon_info;
    expectFields<D>(kDefenseWeaponTable, 9, {{2, &D::strCol2}, {4, &D::strCol4}, {8, &D::nCol8}});
}

// Covers the narrow tables, mostly two to seven columns wide. Each list includes the table's last
// column, so the end of every layout is pinned along with its start.
TEST(ColumnMaps, SmallTablesLandInTheirFields) {
    using Sc = _SceneInfo;
    expectFields<Sc>(kSceneTable, 7, {{1, &Sc::nCol1}, {2, &Sc::strName}, {3, &Sc::strCol3}, {6, &Sc::nCol6}});
    using Sz = _SceneSizeInfo;
    expectFields<Sz>(kSceneSizeTable, 3, {{1, &Sz::nColumns}, {2, &Sz::nRows}});
    using Wp = _weapon_postion_Info;
    expectFields<Wp>(kWeaponPositionTable, 10, {{1, &Wp::nCol1}, {2, &Wp::nCol2}, {9, &Wp::nCol9}});
    using Dr = _game_item_info;
    expectFields<Dr>(kDropTable, 14, {{1, &Dr::nCol1}, {10, &Dr::nCol10}, {13, &Dr::nCol13}});
    using Hp = _hp_data_info;
    expectFields<Hp>(kHpTable, 6, {{1, &Hp::nCol1}, {5, &Hp::nCol5}});
    using Lv = _game_level;
    expectFields<Lv>(kLevelTable, 2, {{1, &Lv::nCol1}});
    using Ex = _experience_data_info;
    expectFields<Ex>(kPvpExpTable, 9, {{1, &Ex::nCol1}, {5, &Ex::nCol5}, {6, &Ex::nCol6}, {8, &Ex::nCol8}});
    using Pl = _pve_level_info;
    expectFields<Pl>(kPveLevelTable, 2, {{1, &Pl::nCol1}});
    using Cv = _chongzhi_vip_Info;
    expectFields<Cv>(kChongzhiVipTable, 4, {{1, &Cv::nCol1}, {2, &Cv::nCol2}, {3, &Cv::strCol3}});
    using Tj = _tejia_product_info;
    expectFields<Tj>(kTejiaTable, 5, {{1, &Tj::nGoodsType}, {2, &Tj::nGoodsID}, {3, &Tj::nCount}, {4, &Tj::nPrice}});
    using Si = _signIn_award_info;
    expectFields<Si>(kSignInTable, 4, {{1, &Si::nCol1}, {2, &Si::strIcon}, {3, &Si::nCol3}});
    using Bg = _billboard_gift_info;
    expectFields<Bg>(kBillboardGiftTable, 3, {{1, &Bg::nCol1}, {2, &Bg::nCol2}});
    using Tk = _task_data_info;
    expectFields<Tk>(kTaskTable, 3, {{1, &Tk::nCol1}, {2, &Tk::nPveID}});
    using Dt = _daytask_data_info;
    expectFields<Dt>(kDayTaskTable, 5, {{1, &Dt::strName}, {2, &Dt::strDesc}, {3, &Dt::nCol3}, {4, &Dt::nAwardID}});
    using Tl = _talk_info;
    expectFields<Tl>(kDialogTable, 2, {{1, &Tl::strText}});
    using Gt = _game_talk;
    expectFields<Gt>(kGameTalkTable, 2, {{1, &Gt::strText}});
    using Qw = _chat_quick_words;
    expectFields<Qw>(kQuickWordsTable, 2, {{1, &Qw::strText}});
    using Kw = _chat_key_words;
    expectFields<Kw>(kKeyWordsTable, 2, {{1, &Kw::strWord}});
    using Lt = _loading_game_description;
    expectFields<Lt>(kLoadingTipTable, 2, {{1, &Lt::strDesc}});
    using Hl = _helper_data_info;
    expectFields<Hl>(kHelpTable, 3, {{1, &Hl::strTitle}, {2, &Hl::strText}});
    using Bd = _build_data_info;
    expectFields<Bd>(kBuildTable, 4, {{1, &Bd::strCol1}, {2, &Bd::nOpenLevel}, {3, &Bd::nCol3}});
    using Sh = _share_url;
    expectFields<Sh>(kShareTable, 3, {{1, &Sh::strUrl}, {2, &Sh::nShowButton}});
    using Cm = _CreateMap_Resource_Data;
    expectFields<Cm>(kCreateMapResourceTable, 3, {{1, &Cm::strCol1}, {2, &Cm::nCol2}});
    using Up = _upgrade_data_info;
    expectFields<Up>(kUpgradeTable, 3, {{1, &Up::strKey}, {2, &Up::strCol2}});
    using Ul = _union_icon_info;
    expectFields<Ul>(kUnionIconTable, 2, {{1, &Ul::strCol1}});
}

// Checks the columns before and after the spawn groups; the groups themselves are checked by
// expectGroupsAt. The groups fill 150 columns, so a tail begins 150 after the first group: 6 leads
// to 156 in the PvP rows, 11 to 161 in the PvE rows, 3 to 153 in the lilian rows and 7 to 157 in
// the PPvE rows.
TEST(ColumnMaps, ModeTableHeadersAndTailsLandInTheirFields) {
    using Pv = _pvp_data_Info;
    expectFields<Pv>(kPvpTable, 163,
                     {{1, &Pv::nCol1}, {2, &Pv::strCol2}, {3, &Pv::nCol3}, {4, &Pv::nCol4}, {156, &Pv::nCol156},
                      {160, &Pv::nCol160}, {161, &Pv::strCol161}, {162, &Pv::strCol162}});
    using Pe = _pve_data_Info;
    expectFields<Pe>(kPveTable, 170,
                     {{1, &Pe::strName}, {2, &Pe::nCol2}, {3, &Pe::strCol3}, {4, &Pe::nCol4}, {10, &Pe::nCol10},
                      {161, &Pe::nCol161}, {162, &Pe::nRewardID}, {163, &Pe::nCol163}, {168, &Pe::nCol168},
                      {169, &Pe::strDesc}});
    using Li = _pve_lilian_data_Info;
    expectFields<Li>(kPveLilianTable, 155, {{1, &Li::nCol1}, {2, &Li::nCol2}, {153, &Li::nCol153}, {154, &Li::nCol154}});
    using Pp = _ppve_data_Info;
    expectFields<Pp>(kPpveTable, 164,
                     {{1, &Pp::strCol1}, {3, &Pp::strCol3}, {4, &Pp::nCol4}, {6, &Pp::nCol6}, {157, &Pp::nRewardID},
                      {158, &Pp::nCol158}, {162, &Pp::nCol162}, {163, &Pp::strCol163}});
    using Up = _union_pve_data_info;
    expectFields<Up>(kUnionPveTable, 162,
                     {{1, &Up::nCol1}, {2, &Up::nCol2}, {3, &Up::strCol3}, {5, &Up::nCol5}, {156, &Up::nCol156},
                      {157, &Up::nRewardID}, {158, &Up::nCol158}, {161, &Up::nCol161}});
    using Bb = _boss_battle_info;
    expectFields<Bb>(kBossBattleTable, 162,
                     {{1, &Bb::strCol1}, {3, &Bb::nCol3}, {5, &Bb::nCol5}, {156, &Bb::nCol156}, {160, &Bb::nCol160},
                      {161, &Bb::strCol161}});
}

// Rows may end early. Columns that are present must still be stored, and the fields after them
// must keep the values a new record starts with.
TEST(ColumnMaps, ShortRowsKeepTheirStartingValues) {
    // Width 22 makes column 21 the last one written, so nAttack gets 1021, and nSpriteKind, which
    // reads column 22, keeps its 0.
    auto hero = fill(kHeroTable, generatedRow(1, 22));  // stops after column 21
    ASSERT_EQ(hero.size(), 1u);
    EXPECT_EQ(hero[0].nAttack, cellValue(21));
    EXPECT_EQ(hero[0].nSpriteKind, 0);
    EXPECT_TRUE(hero[0].strPicture.empty());
    EXPECT_TRUE(hero[0].strDesc.empty());

    // Only the id, column 1 and column 2 are given: nSkillClass takes the 1 from column 2, and
    // everything from column 3 on keeps its start.
    auto skill = fill(kSkillTable, "5,火球,1,\n");
    ASSERT_EQ(skill.size(), 1u);
    EXPECT_EQ(skill[0].nSkillClass, 1);
    EXPECT_EQ(skill[0].nSkillType, 0);
    EXPECT_EQ(skill[0].nCasterPauseTime, 0);
    EXPECT_TRUE(skill[0].strPicture2.empty());

    auto item = fill(kItemTable, "9,药,\n");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].strName, "药");
    EXPECT_EQ(item[0].nItemKind, 0);
    EXPECT_TRUE(item[0].strShotPicture.empty());

    // The discount starts at 100 when the row ends after column 8.
    auto vip = fill(kVipRightsTable, generatedRow(3, 9));
    // This start matters because it is not zero: 100 means full price, which DiscountText shows as
    // 10 tenths. A start of 0 would turn a missing column into a different price text.
    ASSERT_EQ(vip.size(), 1u);
    EXPECT_EQ(vip[0].nSkillProductID, cellValue(8));
    EXPECT_EQ(vip[0].nDiscount, 100);
    EXPECT_EQ(DiscountText(vip[0].nDiscount), "购物10折");

    // An offer cut off after its third cell has no category, picture or product id, and the popup
    // list must leave it out.
    auto offer = fill(kChongzhiTable, "2,30,300,\n");
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_EQ(offer[0].nBonus, 0);
    EXPECT_EQ(offer[0].nVipRightsID, 0);
    EXPECT_TRUE(RechargePopupOffers({&offer[0]}).empty());
}

// Clear resets the numbers, the id included, but leaves the texts as they were. Code that reuses a
// cleared record therefore still sees its old texts until they are filled again.
TEST(ColumnMaps, ClearZeroesIntsAndKeepsTexts) {
    auto item = fill(kItemTable, generatedRow(4, 63));
    auto skill = fill(kSkillTable, generatedRow(5, 68));
    ASSERT_EQ(item.size(), 1u);
    ASSERT_EQ(skill.size(), 1u);
    // The fields checked next lie late in their rows, at columns 57 and 61 for the item and 63 and
    // 67 for the skill, so a Clear that covered only the early fields would be caught.
    item[0].Clear();
    skill[0].Clear();
    EXPECT_EQ(item[0].nID, 0);
    EXPECT_EQ(item[0].nClothesEffectID4, 0);
    EXPECT_EQ(item[0].strShotPicture, std::to_string(cellValue(61)));
    EXPECT_EQ(skill[0].nCasterPauseTime, 0);
    EXPECT_EQ(skill[0].strCol67, std::to_string(cellValue(67)));
}

namespace {

// Checks every member of every spawn group against the column it should come from, where first is
// the column of group 0's first member. Member m of group g must hold 1000 plus
// SpawnGroupColumn(first, g) + m.
template <class R>
void expectGroupsAt(const TableSpec<R>& layout, int width, int first) {
    auto recs = fill(layout, generatedRow(2, width));
    ASSERT_EQ(recs.size(), 1u) << layout.file;
    for (int g = 0; g < kSpawnGroups; ++g) {
        for (int m = 0; m < _monster_data_Info::kFileMembers; ++m)
            EXPECT_EQ(recs[0].monster[g].Member(m), cellValue(SpawnGroupColumn(first, g) + m))
                << layout.file << " group " << g << " member " << m;
        // Members from kFileMembers on are not read from the file, so they must stay 0 even though
        // the row has cells right after each group's columns. A copy loop running to kMembers
        // would pull in the next group's first cells.
        for (int m = _monster_data_Info::kFileMembers; m < _monster_data_Info::kMembers; ++m)
            EXPECT_EQ(recs[0].monster[g].Member(m), 0) << layout.file << " battle member " << m;
    }
}

}  // namespace

// The last argument is also the number of columns ahead of the groups, id included: with 6,
// columns 0 to 5 come first. The modes differ in this, so each one has its own line here.
TEST(ColumnMaps, SpawnGroupsSitAtTheirOffsets) {
    expectGroupsAt(kPvpTable, 163, 6);
    expectGroupsAt(kUnionPvpTable, 162, 6);
    expectGroupsAt(kPveTable, 170, 11);
    expectGroupsAt(kPveLilianTable, 155, 3);
    expectGroupsAt(kPpveTable, 164, 7);
    expectGroupsAt(kUnionPveTable, 162, 6);
    expectGroupsAt(kBossBattleTable, 162, 6);

    // Named members at their places in the group.
    auto pve = fill(kPveTable, generatedRow(2, 170));
    // A group takes 25 columns, so group 1 starts at 11 + 25 = 36. Its hero is then 1036, its
    // first skill 1047, its first weapon 1054 and its speed, the group's last column, 1060.
    const _monster_data_Info& g1 = pve[0].monster[1];
    EXPECT_EQ(g1.nHeroID, cellValue(36));
    EXPECT_EQ(g1.nSkillID1, cellValue(36 + 11));
    EXPECT_EQ(g1.nWeaponID1, cellValue(36 + 18));
    EXPECT_EQ(g1.nSpeed, cellValue(36 + 24));
    // The reward and description come after the last group, so they also show that the groups did
    // not run over into the tail.
    EXPECT_EQ(pve[0].nRewardID, cellValue(162));
    EXPECT_EQ(pve[0].strDesc, std::to_string(cellValue(169)));
}

// The width equals the column where group 4 would start, so the row stops exactly at the end of
// group 3. With 25 columns a group that start is 6 + 4 * 25 = 106, and the last cell written is
// column 105.
TEST(ColumnMaps, ModeRowEndingAfterFourGroupsLeavesTheRestEmpty) {
    auto pvp = fill(kPvpTable, generatedRow(1, SpawnGroupColumn(6, 4)));
    ASSERT_EQ(pvp.size(), 1u);
    // nSpeed is the last file member, at 6 + 75 + 24 = 105, so it must hold 1105; this proves that
    // the final complete group is read to its end.
    EXPECT_EQ(pvp[0].monster[3].nSpeed, cellValue(SpawnGroupColumn(6, 3) + 24));
    for (int g = 4; g < kSpawnGroups; ++g)
        for (int m = 0; m < _monster_data_Info::kMembers; ++m) EXPECT_EQ(pvp[0].monster[g].Member(m), 0);
}

// A union row is one column shorter, and its last cell, column 161, goes to strCol162 rather than
// to the field carrying its own number. A reader of strCol161 therefore gets nothing from a union
// row, while a PvP row fills both fields.
TEST(ColumnMaps, UnionPvpLastColumnFillsThePvpLastText) {
    auto pvp = fill(kPvpTable, generatedRow(1, 163));
    auto union_pvp = fill(kUnionPvpTable, generatedRow(1, 162));
    EXPECT_EQ(pvp[0].strCol161, std::to_string(cellValue(161)));
    EXPECT_EQ(pvp[0].strCol162, std::to_string(cellValue(162)));
    EXPECT_EQ(union_pvp[0].strCol162, std::to_string(cellValue(161)));
    EXPECT_TRUE(union_pvp[0].strCol161.empty());
}

// Hand-written rows check the accessors screens use, where a cell may be needed as a number in one
// place and as text in another.
TEST(ColumnMaps, ScreensReadCarriedColumnsInTheTypeTheyNeed) {
    auto pvp = fill(kPvpTable, "1,0,竞技场,3001,1,pvp_list_a,\n");
    EXPECT_EQ(pvp[0].ListPicture(), "pvp_list_a");
    EXPECT_EQ(pvp[0].nCol5, 0);  // the int field of a picture name holds 0
    // The map number is in column 3 of a PvP row, after the id and two other cells.
    EXPECT_EQ(pvp[0].MapID(), 3001);
    auto pve = fill(kPveTable, "11,第一关,3,1005,\n");
    // In a PvE row the region is column 2 and the map is column 3. The map cell is stored as the
    // text "1005", and MapID gives it back as a number.
    EXPECT_EQ(pve[0].Region(), 3);
    EXPECT_EQ(pve[0].strCol3, "1005");
    EXPECT_EQ(pve[0].MapID(), 1005);
    auto obstacle = fill(kObstacleTable, "5,门,0,1,2,0,5,1,0,1,1,1,door_icon,\n");
    // The row's only 2 stands in column 4, so SceneValue must read that column; the icon name
    // comes from column 12.
    EXPECT_EQ(obstacle[0].SceneValue(), 2);
    EXPECT_EQ(obstacle[0].IconName(), "door_icon");
    // Trial rows have their map in column 1, unlike the two modes above, so MapID cannot read one
    // common column for all of them.
    auto trial = fill(kPveLilianTable, "1,2001,3,\n");
    EXPECT_EQ(trial[0].MapID(), 2001);
}

// The parts are hours, minutes and seconds split by dashes, and missing parts count as 0:
// "20-30-0" is 72000 + 1800 = 73800, "1-2" is 3600 + 120 = 3720, and an empty text is 0. Totals
// too large for an int must stop at INT_MAX instead of wrapping round to a wrong or negative time.
TEST(ColumnMaps, DayTimesConvertToSecondsSinceMidnight) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"20-30-0", 73800}, {"7", 7 * 3600}, {"0-0-59", 59}, {"1-2", 3720}, {"", 0}, {"23-59-59", 86399},
        {"2147483647-0-0", INT_MAX}, {"0-2147483647-2147483647", INT_MAX}};
    for (const auto& [text, seconds] : cases) EXPECT_EQ(DayTimeSeconds(text), seconds) << text;
    // The conversion already happens while the table is filled, so the record holds seconds: 12 *
    // 3600 = 43200 for the start and 46800 + 1800 + 15 = 48615 for the end.
    auto rows = fill(kBossTimeTable, "1,12-0-0,13-30-15,\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nBeginSecond, 43200);
    EXPECT_EQ(rows[0].nEndSecond, 48615);
}

// Member hands back something assignable even for an index outside the group, here one too high
// and one negative. The writes must land outside the group's own members, so all of them still
// read 0 afterwards.
TEST(ColumnMaps, MonsterMemberOutsideTheGroupTouchesNoField) {
    _monster_data_Info g;
    g.Member(28) = 5;
    g.Member(-1) = 6;
    for (int m = 0; m < _monster_data_Info::kMembers; ++m) EXPECT_EQ(g.Member(m), 0);
}

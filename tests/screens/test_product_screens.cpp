// The skill shop, the castle exchange and the tavern on the headless engine, and what the four
// product screens share: the prompt bit each clears and the hosts each asks to close.
#include <functional>
#include <sstream>

#include "screens/CastleLayer.h"
#include "screens/MineLayer.h"
#include "screens/ShopLayer.h"
#include "screens/WinHouseLayer.h"
#include "screens/product_fixture.h"
#include "support/file_text.h"
#include "ui/GuideStep.h"

using namespace screentest;

namespace {

// A recharge table holding offer 1 alone. Laid over the packaged one while offer 4 or 5 is
// touched, it makes that offer vanish, which leads to the PayFailed message.
const char* const kOneOffer =
    "nID,nPrice,nAmount,nBonus,strIcon,strIcon2,nVipRightsID,strCol7,nCategory,nCol9,strProductID,strDesc,"
    "strCol12,\n1,6,60,0,recharge_gem_1,,1,,16,0,com.tankbattle.gem60,d,,\n";

// ------------------------------------------------------------------ what the four share

TEST_F(ProductScreenTest, EachScreenClearsItsPromptBitAndClosesThroughItsHosts) {
    // Open is a template on the screen type, so each case wraps its call in a lambda that returns
    // the common base; the loop can then treat the four screens alike.
    struct Case {
        const char* what;
        std::function<ProductScreenLayer*(ProductScreenTest&)> open;
        int bit;  // -1: none
        int closeId;
        // Compared in order, so the sequence in which the hosts are asked is part of the check.
        Log closes;
    };
    // The same three hosts are present for every screen, so a shorter list means that the screen
    // passes over a host that is there. The skill shop skips 9, and the castle and the tavern ask
    // only 42.
    const Case cases[] = {
        {"shop", [](ProductScreenTest& t) { return t.Open<ShopLayer>({42, 9, 19}); }, 1, ShopLayer::kClose,
         {"host42: RemoveDialogLayer", "host9: RemoveDialogLayer", "host19: RemoveDialogLayer"}},
        {"skill shop", [](ProductScreenTest& t) { return t.Open<MineLayer>({42, 9, 19}); }, 2, MineLayer::kClose,
         {"host42: RemoveDialogLayer", "host19: RemoveDialogLayer"}},
        {"castle", [](ProductScreenTest& t) { return t.Open<CastleLayer>({42, 9, 19}); }, -1, CastleLayer::kClose,
         {"host42: RemoveDialogLayer"}},
        {"tavern", [](ProductScreenTest& t) { return t.Open<WinHouseLayer>({42, 9, 19}); }, 3,
         WinHouseLayer::kClose, {"host42: RemoveDialogLayer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nClientPromptFlag = 0xF;
        ASSERT_NE(c.open(*this), nullptr);
        // For the skill shop, bit 2, this is 0xF & ~4 = 0xB. The castle has no bit and must leave
        // 0xF as it was.
        const unsigned expected = c.bit < 0 ? 0xFu : 0xFu & ~(1u << c.bit);
        EXPECT_EQ(nClientPromptFlag, expected);
        Press(c.closeId);
        EXPECT_EQ(log, c.closes);
    }
}

TEST_F(ProductScreenTest, EachScreenIsAlsoAWholeSceneWithItsPump) {
    // Pairs the tag under which the screen is found in its scene with the function that builds the
    // whole scene.
    const std::pair<int, std::function<eng::Scene*()>> scenes[] = {
        {ShopLayer::kTag, ShopLayer::scene},
        {MineLayer::kTag, MineLayer::scene},
        {CastleLayer::kTag, CastleLayer::scene},
        {WinHouseLayer::kTag, WinHouseLayer::scene},
    };
    for (const auto& [tag, make] : scenes) {
        SCOPED_TRACE(tag);
        // The reference keeps the scene alive for this pass, as nothing here runs or stages it.
        eng::RefPtr<eng::Scene> s(make());
        ASSERT_NE(s.get(), nullptr);
        EXPECT_NE(dynamic_cast<EventLayer*>(s->getChildByTag(EventLayer::kTag)), nullptr);
        auto* screen = dynamic_cast<ProductScreenLayer*>(s->getChildByTag(tag));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getLocalZOrder(), 2);
        // The list is already filled although nothing but the scene function was called.
        EXPECT_GT(screen->GetList()->GetCount(), 0);
    }
}

TEST_F(ProductScreenTest, WhichButtonsEndAWaitingButtonStep) {
    // A step table with the single step 40, whose next step is 41. An ended step thus shows as
    // nGuideTaskID moving from 40 to 41.
    Overlay("bootstrap.csv",
            "nID,strCol1,nNextStepID,strCol3,nScreenID,nPosX,nPosY,nAnchor,nFinishKind,nCol9,nSaveStep,nPopupScale,"
            "nTalkID,nCol13,strMaskPicture,strCol15,\n40,t,41,,30,0,0,0,0,0,0,0,0,0,m,,\n");
    struct Case {
        const char* what;
        std::function<ProductScreenLayer*(ProductScreenTest&)> open;
        int press;
        bool ends;
    };
    // The rule differs by screen: a tab ends the step in the tavern but not in the skill shop, and
    // in the castle closing ends it while exchanging does not.
    const Case cases[] = {
        {"skill shop buy", [](ProductScreenTest& t) { return t.Open<MineLayer>(); }, MineLayer::kBuy, true},
        {"skill shop tab", [](ProductScreenTest& t) { return t.Open<MineLayer>(); }, MineLayer::kAid, false},
        {"castle exchange", [](ProductScreenTest& t) { return t.Open<CastleLayer>(); }, CastleLayer::kExchange, false},
        {"castle close", [](ProductScreenTest& t) { return t.Open<CastleLayer>(); }, CastleLayer::kClose, true},
        {"tavern recruit", [](ProductScreenTest& t) { return t.Open<WinHouseLayer>(); }, WinHouseLayer::kRecruit, true},
        {"tavern tab", [](ProductScreenTest& t) { return t.Open<WinHouseLayer>(); }, WinHouseLayer::kHeroes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.open(*this), nullptr);
        // The step begins to wait only after the screen is open, so opening cannot be what ends
        // it.
        ASSERT_NE(WaitOnStep(40), nullptr);
        Press(c.press);
        EXPECT_EQ(nGuideTaskID, c.ends ? 41 : 40);
        // The flag stays true as long as the step waits and turns false once the press has ended
        // it.
        EXPECT_EQ(bGuildTask, !c.ends);
        // Cases that do not end the step leave the flag set, so it is reset before the next screen
        // opens.
        bGuildTask = false;
    }
}

// ------------------------------------------------------------------ skill shop

class MineTest : public ProductScreenTest {
protected:
    // The cast is unchecked, so call this only after Open<MineLayer>; the castle and tavern
    // helpers below work the same way.
    MineLayer* mine() const { return static_cast<MineLayer*>(screen); }
    // Skills 1100, 1101, 1104 and 1106 attack (1), 1102 aid (2); 1103 made a category of its own.
    void OverlayMine() {
        // The packaged skill table is copied line by line with one cell changed, so the other
        // skills keep their real data.
        std::string skills = testsupport::ReadText(std::string(TB_PACKAGED_DIR) + "/data/csv/skill.csv");
        std::istringstream in(skills);
        std::string line, out;
        while (std::getline(in, line)) {
            if (line.rfind("1103,", 0) == 0) {
                // Position 4 is the comma after the id, so the search from 5 finds the end of the
                // second column and b the end of the third. A line "1103,name,1,x" has a = 9 and b
                // = 11 and becomes "1103,name,3,x".
                const size_t a = line.find(',', 5), b = line.find(',', a + 1);
                line = line.substr(0, a + 1) + "3" + line.substr(b);
            }
            // getline strips the line end, so it is put back here.
            out += line + "\n";
        }
        Overlay("skill.csv", out);
        // The columns are product id, goods kind, goods id, price, hidden, level, VIP and on sale.
        // Product 49 would be listed under attack if the listing went on past 48, so its absence
        // proves the stop.
        OverlayProducts({
            {41, 2, 1100, 300, 0, 1, 0, 1},
            {42, 2, 1102, 350, 0, 1, 0, 1},
            {43, 2, 1101, 400, 0, 5, 2, 1},    // level 5 or VIP 2
            {44, 1, 1, 100, 0, 1, 0, 1},       // a weapon: not skill goods
            {45, 2, 1104, 100, 1, 1, 0, 1},    // hidden
            {46, 2, 1104, 100, 0, 1, 0, 0},    // not on sale
            {47, 2, 1103, 100, 0, 1, 0, 1},    // category 3: on no tab
            {48, 2, 9999, 100, 0, 1, 0, 1},    // no such skill: the listing ends here
            {49, 2, 1106, 100, 0, 1, 0, 1},
        });
    }
};

TEST_F(MineTest, TabsListTheirCategoryUntilAMissingSkill) {
    OverlayMine();
    struct Case {
        int level, vip, tab;
        // A tag of 0 is a locked row: product 43 takes its place in the grid but does not give its
        // id. Level 5 or VIP 2 alone is enough to turn the 0 into 43.
        std::vector<int> tags;
    } const cases[] = {
        {1, 0, MineLayer::kAttack, {41, 0}},
        {5, 0, MineLayer::kAttack, {41, 43}},
        {1, 2, MineLayer::kAttack, {41, 43}},
        {1, 0, MineLayer::kAid, {42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " vip " + std::to_string(c.vip) + " tab " +
                     std::to_string(c.tab));
        CPlayerData.nAttr[0] = c.level;
        CPlayerData.nAttr[1] = c.vip;
        Open<MineLayer>();
        // Pressing the tab that is already shown does nothing, so only the aid case needs a press.
        if (c.tab != mine()->GetShownTab()) Press(c.tab);
        EXPECT_EQ(RowTags(), c.tags);
        // The tab's button id is also the skill category it lists, which is why the two can be
        // compared directly.
        EXPECT_EQ(mine()->GetSkillCategory(), c.tab);
        EXPECT_TRUE(Pressed(c.tab));
    }
    // 47 (category 3) is on neither tab, and 49 is never reached past the missing skill of 48.
}

TEST_F(MineTest, TheShownTabIsNotRebuiltAndBuySendsTheTouchedRow) {
    OverlayMine();
    Open<MineLayer>({42, 19, 9});
    // The row nodes themselves are kept, not their tags: a rebuilt grid would have the same tags
    // but other nodes.
    const std::vector<eng::Node*> before = RowNodes();
    Press(MineLayer::kAttack);
    EXPECT_EQ(RowNodes(), before);
    Press(MineLayer::kBuy);
    EXPECT_TRUE(SentNow().empty()) << "nothing touched";
    TouchRow(41);
    EXPECT_EQ(mine()->GetNameLabel()->getString(), "P41");
    EXPECT_EQ(mine()->GetPriceLabel()->getString(), "300");
    log.clear();
    Press(MineLayer::kBuy);
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2000:41"}));
    // Every host present waits, in the order 42, 19, 9.
    EXPECT_EQ(log, (Log{"host42: ShowWaitingDialog", "host19: ShowWaitingDialog", "host9: ShowWaitingDialog"}));
    // The locked row counts as touched, so its tag 0 is sent. That differs from an untouched grid,
    // for which no packet goes out.
    TouchRow(0);
    Press(MineLayer::kBuy);
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2000:0"}));
    // Row 0 was touched a moment ago, so an empty result shows that changing the tab drops the
    // touch.
    Press(MineLayer::kAid);
    Press(MineLayer::kBuy);
    EXPECT_TRUE(SentNow().empty()) << "the new tab's grid has nothing touched";
}

TEST_F(MineTest, RechargeTabAndImageItems) {
    // The recharge tab has rows only while this switch is on.
    nChongzhiSwitch = 1;
    Open<MineLayer>();
    mine()->SelectTab(MineLayer::kRecharge);
    EXPECT_EQ(RowTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    TouchRow(5);
    // The offer's text goes into the description label and the name stays empty; the tavern does
    // it the other way round.
    EXPECT_EQ(mine()->GetDescLabel()->getString(), tables()->GetMapChongzhiDataInfo(5)->strDesc);
    EXPECT_EQ(mine()->GetNameLabel()->getString(), "");
    // An arbitrary value that an order must leave alone; starting from another number than the
    // offer's 5 makes an overwrite visible.
    nClientProductID = 77;
    mine()->BuyProduct();
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"7000:5"}));
    EXPECT_EQ(nClientProductID, 77) << "the skill shop does not make it the purchase in progress";
    // Offer 5 is still the touched one, but the table now has only offer 1. The lookup fails, so
    // no order is sent and the host shows a message instead.
    Overlay("chongzhi.csv", kOneOffer);
    log.clear();
    mine()->BuyProduct();
    EXPECT_TRUE(SentNow().empty());
    EXPECT_EQ(log, (Log{"host42: MessageDialog " + GetLanguageValue("PayFailed")}));

    eng::RefPtr<eng::Node> item(eng::Node::create());
    // The handler takes the product id from the tag of the item it is given, so a bare node will
    // do and no row need be touched.
    item->setTag(2003);
    log.clear();
    mine()->toExtensionsMainLayer(item.get());
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2000:2003"}));
    EXPECT_EQ(log, (Log{"host42: ShowWaitingDialog"}));
    mine()->toExtensionsMainLayerChongzhi(item.get());
    EXPECT_TRUE(SentNow().empty());
}

// ------------------------------------------------------------------ castle exchange

class CastleTest : public ProductScreenTest {
protected:
    CastleLayer* castle() const { return static_cast<CastleLayer*>(screen); }
    // Gives the row's first label, or null both for a row without one and for a missing row. The
    // tests compare RowTags first, so there a null means that no count is shown.
    eng::Label* CountOf(int tag) const {
        eng::Node* row = Row(tag);
        if (!row) return nullptr;
        for (eng::Node* child : row->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child)) return l;
        return nullptr;
    }
};

// The packaged exchange table: 1-4 priced in honor points (balance 2), 5-8 in justice points (1).
TEST_F(CastleTest, OpensOnTheJusticeTabAndShowsCountsOnCountedItems) {
    // Attribute 38 is the justice balance, shown in label 1, and attribute 37 the honor balance,
    // in label 2. Two different values reveal a swap.
    CPlayerData.nAttr[38] = 1200;
    CPlayerData.nAttr[37] = 34;
    Open<CastleLayer>();
    EXPECT_EQ(castle()->GetShownTab(), CastleLayer::kJustice);
    EXPECT_TRUE(Pressed(CastleLayer::kJustice));
    EXPECT_EQ(RowTags(), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(castle()->GetBalanceLabel(1)->getString(), "1200");
    EXPECT_EQ(castle()->GetBalanceLabel(2)->getString(), "34");
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(CountOf(7), nullptr);  // kind 3: item 117, three of them
    EXPECT_EQ(CountOf(7)->getString(), "x3");
    EXPECT_EQ(CountOf(5), nullptr);  // a weapon
    EXPECT_EQ(Row(8)->getChildrenCount(), 0u) << "kind 5: only the cell";
    const std::vector<eng::Node*> before = RowNodes();
    Press(CastleLayer::kJustice);
    EXPECT_EQ(RowNodes(), before) << "the shown tab is kept";
    Press(CastleLayer::kHonor);
    EXPECT_EQ(RowTags(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(Pressed(CastleLayer::kHonor));
    EXPECT_FALSE(Pressed(CastleLayer::kJustice));
    EXPECT_EQ(CountOf(3)->getString(), "x5");
    EXPECT_EQ(CountOf(4), nullptr) << "kind 4 shows no count";
    // The row's button is found by its tag and must lie at z order 3 within the row.
    ASSERT_NE(Row(4)->getChildByTag(ProductScreenLayer::kRowButtonTag), nullptr);
    EXPECT_EQ(Row(4)->getChildByTag(ProductScreenLayer::kRowButtonTag)->getLocalZOrder(), 3);
}

TEST_F(CastleTest, ExchangeSendsZeroBeforeATouchThenTheTouchedOffer) {
    // Host 9 is present as well, yet the log below names only 42, so the castle makes a single
    // host wait.
    Open<CastleLayer>({42, 9});
    Press(CastleLayer::kExchange);
    // Without a touch the selection is 0 and is sent all the same; the skill shop and the tavern
    // stay silent in that case.
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2106:0"}));
    EXPECT_EQ(log, (Log{"host42: ShowWaitingDialog"}));
    TouchRow(6);
    EXPECT_EQ(castle()->GetSelection(), 6);
    // Offer 6 sells skill 1137, so the label takes its name from the skill table.
    EXPECT_EQ(castle()->GetNameLabel()->getString(), tables()->GetMapSkillDataInfo(1137)->strName);
    EXPECT_EQ(castle()->GetPriceLabel()->getString(), "1800");
    Press(CastleLayer::kExchange);
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2106:6"}));
    Press(CastleLayer::kHonor);
    TouchRow(2);
    EXPECT_EQ(castle()->GetPriceLabel()->getString(), "2500");
    castle()->ShowProductInfo(99);  // no such offer: the selection stays
    EXPECT_EQ(castle()->GetSelection(), 2);
}

TEST_F(CastleTest, AfterAnExchangeTheBalancesAreNewAndTheToastRuns) {
    Open<CastleLayer>();
    // Changed after the screen is open, so the labels still hold the old balances until the calls
    // below renew them.
    CPlayerData.nAttr[38] = 5;
    CPlayerData.nAttr[37] = 6;
    // Both calls go through the CastleView interface and not through the layer type.
    CastleView* view = castle();
    view->ExchangeBuySucessfull();
    view->RefreashData();
    EXPECT_EQ(castle()->GetBalanceLabel(1)->getString(), "5");
    EXPECT_EQ(castle()->GetBalanceLabel(2)->getString(), "6");
    int toasts = 0;
    // Each comparison adds 0 or 1, so this counts the children at the toast's z order; exactly one
    // must be there.
    for (eng::Node* child : castle()->getChildren()) toasts += child->getLocalZOrder() == ProductScreenLayer::kToastZ;
    EXPECT_EQ(toasts, 1);
}

// ------------------------------------------------------------------ tavern

class TavernTest : public ProductScreenTest {
protected:
    WinHouseLayer* tavern() const { return static_cast<WinHouseLayer*>(screen); }
    // The mark is known only by its z order 10 within the row, so another child placed at 10 would
    // count as one too. A missing row gives false.
    bool Marked(int tag) const {
        eng::Node* row = Row(tag);
        if (!row) return false;
        for (eng::Node* child : row->getChildren())
            if (child->getLocalZOrder() == 10) return true;  // the recruited mark
        return false;
    }
};

// The packaged heroes offered: 100001-100003 (level 1), 100004 (level 5), 100005 (level 10 or VIP
// 2), 100006 (level 15 or VIP 4); monsters and bosses are not offered.
TEST_F(TavernTest, HeroesListedLockedByLevelAndVipAndMarkedWhenOwned) {
    struct Case {
        int level, vip;
        // A locked hero keeps its place with tag 0. Hero 100005 opens at level 10 or at VIP 2,
        // while 100006 needs VIP 4 in these cases; 100004 is open even at level 1, so its level 5
        // alone does not lock it.
        std::vector<int> tags;
    } const cases[] = {
        {1, 0, {100001, 100002, 100003, 100004, 0, 0}},
        {10, 0, {100001, 100002, 100003, 100004, 100005, 0}},
        {1, 2, {100001, 100002, 100003, 100004, 100005, 0}},
        {1, 4, {100001, 100002, 100003, 100004, 100005, 100006}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " vip " + std::to_string(c.vip));
        CPlayerData.nAttr[0] = c.level;
        CPlayerData.nAttr[1] = c.vip;
        // Owned heroes are looked for by id over the places: here the first one is used, and the
        // recruit test uses the fourth.
        CPlayerData.nOwnHeroID[0] = 100002;
        Open<WinHouseLayer>();
        EXPECT_EQ(RowTags(), c.tags);
        EXPECT_TRUE(Marked(100002));
        EXPECT_FALSE(Marked(100001));
        EXPECT_NE(Row(100001)->getChildByTag(WinHouseLayer::kPortraitTag), nullptr);
    }
}

TEST_F(TavernTest, RecruitOnlyForAKnownHeroAndTheGridIsRebuiltAfterwards) {
    Open<WinHouseLayer>({42, 9});
    Press(WinHouseLayer::kRecruit);
    EXPECT_TRUE(SentNow().empty()) << "nothing touched";
    // Unlike the skill shop, which sends a locked row's 0, the tavern looks the hero up first and
    // sends nothing for an unknown id.
    TouchRow(0);  // a locked row
    Press(WinHouseLayer::kRecruit);
    EXPECT_TRUE(SentNow().empty()) << "a locked row";
    TouchRow(100004);
    EXPECT_EQ(tavern()->GetPriceLabel()->getString(), "2000");
    const _heroInfo* momo = tables()->GetHeroInfo(100004);
    // Speed is shown turned round, as 100 minus the stored value: a stored 30 reads 70, so a
    // smaller number in the table means a faster hero on screen.
    EXPECT_EQ(tavern()->GetDescLabel()->getString(),
              momo->strDesc + "\r\n生命:" + std::to_string(momo->nHp) + "\r\n速度:" + std::to_string(100 - momo->nSpeed) +
                  "\r\n攻击:" + std::to_string(momo->nAttack));
    log.clear();
    Press(WinHouseLayer::kRecruit);
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2004:100004"}));
    EXPECT_EQ(log, (Log{"host42: ShowWaitingDialog"}));
    // The answer recruits it: the grid is made again with the mark.
    const std::vector<eng::Node*> before = RowNodes();
    // Plays the part of the server's answer: the hero is entered first and the grid remade after,
    // since the mark is set while the rows are built.
    CPlayerData.nOwnHeroID[3] = 100004;
    static_cast<TavernView*>(tavern())->ShowAllHero();
    EXPECT_NE(RowNodes().front(), before.front());
    EXPECT_TRUE(Marked(100004));
    // The tavern rebuilds the shown tab too.
    const std::vector<eng::Node*> again = RowNodes();
    Press(WinHouseLayer::kHeroes);
    // A different first node proves the rebuild. The skill shop and the castle keep their nodes
    // when the shown tab is pressed again.
    EXPECT_NE(RowNodes().front(), again.front());
    EXPECT_TRUE(Pressed(WinHouseLayer::kHeroes));
}

TEST_F(TavernTest, RechargeTabOrdersOrSaysPayFailedAndImageItemsDoNothing) {
    nChongzhiSwitch = 1;
    Open<WinHouseLayer>();
    // SelectTab changes the grid, while the touched tab is set by a call of its own. Both are made
    // before the recruit button is used, so that it orders an offer and not a hero.
    tavern()->SelectTab(WinHouseLayer::kRecharge);
    tavern()->SetTouchedTab(WinHouseLayer::kRecharge);
    EXPECT_EQ(RowTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    tavern()->BuyItem(WinHouseLayer::kRecharge);
    EXPECT_TRUE(SentNow().empty()) << "no row touched";
    TouchRow(4);
    // Here the offer's text stands in the name label and the description is emptied.
    EXPECT_EQ(tavern()->GetNameLabel()->getString(), tables()->GetMapChongzhiDataInfo(4)->strDesc);
    EXPECT_EQ(tavern()->GetDescLabel()->getString(), "");
    // Zero before and after the order: like the skill shop, the tavern does not record the offer
    // as the purchase in progress.
    nClientProductID = 0;
    Press(WinHouseLayer::kRecruit);  // the recruit button acts on the current tab
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"7000:4"}));
    EXPECT_EQ(nClientProductID, 0);
    // Touched offer 4 is missing from the new table, so the order turns into the message.
    Overlay("chongzhi.csv", kOneOffer);
    log.clear();
    tavern()->BuyItem(WinHouseLayer::kRecharge);
    EXPECT_TRUE(SentNow().empty());
    EXPECT_EQ(log, (Log{"host42: MessageDialog " + GetLanguageValue("PayFailed")}));
    eng::RefPtr<eng::Node> item(eng::Node::create());
    // This is the id of a hero on offer, so the silence cannot come from an unknown id.
    item->setTag(100001);
    tavern()->toExtensionsMainLayer(item.get());
    EXPECT_TRUE(SentNow().empty());

    // The table still holds offer 1 at this point, so the empty grid is due to the switch alone.
    nChongzhiSwitch = 0;
    tavern()->SelectTab(WinHouseLayer::kRecharge);
    EXPECT_TRUE(RowTags().empty()) << "the recharge switch is off";
}

}  // namespace

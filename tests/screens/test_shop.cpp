// The shop on the headless engine: what each tab lists and locks by level and VIP level, the tab it
// opens on, the grid kept for the shown tab, the requests its buy button and image items send, the
// button-less recharge tab, the gift-code popup, the prompt bit and the close through the hosts.
#include "screens/GameCodeLayer.h"
#include "screens/ShopLayer.h"
#include "startflow/MenuGlobals.h"
#include "ui/GuideStep.h"
#include "screens/product_fixture.h"

using namespace screentest;

namespace {

class ShopTest : public ProductScreenTest {
protected:
    ShopLayer* shop() const { return static_cast<ShopLayer*>(screen); }
    // Weapons 1-5 and items 100 (kind 1), 503 (kind 3), 300 (kind 4), 200 (kind 2) are packaged.
    void OverlayShop() {
        OverlayProducts({
            {11, 1, 1, 200, 0, 1, 0, 1},       // always open: VIP 0 is always reached
            {12, 1, 2, 400, 0, 5, 2, 1},       // level 5 or VIP 2
            {13, 1, 3, 600, 0, 99, 3, 1},      // VIP 3 only
            {14, 1, 9999, 1, 0, 1, 0, 1},      // no such weapon: skipped, the rest still listed
            {15, 1, 4, 1, 1, 1, 0, 1},         // hidden
            {16, 1, 5, 1, 0, 1, 0, 0},         // not on sale
            {21, 3, 100, 50, 0, 1, 0, 1},      // a battle item
            {22, 5, 503, 60, 0, 3, 9, 1},      // a kind 3 item, level 3
            {23, 3, 300, 10, 0, 1, 0, 1},      // item kind 4: neither props nor clothes
            {31, 4, 200, 800, 0, 2, 1, 1},     // clothes, level 2 or VIP 1
            {32, 4, 77777, 800, 0, 1, 0, 1},   // no such item
        });
    }
};

TEST_F(ShopTest, TabsListTheirGoodsAndLockByLevelOrVip) {
    OverlayShop();
    struct Case {
        int level, vip, tab;
        std::vector<int> tags;  // 0: a locked row
    } const cases[] = {
        {1, 0, ShopLayer::kWeapons, {11, 0, 0}},
        {5, 0, ShopLayer::kWeapons, {11, 12, 0}},
        {1, 2, ShopLayer::kWeapons, {11, 12, 0}},
        {1, 3, ShopLayer::kWeapons, {11, 12, 13}},
        {99, 0, ShopLayer::kWeapons, {11, 12, 13}},
        {1, 0, ShopLayer::kProps, {21, 0}},
        {3, 0, ShopLayer::kProps, {21, 22}},
        {1, 0, ShopLayer::kClothes, {0}},
        {1, 1, ShopLayer::kClothes, {31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " vip " + std::to_string(c.vip) + " tab " +
                     std::to_string(c.tab));
        CPlayerData.nAttr[0] = c.level;
        CPlayerData.nAttr[1] = c.vip;
        Open<ShopLayer>();
        if (c.tab != shop()->GetShownTab()) Press(c.tab);
        EXPECT_EQ(RowTags(), c.tags);
        EXPECT_EQ(shop()->GetCurrentTab(), c.tab);
        // An open row carries the goods icon and the highlight button; a locked one the padlock only.
        for (eng::Node* row : RowNodes()) {
            const bool open = row->getTag() != 0;
            EXPECT_EQ(row->getChildByTag(ProductScreenLayer::kRowButtonTag) != nullptr, open);
            EXPECT_EQ(row->getChildrenCount(), open ? 2u : 1u);
        }
    }
}

TEST_F(ShopTest, OpeningTabFollowsTheTwoFlagsWhichAreThenReset) {
    nChongzhiSwitch = 1;
    struct Case {
        int itemForm, chongzhiFrom, tab;
        bool weaponsPressed, propsPressed;
    } const cases[] = {
        {0, 0, ShopLayer::kWeapons, true, false},
        {1, 0, ShopLayer::kProps, false, true},
        {0, 1, ShopLayer::kRecharge, false, false},
        {1, 1, ShopLayer::kProps, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.itemForm) + "," + std::to_string(c.chongzhiFrom));
        nLastClickItemFormFlag = c.itemForm;
        nLastClickChongzhiFromFlag = c.chongzhiFrom;
        Open<ShopLayer>();
        EXPECT_EQ(shop()->GetCurrentTab(), c.tab);
        EXPECT_EQ(shop()->GetShownTab(), c.tab);
        EXPECT_EQ(Pressed(ShopLayer::kWeapons), c.weaponsPressed);
        EXPECT_EQ(Pressed(ShopLayer::kProps), c.propsPressed);
        EXPECT_FALSE(Pressed(ShopLayer::kClothes));
        EXPECT_EQ(nLastClickItemFormFlag, 0);
        EXPECT_EQ(nLastClickChongzhiFromFlag, 0);
        if (c.tab == ShopLayer::kRecharge) {
            EXPECT_EQ(RowTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        }
    }
}

TEST_F(ShopTest, TheShownTabIsNotRebuiltAndKeepsItsSelection) {
    CPlayerData.nAttr[0] = 99;
    Open<ShopLayer>();
    const std::vector<eng::Node*> before = RowNodes();
    ASSERT_FALSE(before.empty());
    TouchRow(1001);
    Press(ShopLayer::kWeapons);
    EXPECT_EQ(RowNodes(), before);
    EXPECT_TRUE(Pressed(ShopLayer::kWeapons));
    EXPECT_EQ(shop()->SelectedRow(), 1001);
    shop()->ShowProductData(ShopLayer::kWeapons);  // the call itself refuses too
    EXPECT_EQ(RowNodes(), before);
    // Another tab and back: made again, and nothing is selected in the new grid.
    Press(ShopLayer::kProps);
    EXPECT_FALSE(Pressed(ShopLayer::kWeapons));
    EXPECT_TRUE(Pressed(ShopLayer::kProps));
    Press(ShopLayer::kWeapons);
    EXPECT_EQ(RowTags().size(), before.size());
    EXPECT_NE(RowNodes().front(), before.front());
    EXPECT_EQ(shop()->SelectedRow(), -1);
}

TEST_F(ShopTest, BuySendsTheTouchedRowsProductAndZeroForALockedOne) {
    OverlayShop();
    struct Case {
        const char* what;
        std::vector<int> hosts;
        int touch;  // the row touched, -1 none
        bool changeTab;
        std::vector<std::string> sent;
        Log notes;
    } const cases[] = {
        {"nothing touched", {42}, -1, false, {}, {}},
        {"an open row", {42}, 11, false, {"2000:11"}, {"host42: ShowWaitingDialog"}},
        {"a locked row", {42}, 0, false, {"2000:0"}, {"host42: ShowWaitingDialog"}},
        {"a tab change forgets the row", {42}, 11, true, {}, {}},
        {"the first host present waits: the room before the room list", {9, 19}, 11, false, {"2000:11"},
         {"host9: ShowWaitingDialog"}},
        {"no host: the request still goes", {}, 11, false, {"2000:11"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open<ShopLayer>(c.hosts);
        if (c.touch >= 0) TouchRow(c.touch);
        if (c.changeTab) {
            Press(ShopLayer::kProps);
            Press(ShopLayer::kWeapons);
        }
        log.clear();
        Press(ShopLayer::kBuy);
        EXPECT_EQ(SentNow(), c.sent);
        EXPECT_EQ(log, c.notes);
    }
}

TEST_F(ShopTest, RowInfoFillsTheLabels) {
    OverlayShop();
    CPlayerData.nAttr[0] = 99;
    Open<ShopLayer>();
    TouchRow(12);
    EXPECT_EQ(shop()->GetNameLabel()->getString(), "P12");
    EXPECT_EQ(shop()->GetDescLabel()->getString(), "D12");
    EXPECT_EQ(shop()->GetPriceLabel()->getString(), "400");
    shop()->ShowProductInfo(4242);  // no such product: the labels stay
    EXPECT_EQ(shop()->GetNameLabel()->getString(), "P12");
}

// The recharge tab has no button: its rows, its info and its order are reached through the calls.
TEST_F(ShopTest, RechargeTabOrdersAKnownOfferOrSaysPayFailed) {
    nChongzhiSwitch = 0;
    Open<ShopLayer>();
    shop()->ShowProductData(ShopLayer::kRecharge);
    EXPECT_TRUE(RowTags().empty()) << "the recharge switch is off";

    nChongzhiSwitch = 1;
    nLastClickChongzhiFromFlag = 1;
    Open<ShopLayer>();
    ASSERT_EQ(shop()->GetCurrentTab(), ShopLayer::kRecharge);
    EXPECT_EQ(RowTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    TouchRow(3);
    EXPECT_EQ(shop()->GetNameLabel()->getString(), "");
    EXPECT_EQ(shop()->GetDescLabel()->getString(), tables()->GetMapChongzhiDataInfo(3)->strDesc);
    EXPECT_EQ(shop()->GetPriceLabel()->getString(), "");
    nClientProductID = 0;
    shop()->BuyProduct();
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"7000:3"}));
    EXPECT_EQ(nClientProductID, 3);
    EXPECT_EQ(log, (Log{"host42: ShowWaitingDialog"}));

    // The table changed under the listed rows (an update): the row's id is no offer any more.
    log.clear();
    Overlay("chongzhi.csv",
            "nID,nPrice,nAmount,nBonus,strIcon,strIcon2,nVipRightsID,strCol7,nCategory,nCol9,strProductID,strDesc,"
            "strCol12,\n1,6,60,0,recharge_gem_1,,1,,16,0,com.tankbattle.gem60,d,,\n");
    shop()->BuyProduct();
    EXPECT_TRUE(SentNow().empty());
    EXPECT_EQ(nClientProductID, 3);
    EXPECT_EQ(log, (Log{"host42: MessageDialog " + GetLanguageValue("PayFailed")}));
}

// Nothing in this edition makes the image items; their callbacks are reached directly.
TEST_F(ShopTest, ImageItemCallbacksRememberAProductAndBuyIt) {
    OverlayShop();
    Open<ShopLayer>();
    eng::RefPtr<eng::Node> item(eng::Node::create());
    item->setTag(12);
    shop()->toExtensionsMainLayer(item.get());
    EXPECT_EQ(shop()->GetRememberedProduct(), 12);
    EXPECT_EQ(shop()->GetDescLabel()->getString(), "") << "no row selected: the description stays";
    TouchRow(11);
    shop()->toExtensionsMainLayer(item.get());
    EXPECT_EQ(shop()->GetDescLabel()->getString(), "D12");
    item->setTag(14);  // a product whose weapon is missing: remembered, not described
    shop()->toExtensionsMainLayer(item.get());
    EXPECT_EQ(shop()->GetDescLabel()->getString(), "D12");
    EXPECT_TRUE(SentNow().empty());
    log.clear();
    item->setTag(ShopLayer::kBuyImageTag);
    shop()->toExtensionsMainLayer(item.get());
    EXPECT_EQ(SentNow(), (std::vector<std::string>{"2000:14"}));
    EXPECT_EQ(log, (Log{"host42: ShowWaitingDialog"}));
    shop()->toExtensionsMainLayerChongzhi(item.get());
    EXPECT_TRUE(SentNow().empty());
    EXPECT_EQ(shop()->GetRememberedProduct(), 14);
}

TEST_F(ShopTest, GiftCodeButtonOnlyWithItsSwitchAndOnePopup) {
    nGameCodeSwitch = 0;
    Open<ShopLayer>();
    EXPECT_EQ(shop()->GetButton(ShopLayer::kGameCode), nullptr);
    nGameCodeSwitch = 1;
    Open<ShopLayer>();
    Press(ShopLayer::kGameCode);
    GameCodeLayer* popup = shop()->GetGameCodeLayer();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), shop());
    EXPECT_EQ(popup->getLocalZOrder(), ShopLayer::kGameCodeZ);
    shop()->RemoveGameCodeLayer();  // what the popup's close asks
    EXPECT_EQ(shop()->GetGameCodeLayer(), nullptr);
    EXPECT_EQ(popup->getParent(), nullptr);
    // Twice in a row: the second press finds the popup open. The gift-code popup swallows touches
    // over the shop, so the second press goes through the shop's own walk.
    Press(ShopLayer::kGameCode);
    GameCodeLayer* first = shop()->GetGameCodeLayer();
    ASSERT_NE(first, nullptr);
    eng::Touch touch;
    touch.location = testsupport::NodeCentre(shop()->GetButton(ShopLayer::kGameCode));
    shop()->TouchBegan(&touch);
    shop()->TouchEnded(&touch);
    EXPECT_EQ(shop()->GetGameCodeLayer(), first);
    int popups = 0;
    for (eng::Node* child : shop()->getChildren()) popups += dynamic_cast<GameCodeLayer*>(child) != nullptr;
    EXPECT_EQ(popups, 1);
}

TEST_F(ShopTest, PropsAndClothesTabsAndTheBuyButtonEndTheirTutorialSteps) {
    Overlay("bootstrap.csv",
            "nID,strCol1,nNextStepID,strCol3,nScreenID,nPosX,nPosY,nAnchor,nFinishKind,nCol9,nSaveStep,nPopupScale,"
            "nTalkID,nCol13,strMaskPicture,strCol15,\n"
            "8,t,9,,30,0,0,0,0,0,0,0,0,0,m,,\n"
            "15,t,16,,30,0,0,0,0,0,0,0,0,0,m,,\n"
            "40,t,41,,30,0,0,0,0,0,0,0,0,0,m,,\n");
    struct Case {
        const char* what;
        int press;  // the button touched
        int step;
        bool ends, done;
    } const cases[] = {
        {"props at step 8", ShopLayer::kProps, 8, true, true},
        {"clothes at step 15", ShopLayer::kClothes, 15, true, true},
        {"props at another step", ShopLayer::kProps, 15, false, false},
        {"weapons carry no step", ShopLayer::kWeapons, 8, false, false},
        {"buy ends a button step and marks it done", ShopLayer::kBuy, 40, true, true},
        {"close ends a button step", ShopLayer::kClose, 40, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nLastClickItemFormFlag = c.press == ShopLayer::kWeapons ? 1 : 0;  // so weapons is a change of tab
        Open<ShopLayer>();
        _guide_info* record = WaitOnStep(c.step);
        ASSERT_NE(record, nullptr);
        Press(c.press);
        EXPECT_EQ(nGuideTaskID, c.ends ? c.step + 1 : c.step);
        EXPECT_EQ(nPrevGuideTaskID, c.ends ? c.step : 0);
        EXPECT_EQ(record->nDone, c.done ? 1 : 0);
        bGuildTask = false;
    }
}

TEST_F(ShopTest, CloseAsksEveryHostPresentAndTheToastRisesAndGoes) {
    Open<ShopLayer>({42, 9, 19});
    shop()->ShowBuySucessfull();
    eng::Node* toast = nullptr;
    for (eng::Node* child : shop()->getChildren())
        if (child->getLocalZOrder() == ProductScreenLayer::kToastZ) toast = child;
    ASSERT_NE(toast, nullptr);
    eng::RefPtr<eng::Node> keep(toast);
    const float y0 = toast->getPositionY();
    frames(10);
    EXPECT_GT(toast->getPositionY(), y0);
    frames(40);
    EXPECT_EQ(toast->getParent(), nullptr);
    Press(ShopLayer::kClose);
    EXPECT_EQ(log, (Log{"host42: RemoveDialogLayer", "host9: RemoveDialogLayer", "host19: RemoveDialogLayer"}));
}

}  // namespace

// The recharge popup on the headless engine: which offers get a row, where a row's pictures and
// labels go (the cursor from the icon over the extra picture, the VIP rights and the bonus), the
// order its buy button sends, the close button, and the scene of its own.
#include "Protocol/Game.pb.h"
#include "engine/Menu.h"
#include "screens/ChongZhiLayer.h"
#include "screens/screens_fixture.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"

namespace game = com::vurmelox::protocol::game;
using namespace screentest;

namespace {

// What a row shows, read back by position: each label's text at its x, and each picture's x.
struct RowView {
    std::vector<std::pair<std::string, float>> labels;  // text, x (caption line only)
    std::vector<float> pictureXs;                      // the top line, in x order
    eng::MenuItem* buy = nullptr;
};

class RechargeTest : public ScreenTest {
protected:
    ChongZhiLayer* Open(const std::vector<int>& hosts = {42}) {
        eng::Scene* s = Stage(hosts);
        popup = ChongZhiLayer::create();
        EXPECT_NE(popup, nullptr);
        s->addChild(popup, 2, ChongZhiLayer::kTag);
        frames(1);
        Drain();
        log.clear();
        return popup;
    }
    std::vector<int> RowTags() const {
        std::vector<int> tags;
        for (int i = 0; i < popup->GetList()->GetCount(); ++i) {
            EXPECT_EQ(popup->GetList()->GetCellInfo(i)->nItemID, popup->GetList()->GetCellInfo(i)->pNode->getTag());
            tags.push_back(popup->GetList()->GetCellInfo(i)->pNode->getTag());
        }
        return tags;
    }
    RowView Row(int index) const {
        RowView v;
        eng::Node* row = popup->GetList()->GetCellInfo(index)->pNode;
        const float top = row->getContentSize().height / 2 + 14, caption = row->getContentSize().height / 2 - 35;
        for (eng::Node* c : row->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(c); l && l->getPosition().y == caption)
                v.labels.push_back({l->getString(), l->getPosition().x});
            if (dynamic_cast<eng::Sprite*>(c) && c->getPosition().y == top) v.pictureXs.push_back(c->getPosition().x);
            if (auto* menu = dynamic_cast<eng::Menu*>(c))
                for (eng::Node* i : menu->getChildren())
                    if (auto* item = dynamic_cast<eng::MenuItem*>(i)) v.buy = item;
        }
        std::sort(v.pictureXs.begin(), v.pictureXs.end());
        return v;
    }
    ChongZhiLayer* popup = nullptr;
};

const std::string kRechargeHead =
    "nID,nPrice,nAmount,nBonus,strIcon,strIcon2,nVipRightsID,strCol7,nCategory,nCol9,strProductID,strDesc,strCol12,\n";
const std::string kRightsHead =
    "nID,nCol1,nCol2,nCol3,nCol4,nGiftHeroID,nItemProductID,nWeaponProductID,nSkillProductID,nDiscount,\n";

TEST_F(RechargeTest, OnlyOffersOfClassSixteenGetARow) {
    Open();
    std::vector<int> listed;
    for (const _chongzhi_data_Info* o : tables()->ChongzhiList())
        if (o->nCategory == kRechargePopupCategory) listed.push_back(o->nID);
    ASSERT_FALSE(listed.empty());
    ASSERT_LT(listed.size(), tables()->ChongzhiList().size());  // the shipped table has others too
    EXPECT_EQ(RowTags(), listed);
    popup->DoActionSingIn(0);  // rebuilt, not doubled
    EXPECT_EQ(RowTags(), listed);
}

// Row layout: w is the row picture's width; the cursor starts at the icon (w/2 - 235, cut to an
// integer) or at 0 when the icon is missing, and each shown picture after it is 82 further.
TEST_F(RechargeTest, RowsPlaceTheirPartsFromTheCursor) {
    Overlay("chongzhi.csv", kRechargeHead +
                                "1,6,60,30,recharge_gem_1,recharge_hot,2,,16,0,code.a,a,,\n"
                                "2,30,300,5,no_such_icon,no_such_extra,3,,16,0,code.b,b,,\n"
                                "3,98,980,0,recharge_gem_3,,0,,16,0,code.c,c,,\n"
                                "4,198,1980,0,recharge_gem_4,,2,,15,0,code.d,d,,\n");
    Overlay("vip_quanxian.csv", kRightsHead +
                                    "2,0,0,0,0,100005,4001,1003,2001,80,\n"
                                    "3,0,0,0,0,0,0,0,0,85,\n");
    Open();
    ASSERT_EQ(RowTags(), (std::vector<int>{1, 2, 3}));
    const float w = eng::Sprite::create(ChongZhiLayer::kRowPicture)->getContentSize().width;
    const float x0 = float(int(w / 2 - 235));
    using Labels = std::vector<std::pair<std::string, float>>;
    struct Case {
        const char* name;
        Labels labels;
        std::vector<float> pictures;
    } cases[] = {
        {"icon, extra picture, rights with every gift, bonus",
         {{"60", x0}, {"购物8折", x0 + 82}, {"英雄", x0 + 164}, {"服饰", x0 + 246}, {"武器", x0 + 328},
          {"技能", x0 + 410}, {"+30", x0 + 492}},
         // clothes and weapon stand on a frame: two pictures at their x
         {x0, x0 + 82, x0 + 164, x0 + 246, x0 + 246, x0 + 328, x0 + 328, x0 + 410, x0 + 492}},
        {"icon and extra picture missing: from x 0, 27 for the extra, no amount",
         {{"购物85折", 27}, {"+5", 27 + 82}},
         {27 + 82}},
        {"icon alone, no rights, no bonus", {{"980", x0}}, {x0}},
    };
    for (int i = 0; i < 3; ++i) {
        const RowView v = Row(i);
        Labels labels = v.labels;
        std::sort(labels.begin(), labels.end(), [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_EQ(labels, cases[i].labels) << cases[i].name;
        EXPECT_EQ(v.pictureXs, cases[i].pictures) << cases[i].name;
        ASSERT_NE(v.buy, nullptr) << cases[i].name;
        EXPECT_EQ(v.buy->getTag(), RowTags()[i]) << cases[i].name;
        const eng::Node* row = popup->GetList()->GetCellInfo(i)->pNode;
        EXPECT_EQ(v.buy->getPosition(), eng::Vec2(w / 2 + 218, row->getContentSize().height / 2 - 25)) << cases[i].name;
    }
}

TEST_F(RechargeTest, BuyButtonOrdersAKnownRecharge) {
    Open();
    const RowView v = Row(0);
    ASSERT_NE(v.buy, nullptr);
    nClientProductID = 99;
    Tap(v.buy);
    const auto sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{7000});
    EXPECT_EQ(sent[0].as<game::ProtocolPlayerPayProduct_7000>().npayid(), v.buy->getTag());
    EXPECT_EQ(nClientProductID, v.buy->getTag());
    EXPECT_EQ(log, Log{"host42: ShowWaitingDialog"});
}

TEST_F(RechargeTest, UnknownRechargeSaysPayFailedWhereTheSceneHasItsPump) {
    Open();
    eng::Node* stale = eng::Node::create();
    stale->setTag(777);
    popup->toExtensionsMainLayer(stale);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(nClientProductID, 777);
    EXPECT_EQ(log, Log{"host42: MessageDialog " + GetLanguageValue("PayFailed")});

    // Without the scene's pump nothing is shown (and nothing sent).
    log.clear();
    d()->getRunningScene()->removeChildByTag(EventLayer::kTag);
    popup->toExtensionsMainLayer(stale);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(RechargeTest, CloseGoesThroughTheHostAndEndsAMenuItemStep) {
    Overlay("bootstrap.csv",
            "nID,strCol1,nNextStepID,strCol3,nScreenID,nPosX,nPosY,nAnchor,nFinishKind,nCol9,nSaveStep,nPopupScale,"
            "nTalkID,nCol13,strMaskPicture,strCol15,\n"
            "40,t,41,,70,0,0,0,2,0,0,0,0,0,m,,\n"
            "41,t,42,,70,0,0,0,0,0,0,0,0,0,m,,\n");
    struct Case {
        int step;
        bool ends;
    } cases[] = {{40, true}, {41, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Open();
        nGuideTaskID = c.step;
        nNextGuideTaskID = c.step + 1;
        nPrevGuideTaskID = 0;
        bGuildTask = true;
        Tap(popup->GetButton(ChongZhiLayer::kCloseId));
        EXPECT_EQ(log, Log{"host42: RemoveDialogLayer"});
        EXPECT_EQ(nGuideTaskID, c.ends ? c.step + 1 : c.step);
        EXPECT_EQ(bGuildTask, !c.ends);
        bGuildTask = false;
    }
    // A touch elsewhere closes nothing.
    Open();
    TapAt({5, 5});
    EXPECT_TRUE(log.empty());
}

TEST_F(RechargeTest, SceneHoldsThePumpAndThePopup) {
    d()->reset();
    eng::Scene* s = ChongZhiLayer::scene();
    ASSERT_NE(s, nullptr);
    auto* pump = dynamic_cast<EventLayer*>(s->getChildByTag(EventLayer::kTag));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->getLocalZOrder(), 1);
    auto* layer = dynamic_cast<ChongZhiLayer*>(s->getChildByTag(ChongZhiLayer::kSceneTag));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    d()->runWithScene(s);
    frames(1);
    EXPECT_GT(layer->GetList()->GetCount(), 0);
}

}  // namespace

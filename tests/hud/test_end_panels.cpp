// The HUD's end-of-battle side: the win and lose banner by mode, the quick-chat panel of room
// battles, the one-time hand-over to the result panel, and the chat line of a room's 2527.
#include "battle/GamePalyLayer.h"
#include "battle/units/TankSprite.h"
#include "result_fixture.h"
#include "ui/CellListCtronller.h"

using namespace resulttest;

namespace {

constexpr float W = 1136, H = 640;

using EndPanels = ResultTest;

TEST_F(EndPanels, BannerByModeAndKind) {
    const struct {
        int mode, kind;
        std::vector<std::pair<int, eng::Vec2>> effects;
    } cases[] = {
        {0, 1, {{1100, {W / 2, H / 2 + 60}}, {1103, {W / 2, H + 10}}}},
        {0, 2, {{1101, {W / 2, H / 2 + 60}}}},
        {1, 1, {}},  // never in the trial
        {1, 2, {}},
        {2, 1, {{1100, {W / 2, H / 2 + 60}}, {1103, {W / 2, H + 10}}}},
        {4, 2, {{1101, {W / 2, H / 2 + 60}}}},
        {6, 1, {{1100, {W / 2, H / 2 + 60}}, {1103, {W / 2, H + 10}}}},
        {3, 0, {}},  // no result yet
        {5, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        GamePlayMode = c.mode;
        InputLayer* layer = InputLayer::create();
        scene->addChild(layer, 3);
        layer->ShowBattlefieldReport(c.kind);
        size_t shown = 0;
        for (int id : {1100, 1101, 1103}) shown += effectsOf(layer, id).size();
        EXPECT_EQ(shown, c.effects.size());
        for (const auto& [id, at] : c.effects) {
            const auto found = effectsOf(layer, id);
            ASSERT_EQ(found.size(), 1u) << id;
            EXPECT_EQ(found[0]->getPosition(), at) << id;
            EXPECT_EQ(found[0]->getLocalZOrder(), 10);
        }
        layer->removeFromParent();
    }
}

class QuickChat : public ResultTest {
protected:
    void SetUp() override {
        ResultTest::SetUp();
        CPlayerData.nAttr[1] = nGameTalkLevel;  // the chat button shows from this VIP level
        // The third phrase gets an id that differs from its place, so a row that sent its place
        // would show.
        third = tables()->GetVecGameTalkDataInfo(2);
        ASSERT_NE(third, nullptr);
        thirdId = third->nID;
        third->nID = 33;
    }
    void TearDown() override {
        if (third) third->nID = thirdId;
        ResultTest::TearDown();
    }
    // The middle of a row of the open panel, in window points.
    eng::Vec2 rowPoint(int index) {
        _CellInfo* cell = hud->GetChatList()->GetCellInfo(index);
        EXPECT_NE(cell, nullptr);
        const eng::Size size = cell->pNode->getContentSize();
        return cell->pNode->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    _game_talk* third = nullptr;
    int thirdId = 0;
};

TEST_F(QuickChat, RowsInTableOrderATouchedRowSendsItsTalkIdAndTheHerosSeat) {
    startHud(2);
    ASSERT_NE(hud->GetChatButton(), nullptr);
    EXPECT_EQ(hud->GetChatDialog(), nullptr) << "made on first use";
    touchAt(hud->GetChatButton()->getPosition());
    ASSERT_NE(hud->GetChatDialog(), nullptr);
    EXPECT_EQ(hud->GetChatDialog()->getPosition(), eng::Vec2(W - 237, H / 2 - 174));

    CellListCtronller* list = hud->GetChatList();
    ASSERT_NE(list, nullptr);
    std::vector<int> shown, table;
    for (int i = 0; i < list->GetCount(); ++i) shown.push_back(list->GetCellInfo(i)->pNode->getTag());
    for (int i = 0; _game_talk* t = tables()->GetVecGameTalkDataInfo(i); ++i) table.push_back(t->nID);
    EXPECT_EQ(shown, table);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[2], 33);
    ASSERT_NE(labelWithText(list->GetCellInfo(0)->pNode, tables()->GetVecGameTalkDataInfo(0)->strText), nullptr);

    ResetMessageQueues();
    touchAt(rowPoint(2));
    const auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 2526u);
    EXPECT_EQ(frames[0].room, 12u);
    com::vurmelox::protocol::game::ProtocolGameChat_2526 m;
    ASSERT_TRUE(m.ParseFromString(frames[0].body));
    EXPECT_EQ(m.nroomid(), 12);
    EXPECT_EQ(m.nchatid(), 33) << "the row's talk id, not its place";
    EXPECT_EQ(m.nseatid(), 2);
    EXPECT_EQ(hud->GetChatDialog()->getPosition(), eng::Vec2(W, H / 2 - 174)) << "hidden to the right";

    // opened again it comes back in place, the same panel
    DialogLayer* panel = hud->GetChatDialog();
    hud->ShowChatDialogBox();
    EXPECT_EQ(hud->GetChatDialog(), panel);
    EXPECT_EQ(panel->getPosition(), eng::Vec2(W - 237, H / 2 - 174));
    EXPECT_EQ(list->GetCount(), int(table.size())) << "no second set of rows";
}

TEST_F(QuickChat, WithoutAHeroNothingIsSentAndThePanelHides) {
    startHud(3);
    hud->ShowChatDialogBox();
    ASSERT_NE(hud->GetChatList(), nullptr);
    field->hasHero = false;
    ResetMessageQueues();
    touchAt(rowPoint(0));
    EXPECT_TRUE(sentFrames().empty());
    EXPECT_EQ(hud->GetChatDialog()->getPosition().x, W);
}

TEST_F(QuickChat, PanelLeavesWithTheHud) {
    startHud(2);
    hud->ShowChatDialogBox();
    eng::RefPtr<DialogLayer> panel(hud->GetChatDialog());
    ASSERT_NE(panel.get(), nullptr);
    hud->removeFromParent();
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(panel->getChildren().size(), 0u);
}

TEST_F(EndPanels, TwoResultCallsMakeOnePanelAfterTheDelay) {
    GamePlayMode = 0;
    startHud(0);
    hud->ShowGameResult();
    hud->ShowGameResult();  // a second rule before the first carrier fired
    EXPECT_EQ(hud->GetResultLayer(), nullptr);
    EXPECT_FALSE(hud->bShowResult);
    frames(89);
    EXPECT_EQ(hud->GetResultLayer(), nullptr);
    frames(2);
    ASSERT_NE(hud->GetResultLayer(), nullptr);
    EXPECT_TRUE(hud->bShowResult);
    hud->ShowGameResult();
    frames(120);
    int panels = 0;
    for (eng::Node* n : hud->getChildren()) panels += dynamic_cast<BattleResultLayer*>(n) != nullptr;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(hud->getChildByTag(InputLayer::kResultTag), hud->GetResultLayer());
    EXPECT_EQ(hud->GetResultLayer()->getLocalZOrder(), 100);
    ASSERT_NE(hud->GetResultShade(), nullptr);
    EXPECT_EQ(hud->GetResultShade()->getLocalZOrder(), 90);
    EXPECT_EQ(hud->GetResultShade()->getPosition(), eng::Vec2(W / 2, H / 2));

    // no more control events once the result is up
    ResetMessageQueues();
    hud->SetButtonPushEvent(6, 1, nullptr);
    EXPECT_TRUE(field->used.empty());

    // emptied on request, and not made again
    hud->RemoveGameResult();
    EXPECT_EQ(hud->GetResultLayer(), nullptr);
    hud->ShowGameResult();
    frames(120);
    panels = 0;
    for (eng::Node* n : hud->getChildren())
        if (auto* p = dynamic_cast<BattleResultLayer*>(n)) panels += !p->getChildren().empty();
    EXPECT_EQ(panels, 0);
}

// A downloaded carrier picture that does not load: the panel comes at once, over its own shade.
TEST_F(EndPanels, WithoutTheCarrierPictureThePanelComesAtOnce) {
    writeText("w/data/res/gameEffect/effect_knife_merge_empty.png", "not a picture");
    startHud(0);
    hud->ShowGameResult();
    ASSERT_NE(hud->GetResultLayer(), nullptr);
    EXPECT_TRUE(hud->bShowResult);
    EXPECT_FLOAT_EQ(hud->GetResultLayer()->getScale(), 1.15f);
    ASSERT_NE(hud->GetResultShade(), nullptr);
    EXPECT_EQ(spritesOf(hud, "blockbk.png").size(), 1u);
    EXPECT_FLOAT_EQ(hud->GetResultShade()->getScale(), 1.15f);
    hud->ShowGameResult();
    frames(120);
    int panels = 0;
    for (eng::Node* n : hud->getChildren()) panels += dynamic_cast<BattleResultLayer*>(n) != nullptr;
    EXPECT_EQ(panels, 1);
}

TEST_F(EndPanels, BadgeForwardsDoNothingWithoutTheBadge) {
    startHud(0);
    const size_t children = hud->getChildren().size();
    hud->SetHeroAttckValue(0, 12);
    hud->SetHeroAttckValueNoEffect(1, 12);
    hud->SetHeroSpeedValue(1, 30);
    hud->SetHeroSpeedValueNoEffect(0, 30);
    EXPECT_EQ(hud->getChildren().size(), children);
}

// A 2527 names a room and a seat; only the current room's line reaches the seat's hero.
TEST_F(EndPanels, ChatLineOfAnotherRoomShowsNoBubble) {
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "data/res/resources/IronquilResourcesData.plist"));
    scene->removeChildByTag(1);
    GamePalyLayer* layer = GamePalyLayer::create();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer, 0, 1);
    TankSprite* hero = TankSprite::initHeroType(100001);
    ASSERT_NE(hero, nullptr);
    hero->SetSeatID(5);
    layer->addChild(hero, 20);
    layer->vecHeroList.emplace_back(hero);
    CBattleRoom.nRoomID = 12;

    layer->ShowPlayerTalkMessage(5, 13, 1);
    EXPECT_EQ(hero->pChatBubble, nullptr);
    layer->ShowPlayerTalkMessage(4, 12, 1);
    EXPECT_EQ(hero->pChatBubble, nullptr) << "another seat";
    layer->ShowPlayerTalkMessage(5, 12, 1);
    ASSERT_NE(hero->pChatBubble, nullptr);
    EXPECT_NE(labelWithText(hero->pChatBubble, tables()->GetMapGameTalkDataInfo(1)->strText), nullptr);
}

// The battle layer's end rules hand the result to the HUD: the banner (not for the side count of
// mode 4, which carries no battlefield report) and, 1.5 s later, the one result panel.
class EndWiring : public ResultTest {
protected:
    GamePalyLayer* fieldLayer() {
        scene->removeChildByTag(1);
        GamePalyLayer* layer = GamePalyLayer::create();
        EXPECT_NE(layer, nullptr);
        if (layer) scene->addChild(layer, 0, 1);
        return layer;
    }
    size_t banners() const {
        size_t n = 0;
        for (int id : {1100, 1101, 1103}) n += effectsOf(hud, id).size();
        return n;
    }
};

TEST_F(EndWiring, CopyLostByItsOwnTowerShowsTheLoseBannerThenThePanel) {
    startHud(0);
    GamePalyLayer* layer = fieldLayer();
    ASSERT_NE(layer, nullptr);
    CBattleRoom.nMonsterTotal = 3;
    CBattleRoom.nSide1Heroes = 1;
    layer->nColor = 1;  // the copy's hero stands on side 1, whose tower is the lower one
    layer->bLowTowerDestroyed = true;
    layer->CheckGameFinshed();
    EXPECT_EQ(nGameBattleResult, 2);
    EXPECT_EQ(effectsOf(hud, 1101).size(), 1u);
    EXPECT_EQ(banners(), 1u);
    EXPECT_EQ(hud->GetResultLayer(), nullptr);
    frames(91);
    ASSERT_NE(hud->GetResultLayer(), nullptr);
    layer->ShowNetGameReport();  // a late server report asks again: still one panel
    frames(91);
    int panels = 0;
    for (eng::Node* n : hud->getChildren()) panels += dynamic_cast<BattleResultLayer*>(n) != nullptr;
    EXPECT_EQ(panels, 1);
}

TEST_F(EndWiring, ServerReportShowsTheBannerOfTheOwnSeatsResult) {
    startHud(2);  // the own player sits in seat 2
    GamePalyLayer* layer = fieldLayer();
    ASSERT_NE(layer, nullptr);
    CBattleRoom.seats[2].nResult = 0;
    layer->ShowNetGameReport();
    EXPECT_EQ(effectsOf(hud, 1100).size(), 1u);
    EXPECT_EQ(effectsOf(hud, 1103).size(), 1u);
    frames(91);
    EXPECT_NE(hud->GetResultLayer(), nullptr);
}

TEST_F(EndWiring, UnionPvpSideCountShowsThePanelWithoutABanner) {
    startHud(4);
    GamePalyLayer* layer = fieldLayer();
    ASSERT_NE(layer, nullptr);
    layer->nBattleResult = 1;      // a result already known would show its banner if one were asked
    layer->CheckPVPGameFinshed();  // no hero left on either side
    EXPECT_TRUE(layer->bBattleOver);
    EXPECT_EQ(banners(), 0u);
    frames(91);
    EXPECT_NE(hud->GetResultLayer(), nullptr);
}

}  // namespace

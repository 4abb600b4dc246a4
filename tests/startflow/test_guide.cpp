// The tutorial through the headless engine: the veil and highlight of a step, the touch that passes
// through to its target, the save request, the king's talk, the last step, and the gates that keep a
// step from showing.
#include "Protocol/Game.pb.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "mainmenu_fixture.h"

namespace {

constexpr const char* kBootstrapHeader =
    "nID,strCol1,nNextStepID,strCol3,nScreenID,nPosX,nPosY,nAnchor,nFinishKind,nCol9,nSaveStep,nPopupScale,"
    "nTalkID,nCol13,strMaskPicture,strCol15,\n";

struct Step {
    int id, next, scene, x, y, anchor, kind, save, talk;
    const char* stencil;
};

class GuideTest : public mmtest::MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        nGuideTaskFinished = 0;
        nPrevGuideTaskID = 0;
    }
    void steps(std::initializer_list<Step> list) {
        std::string text = kBootstrapHeader;
        for (const Step& s : list)
            text += std::to_string(s.id) + ",t," + std::to_string(s.next) + ",," + std::to_string(s.scene) + "," +
                    std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.anchor) + "," +
                    std::to_string(s.kind) + ",0," + std::to_string(s.save) + ",0," + std::to_string(s.talk) + ",0," +
                    s.stencil + ",,\n";
        table("bootstrap.csv", text);
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
    }
    void start(int step) {
        nGuideTaskID = step;
        nNextGuideTaskID = step;
        runTown();
        frames(2);
    }
    // Guide ids of the 1076 requests queued since the last call.
    std::vector<int> saved() {
        std::vector<int> ids;
        for (auto& [id, body] : sent()) {
            if (id != 1076) continue;
            com::vurmelox::protocol::game::ProtocolPlayerSaveUserGuide_1076 m;
            if (m.ParsePartialFromString(body)) ids.push_back(m.nguideid());
        }
        return ids;
    }
    static eng::Vec2 spot(float x, float y) {
        const eng::Size w = director()->getWinSize();
        return {w.width / 2 + x * nScaleUIPercent, w.height / 2 + y * nScaleUIPercent};
    }
};

TEST_F(GuideTest, FirstStepVeilsTheTownAndItsHighlightLetsTheTouchReachTheArena) {
    start(1);  // the shipped first step: the arena, saved, with a talk
    ASSERT_TRUE(bGuildTask);
    ASSERT_NE(guide()->GetVeil(), nullptr);
    ASSERT_NE(guide()->GetHighlight(), nullptr);
    EXPECT_EQ(guide()->GetHighlight()->getPosition(), spot(-6, -46));
    EXPECT_TRUE(guide()->GetVeil()->isInverted());
    // The veil keeps the screen dark around a hole at the point: the point itself is not kept.
    eng::ClippingNode* dark = guide()->GetVeil();
    ASSERT_NE(dark->getStencil(), nullptr);
    EXPECT_EQ(dark->getStencil()->getPosition(), spot(-6, -46));
    bool pointKept = false, farKept = false;
    for (const eng::Rect& r : dark->keptRegion()) {
        pointKept |= r.containsPoint(dark->getStencil()->getAnchorPointInPoints());
        farKept |= r.containsPoint({-500, -500});
    }
    EXPECT_FALSE(pointKept);
    EXPECT_TRUE(farKept);
    eng::RefPtr<eng::ClippingNode> veil(guide()->GetVeil());
    frames(1);
    EXPECT_NE(guide()->GetVeil(), veil.get());  // made again each frame while the step shows
    EXPECT_EQ(veil->getParent(), nullptr);
    sent();

    // A touch elsewhere does nothing at all.
    PPSprite* home = building("Home");
    tap(centre(home));
    frames(2);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_FALSE(home->IsTouched());
    EXPECT_EQ(nGuideTaskID, 1);
    EXPECT_TRUE(saved().empty());

    // The highlight: the next step is saved and the arena below takes the tap.
    press(guide()->GetHighlight()->getPosition());
    EXPECT_EQ(nNextGuideTaskID, 2);
    EXPECT_EQ(saved(), std::vector<int>{2});
    release(spot(-6, -46));
    EXPECT_EQ(nPrevGuideTaskID, 1);
    EXPECT_EQ(nGuideTaskID, 2);
    EXPECT_FALSE(bGuildTask);
    frames(1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->GetTargetScreen(), 19);
}

TEST_F(GuideTest, TalkComesBeforeTheNextHighlightAndTheLastMissingRecordEndsTheTutorial) {
    steps({{10, 11, 5, 401, 71, 0, 0, 0, 1, "guide_mask_circle"},
           {11, 12, 5, 142, 58, 0, 0, 0, 0, "guide_mask_circle"}});
    start(10);
    ASSERT_NE(guide()->GetHighlight(), nullptr);
    tap(guide()->GetHighlight()->getPosition());
    EXPECT_TRUE(saved().empty());  // step 10 is not saved
    EXPECT_EQ(openPopups(), std::set<int>{16});
    EXPECT_EQ(nGuideTaskID, 11);
    host()->RemoveDialogLayer();
    frames(15);

    // The king says step 10's talk; the veil and highlight are gone meanwhile.
    ASSERT_TRUE(guide()->IsTalkShown());
    EXPECT_EQ(guide()->GetVeil(), nullptr);
    EXPECT_EQ(guide()->GetHighlight(), nullptr);
    ASSERT_NE(guide()->GetTalkBox(), nullptr);
    auto* text = dynamic_cast<eng::Label*>(guide()->GetTalkBox()->getChildByTag(GuideLayer::kTalkLabelTag));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), tables()->GetMapTalkDataInfo(1)->strText);
    EXPECT_NEAR(guide()->GetTalkBox()->getPositionY(), 111 * nScaleUIPercent, 1e-3);
    // Any touch dismisses it, and swallowed: the mail under it does not open.
    tap(centre(building("Mail")));
    frames(15);
    EXPECT_FALSE(guide()->IsTalkShown());
    EXPECT_EQ(nPrevGuideTaskID, 0);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_LT(guide()->GetTalkBox()->getPositionY(), 0);
    ASSERT_NE(guide()->GetHighlight(), nullptr);
    EXPECT_EQ(guide()->GetHighlight()->getPosition(), spot(142, 58));

    // Step 11 has no talk: its end goes straight on; step 12 has no record and ends the tutorial.
    tap(guide()->GetHighlight()->getPosition());
    EXPECT_EQ(openPopups(), std::set<int>{37});
    frames(2);
    EXPECT_EQ(nGuideTaskFinished, 1);
    EXPECT_EQ(guide()->GetVeil(), nullptr);
    EXPECT_EQ(guide()->GetHighlight(), nullptr);
    EXPECT_FALSE(guide()->IsTalkShown());
}

TEST_F(GuideTest, DismissingTheTalkOnTheLastStepEndsAndSavesTheTutorial) {
    steps({{20, 21, 5, 401, 71, 0, 0, 0, 1, "guide_mask_circle"}, {21, 22, 5, 0, 0, 0, 0, 0, 0, "x"}});
    start(20);
    tap(guide()->GetHighlight()->getPosition());
    host()->RemoveDialogLayer();
    frames(15);
    ASSERT_TRUE(guide()->IsTalkShown());
    sent();
    tap({30, 30});
    EXPECT_EQ(nGuideTaskFinished, 1);
    EXPECT_EQ(saved(), std::vector<int>{22});
    frames(3);
    EXPECT_EQ(guide()->GetHighlight(), nullptr);
    EXPECT_EQ(guide()->GetVeil(), nullptr);
}

TEST_F(GuideTest, StepsOfAnotherSceneAnchorBeyondFiveOrTutorialOffShowNothing) {
    struct Case {
        const char* what;
        Step step;
        int userGuide;
    } cases[] = {
        {"room step", {30, 31, 9, 0, 0, 0, 0, 1, 0, "guide_mask_circle"}, 1},
        {"anchor 6", {30, 31, 5, 0, 0, 6, 0, 1, 0, "guide_mask_circle"}, 1},
        {"tutorial off", {30, 31, 5, 0, 0, 0, 0, 1, 0, "guide_mask_circle"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps({c.step});
        isUserGuide = c.userGuide;
        start(30);
        frames(3);
        EXPECT_FALSE(bGuildTask);
        EXPECT_EQ(guide()->GetVeil(), nullptr);
        EXPECT_EQ(guide()->GetHighlight(), nullptr);
        EXPECT_EQ(nGuideTaskFinished, 0);
        // The town is not blocked.
        tap(centre(building("Shop")));
        EXPECT_EQ(openPopups(), std::set<int>{30});
        director()->reset();
    }
    steps({{30, 31, 5, 0, 0, 6, 0, 1, 0, "guide_mask_circle"}});
    nGuideTaskID = 30;
    runTown();
    EXPECT_EQ(RunGuideAction(), 0);
}

TEST_F(GuideTest, HighlightFollowsTheAnchorTable) {
    const float s = nScaleUIPercent;
    const eng::Size w = director()->getWinSize();
    struct Case {
        int anchor;
        eng::Vec2 at;
    } cases[] = {
        {0, {w.width / 2 + 100 * s, w.height / 2 + 50 * s}}, {1, {100 * s, 50 * s}},
        {2, {w.width + 100 * s, 50 * s}},                    {3, {100 * s, w.height + 50 * s}},
        {4, {w.width + 100 * s, w.height + 50 * s}},         {5, {w.width + 100 * s, w.height / 2 + 50 * s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        steps({{40, 41, 5, 100, 50, c.anchor, 0, 0, 0, "guide_mask_rect"}});
        start(40);
        ASSERT_NE(guide()->GetHighlight(), nullptr);
        EXPECT_EQ(guide()->GetHighlight()->getPosition(), c.at);
        EXPECT_EQ(RunGuideAction(), c.anchor);
        director()->reset();
    }
}

TEST_F(GuideTest, InTheBattleAStepWaitsForTheResultOfAFinishedBattle) {
    steps({{50, 51, 1, 0, 0, 0, 0, 0, 0, "guide_mask_circle"}});
    // The battle's overlay comes from the start flow's registration.
    ASSERT_TRUE(bool(GamePalyLayer::GuideLayerFactory()));
    eng::Scene* s = eng::Scene::create();
    EventLayer::AddTo(s);
    s->addChild(eng::Layer::create(), 2, 1);  // the battlefield's place
    InputLayer* hud = InputLayer::create();
    ASSERT_NE(hud, nullptr);
    s->addChild(hud, 3, InputLayer::kSceneTag);
    eng::Layer* overlay = GamePalyLayer::GuideLayerFactory()();
    ASSERT_NE(dynamic_cast<GuideLayer*>(overlay), nullptr);
    s->addChild(overlay, 4, GuideLayer::kTag);
    director()->runWithScene(s);
    nPlayerInPlayerTag = 1;
    nGuideTaskID = 50;
    bGameFinished = 0;
    frames(3);
    EXPECT_FALSE(bGuildTask);
    hud->bShowResult = true;
    frames(3);
    EXPECT_FALSE(bGuildTask);  // the result is up but the battle is not over
    bGameFinished = 1;
    frames(2);
    EXPECT_TRUE(bGuildTask);
    EXPECT_NE(dynamic_cast<GuideLayer*>(overlay)->GetHighlight(), nullptr);
    bGameFinished = 0;
    hud->bShowResult = false;
}

}  // namespace

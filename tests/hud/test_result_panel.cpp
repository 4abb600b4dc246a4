// The result panel by game mode: what it shows, how its bars count up, what the trial reports,
// which prompts the new level raises, and where its return button and the PVP timer lead.
#include "battle/GamePalyLayer.h"
#include "result_fixture.h"

using namespace resulttest;

namespace {

// Fills the globals that a finished battle leaves behind, opens the result panel and reads back
// what it shows, sends and asks to load. The figures come from two places, the player's totals in
// CPlayerData and the seats of CBattleRoom, and the mode and result decide which one counts.
// Frames are then run to follow the bars and the return timer, or the return button is touched.
// Battle globals must be set after awardField(), since creating the battle layer starts them over.
constexpr uint64_t kMe = 9001;
constexpr float W2 = 568, H2 = 320;  // the centre of the 1136 x 640 window
constexpr int kAwardWithGap = 2;     // reward.csv: (300, 20), an empty pair, (302, 2)

class ResultPanel : public ResultTest {
protected:
    void SetUp() override {
        ResultTest::SetUp();
        SetFixedText(CPlayerData.strRoleName, "Me");
        CPlayerData.nAttr[0] = 3;
        CPlayerData.nAttr[1] = 1;
        CPlayerData.nAttr[3] = 300;
        // Index 37 is shown as justice and 38 as honour, while index 3 is the experience total.
        // The lost copy test reads all three back.
        CPlayerData.nAttr[37] = 40;
        CPlayerData.nAttr[38] = 60;
    }
    // A battle layer at tag 1 handing out the award id (the scene's field becomes this layer).
    void awardField(int awardId) {
        // The fixture's field holds tag 1, so it has to go before the battle layer takes over that
        // tag.
        scene->removeChildByTag(1);
        GamePalyLayer* layer = GamePalyLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->nAwardID = awardId;
        scene->addChild(layer, 0, 1);
        nPlayerOldLevel = 0;  // the layer takes the level at creation; the tests choose it
    }
    // The own values the server's report stored in a seat.
    static void ownValues(_RoomPlayerInfo& r) {
        // These differ on purpose from the totals in SetUp (experience 400 against 300, justice 50
        // against 40, honour 70 against 60), so a shown figure tells which source was read.
        r.nOrgLevel = 3, r.nOrgExp = 400, r.nExp = 10;
        r.nOrgJustice = 50, r.nJustice = 5, r.nOrgHonor = 70, r.nHonor = 6;
        r.nPlayerLevel = 3, r.nVipLevel = 1, r.nHeroKill = 2;
    }
    // Two players a side: seats 0 and 2 against seats 4 and 5; side 1 won unless side1Lost.
    static void room(bool seated, bool side1Lost) {
        CBattleRoom.nRoomID = 12;
        // Without a seat the same values stay in seat 0 under id 8000, so no seat carries kMe and
        // the panel cannot find its own player.
        ownValues(seat(0, seated ? kMe : 8000, "A0"));
        seat(2, 8002, "A2").nPlayerLevel = 7;
        seat(4, 8004, "B4");
        seat(5, 8005, "B5");
        // Here 0 marks a winner and 1 a loser. Both sides are written, so the room has one winning
        // and one losing side.
        for (int i : {0, 2}) CBattleRoom.seats[i].nResult = side1Lost ? 1 : 0;
        for (int i : {4, 5}) CBattleRoom.seats[i].nResult = side1Lost ? 0 : 1;
    }
};

TEST_F(ResultPanel, ByModeResultAndSeat) {
    const struct {
        int mode;
        bool lost, seated;
        const char* picture;
        float buttonY;
        bool bars;
        // The award has two filled pairs, so 2 icons mean one award row and 4 mean two.
        int awardIcons;
        int target;
        // True in the cases of modes 3 to 6 where the player has a seat. A player without one has
        // nothing to leave, and modes 0 to 2 send no exit request from here.
        bool exitRequest;
    } cases[] = {
        {0, false, true, "comm/pve_end/pve_end.png", H2 - 191, true, 2, 35, false},
        {0, true, true, "comm/pve_end/pve_end.png", H2 - 191, true, 0, 35, false},  // the player's totals
        {1, false, true, "comm/lilian/experience.png", H2 - 114, false, 0, 35, false},
        {2, false, true, "comm/pvp_end/pvp_end.png", H2 - 180, true, 0, 9, false},
        {2, true, false, "comm/pvp_end/pvp_end.png", H2 - 180, false, 0, 9, false},
        {3, false, true, "comm/pve_end/pve_end.png", H2 - 191, true, 4, 35, true},  // a row per player
        {3, true, false, "comm/pve_end/pve_end.png", H2 - 191, false, 4, 35, false},
        {4, true, true, "comm/pvp_end/pvp_end.png", H2 - 180, true, 0, 35, true},
        {5, false, true, "comm/pve_end/pve_end.png", H2 - 191, true, 0, 35, true},
        {5, false, false, "comm/pve_end/pve_end.png", H2 - 191, false, 0, 35, false},
        {6, false, true, "comm/pve_end/pve_end.png", H2 - 191, true, 4, 35, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.lost ? " lost" : " won")
                                        << (c.seated ? " seated" : " no seat"));
        scene = eng::Scene::create();
        director()->replaceScene(scene);
        // One frame lets the director change over to the new scene before anything is built on it.
        frames(1);
        CBattleRoom.clear();
        awardField(kAwardWithGap);
        GamePlayMode = c.mode;
        if (c.mode == 0) ownValues(seat(0, kMe, "Me"));
        else room(c.seated, c.lost);
        // Set after awardField(), whose layer resets it. A result of 2 is the lost copy; in the
        // room modes winning and losing come from nResult in the seats.
        nGameBattleResult = c.mode == 0 && c.lost ? 2 : 0;
        // Emptied before the panel opens, so the ids checked below cover what opening it sends as
        // well as what the button sends.
        ResetMessageQueues();
        loadingTargets.clear();

        BattleResultLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(bGameStatus, 1);
        EXPECT_EQ(panel->getTag(), InputLayer::kResultTag);
        EXPECT_EQ(spritesOf(panel, c.picture).size(), 1u);
        ASSERT_EQ(panel->GetButtons().size(), 1u);
        ButtonSprite* back = panel->GetButtons()[0].get();
        EXPECT_EQ(back->getPosition(), eng::Vec2(W2, c.buttonY));
        // The three bars come and go together: they need a seat, and mode 1 has none even with
        // one.
        EXPECT_EQ(panel->GetExpBar() != nullptr, c.bars);
        EXPECT_EQ(panel->GetHonorBar() != nullptr, c.bars);
        EXPECT_EQ(panel->GetJusticeBar() != nullptr, c.bars);
        const size_t icons = spritesOf(panel, "icon_item_300.png").size() + spritesOf(panel, "icon_item_301.png").size() +
                             spritesOf(panel, "icon_item_302.png").size();
        EXPECT_EQ(int(icons), c.awardIcons);

        touchAt(back->getPosition());
        // A case without an exit request expects an empty queue, not just the absence of 1012.
        std::vector<uint32_t> expectedIds;
        if (c.exitRequest) expectedIds.push_back(1012);
        EXPECT_EQ(sentIds(), expectedIds);
        frames(1);
        EXPECT_EQ(loadingTargets, std::vector<int>{c.target});
    }
}

TEST_F(ResultPanel, CopyRowBarsAndAwardsWithTheEmptyPairClosedUp) {
    GamePlayMode = 0;
    awardField(kAwardWithGap);
    // Experience 400 at level 3 gives 400 - 282 = 118 gained out of 519 - 282 = 237 needed.
    ownValues(seat(0, kMe, "Me"));
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    eng::Label* name = labelWithText(panel, "Me");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getPosition(), eng::Vec2(W2 - 168, H2 + 102));
    eng::Label* level = dynamic_cast<eng::Label*>(panel->getChildByTag(BattleResultLayer::kLevelLabelTag));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "3");  // the level before the battle
    // The 5 is the justice gained in this battle, not a level or a count.
    ASSERT_NE(labelWithText(panel, "5"), nullptr);
    EXPECT_EQ(labelWithText(panel, "5")->getPosition(), eng::Vec2(W2 + 240, H2 + 102));
    EXPECT_EQ(spritesOf(panel, "SandUI/sandbox_hero_vip1.png").size(), 1u);

    // level 3 starts at 282 and level 4 at 519; the limits of pvp_exp.csv row 1 are 500 each
    EXPECT_EQ(panel->GetExpLabel()->getString(), "118/237");
    EXPECT_EQ(panel->GetExpLabel()->getPosition(), eng::Vec2(W2 + 248, H2 - 150));
    EXPECT_EQ(panel->GetExpBar()->getPosition(), eng::Vec2(W2 - 19, H2 - 150));
    // The percentage is cut to a whole number: 49.79 becomes 49.
    EXPECT_FLOAT_EQ(panel->GetExpBar()->getPercentage(), 49);  // 118 * 100 / 237
    // The bars open on the values before the battle. The gains of 6 and 5 are added by later
    // frames, so these checks must come before any frames are run.
    EXPECT_EQ(panel->GetHonorLabel()->getString(), "70/500");
    EXPECT_EQ(panel->GetJusticeLabel()->getString(), "50/500");
    EXPECT_EQ(panel->GetHonorBar()->getPosition(), eng::Vec2(W2 - 171, H2 - 100));
    EXPECT_EQ(panel->GetJusticeBar()->getPosition(), eng::Vec2(W2 + 145, H2 - 100));

    const auto first = spritesOf(panel, "icon_item_300.png"), third = spritesOf(panel, "icon_item_302.png");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(first[0]->getPosition(), eng::Vec2(W2, H2 + 102));
    EXPECT_EQ(third[0]->getPosition(), eng::Vec2(W2 + 60, H2 + 102)) << "the empty second pair leaves no gap";
    EXPECT_FLOAT_EQ(third[0]->getScale(), 0.65f);
    // The amount label belongs to the pair (302, 2) and sits 20 to the right of its icon and 7
    // below, so it moves up with the icon when the gap closes.
    ASSERT_NE(labelWithText(panel, "2"), nullptr);
    EXPECT_EQ(labelWithText(panel, "2")->getPosition(), eng::Vec2(W2 + 80, H2 + 95));
}

TEST_F(ResultPanel, LostCopyShowsThePlayersTotalsAndNothingCounts) {
    GamePlayMode = 0;
    awardField(kAwardWithGap);
    nGameBattleResult = 2;  // after the layer: it starts the battle globals over
    // The seat is filled as well, so reading it by mistake would show 118/237 instead of 18/237.
    ownValues(seat(0, kMe, "Me"));
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dynamic_cast<eng::Label*>(panel->getChildByTag(BattleResultLayer::kLevelLabelTag))->getString(), "3");
    EXPECT_NE(labelWithText(panel, "0"), nullptr) << "a lost copy gains no justice";
    EXPECT_EQ(panel->GetExpLabel()->getString(), "18/237");  // 300 of the player's total, level 3 from 282
    EXPECT_EQ(panel->GetJusticeLabel()->getString(), "40/500");
    EXPECT_EQ(panel->GetHonorLabel()->getString(), "60/500");
    EXPECT_TRUE(spritesOf(panel, "icon_item_300.png").empty());
    // 40 frames are 20 steps, more than the largest gain of 10, so any counting would show in the
    // labels.
    frames(40);
    EXPECT_EQ(panel->GetExpLabel()->getString(), "18/237");
    EXPECT_EQ(panel->GetHonorLabel()->getString(), "60/500");
}

TEST_F(ResultPanel, PvpWinnersLeftLosersRightEachFromTheTop) {
    for (bool side1Lost : {false, true}) {
        SCOPED_TRACE(side1Lost ? "side 0 won" : "side 1 won");
        scene = eng::Scene::create();
        director()->replaceScene(scene);
        frames(1);
        CBattleRoom.clear();
        GamePlayMode = 2;
        room(true, side1Lost);
        BattleResultLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        const float winX = W2 - 208, loseX = W2 + 100;
        const struct {
            const char* name;
            bool side1;
            // The row within its own side. Seat 2 is row 1 although seat 1 is empty, because empty
            // seats leave no gap.
            int k;
        } rows[] = {{"A0", true, 0}, {"A2", true, 1}, {"B4", false, 0}, {"B5", false, 1}};
        for (const auto& r : rows) {
            eng::Label* l = labelWithText(panel, r.name);
            ASSERT_NE(l, nullptr) << r.name;
            // Side 1 wins exactly when side1Lost is false, and the other side the reverse. A0 is
            // therefore on the left in the first pass and on the right in the second.
            const bool won = r.side1 != side1Lost;
            EXPECT_EQ(l->getPosition(), eng::Vec2(won ? winX : loseX, H2 + 83 - 40.0f * float(r.k))) << r.name;
        }
        // seat 2's level and the own kills stand in their columns
        ASSERT_NE(labelWithText(panel, "7"), nullptr);
        // The level columns are not the same distance from the names: 72 to the right on the
        // winners' side, 74 on the losers'.
        EXPECT_EQ(labelWithText(panel, "7")->getPosition().x, side1Lost ? W2 + 174 : W2 - 136);
        EXPECT_EQ(panel->getChildByTag(BattleResultLayer::kLevelLabelTag), nullptr);
        EXPECT_EQ(panel->GetExpBar()->getPosition(), eng::Vec2(W2 - 19, H2 - 139));
        EXPECT_EQ(panel->GetHonorBar()->getPosition(), eng::Vec2(W2 - 170, H2 - 87));
    }
}

// The count-up steps every second frame; n steps need 2n frames.
TEST_F(ResultPanel, CoopExperienceLevelsUpOnceAndRestartsWithTheNextNeed) {
    GamePlayMode = 3;
    room(true, false);
    _RoomPlayerInfo& me = CBattleRoom.seats[0];
    me.nOrgExp = 519 - 20;  // 20 short of level 4
    // Of the 25 gained, 20 complete level 3 and 5 are left for level 4.
    me.nExp = 25;
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetExpLabel()->getString(), "217/237");
    // One frame pair short of the change: 217 + 19 = 236.
    frames(2 * 19);
    EXPECT_EQ(panel->GetExpLabel()->getString(), "236/237");
    EXPECT_TRUE(effectsOf(panel, BattleResultLayer::kLevelUpEffect).empty());
    // Step 20 fills the level. The full 237/237 is not what stays on the label; it starts again at
    // 0 with the next need, 800 - 519 = 281.
    frames(2);
    EXPECT_EQ(panel->GetExpLabel()->getString(), "0/281") << "level 5 starts at 800";
    EXPECT_EQ(effectsOf(panel, BattleResultLayer::kLevelUpEffect).size(), 1u);
    EXPECT_EQ(effectsOf(panel, BattleResultLayer::kLevelUpEffect)[0]->getPosition(), eng::Vec2(W2, H2));
    // Ten frames for the five steps left and 20 more to prove that the count has ended.
    frames(2 * 5 + 20);
    EXPECT_EQ(panel->GetExpLabel()->getString(), "5/281");
    // 5 * 100 / 281 is 1.78, cut to 1.
    EXPECT_FLOAT_EQ(panel->GetExpBar()->getPercentage(), 1);
    EXPECT_EQ(effectsOf(panel, BattleResultLayer::kLevelUpEffect).size(), 1u) << "one level gained";
    EXPECT_FALSE(panel->bExpCounting);
}

TEST_F(ResultPanel, HonourHoldsAtItsLimit) {
    GamePlayMode = 3;
    room(true, false);
    // 495 + 20 would be 515, which is 15 over the limit of 500. The count must stop there and
    // still clear its counting flag.
    CBattleRoom.seats[0].nOrgHonor = 495;
    CBattleRoom.seats[0].nHonor = 20;
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    frames(2 * 20 + 2);
    EXPECT_EQ(panel->GetHonorLabel()->getString(), "500/500");
    EXPECT_FLOAT_EQ(panel->GetHonorBar()->getPercentage(), 100);
    EXPECT_FALSE(panel->bHonorCounting);
    EXPECT_EQ(panel->GetJusticeLabel()->getString(), "55/500");
}

// Level rows with equal totals and a limit of 0 are table faults: the bars show full, nothing
// divides by zero, and no level-up plays for a need of 0.
TEST_F(ResultPanel, ANeedOrLimitOfZeroShowsAFullBar) {
    _game_level* four = tables()->GetMapGameLevelDataInfo(4);
    _experience_data_info* limits = tables()->GetMapExprienceDataInfo(1);
    ASSERT_NE(four, nullptr);
    ASSERT_NE(limits, nullptr);
    // The table rows are changed in place, so both values are kept here and put back at the end
    // for whatever reads the tables next.
    const int fourStart = four->nCol1, honorLimit = limits->nCol5;
    // Level 4 now starts at 282 like level 3, which makes the need between them 0.
    four->nCol1 = tables()->GetMapGameLevelDataInfo(3)->nCol1;
    limits->nCol5 = 0;
    GamePlayMode = 3;
    room(true, false);
    CBattleRoom.seats[0].nOrgExp = four->nCol1;
    CBattleRoom.seats[0].nExp = 3;
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetExpLabel()->getString(), "0/0");
    EXPECT_FLOAT_EQ(panel->GetExpBar()->getPercentage(), 100);
    EXPECT_FLOAT_EQ(panel->GetHonorBar()->getPercentage(), 100);
    frames(2 * 6 + 2);  // the honour gain of 6 counts longest
    EXPECT_TRUE(effectsOf(panel, BattleResultLayer::kLevelUpEffect).empty());
    // Level 5 at 800 less the changed 282 makes 518. The first of the three steps is spent on
    // leaving the level that needs nothing, so 2 are left to show.
    EXPECT_EQ(panel->GetExpLabel()->getString(), "2/518") << "the count goes on in the next level";
    // A limit of 0 does not hold the count back as 500 does: 70 + 6 is shown in full while the bar
    // stays at 100.
    EXPECT_EQ(panel->GetHonorLabel()->getString(), "76/0");
    EXPECT_FLOAT_EQ(panel->GetHonorBar()->getPercentage(), 100);
    four->nCol1 = fourStart;
    limits->nCol5 = honorLimit;
}

// The digits a number sprite shows, from its digit pictures.
std::string digitsOf(eng::Node* number) {
    std::string out;
    // The digits are read in child order, and each child has to be a sprite, because the result of
    // the cast is used directly.
    for (eng::Node* n : number->getChildren()) {
        auto* s = dynamic_cast<eng::Sprite*>(n);
        const std::string& path = s->getTexture()->getPath();
        // The character in front of the four of ".png", which works as long as each picture is
        // named by a single digit.
        out += path[path.size() - 5];  // ".../7.png"
    }
    return out;
}

TEST_F(ResultPanel, TrialReportsOnlyAScoreAboveTheBest) {
    GamePlayMode = 1;
    const struct {
        int score, best;
        // An equal score is no new best, so 30 against 30 sends nothing.
        bool report;
        const char* bestShown;
    } cases[] = {{30, 30, false, "30"}, {41, 30, true, "41"}, {12, 30, false, "30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        ResetMessageQueues();
        nLilianScore = c.score;
        // Index 16 holds the best score so far. The panel shows the higher of this and the new
        // score.
        CPlayerData.nAttr[16] = c.best;
        BattleResultLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        // Opening the panel uses the score up, which is why each case sets it again.
        EXPECT_EQ(nLilianScore, 0);
        // This local hides the fixture's frames() for the rest of the loop body.
        const auto frames = sentFrames();
        ASSERT_EQ(frames.size(), c.report ? 1u : 0u);
        if (c.report) {
            com::vurmelox::protocol::game::ProtocolBattleReport_2524 m;
            ASSERT_TRUE(m.ParseFromString(frames[0].body));
            EXPECT_EQ(frames[0].id, 2524u);
            EXPECT_EQ(m.nbattletype(), 1);
            EXPECT_EQ(m.nscore(), c.score);
            EXPECT_FALSE(m.has_nresult()) << "the trial's report leaves the result out";
        }
        // The two numbers carry no tag and are told apart by child order: the score first, then
        // the best.
        std::vector<NumberSprite*> numbers;
        for (eng::Node* n : panel->getChildren())
            if (auto* s = dynamic_cast<NumberSprite*>(n)) numbers.push_back(s);
        ASSERT_EQ(numbers.size(), 2u);
        EXPECT_EQ(digitsOf(numbers[0]), std::to_string(c.score));
        EXPECT_EQ(digitsOf(numbers[1]), c.bestShown);
        // two digits of 24 pixels centred on the score's point
        EXPECT_EQ(numbers[0]->getPosition(), eng::Vec2(W2 - 12, H2 + 17));
        EXPECT_EQ(panel->GetExpBar(), nullptr);
        // Taken out so that the next case opens its panel on a scene without the old one.
        panel->removeFromParent();
    }
}

TEST_F(ResultPanel, PromptBitsForWhatTheNewLevelOpens) {
    // hero.csv opens heroes at 5, 10 and 15; product.csv kind 1 at 1, 4, 7, 10..., kind 2 at the
    // odd levels, kind 4 at 3 and 5, kind 3 (no prompt) at every level to 12
    const struct {
        int oldLevel, level;
        // The bits cover the levels above the old one up to and including the new one. From 3 to 4
        // gives only kind 1 at 4; the goods that opened at 3 do not count again.
        unsigned bits;
    } cases[] = {
        {3, 3, 0},                               // no new level
        {1, 2, 0},                               // only goods of kind 3 open at 2
        {8, 9, 1u << 2},                         // kind 2
        {3, 4, 1u << 1},                         // kind 1
        {9, 10, (1u << 3) | (1u << 1)},          // a hero and kind 1
        {4, 3, 0},                               // a level lower than the old one opens nothing
        {1, 10, (1u << 1) | (1u << 2) | (1u << 3)},
    };
    GamePlayMode = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldLevel << " -> " << c.level);
        // The whole flag is compared, so bits from the case before must be gone.
        nClientPromptFlag = 0;
        nPlayerOldLevel = c.oldLevel;
        CPlayerData.nAttr[0] = c.level;
        BattleResultLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(nClientPromptFlag, c.bits);
        panel->removeFromParent();
    }
}

TEST_F(ResultPanel, PvpGoesBackToTheRoomAfterFiveSecondsOrAtOnceOnTheButton) {
    GamePlayMode = 2;
    room(true, false);
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Five seconds at 60 frames a second are 300 frames. Checking at 299 and 301 fixes the moment
    // without depending on which of the frames in between fires.
    frames(299);
    EXPECT_TRUE(loadingTargets.empty());
    frames(2);
    EXPECT_EQ(loadingTargets, std::vector<int>{9});

    loadingTargets.clear();
    // The first panel has already asked for its loading screen, so the button is tried on a new
    // panel with its timer at the start.
    scene = eng::Scene::create();
    director()->replaceScene(scene);
    frames(1);
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    frames(10);
    touchAt(panel->GetButtons()[0]->getPosition());
    frames(1);
    // The button after 10 frames leads to the same screen 9 as the timer, and it is asked for
    // once.
    EXPECT_EQ(loadingTargets, std::vector<int>{9});

    // other modes stay until the button
    loadingTargets.clear();
    GamePlayMode = 3;
    scene = eng::Scene::create();
    director()->replaceScene(scene);
    frames(1);
    ASSERT_NE(openPanel(), nullptr);
    // Well past the 300 frames at which the PVP panel leaves by itself.
    frames(400);
    EXPECT_TRUE(loadingTargets.empty());
}

TEST_F(ResultPanel, SwallowsEveryTouchAndEndsTheWaitingGuideStep) {
    GamePlayMode = 0;
    auto* below = uitest::Below::create();
    scene->addChild(below, 50);
    BattleResultLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Far from the return button, which stands at (568, 129) in this mode, so the touch must be
    // swallowed without leading anywhere.
    touchAt({50, 50});
    EXPECT_EQ(below->began, 0);
    EXPECT_TRUE(loadingTargets.empty());

    // a guide step waiting for a button moves on when the return button is pressed
    const _guide_info* step = nullptr;
    // Takes the first step in the table that ends on a button press, so the test does not hang on
    // one id. Ids without a row are passed over.
    for (int id = 1; id < 200 && !step; ++id)
        if (const _guide_info* g = tables()->GetMapGuideInfo(id); g && g->nFinishKind == 0) step = g;
    ASSERT_NE(step, nullptr);
    bGuildTask = true;
    nGuideTaskID = step->nID;
    nNextGuideTaskID = step->nID + 1;
    touchAt(panel->GetButtons()[0]->getPosition());
    // The press closes the step: the finished id becomes the previous one and the prepared next id
    // becomes the current one.
    EXPECT_FALSE(bGuildTask);
    EXPECT_EQ(nPrevGuideTaskID, step->nID);
    EXPECT_EQ(nGuideTaskID, step->nID + 1);
    // Put back even when the check above fails, since a guide step left running would reach into
    // later tests.
    bGuildTask = false;
}

}  // namespace

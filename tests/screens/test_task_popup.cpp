// The task popup: the main task taken on opening, the rows, what go does per selection behind the
// strength gate, and the reward panel's icons.
#include <gtest/gtest.h>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "screens/TaskLayer.h"
#include "town_popups_fixture.h"

namespace {

using tptest::TownPopupTest;
namespace game = com::vurmelox::protocol::game;

// Opens the task popup over the town on small replacement tables, selects rows by touch or by
// direct call, and presses go. The outcome is read from the battle globals, the loading target and
// the set of open popups. Rewards are followed from a daily task's award id to the reward record
// and on to the icons and labels. Replaced tables take effect only after reloadTables, so a test
// that writes its own calls it again before opening the popup.
class TaskPopupTest : public TownPopupTest {
protected:
    void SetUp() override {
        TownPopupTest::SetUp();
        // Two pairs and a weapon, with a pair whose item no table knows and an empty pair between.
        table("reward.csv",
              "nID,nItemID1,nItemCount1,nItemID2,nItemCount2,nItemID3,nItemCount3,nItemID4,nItemCount4,nItemID5,"
              "nItemCount5,nWeaponID,nExtraItemID,nSkillID,\n"
              "1,300,10,301,50,0,0,0,0,0,0,0,0,0,\n"
              "901,300,10,0,0,99999,4,301,50,0,0,1,0,0,\n"
              "902,300,7,0,0,0,0,0,0,0,0,0,0,0,\n");
        // The award column picks the reward record: task 1 uses the mixed record 901, and task 3
        // names 404, which has no record. The ids also decide what go does: 1 to 4 each lead
        // somewhere, 5 to 7 nowhere.
        table("task_daily.csv",
              "nID,strName,strDesc,nCol3,nAwardID,\n"
              "1,Training,One training battle,1,901,\n"
              "2,Boss,One boss war,1,902,\n"
              "3,Arena,One arena battle,1,404,\n"
              "4,Friends,A friend war,1,902,\n"
              "5,Tavern,Something,1,902,\n"
              "6,Tavern2,Something,1,902,\n"
              "7,Nothing,Goes nowhere,1,902,\n");
        reloadTables();
    }
    TaskLayer* openTasks() { return open<TaskLayer>(TaskLayer::kTag); }
    static std::vector<int> rowIds(TaskLayer* t) {
        std::vector<int> ids;
        // GetCellInfo gives null past the last row, which ends the loop; the ids come from the row
        // nodes' tags, in list order.
        for (int i = 0; _CellInfo* r = t->GetList()->GetCellInfo(i); ++i) ids.push_back(r->pNode->getTag());
        return ids;
    }
    void go(TaskLayer* t) { tap(centre(button(t->GetButtons(), TaskLayer::kGoId))); }
    // Where the scene went: the loading screen's target, 1 once the battle has loaded, 0 while the
    // town is still up.
    static int sceneTarget() {
        // The loading screen is asked first because it stands between the town and the battle; the
        // battle layer is looked for only once loading is over.
        if (loading()) return loading()->GetTargetScreen();
        if (dynamic_cast<GamePalyLayer*>(running()->getChildByTag(1))) return 1;
        return 0;
    }
};

TEST_F(TaskPopupTest, OpeningWithoutATaskTakesTheTablesFirstAndShowsItsCopy) {
    // Zero means no task has been taken yet, which makes the popup store the first record's id in
    // this attribute.
    CPlayerData.nAttr[TaskLayer::kTaskAttr] = 0;
    TaskLayer* t = openTasks();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CPlayerData.nAttr[TaskLayer::kTaskAttr], tables()->GetVecTaskDataInfo(0)->nID);
    // A task record carries no text of its own here: title and description come from the copy its
    // nPveID points to.
    const _pve_data_Info* copy = tables()->GetMapPVEDataInfo(tables()->GetVecTaskDataInfo(0)->nPveID);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(t->GetSelectedTask(), TaskLayer::kMainTaskRow);
    EXPECT_EQ(t->GetTitle()->getString(), copy->strName);
    EXPECT_EQ(t->GetDescription()->getString(), copy->strDesc);
    // Daily tasks are not listed until their heading is selected, so only the two fixed rows are
    // present.
    EXPECT_EQ(rowIds(t), (std::vector<int>{TaskLayer::kMainTaskRow, TaskLayer::kDailyHeadingRow}));
}

TEST_F(TaskPopupTest, ATaskWithoutItsCopyHasNoRowAndNoTitle) {
    // Task 77 exists, but its copy 5555 is in no table, which separates what is read from the task
    // from what is read from the copy.
    table("task.csv", "nID,nCol1,nPveID,\n77,0,5555,\n");
    reloadTables();
    CPlayerData.nAttr[TaskLayer::kTaskAttr] = 77;
    TaskLayer* t = openTasks();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rowIds(t), std::vector<int>{TaskLayer::kDailyHeadingRow});
    EXPECT_EQ(t->GetTitle()->getString(), "");
    // Go still starts the copy's battle on the map the player had.
    nPlayMapID = 1234;
    // The copy's id is taken from the task record, so it is set even without a copy. The map id
    // comes from the copy itself, so the earlier 1234 stays.
    go(t);
    frames(1);
    EXPECT_EQ(GamePlayMode, 0);
    EXPECT_EQ(nGamePlayPVEID, 5555);
    EXPECT_EQ(nPlayMapID, 1234);
    EXPECT_EQ(sceneTarget(), 1);
}

TEST_F(TaskPopupTest, TheDailyHeadingRebuildsTheFullListEachTimeAndADailyTaskKeepsIt) {
    TaskLayer* t = openTasks();
    ASSERT_NE(t, nullptr);
    const std::vector<int> full = {TaskLayer::kMainTaskRow, TaskLayer::kDailyHeadingRow, 1, 2, 3, 4, 5, 6, 7};
    tapRecord(t->GetList(), 1);  // the heading, touched where it is drawn
    EXPECT_EQ(t->GetSelectedTask(), TaskLayer::kDailyHeadingRow);
    EXPECT_EQ(rowIds(t), full);
    EXPECT_EQ(t->GetTitle()->getString(), "");
    // Selecting the heading again must rebuild the list rather than append to it: nine rows, not
    // sixteen.
    t->ShowProductInfo(TaskLayer::kDailyHeadingRow);
    EXPECT_EQ(rowIds(t), full);
    t->InterfaceFunc(2);
    EXPECT_EQ(t->GetTitle()->getString(), "Boss");
    EXPECT_EQ(t->GetDescription()->getString(), "One boss war");
    EXPECT_EQ(rowIds(t), full);
}

TEST_F(TaskPopupTest, TwoPairsAndAWeaponGiveThreeIconsThatTheNextSelectionTakesAway) {
    TaskLayer* t = openTasks();
    ASSERT_NE(t, nullptr);
    t->ShowProductInfo(TaskLayer::kDailyHeadingRow);
    // Record 901 holds 300 x10, an empty pair, the unknown item 99999 x4, 301 x50 and weapon 1.
    // The two unusable pairs are skipped, leaving three icons.
    t->ShowProductInfo(1);  // reward 901
    ASSERT_EQ(t->GetRewardIcons().size(), 3u);
    ASSERT_EQ(t->GetRewardLabels().size(), 3u);
    const float cx = director()->getWinSize().width / 2, cy = director()->getWinSize().height / 2;
    // Icons stand 65 apart and skipped pairs leave no gap, so 301 takes the second place although
    // it is the fourth pair.
    const float xs[] = {-54, 11, 76};
    // A weapon has no count column in the record and is labelled X1.
    const char* texts[] = {"X10", "X50", "X1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(t->GetRewardIcons()[i]->getPosition().x, cx + xs[i]);
        EXPECT_FLOAT_EQ(t->GetRewardIcons()[i]->getPosition().y, cy - 115);
        EXPECT_EQ(t->GetRewardIcons()[i]->getParent(), t);
        EXPECT_EQ(t->GetRewardLabels()[i]->getString(), texts[i]);
        EXPECT_FLOAT_EQ(t->GetRewardLabels()[i]->getPosition().y, cy - 153);
    }
    // The references keep the old icons alive after the panel drops them, so their parent can
    // still be read below.
    std::vector<eng::RefPtr<eng::Node>> old(t->GetRewardIcons().begin(), t->GetRewardIcons().end());
    t->ShowProductInfo(2);  // reward 902: one pair
    ASSERT_EQ(t->GetRewardIcons().size(), 1u);
    for (auto& n : old) EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(t->GetRewardLabels()[0]->getString(), "X7");
    // A reward id the table lacks leaves the panel empty.
    t->ShowProductInfo(3);
    // Award 404 has no record, and the icon and label of the previous selection must be gone as
    // well.
    EXPECT_TRUE(t->GetRewardIcons().empty());
    EXPECT_TRUE(t->GetRewardLabels().empty());
}

TEST_F(TaskPopupTest, GoTakesThePlayerWhereTheSelectedTaskIsDone) {
    struct Case {
        int selected;
        int mode;          // GamePlayMode after, -1 = untouched
        int screen;        // the loading target, 0 = no scene change
        int popup;         // the popup opened over the task popup, 0 = none
    };
    // Main task and daily task 1 load a battle (target 1) with modes 0 and 1, task 2 opens popup
    // 63, task 3 loads screen 19 and task 4 opens popup 60. The remaining rows, the heading among
    // them, change nothing.
    const Case cases[] = {
        {TaskLayer::kMainTaskRow, 0, 1, 0}, {1, 1, 1, 0},  {2, -1, 0, 63}, {3, -1, 19, 0},
        {4, -1, 0, 60},                     {5, -1, 0, 0}, {6, -1, 0, 0},  {7, -1, 0, 0},
        {TaskLayer::kDailyHeadingRow, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // An earlier case may have left a loading screen, a battle or a second popup up, so each
        // case starts on a reset director with the window size set again.
        director()->reset();
        director()->setWinSize({1136, 640});
        CPlayerData.nAttr[TaskLayer::kTaskAttr] = 1;
        TaskLayer* t = openTasks();
        ASSERT_NE(t, nullptr);
        // Marker values that no expected result shares, so an untouched global can be told from a
        // written one.
        GamePlayMode = -1;
        nGamePlayPVEID = 0;
        nPlayMapID = 4321;
        // The daily rows exist only after the heading has been selected; the main row is there
        // from the start.
        if (c.selected != TaskLayer::kMainTaskRow) t->ShowProductInfo(TaskLayer::kDailyHeadingRow);
        t->ShowProductInfo(c.selected);
        go(t);
        frames(1);
        EXPECT_EQ(GamePlayMode, c.mode);
        if (c.selected == TaskLayer::kMainTaskRow) {
            const _pve_data_Info* copy = tables()->GetMapPVEDataInfo(tables()->GetMapTaskDataInfo(1)->nPveID);
            EXPECT_EQ(nGamePlayPVEID, copy->nID);
            EXPECT_EQ(nPlayMapID, copy->MapID());
        } else if (!c.screen) {
            EXPECT_EQ(nPlayMapID, 4321);
        }
        if (c.screen) {
            EXPECT_EQ(sceneTarget(), c.screen);
            // Once the scene has changed, the popup check below no longer applies.
            continue;
        }
        EXPECT_EQ(sceneTarget(), 0);
        // The task popup stays open underneath whatever go opens, so it belongs to the expected
        // set even when nothing else does.
        std::set<int> expected = {TaskLayer::kTag};
        if (c.popup) expected.insert(c.popup);
        EXPECT_EQ(openPopups(), expected);
    }
}

TEST_F(TaskPopupTest, AStrengthRecordStopsGoBeforeAnythingElse) {
    // The mere presence of record 1 closes the gate; the test sets no strength value for the
    // player.
    table("hp.csv", "nID,nCol1,nCol2,nCol3,nCol4,nCol5,\n1,10,20,30,40,50,\n");
    reloadTables();
    ASSERT_NE(tables()->GetMapHpDataInfo(1), nullptr);
    TaskLayer* t = openTasks();
    ASSERT_NE(t, nullptr);
    GamePlayMode = -1;
    go(t);
    frames(1);
    // Still the marker, so the gate acted before the selected main task could set its mode.
    EXPECT_EQ(GamePlayMode, -1);
    EXPECT_EQ(sceneTarget(), 0);
    EXPECT_EQ(shownMessage(), GetLanguageValue("PhysicalEnough"));
    // Without this, a missing text would let the comparison above pass on two empty strings.
    EXPECT_FALSE(GetLanguageValue("PhysicalEnough").empty());
}

TEST_F(TaskPopupTest, CloseShutsThePopupAndItsOwnSceneHoldsAPump) {
    TaskLayer* t = openTasks();
    ASSERT_NE(t, nullptr);
    tap(centre(button(t->GetButtons(), TaskLayer::kCloseId)));
    // The close is animated, so the popup counts as open until these frames have run.
    frames(kSettleFrames);
    EXPECT_TRUE(openPopups().empty());
    eng::Scene* s = TaskLayer::scene();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->getChildByTag(0), nullptr);
    EXPECT_NE(dynamic_cast<TaskLayer*>(s->getChildByTag(TaskLayer::kTag)), nullptr);
}

}  // namespace

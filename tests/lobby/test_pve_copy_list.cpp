// The PVE copy list: its row states against the player's task, the scroll to the last passed copy,
// the numbering over the whole table, the three fills by game mode, the fight and edit buttons,
// the close host order and the reward icons.
#include "lobby/FightChoiceLayer.h"
#include "lobby/PveRules.h"
#include "lobby/PveSelectLayer.h"
#include "lobby_fixture.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/DialogHost.h"

namespace {

using lobbytest::Row;

// pve.csv rows: name 1, region 2, map id 3, reward 162, always open 163, editable 164.
std::string PveRow(int id, int region, int map, int reward = 1, int alwaysOpen = 0, int editable = 0) {
    return Row(id,
               {{1, "copy" + std::to_string(id)}, {2, std::to_string(region)}, {3, std::to_string(map)},
                {162, std::to_string(reward)}, {163, std::to_string(alwaysOpen)}, {164, std::to_string(editable)}},
               169);
}
const char* kPveHeader = "nID,\n";

class CopyListTest : public lobbytest::LobbyScreenTest {
protected:
    // The copy list inside the world map, for a region.
    PveSelectLayer* OpenOnMap(int region) {
        eng::Scene* s = FightChoiceLayer::scene();
        d()->runWithScene(s);
        map = dynamic_cast<FightChoiceLayer*>(s->getChildByTag(FightChoiceLayer::kTag));
        // The region is stored before the dialog is asked for, and the frames after it let the
        // list come up before it is fetched.
        nGamePlayPVESceneID = region;
        map->ShowDialogLayer(region);
        frames(30);
        return map->GetCopyList();
    }
    // Copies 11 to 20 in region 1, copy 21 in region 2; task 50 points at copy `taskCopy`.
    void TenCopies(int taskCopy) {
        std::string pve = kPveHeader;
        for (int id = 11; id <= 20; ++id) pve += PveRow(id, 1, 1000 + id);
        // A copy outside region 1: a list of exactly ten rows then proves the region filter.
        pve += PveRow(21, 2, 1021);
        Replace("LoadPVEDataTables", pve);
        Replace("LoadTaskDataTables", "nID,\n" + Row(50, {{2, std::to_string(taskCopy)}}, 2));
    }
    // Null for a row that does not exist; Item() passes that on, so a test can check for a missing
    // row or button without a crash.
    static eng::Node* RowNode(PveSelectLayer* l, int i) {
        _CellInfo* c = l->GetList()->GetCellInfo(i);
        return c ? c->pNode : nullptr;
    }
    static eng::MenuItem* Item(eng::Node* row, int menuTag) {
        eng::Node* menu = row ? row->getChildByTag(menuTag) : nullptr;
        return menu && !menu->getChildren().empty() ? dynamic_cast<eng::MenuItem*>(menu->getChildren()[0]) : nullptr;
    }
    FightChoiceLayer* map = nullptr;
};

TEST_F(CopyListTest, RowStatesFollowTheTaskAndTheListScrollsToTheLastPassedCopy) {
    TenCopies(15);
    // The attribute names task 50, whose column 2 names copy 15. Copies 11 to 14 then count as
    // passed, 15 as current and 16 to 20 as locked.
    CPlayerData.nAttr[lobby::kCurrentTaskAttr] = 50;
    PveSelectLayer* l = OpenOnMap(1);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->GetList()->GetCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const int copy = 11 + i;
        SCOPED_TRACE(copy);
        eng::Node* row = RowNode(l, i);
        ASSERT_NE(row, nullptr);
        const bool passed = copy < 15, current = copy == 15;
        EXPECT_EQ(row->getChildByTag(PveSelectLayer::kPassTag) != nullptr, passed);
        EXPECT_EQ(row->getChildByTag(PveSelectLayer::kLockTag) != nullptr, copy > 15);
        eng::MenuItem* fight = Item(row, PveSelectLayer::kFightMenuTag);
        EXPECT_EQ(fight != nullptr, passed || current);
        if (fight) {
            EXPECT_EQ(fight->getTag(), copy);
        }
        // Three numbers differ per row: for copy 11 the fight button's tag is 11, the item id 1011
        // and the label number 1.
        EXPECT_EQ(l->GetList()->GetCellInfo(i)->nItemID, 1000 + copy) << "row id is the map id";
        EXPECT_EQ(l->GetList()->GetCellInfo(i)->strText1, "commlabel:" + std::to_string(i + 1));
    }
    // Four copies, 11 to 14, are passed: the value is a count, 4, and not the index 3 of the last
    // of them.
    EXPECT_EQ(l->GetLastPassedRow(), 4);

    // The same region without a current task: every row passed and fightable.
    d()->reset();
    d()->setWinSize({1136, 640});
    // Zero stands for no current task. Copies 16 to 20, locked above, are then passed as well, and
    // the count rises to 10.
    CPlayerData.nAttr[lobby::kCurrentTaskAttr] = 0;
    l = OpenOnMap(1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(RowNode(l, i)->getChildByTag(PveSelectLayer::kPassTag), nullptr);
        EXPECT_NE(Item(RowNode(l, i), PveSelectLayer::kFightMenuTag), nullptr);
    }
    EXPECT_EQ(l->GetLastPassedRow(), 10);
}

TEST_F(CopyListTest, AlwaysOpenCopiesCanBeFoughtButDoNotMoveTheScroll) {
    std::string pve = kPveHeader;
    // With the task at copy 13, copies 11 and 12 are passed and 14 lies ahead. Copies 12 and 14
    // are always open, which gives 14 its fight button and keeps 12 out of the scroll count.
    pve += PveRow(11, 1, 1001) + PveRow(12, 1, 1002, 1, 1) + PveRow(13, 1, 1003) + PveRow(14, 1, 1004, 1, 1);
    Replace("LoadPVEDataTables", pve);
    Replace("LoadTaskDataTables", "nID,\n" + Row(50, {{2, "13"}}, 2));
    CPlayerData.nAttr[lobby::kCurrentTaskAttr] = 50;
    PveSelectLayer* l = OpenOnMap(1);
    EXPECT_NE(RowNode(l, 1)->getChildByTag(PveSelectLayer::kPassTag), nullptr) << "12 < 13";
    EXPECT_EQ(RowNode(l, 3)->getChildByTag(PveSelectLayer::kPassTag), nullptr) << "14 > 13";
    EXPECT_NE(Item(RowNode(l, 3), PveSelectLayer::kFightMenuTag), nullptr);
    EXPECT_EQ(RowNode(l, 3)->getChildByTag(PveSelectLayer::kLockTag), nullptr);
    EXPECT_EQ(l->GetLastPassedRow(), 1) << "only copy 11 counts";
}

TEST(CopyListRules, RowMarksAndScrollClamp) {
    using M = lobby::CopyRowMarks;
    // Arguments are the copy, the task's copy, whether there is a task, and always open. The marks
    // are passed, fight button, lock and counted for the scroll: copy 14 before 15 is passed,
    // fightable and counted.
    EXPECT_EQ(lobby::SingleCopyMarks(14, 15, true, false), (M{true, true, false, true}));
    EXPECT_EQ(lobby::SingleCopyMarks(15, 15, true, false), (M{false, true, false, false}));
    EXPECT_EQ(lobby::SingleCopyMarks(16, 15, true, false), (M{false, false, true, false}));
    // Without a task the second argument is ignored; comparing 16 with 0 would otherwise lock the
    // copy.
    EXPECT_EQ(lobby::SingleCopyMarks(16, 0, false, false), (M{true, true, false, true}));
    EXPECT_EQ(lobby::SingleCopyMarks(16, 15, true, true), (M{false, true, false, false}));
    EXPECT_EQ(lobby::SingleCopyMarks(14, 15, true, true), (M{true, true, false, false}));

    struct Case {
        int k;
        float rowHeight, buttons, y;
    };
    // With R = 96 the lower limit is 406 − 1920 = −1514. k = 4 gives −1248, inside it; k = 0 gives
    // −1632 and is raised to −1514. With R = 20 the lower limit is 406 − 400 = 6, so cutting to 0
    // last would give 0 instead of 6.
    const Case cases[] = {
        {4, 96, 0, -13 * 96.0f},        // (k − 17) · R inside the limits
        {17, 96, 0, 0}, {30, 96, 0, 0},  // never above 0
        {0, 96, 0, 406 - 20 * 96.0f},    // never below 406 − 20 R − 2 b
        {0, 96, 10, 406 - 20 * 96.0f - 20},
        {1, 20, 0, 6},                   // short rows: the lower limit, applied last, wins
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(lobby::CopyListOffsetY(c.k, c.rowHeight, c.buttons), c.y) << c.k << " " << c.rowHeight;
}

TEST_F(CopyListTest, TitlesNumberTheWholeTable) {
    std::string pve = kPveHeader;
    // Twenty copies of another region come first in the table. The only row listed for region 2
    // still gets number 21, so the count runs over the table and not over the visible rows.
    for (int id = 1; id <= 20; ++id) pve += PveRow(id, 1, 1001);
    pve += PveRow(21, 2, 1003);
    Replace("LoadPVEDataTables", pve);
    PveSelectLayer* l = OpenOnMap(2);
    ASSERT_EQ(l->GetList()->GetCount(), 1);
    auto* title = dynamic_cast<eng::Label*>(RowNode(l, 0)->getChildByTag(PveSelectLayer::kTitleTag));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "第21节:");
    EXPECT_EQ(RowNode(l, 0)->getTag(), 21);
    EXPECT_EQ(l->GetList()->GetCellInfo(0)->strText1, "commlabel:21");
}

TEST_F(CopyListTest, OtherModesShowAnEmptyList) {
    // The list is created without a map or room; GamePlayMode alone decides the fill. These modes
    // have none, but the close button is still made so that the layer can be left.
    for (int mode : {1, 2, 4, 5}) {
        SCOPED_TRACE(mode);
        GamePlayMode = mode;
        PveSelectLayer* l = PveSelectLayer::create();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->GetList()->GetCount(), 0);
        EXPECT_EQ(l->GetHeader(), nullptr);
        ASSERT_EQ(l->GetButtons().size(), 1u) << "the close button";
    }
    GamePlayMode = 3;
    PveSelectLayer* coop = PveSelectLayer::create();
    int coops = 0;
    while (tables()->GetVecPPVEDataInfo(coops)) ++coops;
    ASSERT_GT(coops, 0);
    EXPECT_EQ(coop->GetList()->GetCount(), coops);
    EXPECT_EQ(coop->GetList()->GetCellInfo(0)->strText1, "label:1");
    // A co-op row's item id is the record's own id, where a single copy's row holds the map id.
    EXPECT_EQ(coop->GetList()->GetCellInfo(0)->nItemID, tables()->GetVecPPVEDataInfo(0)->nID);
    EXPECT_EQ(Item(RowNode(coop, 0), PveSelectLayer::kFightMenuTag), nullptr) << "room copies start nothing";
    GamePlayMode = 6;
    PveSelectLayer* guild = PveSelectLayer::create();
    EXPECT_GT(guild->GetList()->GetCount(), 0);
}

TEST_F(CopyListTest, FightStartsTheCopyInModeZeroAndEditOpensTheEditor) {
    std::string pve = kPveHeader;
    pve += PveRow(11, 1, 1001, 1, 0, 1);
    Replace("LoadPVEDataTables", pve);
    // Step 4 waits for a menu item (kind 2), step 6 for a list row (kind 1).
    Replace("LoadGuideDataDataTables", "nID,\n" + Row(4, {{2, "5"}, {8, "2"}}, 15) + Row(6, {{2, "7"}, {8, "1"}}, 15));
    PveSelectLayer* l = OpenOnMap(1);
    eng::Node* row = RowNode(l, 0);
    // These globals put the guide at step 6. Pressing the fight item must not complete it, because
    // step 6 waits for a list row.
    bGuildTask = true;
    nGuideTaskID = 6;
    nNextGuideTaskID = 7;
    Item(row, PveSelectLayer::kFightMenuTag)->activate();
    EXPECT_TRUE(bGuildTask) << "a list-row step stays";
    EXPECT_EQ(nGamePlayPVEID, 11);
    EXPECT_EQ(nPlayMapID, 1001);
    EXPECT_EQ(GamePlayMode, 0);
    frames(1);
    EXPECT_EQ(LoadingTarget(), 1);

    d()->reset();
    d()->setWinSize({1136, 640});
    l = OpenOnMap(1);
    row = RowNode(l, 0);
    // Step 4 waits for a menu item, so pressing edit completes it: the running flag drops and the
    // step moves to the next id, 5.
    nGuideTaskID = 4;
    nNextGuideTaskID = 5;
    bGuildTask = true;
    eng::MenuItem* edit = Item(row, PveSelectLayer::kEditMenuTag);
    ASSERT_NE(edit, nullptr);
    // Unlike the fight item, the edit item carries the map id, which becomes nCreateMapID.
    EXPECT_EQ(edit->getTag(), 1001);
    edit->activate();
    EXPECT_FALSE(bGuildTask);
    EXPECT_EQ(nGuideTaskID, 5);
    EXPECT_EQ(nCreateMapID, 1001);
    frames(1);
    EXPECT_EQ(LoadingTarget(), 21);
}

TEST_F(CopyListTest, AMissingCopyRecordLeavesTheMapAlone) {
    PveSelectLayer* l = OpenOnMap(1);
    nPlayMapID = 77;
    eng::Node* item = eng::Node::create();
    // The test relies on no record having id 4711. The handler stores the id even so, but leaves
    // nPlayMapID at 77.
    item->setTag(4711);
    l->toExtensionsMainLayer1(item);
    EXPECT_EQ(nGamePlayPVEID, 4711);
    EXPECT_EQ(nPlayMapID, 77);
}

TEST_F(CopyListTest, TheCloseButtonAsksTheFirstHostPresent) {
    // World map and room both present: the map closes it and unselects its region.
    eng::Scene* s = FightChoiceLayer::scene();
    d()->runWithScene(s);
    map = dynamic_cast<FightChoiceLayer*>(s->getChildByTag(FightChoiceLayer::kTag));
    // Mode 3 lets the room open its co-op list in the copy picker slot; mode 0 is restored below
    // so that the map lists a region's own copies.
    GamePlayMode = 3;
    CreateRoomLayer* room = CreateRoomLayer::create();
    s->addChild(room, 1, 9);
    room->ShowMapPicker();
    GamePlayMode = 0;
    Tap(map->GetButton(1));
    frames(30);
    ASSERT_NE(map->GetCopyList(), nullptr);
    Tap(map->GetCopyList()->GetButtons().front());
    // The map's list is given some frames to go, while the room's picker further down is gone
    // right after the tap.
    frames(20);
    EXPECT_EQ(map->GetCopyList(), nullptr);
    EXPECT_FALSE(map->GetButton(1)->getButtonStatus());
    EXPECT_NE(room->Dialogs().GetPopup(CreateRoomLayer::kCopyPicker), nullptr) << "the room's list stays";

    // Only the room: its picker goes at once.
    auto* picker = dynamic_cast<PveSelectLayer*>(room->Dialogs().GetPopup(CreateRoomLayer::kCopyPicker));
    map->removeFromParentAndCleanup(true);
    frames(1);
    room->RemoveWaitingDialog();  // the room's first request waits for its seats
    Tap(picker->GetButtons().front());
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kCopyPicker), nullptr);
}

TEST_F(CopyListTest, ACoOpRoomsMapChoiceOpensTheCoOpList) {
    GamePlayMode = 3;
    CBattleRoom.nRoomID = 40000;
    CBattleRoom.bRoomFlag = 1;
    CBattleRoom.seats[0].nPlayerID = CPlayerData.nPlayerID;
    CBattleRoom.seats[0].bRoomMaster = 1;
    eng::Scene* s = CreateRoomLayer::scene();
    d()->runWithScene(s);
    auto* room = dynamic_cast<CreateRoomLayer*>(s->getChildByTag(9));
    room->ShowMapPicker();
    frames(2);
    auto* list = dynamic_cast<PveSelectLayer*>(room->Dialogs().GetPopup(CreateRoomLayer::kCopyPicker));
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->getScale(), 1.15f);
    EXPECT_EQ(list->getPosition().x, 0);
    ASSERT_NE(list->GetHeader(), nullptr);
    ASSERT_GT(list->GetList()->GetCount(), 0);
    EXPECT_EQ(list->GetList()->GetCellInfo(0)->strText1, "label:1");
    room->ShowMapPicker();
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kCopyPicker), list) << "one at a time";
}

// The reward holds pairs of item and amount: 300 × 10, 99999 × 5, 301 × 0 and 301 × 7. The unknown
// item and the zero amount are skipped, so two icons remain, and the second shows X7.
TEST_F(CopyListTest, RewardIconsOnlyForPairsWithAnItemRecord) {
    // Reward 1: two items, the second unknown; reward 999 does not exist.
    Replace("LoadAwardDataTables", "nID,\n" + Row(1, {{1, "300"}, {2, "10"}, {3, "99999"}, {4, "5"}, {5, "301"},
                                                       {6, "0"}, {7, "301"}, {8, "7"}},
                                                   13));
    std::string pve = kPveHeader;
    pve += PveRow(11, 1, 1001, 1) + PveRow(12, 1, 1002, 999);
    Replace("LoadPVEDataTables", pve);
    PveSelectLayer* l = OpenOnMap(1);
    eng::Node* first = RowNode(l, 0);
    ASSERT_NE(first->getChildByTag(PveSelectLayer::kRewardTag), nullptr);
    // Each shown pair takes two tags, the icon's and then its count label's, so the second icon
    // has offset 2 and its label 3; offset 4 would be a third icon.
    ASSERT_NE(first->getChildByTag(PveSelectLayer::kRewardTag + 2), nullptr) << "the third pair, closed up";
    EXPECT_EQ(first->getChildByTag(PveSelectLayer::kRewardTag + 4), nullptr);
    auto* count = dynamic_cast<eng::Label*>(first->getChildByTag(PveSelectLayer::kRewardTag + 3));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "X7");
    // Skipped pairs leave no gap: the second icon stands one step of 60 to the right of 130.
    EXPECT_FLOAT_EQ(first->getChildByTag(PveSelectLayer::kRewardTag + 2)->getPositionX(), 130 + 60);
    EXPECT_EQ(RowNode(l, 1)->getChildByTag(PveSelectLayer::kRewardTag), nullptr) << "no reward record";
}

}  // namespace

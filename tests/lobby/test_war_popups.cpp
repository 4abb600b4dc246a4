// The boss-war and friend-war popups in the town: the game mode and room-list request each sets
// up, the page buttons with their waiting boxes, the buttons that only say "PhysicalEnough", and
// the room slots and rows nothing fills yet.
#include <cstring>

#include "Protocol/Game.pb.h"
#include "lobby/FightChoiceLayer.h"
#include "lobby/PveSelectLayer.h"
#include "lobby/RoomWarLayer.h"
#include "lobby_fixture.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/MenuGlobals.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/DialogHost.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Each test starts in a freshly built town, with the guide finished and a hero chosen. The popups
// belong to the town's layer, so requests, waiting boxes and messages are all looked up there.
class WarPopupTest : public lobbytest::LobbyScreenTest {
protected:
    void SetUp() override {
        // The base class prepares the engine and the globals, so it must run before the values set
        // here.
        LobbyScreenTest::SetUp();
        nGuideTaskFinished = 1;
        isUserGuide = 1;
        CPlayerData.nAttr[0] = 20;
        CPlayerData.nHeroID = 100001;
        ::testing::internal::CaptureStdout();
        // Text printed while the town is built is captured and dropped, to keep it out of the test
        // report.
        d()->runWithScene(MainMenuLayer::scene());
        frames(1);
        ::testing::internal::GetCapturedStdout();
        host = dynamic_cast<MainMenuExtLayer*>(d()->getRunningScene()->getChildByTag(MainMenuExtLayer::kTag));
        ASSERT_NE(host, nullptr);
        // Requests the town sends on opening are thrown away, so the tests count only their own.
        Drain();
    }
    // Opens the popup by its class tag and waits until it has grown. The result is null when it is
    // missing or of another class. The room-list request sent on opening is still queued, so tests
    // drop it first when they count later ones.
    template <class L>
    L* OpenPopup() {
        host->ShowDialogLayer(L::kTag);
        frames(30);
        return dynamic_cast<L*>(host->GetPopupLayer(L::kTag));
    }
    // Searches by button id and not by position. It gives null for an unknown id, and the callers
    // pass the result straight to Tap.
    static ButtonSprite* Button(MenuPopupLayer* l, int id) {
        for (ButtonSprite* b : l->GetButtons())
            if (b->nButtonID == id) return b;
        return nullptr;
    }
    // The page and room type of each 1023 sent.
    std::vector<std::pair<int, int>> RoomListAsks() {
        std::vector<std::pair<int, int>> out;
        for (const lobbytest::Sent& s : Drain())
            if (s.id == 1023) {
                auto m = s.as<game::ProtocolGetRoomList_1023>();
                out.emplace_back(m.npageid(), m.roomtype());
            }
        return out;
    }
    MainMenuExtLayer* host = nullptr;
};

TEST_F(WarPopupTest, EachTwinSetsItsModeAndAsksForItsRoomType) {
    // The tag picks the popup, the other two are what opening it must set and ask for: mode 5 with
    // room type 3, mode 3 with type 2.
    struct Case {
        int tag, mode, roomType;
    };
    for (const Case c : {Case{BossWarLayer::kTag, 5, 3}, Case{FriendWarLayer::kTag, 3, 2}}) {
        SCOPED_TRACE(c.tag);
        // Takes down the box left by the turn before, so that the waiting box found below belongs
        // to this popup.
        host->RemoveWaitingDialog();
        host->ShowDialogLayer(c.tag);
        frames(30);
        ASSERT_NE(host->GetPopupLayer(c.tag), nullptr);
        EXPECT_EQ(GamePlayMode, c.mode);
        // Exactly one request, for page 0, and it goes out without a button being touched.
        EXPECT_EQ(RoomListAsks(), (std::vector<std::pair<int, int>>{{0, c.roomType}}));
        EXPECT_TRUE(host->IsWaiting());
        host->RemoveDialogLayer();
        // The popup has to be gone before the next turn opens its twin.
        frames(30);
    }
}

TEST_F(WarPopupTest, PageButtonsAskForFurtherPagesNeverBelowZero) {
    BossWarLayer* boss = OpenPopup<BossWarLayer>();
    ASSERT_NE(boss, nullptr);
    // Called only to throw away the request for page 0 that opening the popup sent.
    RoomListAsks();
    host->RemoveWaitingDialog();
    // Neither a request nor a waiting box: a box without a request would never be answered and
    // would stay up.
    Tap(Button(boss, BossWarLayer::kPrevious));
    EXPECT_TRUE(RoomListAsks().empty()) << "page 0 has no previous page";
    EXPECT_FALSE(host->IsWaiting());
    Tap(Button(boss, BossWarLayer::kNext));
    EXPECT_EQ(RoomListAsks(), (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_TRUE(host->IsWaiting());
    // Taken down again each time, so that the next check shows a box raised by the next tap.
    host->RemoveWaitingDialog();
    Tap(Button(boss, BossWarLayer::kNext));
    EXPECT_EQ(RoomListAsks(), (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_TRUE(host->IsWaiting());
    host->RemoveWaitingDialog();
    // The pages run 0, 1, 2 and back to 1, which is also the number the popup reports afterwards.
    Tap(Button(boss, BossWarLayer::kPrevious));
    EXPECT_EQ(RoomListAsks(), (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(boss->GetPageNumber(), 1);
    boss->ShowMoreRoomInfoData(7);
    EXPECT_TRUE(RoomListAsks().empty());
}

TEST_F(WarPopupTest, CreateFindAndFastJoinOnlySayPhysicalEnough) {
    for (int id : {FriendWarLayer::kCreate, FriendWarLayer::kFind, FriendWarLayer::kFastJoin}) {
        SCOPED_TRACE(id);
        FriendWarLayer* war = OpenPopup<FriendWarLayer>();
        ASSERT_NE(war, nullptr);
        // Drops the room-list request, so an empty queue after the tap means that the button sent
        // nothing.
        Drain();
        host->RemoveWaitingDialog();
        Tap(Button(war, id));
        EXPECT_TRUE(Drain().empty());
        ASSERT_NE(host->GetMessageDialogLayer(), nullptr);
        EXPECT_EQ(host->GetMessageDialogLayer()->getChildren().empty(), false);
        // The message goes before the popup, and the frames let the popup close, as the next turn
        // opens the same one again.
        host->RemoveMessageDialogLayer();
        host->RemoveDialogLayer();
        frames(30);
    }
    // A touch on nothing is swallowed and sends nothing.
    FriendWarLayer* war = OpenPopup<FriendWarLayer>();
    Drain();
    host->RemoveWaitingDialog();  // as the room-list answer would
    // A point at the left edge, away from the buttons. The popup must neither close nor send
    // anything.
    TapAt({5, 320});
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(host->GetPopupLayer(FriendWarLayer::kTag), war);
    Tap(Button(war, FriendWarLayer::kClose));
    frames(30);
    EXPECT_EQ(host->GetPopupLayer(FriendWarLayer::kTag), nullptr);
}

TEST_F(WarPopupTest, RoomSlotsRowsHeroAndDescription) {
    BossWarLayer* boss = OpenPopup<BossWarLayer>();
    ASSERT_NE(boss, nullptr);
    // No server fills the slots here, so two records are written by hand.
    _boss_room_info a;
    a.nRoomID = 120;
    a.nPlayerCount = 2;
    a.nSeatCount = 4;
    a.nStatus = 1;
    a.nRoomType = 1;
    a.nPlayMode = 3;
    // Keeps the seats and players of the first, so only the fields that select texts and icons
    // differ.
    _boss_room_info b = a;
    b.nRoomID = 121;
    b.nStatus = 2;
    b.nRoomType = 0;
    b.nPlayMode = 9;
    boss->SetRoomInfo(a, 0);
    // Slots 1 to 4 stay empty between the two rooms. The list below has two rows, so empty slots
    // are skipped and slot 5 becomes row 1.
    boss->SetRoomInfo(b, 5);
    // The slots run from 0 to 7. Index 8 must be ignored, and the count of two shows that it was.
    boss->SetRoomInfo(a, 8);  // outside the eight slots
    boss->RefreashRoomInfo();
    CellListCtronller* list = boss->GetList();
    ASSERT_EQ(list->GetCount(), 2);
    eng::Node* first = list->GetCellInfo(0)->pNode;
    EXPECT_EQ(dynamic_cast<eng::Label*>(first->getChildByTag(BossWarLayer::kRoomIdTag))->getString(), "房间ID: 120");
    // Players present against seats, from the counts 2 and 4.
    EXPECT_EQ(dynamic_cast<eng::Label*>(first->getChildByTag(BossWarLayer::kCountTag))->getString(), "2/4");
    EXPECT_EQ(dynamic_cast<eng::Label*>(first->getChildByTag(BossWarLayer::kKindTag))->getString(), "自由");
    EXPECT_NE(first->getChildByTag(BossWarLayer::kModeTag), nullptr);
    eng::Node* second = list->GetCellInfo(1)->pNode;
    EXPECT_EQ(dynamic_cast<eng::Label*>(second->getChildByTag(BossWarLayer::kKindTag))->getString(), "随机");
    EXPECT_EQ(second->getChildByTag(BossWarLayer::kModeTag), nullptr) << "mode 9 has no icon";
    // Clearing works on the slots; the refresh then rebuilds the rows from them and finds none.
    boss->ClearRoomArray();
    boss->RefreashRoomInfo();
    EXPECT_EQ(list->GetCount(), 0);

    Drain();
    // Like the create and find buttons, a click on a room only shows a message and sends nothing.
    boss->EntryRoomClick(3);
    EXPECT_NE(host->GetMessageDialogLayer(), nullptr);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(boss->GetHero(), nullptr);
    boss->AddHero();
    EXPECT_NE(boss->GetHero(), nullptr);
    // The description is simply the item number as text.
    boss->ShowItemDesc(305);
    ASSERT_NE(boss->GetDescLabel(), nullptr);
    EXPECT_EQ(boss->GetDescLabel()->getString(), "305");
    // Steps the engine with the hero and the label in place, to show that the popup still runs
    // with them.
    frames(3);
}

TEST_F(WarPopupTest, TheCopyListAsksTheMainMenuFirst) {
    // A town with a popup open, a world map with its copy list, and a loose copy list: the loose
    // list's close button closes the town's popups and leaves the map's list alone.
    FriendWarLayer* war = OpenPopup<FriendWarLayer>();
    ASSERT_NE(war, nullptr);
    host->RemoveWaitingDialog();
    eng::Scene* s = d()->getRunningScene();
    FightChoiceLayer* map = FightChoiceLayer::create();
    // Added under its usual tag, so a search of the running scene can find the map as well as the
    // town, and the order of the two matters.
    s->addChild(map, 1, FightChoiceLayer::kTag);
    // Opening the friend-war popup set the mode to 3; the copy list is opened with mode 0.
    GamePlayMode = 0;
    nGamePlayPVESceneID = 1;
    map->ShowDialogLayer(1);
    PveSelectLayer* loose = PveSelectLayer::create();
    // Put far above the map and the town, so that the tap below reaches this list and not what
    // lies under it.
    s->addChild(loose, 500);
    frames(30);
    // The first button closes the list. Since the town is asked first, its popup is the one that
    // goes.
    Tap(loose->GetButtons().front());
    frames(30);
    EXPECT_EQ(host->GetPopupLayer(FriendWarLayer::kTag), nullptr);
    EXPECT_NE(map->GetCopyList(), nullptr);
}

}  // namespace

// The PVE world map on the headless engine: which regions the player's task opens, what a touch
// on an open or a locked region does, the touch lock while a popup moves, and the map's own
// waiting box, message box and chat corner.
#include <set>

#include "engine/widgets/EditBox.h"
#include "lobby/FightChoiceLayer.h"
#include "lobby/PveRules.h"
#include "lobby/PveSelectLayer.h"
#include "lobby_fixture.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"

namespace {

using lobbytest::Row;

// A chat popup as the chat screen will give it: takes the text box, closes through the host.
class StandInChat : public eng::Layer, public MenuPopup, public AnswerRefreshedPopup {
public:
    // The map's popup factory calls this, so each tap on the chat button builds a fresh one.
    static StandInChat* create() { return eng::makeRef<StandInChat>(); }
    // Stores the bare pointer without retaining it; the test only compares it with the map's own
    // text box.
    void SetInpubBox(eng::EditBox* box) override { input = box; }
    // Counts calls, so a test can tell one refresh from none or two.
    void ShowMessageBoard() override { ++refreshed; }
    eng::EditBox* input = nullptr;
    int refreshed = 0;
};

// Base for the map tests: Open builds a new map scene from the globals as they stand, so each test
// sets its task and switches first. The other two helpers read padlocks and taps from that map.
class WorldMapTest : public lobbytest::LobbyScreenTest {
protected:
    // Returns void because the ASSERT macros need it. They leave only this helper, so the test
    // body runs on after a failed Open.
    void Open() {
        eng::Scene* s = FightChoiceLayer::scene();
        ASSERT_NE(s, nullptr);
        d()->runWithScene(s);
        // Found by tag and type in the new scene, which replaces the pointer left from an earlier
        // Open in the same test.
        map = dynamic_cast<FightChoiceLayer*>(s->getChildByTag(FightChoiceLayer::kTag));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(s->getChildByTag(65), nullptr) << "the tutorial layer";
        frames(1);
    }
    // Collects the regions from 1 to 7 whose button carries a padlock child. A region without a
    // button counts as not padlocked. A padlock without its dimming child fails here but is still
    // collected.
    std::set<int> Padlocked() const {
        std::set<int> out;
        for (int r = 1; r <= 7; ++r) {
            ButtonSprite* b = map->GetButton(r);
            if (b && b->getChildByTag(FightChoiceLayer::kPadlockTag)) {
                EXPECT_NE(b->getChildByTag(FightChoiceLayer::kDimTag), nullptr) << "region " << r;
                out.insert(r);
            }
        }
        return out;
    }
    // Taps the region; true when its copy list opened (then it is closed again at once).
    bool Opens(int region) {
        Tap(map->GetButton(region));
        PveSelectLayer* list = map->GetCopyList();
        if (!list) return false;
        // Checked only when the list did open; for a refused tap the callers check the region id
        // themselves.
        EXPECT_EQ(nGamePlayPVESceneID, region);
        EXPECT_TRUE(map->GetButton(region)->getButtonStatus()) << "pressed picture";
        // Direct calls take the list away and release the picked region, instead of waiting for
        // the animation. The caller taps the next region straight after, so neither the list nor
        // the touch lock may be left over.
        map->ShowDialogLayerScaleEnd(nullptr);
        map->SetSceneUnSelect();
        frames(1);
        return true;
    }
    FightChoiceLayer* map = nullptr;
};

TEST_F(WorldMapTest, TheTaskDecidesWhichRegionsShowPadlocksAndOpen) {
    // Task 3 is copy 21 (region 2), task 5 copy 31 (region 3); task 77 names a missing copy.
    Replace("LoadTaskDataTables", "nID,nCol1,nPveID,\n" + Row(3, {{2, "21"}}, 2) + Row(5, {{2, "31"}}, 2) +
                                      Row(77, {{2, "999"}}, 2));
    struct Case {
        const char* name;
        int debug, task;
        // Region the map reports for the task. It does not settle the padlocks by itself: 0 goes
        // with none locked when there is no task, and with all seven locked when the record is
        // missing.
        int reached;
        std::set<int> locked;
    };
    // In the first row task 5 still gives region 3 but nothing is locked, so the switch lifts the
    // locks without changing the region reached. In the third, task 3 leads to copy 21 and region
    // 2, which locks 3 to 7.
    const Case cases[] = {
        {"debug switch on", 1, 5, 3, {}},
        {"no current task", 0, 0, 0, {}},
        {"task in region 2", 0, 3, 2, {3, 4, 5, 6, 7}},
        {"task in region 3", 0, 5, 3, {4, 5, 6, 7}},
        {"task without a record", 0, 55, 0, {1, 2, 3, 4, 5, 6, 7}},
        {"task whose copy has no record", 0, 77, 0, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both globals are set before Open, because the padlocks are read right after the map is
        // built.
        nPveDebug = c.debug;
        CPlayerData.nAttr[lobby::kCurrentTaskAttr] = c.task;
        Open();
        EXPECT_EQ(map->GetReachedRegion(), c.reached);
        EXPECT_EQ(Padlocked(), c.locked);
        // Touch must agree with picture. With task 3, region 2 is not in the locked set and has to
        // open its list, while region 3 is in it and must not.
        for (int r = 1; r <= 7; ++r) EXPECT_EQ(Opens(r), !c.locked.count(r)) << "region " << r;
        // The old scene goes before the next row opens its own, and the size is set again before a
        // new map is laid out.
        d()->reset();
        d()->setWinSize({1136, 640});
    }
    // The switch is a global, so it is put back for the tests that follow. A failed ASSERT inside
    // Open does not skip this line.
    nPveDebug = 0;
}

TEST_F(WorldMapTest, ALockedRegionSoundsAndEndsTheStepButOpensNothing) {
    CPlayerData.nAttr[lobby::kCurrentTaskAttr] = 5;  // region 3
    Open();
    // The tutorial's veil would take the touch; the step's record is the tutorial's business.
    d()->getRunningScene()->removeChildByTag(65, true);
    // The result is dropped on purpose: the call clears what was counted while opening, so the 1
    // expected below belongs to the tap alone.
    EffectsPlayed("click.wav");
    bGuildTask = true;
    // With step 7 running and 8 next, the tap must move 7 to the previous id and 8 to the current
    // one, and clear the running flag.
    nGuideTaskID = 7;
    nNextGuideTaskID = 8;
    // Region 5 lies beyond region 3, which task 5 reaches, so it is padlocked.
    Tap(map->GetButton(5));
    EXPECT_EQ(EffectsPlayed("click.wav"), 1);
    EXPECT_FALSE(bGuildTask);
    EXPECT_EQ(nPrevGuideTaskID, 7);
    EXPECT_EQ(nGuideTaskID, 8) << "a step of any kind ends here";
    EXPECT_EQ(map->GetCopyList(), nullptr);
    EXPECT_FALSE(map->IsPopupOpen());
    EXPECT_EQ(nGamePlayPVESceneID, 0);
    EXPECT_FALSE(map->GetButton(5)->getButtonStatus());
}

// Follows the touch lock through one open and close, using region 2 as the probe: it is tapped
// while the list grows, while it shrinks, and once it is gone.
TEST_F(WorldMapTest, NoTouchesWhileTheCopyListOpensOrCloses) {
    Open();
    Tap(map->GetButton(1));
    ASSERT_NE(map->GetCopyList(), nullptr);
    EXPECT_TRUE(map->Dialogs().ShadeShown());
    // Still growing: the map refuses the touch, so region 2 is not chosen.
    Tap(map->GetButton(2));
    EXPECT_EQ(nGamePlayPVESceneID, 1);
    EXPECT_FALSE(map->GetButton(2)->getButtonStatus());
    // Lets the opening finish, since the list's own button has to take the next tap.
    frames(30);
    // The copy list's close button asks the map to close it, then unselects the region.
    PveSelectLayer* list = map->GetCopyList();
    // Relies on the close button being the first in the list's buttons; a new button put before it
    // would break this test.
    ButtonSprite* close = list->GetButtons().front();
    Tap(close);
    // The region is released at once, while the popup still counts as open until its animation
    // ends.
    EXPECT_FALSE(map->GetButton(1)->getButtonStatus());
    EXPECT_TRUE(map->IsPopupOpen()) << "closing";
    Tap(map->GetButton(2));
    EXPECT_EQ(nGamePlayPVESceneID, 1) << "a touch during the close animation is ignored";
    frames(20);
    EXPECT_EQ(map->GetCopyList(), nullptr);
    EXPECT_FALSE(map->IsPopupOpen());
    EXPECT_FALSE(map->Dialogs().ShadeShown());
    // Region 2 opens now, so the two refusals above came from the moving popup and not from a
    // padlock.
    ASSERT_TRUE(Opens(2));
}

TEST_F(WorldMapTest, TheReturnButtonGoesToTheTown) {
    Open();
    // Button 0 is the way back; the regions use 1 to 7.
    Tap(map->GetButton(0));
    EXPECT_EQ(LoadingTarget(), 5);
}

TEST_F(WorldMapTest, OneWaitingBoxAndAMessageBoxThatKeepsItsFirstText) {
    Open();
    map->ShowWaitingDialog();
    eng::Node* box = map->Dialogs().GetWaiting();
    ASSERT_NE(box, nullptr);
    map->ShowWaitingDialog();
    EXPECT_EQ(map->Dialogs().GetWaiting(), box);
    // Counts the boxes among the map's children by type. A second box that the dialog host had
    // lost track of would pass the pointer check above but not this one.
    int boxes = 0;
    for (eng::Node* c : map->getChildren()) boxes += dynamic_cast<DialogLayer*>(c) != nullptr;
    EXPECT_EQ(boxes, 1);
    // The static call names no map: it has to reach the one in the running scene.
    EventLayer::RemoveWaitDialog();
    EXPECT_EQ(map->Dialogs().GetWaiting(), nullptr);

    EventLayer::ShowMessageDialog(std::string("first"));
    // While a message is up, a second one is ignored; neither the stored text nor the label
    // changes.
    EventLayer::ShowMessageDialog(std::string("second"));
    ASSERT_NE(map->Dialogs().GetMessage(), nullptr);
    EXPECT_EQ(map->GetMessageText(), "first");
    EXPECT_EQ(map->Dialogs().GetMessage()->getMessageLabel()->getString(), "first");
    EventLayer::RemoveMessageDialog();
    // The text is emptied at once, before the frames below let the old box go. Only then is a new
    // message accepted as a first one.
    EXPECT_EQ(map->GetMessageText(), "");
    frames(20);
    EventLayer::ShowMessageDialog(std::string("third"));
    EXPECT_EQ(map->GetMessageText(), "third");
}

TEST_F(WorldMapTest, TheChatButtonOpensTheChatPopupAndNewLinesRefreshTheBoards) {
    StandInChat* chat = nullptr;
    // The lambda both hands the popup to the map and keeps its address for the test. It captures a
    // local by reference, so it has to be unregistered before the test returns.
    FightChoiceLayer::RegisterChatPopup([&chat]() -> eng::Node* { return chat = StandInChat::create(); });
    message_list.clear();
    message_list.push_back({1, "Ann", "hello"});
    Open();
    // One line of chat still gives three rows, because the board fills up to its minimum.
    EXPECT_EQ(map->GetChatBoard()->numberOfCellsInTableView(map->GetChatBoard()->GetTableView()), 3)
        << "at least three rows";
    Tap(map->GetChatButton());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(map->GetChatPopup(), chat);
    EXPECT_EQ(chat->getTag(), FightChoiceLayer::kChatTag);
    EXPECT_EQ(chat->input, map->GetChatInput());
    EXPECT_TRUE(map->IsPopupOpen());
    message_list.push_back({2, "Bob", "hi"});
    // One new line and one reload must reach the open popup exactly once.
    map->ReloadChatDialog();
    EXPECT_EQ(chat->refreshed, 1);
    frames(30);
    ClosePopupThroughHost();
    frames(20);
    // From here on only the map's pointers are read, as the popup behind the local pointer may be
    // gone.
    EXPECT_EQ(map->GetChatPopup(), nullptr);
    EXPECT_EQ(map->GetChatInput(), nullptr) << "the text box goes with the popup";
    map->ReloadChatDialog();  // closed: only the map's own board
    FightChoiceLayer::RegisterChatPopup(nullptr);
    message_list.clear();
}

TEST_F(WorldMapTest, TheUnboundCopiesOfTheListCallbacks) {
    Open();
    eng::Node* item = eng::Node::create();
    // The test's own reference keeps the node alive through the frames and director resets below;
    // the release near the end balances it.
    item->retain();
    item->setTag(1003);
    // The callback takes its value from the tag of the node it is given, so 1003 ends up as the
    // map id.
    map->toExtensionsMainLayer(item);
    EXPECT_EQ(nCreateMapID, 1003);
    frames(1);
    EXPECT_EQ(LoadingTarget(), 21);

    // The first callback has already left for the loading screen, so the second one needs a map of
    // its own.
    d()->reset();
    d()->setWinSize({1136, 640});
    Open();
    item->setTag(21);
    map->toExtensionsMainLayer1(item);
    EXPECT_EQ(nGamePlayPVEID, 21);
    EXPECT_EQ(nPlayMapID, 1003);
    frames(1);
    EXPECT_EQ(LoadingTarget(), 1);

    // A record 1 in hp.csv blocks the battle.
    Replace("LoadHpDataInfo", "nID,nCol1,nCol2,nCol3,nCol4,nCol5,\n" + Row(1, {}, 5));
    d()->reset();
    d()->setWinSize({1136, 640});
    Open();
    // Clears the 21 left by the earlier call. If it is still 0 afterwards, the callback stopped
    // before choosing a copy.
    nGamePlayPVEID = 0;
    map->toExtensionsMainLayer1(item);
    item->release();
    EXPECT_EQ(nGamePlayPVEID, 0);
    ASSERT_NE(map->Dialogs().GetMessage(), nullptr);
    EXPECT_EQ(map->GetMessageText(), GetLanguageValue("PhysicalEnough"));
}

}  // namespace

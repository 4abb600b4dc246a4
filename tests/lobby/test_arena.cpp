// The room list and its dialogs on the headless engine: the list requests and their cadence, the
// rows by filter and game mode, entering rooms (refused, plain, with a password), the create and
// find dialogs with their masked boxes, quick enter, scrolling, the popups and the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "engine/widgets/EditBox.h"
#include "battle/units/TankNBodySprite.h"
#include "lobby/ArenaLayer.h"
#include "lobby/LobbyScenes.h"
#include "lobby/RoomDialogs.h"
#include "room_fixture.h"
#include "ui/ButtonSprite.h"
#include "ui/CellInfo.h"
#include "ui/CellListCtronller.h"
#include "ui/DialogHost.h"
#include "ui/GuideStep.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using namespace roomtest;

// A room of the list: id, game mode, status, password.
_pvp_room_info Room(int id, int mode, int status = 1, int password = 0, int type = 1) {
    // The fields are filled by position, and type comes before status here although the parameters
    // put it last. The 8 and the 2 come back in a row's text as "2/8", so changing them changes
    // what the filter test expects.
    return _pvp_room_info{0, id, 8, 2, type, status, 1, password, 1, mode};
}

// The fixture plays the server's part. Open runs the real scene, OpenWith waits until the first
// list request has gone out and throws it away, and List feeds rooms in through the layer's own
// calls. Tests then tap buttons or report a row touch and read the queued requests back with
// Drain.
class ArenaTest : public LobbyTest {
protected:
    // Popup factories and the log sink are static and outlive a test. The sink is dropped before
    // the base TearDown because the password test's sink refers to a vector local to its body,
    // which is already gone when this runs.
    void TearDown() override {
        ArenaLayer::ClearPopups();
        eng::gamelog::setSink({});
        LobbyTest::TearDown();
    }
    // An ASSERT in a helper leaves only the helper, so a test goes on after a failed Open with
    // arena null or stale. No frame is stepped here, which lets the first test count frames from
    // the very start.
    void Open() {
        eng::Scene* s = ArenaLayer::scene();
        ASSERT_NE(s, nullptr);
        d()->runWithScene(s);
        arena = dynamic_cast<ArenaLayer*>(s->getChildByTag(19));
        ASSERT_NE(arena, nullptr);
    }
    // Open, past the first request, with these rooms listed as the answer would list them.
    void OpenWith(const std::vector<_pvp_room_info>& rooms) {
        Open();
        // The first request goes out between frame 20 and frame 40, so 40 frames are enough to
        // have it queued. Drain then discards it, and a test sees only what its own actions send.
        frames(40);
        Drain();
        List(rooms);
    }
    void List(const std::vector<_pvp_room_info>& rooms) {
        // The first request left a waiting box up, and that box takes taps. Without this removal
        // every later Tap on the room list would be swallowed.
        arena->RemoveWaitingDialog();
        arena->ClearRoomArray();
        // The position in the whole list is handed over with each room and becomes the row's tag.
        // Filtering hides rows but does not renumber them.
        for (size_t i = 0; i < rooms.size(); ++i) arena->SetRoomInfo(rooms[i], static_cast<int>(i));
        arena->RefreashRoomInfo();
        frames(1);
    }
    // Tags are read in the order the rows are shown, so a result such as {1, 3} tells both which
    // rooms passed the filter and their order.
    std::vector<int> RowTags() const {
        std::vector<int> tags;
        for (int i = 0; i < arena->GetList()->GetCount(); ++i) tags.push_back(arena->GetList()->GetCellInfo(i)->pNode->getTag());
        return tags;
    }
    // Touches the list row that shows room index i, as the list reports it.
    void TouchRow(int rowTag) { arena->GetList()->InterFaceFunc(rowTag); }
    template <class D>
    D* Dialog(int tag) const {
        // The result is null both when no child has the tag and when the child is of another type,
        // so the same call serves to check that a dialog is open and that it has closed.
        return dynamic_cast<D*>(arena->getChildByTag(tag));
    }
    // Points into the running scene and is not owned. After a director reset it must be set again
    // through Open, as the return test does.
    ArenaLayer* arena = nullptr;
};

TEST_F(ArenaTest, AsksForTheListHalfASecondInThenEveryThirtySeconds) {
    // Both globals start with values the scene has to change, so the checks after Open can't pass
    // on leftovers from SetUp.
    CBattleRoom.nRoomID = 77;
    GamePlayMode = 0;
    Open();
    EXPECT_EQ(nPlayerInPlayerTag, 19);
    EXPECT_EQ(GamePlayMode, 2);
    EXPECT_EQ(CBattleRoom.nRoomID, 0) << "the room record is reset";
    EXPECT_EQ(nRoomMode, 1);
    frames(20);
    // Nothing may go out yet at frame 20. Together with the check after 20 more frames this
    // brackets the delay without fixing the exact frame.
    EXPECT_TRUE(Drain().empty());
    frames(20);
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1023});
    const auto ask = sent[0].as<game::ProtocolGetRoomList_1023>();
    EXPECT_EQ(ask.npageid(), 0);
    EXPECT_EQ(ask.roomtype(), 0);
    EXPECT_TRUE(arena->Dialogs().IsWaiting());
    arena->RemoveWaitingDialog();

    // The clock is injected and stands still at 1000, whatever number of frames is stepped. At
    // 1030 the difference is exactly 30 and nothing is sent; at 1031 it is 31 and the list is
    // asked for again.
    now += 30;
    frames(1);
    EXPECT_TRUE(Drain().empty()) << "30 s is not more than 30";
    now += 1;
    frames(1);
    EXPECT_EQ(Ids(Drain()), std::vector<uint32_t>{1023});
    EXPECT_FALSE(arena->Dialogs().IsWaiting()) << "the refresh shows no waiting box";
    // The refresh restarts the interval, so more frames at the same clock value must not send a
    // request each.
    frames(5);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(ArenaTest, FilterByGameModeKeepsRowTagsAsIndicesOfTheWholeList) {
    // Room 10 came without a game mode field (0); room 14 has a mode neither filter names.
    OpenWith({Room(10, 0), Room(11, 1), Room(12, 0), Room(13, 1), Room(14, 2)});
    struct Case {
        int button, filter;
        std::vector<int> tags;
    };
    const Case cases[] = {
        {ArenaLayer::kShootingRooms, 0, {0, 2}},
        {ArenaLayer::kBombRooms, 1, {1, 3}},
        {ArenaLayer::kAllRooms, 2, {0, 1, 2, 3, 4}},
    };
    // The case for all rooms comes last on purpose: the row checks after the loop index the
    // unfiltered list, where cell 1 is room 11 and cell 4 is room 14.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Tap(arena->GetButton(c.button));
        EXPECT_EQ(arena->GetFilter(), c.filter);
        EXPECT_EQ(RowTags(), c.tags);
    }
    // A shown row carries the room's texts, status picture and highlight button.
    auto texts = [](eng::Node* row) {
        // Only Label children are collected, in child order. The mode text is the last of them,
        // which is why the check for mode 2 looks at back().
        std::vector<std::string> out;
        for (eng::Node* c : row->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) out.push_back(l->getString());
        return out;
    };
    eng::Node* first = arena->GetList()->GetCellInfo(1)->pNode;
    EXPECT_EQ(texts(first), (std::vector<std::string>{"房间ID: 11", "2/8", GetLanguageValue("BurstMode")}));
    EXPECT_NE(first->getChildByTag(CellListCtronller::kHighlightTag), nullptr);
    EXPECT_EQ(texts(arena->GetList()->GetCellInfo(4)->pNode).back(), "") << "no mode text for mode 2";

    // Under this filter the rows carry the tags 1 and 3. Touching tag 3 must enter room 13; taking
    // the tag as a position among the shown rows would run past the two that are there.
    Tap(arena->GetButton(ArenaLayer::kBombRooms));
    TouchRow(3);
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1010});
    const auto enter = sent[0].as<game::ProtocolUserEnterRoom_1010>();
    EXPECT_EQ(enter.roomid(), 13) << "the row's tag names room 3 of the whole list";
    EXPECT_EQ(enter.password(), "");
    EXPECT_TRUE(arena->Dialogs().IsWaiting());

    // A second answer replaces the rooms; none is listed twice.
    List({Room(20, 1), Room(21, 1)});
    EXPECT_EQ(arena->RoomCount(), 2);
    EXPECT_EQ(RowTags(), (std::vector<int>{0, 1}));
    // An index equal to the count and a negative one both give null, which is what makes a touch
    // on a stale row harmless.
    EXPECT_EQ(arena->GetRoomListInfo(2), nullptr);
    EXPECT_EQ(arena->GetRoomListInfo(-1), nullptr);
}

TEST_F(ArenaTest, AFightingRoomIsRefusedOnTheDeviceAndStatusFourIsAskedFor) {
    // Room 30 has status 2, the fighting one. Room 31 has status 4 and type 0, so its type can be
    // told from the default 1 of the other rooms.
    OpenWith({Room(30, 0, 2), Room(31, 0, 4, 0, 0), Room(32, 0, 1)});
    TouchRow(0);
    EXPECT_TRUE(Drain().empty());
    ASSERT_TRUE(arena->Dialogs().IsMessageShown());
    EXPECT_EQ(arena->Dialogs().MessageText(), GetLanguageValue("TheGameCanNotJoin"));
    // The message box from the first touch is still up. TouchRow calls the list's handler directly
    // instead of tapping the screen, so the box does not stop it.
    TouchRow(1);
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1010});
    EXPECT_EQ(sent[0].as<game::ProtocolUserEnterRoom_1010>().roomid(), 31);
    EXPECT_EQ(CBattleRoom.bRoomFlag, 0) << "the room's type is taken before entering";
    TouchRow(7);  // no such room
    EXPECT_TRUE(Drain().empty());
}

TEST_F(ArenaTest, APasswordRoomAsksForItMaskedAndNeverLogsIt) {
    std::vector<std::string> log;
    // The sink is set before the scene opens so that it catches everything logged from the first
    // request on.
    eng::gamelog::setSink([&log](const std::string& line) { log.push_back(line); });
    OpenWith({Room(40, 0), Room(41, 0, 1, 1)});
    TouchRow(1);
    // Touching a room with the password flag sends nothing by itself. The request waits for the
    // dialog's confirm.
    EXPECT_TRUE(Drain().empty());
    auto* dialog = Dialog<EntryRoomPassDialog>(ArenaLayer::kPasswordDialogTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetRoomID(), 41);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.0f) << "the password dialog is not scaled";
    eng::EditBox* box = dialog->GetPasswordBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isPassword());
    // The text goes in through an editing session, as a player would type it, so the masked
    // display is checked on the input path and not only after setText.
    box->beginEditing();
    box->insertText("s3cret-pass");
    box->endEditing();
    EXPECT_EQ(box->displayedText().find("s3cret"), std::string::npos) << box->displayedText();

    Tap(dialog->GetButton(RoomDialog::kConfirm));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1010});
    const auto enter = sent[0].as<game::ProtocolUserEnterRoom_1010>();
    EXPECT_EQ(enter.roomid(), 41);
    EXPECT_EQ(enter.password(), "s3cret-pass");
    ASSERT_TRUE(arena->Dialogs().IsWaiting()) << "the room list's waiting box";
    Tap(dialog->GetButton(RoomDialog::kConfirm));
    EXPECT_TRUE(Drain().empty()) << "the waiting box takes the second tap";
    // No line may hold the password. The check after this one finds the send of 1010 in the log,
    // without which an empty log would pass as well.
    for (const std::string& line : log) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("send 1010") != std::string::npos; }));

    // Refused (the answer removes the box): the dialog stays for another try, and cancel lets
    // touches through to the room list again.
    arena->RemoveWaitingDialog();
    Tap(dialog->GetButton(RoomDialog::kCancel));
    EXPECT_EQ(Dialog<EntryRoomPassDialog>(ArenaLayer::kPasswordDialogTag), nullptr);
    // A tap that changes the filter proves that the closed dialog no longer takes touches meant
    // for the list below.
    Tap(arena->GetButton(ArenaLayer::kBombRooms));
    EXPECT_EQ(arena->GetFilter(), 1);
}

TEST_F(ArenaTest, TheFindDialogReadsTheLeadingNumberAndMasksThePassword) {
    struct Case {
        const char* number;
        int room;
    };
    // Digits are read up to the first other character, and with none the number is 0, which is
    // still sent. 40000 is above 32767, so a signed 16-bit room number would fail here.
    const Case cases[] = {{"12a", 12}, {"abc", 0}, {"40000", 40000}, {"", 0}};
    OpenWith({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Tap(arena->GetButton(ArenaLayer::kFind));
        auto* dialog = Dialog<FindEnryRoomDialog>(ArenaLayer::kFindDialogTag);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FLOAT_EQ(dialog->getScale(), nScaleUIPercent);
        EXPECT_FALSE(dialog->GetRoomNumberBox()->isPassword());
        EXPECT_TRUE(dialog->GetPasswordBox()->isPassword());
        dialog->GetRoomNumberBox()->setText(c.number);
        dialog->GetPasswordBox()->setText("pw");
        Tap(dialog->GetButton(RoomDialog::kConfirm));
        std::vector<Sent> sent = Drain();
        ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1010});
        const auto enter = sent[0].as<game::ProtocolUserEnterRoom_1010>();
        EXPECT_EQ(enter.roomid(), c.room);
        EXPECT_EQ(enter.password(), "pw");
        EXPECT_TRUE(arena->Dialogs().IsWaiting());
        arena->RemoveWaitingDialog();
        // The dialog stays open after confirm, so each round cancels it before the next one taps
        // the find button again.
        Tap(dialog->GetButton(RoomDialog::kCancel));
        EXPECT_EQ(Dialog<FindEnryRoomDialog>(ArenaLayer::kFindDialogTag), nullptr);
    }
}

TEST_F(ArenaTest, CreateAndQuickEnterSendTheirRequests) {
    OpenWith({});
    Tap(arena->GetButton(ArenaLayer::kCreate));
    auto* create = Dialog<CreateRoomDialog>(ArenaLayer::kCreateDialogTag);
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->GetPasswordBox()->isPassword());
    Tap(create->GetButton(RoomDialog::kConfirm));  // an empty box: a room without password
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1014});
    auto m = sent[0].as<game::ProtocolUserCreateRoom_1014>();
    EXPECT_EQ(m.roomname(), "");
    EXPECT_EQ(m.roompassword(), "");
    EXPECT_EQ(m.ntype(), 0);
    EXPECT_EQ(m.roomtype(), 1);
    EXPECT_EQ(m.playmode(), 1);
    EXPECT_EQ(CBattleRoom.bRoomFlag, 1);
    arena->RemoveWaitingDialog();
    // The same dialog object is used again, which works because neither confirm nor the removal of
    // the waiting box closes it.
    create->GetPasswordBox()->setText("club");
    Tap(create->GetButton(RoomDialog::kConfirm));
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1014}) << "confirm may be pressed again while the dialog stays";
    EXPECT_EQ(sent[0].as<game::ProtocolUserCreateRoom_1014>().roompassword(), "club");
    arena->RemoveWaitingDialog();
    // A waiting tutorial step of a button kind ends on a touched dialog button, cancel too.
    // (The scene's tutorial layer, which would veil the screen for the step, is taken away.)
    d()->getRunningScene()->removeChildByTag(65);
    // Ending the step moves the ids along: the current 1 becomes the previous one, the next 2
    // becomes the current one, and the flag drops.
    nGuideTaskID = 1;
    nNextGuideTaskID = 2;
    bGuildTask = true;
    Tap(create->GetButton(RoomDialog::kCancel));
    EXPECT_FALSE(bGuildTask);
    EXPECT_EQ(nGuideTaskID, 2);
    EXPECT_EQ(nPrevGuideTaskID, 1);
    EXPECT_EQ(Dialog<CreateRoomDialog>(ArenaLayer::kCreateDialogTag), nullptr);

    // The filter is set first because quick enter sends it as the game mode; the bomb filter gives
    // 1.
    Tap(arena->GetButton(ArenaLayer::kBombRooms));
    Tap(arena->GetButton(ArenaLayer::kQuickEnter));
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{5017});
    EXPECT_EQ(sent[0].as<game::ProtocolPlayerQuickEnterRoom_5017>().nroomtype(), 0);
    EXPECT_EQ(sent[0].as<game::ProtocolPlayerQuickEnterRoom_5017>().nroomgamemode(), 1) << "the filter";
    EXPECT_TRUE(arena->Dialogs().IsWaiting());
}

TEST_F(ArenaTest, UpAndDownScrollOnTouchStartAndDoNothingOnRelease) {
    std::vector<_pvp_room_info> many;
    for (int i = 0; i < 30; ++i) many.push_back(Room(100 + i, i % 2));
    OpenWith(many);
    CellListCtronller* list = arena->GetList();
    const eng::Vec2 top = list->GetListOffset();
    const eng::Vec2 at = Centre(arena->GetButton(ArenaLayer::kListDown));
    // Began and ended are sent separately, so the scroll can be seen while the finger is still
    // down. 30 rooms make the list long enough to move.
    d()->getEventDispatcher()->touchBegan(1, at);
    frames(30);
    EXPECT_NE(list->GetListOffset().y, top.y) << "scrolled on touch start";
    EXPECT_TRUE(arena->GetButton(ArenaLayer::kListDown)->getButtonStatus());
    d()->getEventDispatcher()->touchEnded(1, at);
    frames(1);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(arena->GetButton(ArenaLayer::kListDown)->getButtonStatus()) << "no release follows a refused touch";
}

TEST_F(ArenaTest, PopupsOpenOnceEachAndCloseTogether) {
    int made = 0;
    for (int kind : {ArenaLayer::kBackpack, ArenaLayer::kSkillShop, ArenaLayer::kShop, ArenaLayer::kChat})
        ArenaLayer::RegisterPopup(kind, [&made](int) {
            ++made;
            return StandInPopup::create();
        });
    OpenWith({Room(1, 0)});
    struct Case {
        int button, tag;
    };
    for (const Case& c : {Case{ArenaLayer::kBackpack, 16}, Case{ArenaLayer::kSkillShop, 31},
                          Case{ArenaLayer::kShop, 30}, Case{ArenaLayer::kChat, 55}}) {
        SCOPED_TRACE(c.button);
        // The factories count into one shared variable, so it starts from zero for each button.
        made = 0;
        Tap(arena->GetButton(c.button));
        eng::Node* popup = arena->Dialogs().GetPopup(c.button);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getTag(), c.tag);
        EXPECT_TRUE(arena->IsPopupOpen());
        // The popup would refuse a second tap on its button, so the second opening is asked for
        // directly. It must find the existing popup and not call the factory again.
        arena->ShowPopDialogLayer(c.button);
        EXPECT_EQ(made, 1) << "one popup each";
        Tap(arena->GetButton(ArenaLayer::kQuickEnter));
        EXPECT_TRUE(Drain().empty()) << "touches refused under a popup";
        arena->RemoveDialogLayer();
        // Closing takes some frames, so the popup is looked for only after they have run.
        frames(30);
        EXPECT_FALSE(arena->IsPopupOpen());
        EXPECT_EQ(arena->Dialogs().GetPopup(c.button), nullptr);
    }
}

TEST_F(ArenaTest, ReturnGoesToTheTownAndUncarriedIdsAreBuiltToo) {
    OpenWith({Room(1, 0)});
    bool stop = false;
    // These ids are run directly, without a tap. The pairs show that id and mode differ: 2 gives
    // 2, but 3 gives 1, 4 gives 3 and 5 gives 4.
    for (auto [id, mode] : {std::pair{2, 2}, {3, 1}, {4, 3}, {5, 4}}) {
        arena->RunButtonAction(id, stop);
        EXPECT_EQ(nRoomMode, mode) << id;
    }
    std::vector<int> counter;
    for (int i = 0; i < 4; ++i) {
        arena->RunButtonAction(10, stop);
        counter.push_back(arena->GetCounter());
    }
    // The counter runs modulo 3, so the third press brings it back to 0.
    EXPECT_EQ(counter, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_FALSE(stop);
    nHeroID = 100001;
    arena->AddHero();
    ASSERT_NE(arena->GetHero(), nullptr);
    EXPECT_FLOAT_EQ(arena->GetHero()->getScale(), 1.2f);

    Tap(arena->GetButton(ArenaLayer::kReturn));
    EXPECT_EQ(LoadingTarget(), 5);
    // The running scene is now the loading screen. A reset and a fresh OpenWith give arena a live
    // layer again before the next action.
    d()->reset();
    OpenWith({});
    arena->RunButtonAction(11, stop);
    frames(1);
    EXPECT_EQ(LoadingTarget(), 21);
}

TEST_F(ArenaTest, TheRoomListIsReachedThroughItsLoadingTarget) {
    // SetUp clears the registered scenes, so the loading screen would have nothing to build for
    // target 19 without this call.
    RegisterLobbyScenes();
    d()->runWithScene(TransitionLoadingLayer::scene(19));
    frames(120);
    EXPECT_NE(dynamic_cast<ArenaLayer*>(d()->getRunningScene()->getChildByTag(19)), nullptr);
    EXPECT_NE(d()->getRunningScene()->getChildByTag(65), nullptr) << "its tutorial layer";
}

}  // namespace

// The town's social popups as the answers reach them through the pump: the boards' answer shows
// the record board, the gift answer and the friend sync bring the lists back at their offsets.
#include <gtest/gtest.h>

#include "Protocol/Game.pb.h"
#include "net/MessageQueue.h"
#include "net/dispatch/PacketDispatcher.h"
#include "screens/FriendLayer.h"
#include "screens/HeroLeaderLayer.h"
#include "screens/ScreenPopups.h"
#include "startflow/mainmenu_fixture.h"
#include "ui/CellListCtronller.h"

namespace {

namespace game = com::vurmelox::protocol::game;

// Plays server answers into a running town and checks what the open popups do with them. Each test
// opens a popup, compares the ids it sent, and moves the view away from the state it should end in
// before queueing the answer, so that state can only come from the answer's handling. The
// dispatcher and the popups have to be registered before the first answer is pumped. The board
// strings and the player's data are shared state, filled before the popup opens.
class SocialPopupAnswers : public mmtest::MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        RegisterScreenPopups();
        dispatch::InstallDispatcher();
    }
    void TearDown() override {
        // Both strings outlive the popup, so one test's boards would still be there when the next
        // test opens its own.
        strLilianBoard.clear();
        strZhanjiBoard.clear();
        MainMenuTest::TearDown();
    }
    // The answer as the game network thread hands it over; the pump takes one a frame.
    static void answer(int id, const google::protobuf::MessageLite& m) {
        // SerializePartialAsString skips the check for required fields, so a test sets only those
        // it needs. A failed push ends this helper alone, not the calling test.
        ASSERT_EQ(game_recv_queue_data.push(new _MessageBuffer{kMessageFrame, id, 0, m.SerializePartialAsString()}), 0);
        frames(2);
    }
    template <class T>
    T* open(int id) {
        // The town is started only when none is running yet. The 20 frames let the popup open; a
        // missing popup or one of another type comes back as null.
        if (!host()) runTown();
        host()->ShowDialogLayer(id);
        frames(20);
        return dynamic_cast<T*>(host()->GetPopupLayer(id));
    }
};

TEST_F(SocialPopupAnswers, TheBoardsAnswerShowsTheRecordBoardWhicheverWasShown) {
    strLilianBoard = "old,x,1,1";
    strZhanjiBoard = "";
    auto* boards = open<HeroLeaderLayer>(HeroLeaderLayer::kTag);
    ASSERT_NE(boards, nullptr);
    EXPECT_EQ(sentIds(), std::vector<int>{5004});
    boards->ShowLeaderBoardList(HeroLeaderLayer::kExperienceBoard);
    game::ProtocolGetGameBillBoardPacketAck_5005 m;
    m.set_strlilianboard("L1,x,100,1");
    // Three lines here against one in the other string: a count of 3 proves which of them filled
    // the list.
    m.set_strzhanjiboard("Z1,x,9,9\nZ2,x,8,8\nZ3,x,7,7");
    answer(5005, m);
    EXPECT_EQ(boards->GetShownBoard(), HeroLeaderLayer::kRecordBoard);
    EXPECT_EQ(boards->GetList()->GetCount(), 3);
    EXPECT_EQ(strLilianBoard, "L1,x,100,1");
}

TEST_F(SocialPopupAnswers, GiftAnswerAndFriendSyncBringTheListsBackAtTheirOffsets) {
    for (int i = 0; i < 20; ++i) {
        CPlayerData.friends[i].nPlayerID = 7000 + i;
        SetFixedText(CPlayerData.friends[i].strName, "F" + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i) CPlayerData.products[i] = {1, 1, 1, 0, 0, 0, 0};
    CPlayerData.nAttr[FriendLayer::kSlotCountAttr] = 40;
    auto* friends = open<FriendLayer>(FriendLayer::kTag);
    ASSERT_NE(friends, nullptr);
    CellListCtronller* gifts = friends->GetGiftList();
    CellListCtronller* people = friends->GetFriendList();
    // Both lists are scrolled off their minimum offset, by 75 and 165, so a list merely rebuilt at
    // that end would not match.
    const eng::Vec2 giftAt(0, gifts->GetTableView()->minContainerOffset().y + 75);
    const eng::Vec2 friendAt(0, people->GetTableView()->minContainerOffset().y + 165);
    gifts->SetTableViewContentOffset(giftAt);
    people->SetTableViewContentOffset(friendAt);
    _CellInfo* cell = gifts->GetCellInfo(7);
    tap(centre(cell->pNode));
    tap(centre(friends->GetButton(FriendLayer::kGiftId)));
    ASSERT_EQ(sentIds(), std::vector<int>{1055});
    // The gift request is already out, so the offset that comes back must have been kept before
    // this jump.
    gifts->SetTableViewTop();
    game::ProtocolPlayerFriendGiftPacketAck_1056 gift;
    gift.set_ackflag(0);
    answer(1056, gift);
    EXPECT_FALSE(host()->IsWaiting());
    auto* box = dynamic_cast<MessageDialogLayer*>(host()->GetMessageDialogLayer());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMessageLabel()->getString(), GetLanguageValue("SuccessfulOperation"));
    EXPECT_EQ(gifts->GetListOffset(), giftAt);
    host()->RemoveMessageDialogLayer();
    frames(20);

    tap(centre(friends->GetButton(FriendLayer::kDeleteId)));
    ASSERT_EQ(sentIds(), std::vector<int>{1118});
    people->SetTableViewTop();
    game::ProtocolPlayerFriendDataSyncPacket_1054 sync;
    sync.set_ackflag(0);
    sync.add_attrmask(1);  // slot 0 emptied
    // One value entry goes with the one bit set in the mask; its zero id takes the list from 20
    // friends to 19.
    game::ProtocolPlayerFriendDataInfo* gone = sync.add_attrvalue();
    gone->set_nplayerid(0);
    gone->set_nviplevel(0);
    gone->set_nsex(0);
    gone->set_nlevel(0);
    gone->set_nheroid(0);
    gone->set_strplayername("");
    answer(1054, sync);
    EXPECT_EQ(people->GetCount(), 19);
    EXPECT_EQ(people->GetListOffset(), friendAt);
}

}  // namespace

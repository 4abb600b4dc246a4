// The social requests against the peer: a chat line comes back to its sender as the relayed line
// and enters the history; the boards, a friend gift and a removal get their answers, the removal
// the friend sync that empties the friend's slots.
#include <gtest/gtest.h>

#include "Protocol/Game.pb.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "net/dispatch/PacketDispatcher.h"
#include "peer/ScriptedPeer.h"
#include "tests/net/NetTestUtil.h"

namespace game = com::vurmelox::protocol::game;
using nettest::NextRecordWithin;
using nettest::WaitUntil;

namespace {

MessageCommand& Cmd() { return *Singleton<MessageCommand>::instance(); }

class SocialPeer : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::InstallDispatcher();
        ASSERT_TRUE(ResetConnectionState());
        ASSERT_TRUE(peer_.Start());
        strGameServer = "127.0.0.1";
        GameServerPort = peer_.gamePort();
        CPlayerData.clear();
        CBattleRoom.clear();
        message_list.clear();
        strLilianBoard.clear();
        strZhanjiBoard.clear();
        ASSERT_EQ(CreateMessageThread(), 0);
        _MessageBuffer* m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, kLocalGameConnected);
        delete m;
        eng::Director::getInstance()->reset();
        scene_ = eng::Scene::create();
        EventLayer::AddTo(scene_);
        eng::Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        EXPECT_TRUE(ResetConnectionState());
        peer_.Stop();
        message_list.clear();
    }
    // The next answer from the peer, handed to the dispatcher as the pump would.
    int DispatchNext() {
        _MessageBuffer* m = NextRecordWithin();
        if (!m) return -1;
        const int id = m->id;
        dynamic_cast<EventLayer*>(scene_->getChildByTag(EventLayer::kTag))->ProcessPacket(m);
        delete m;
        return id;
    }
    peer::ScriptedPeer peer_;
    eng::Scene* scene_ = nullptr;
};

TEST_F(SocialPeer, ChatLineComesBackToTheSenderIntoTheHistory) {
    ASSERT_EQ(Cmd().ProcessPlayerChatPacket("hello", 1, 0, 0, "PeerTank", 0), 0);
    ASSERT_EQ(DispatchNext(), 1071);
    ASSERT_EQ(message_list.size(), 1u);
    EXPECT_EQ(message_list.front().strText, "hello");
    EXPECT_EQ(message_list.front().strName, "PeerTank");
    EXPECT_EQ(message_list.front().nType, 1);
}

TEST_F(SocialPeer, BoardsGiftAndRemovalAreAnswered) {
    nLoginDay = -1;  // the boards are not held for today
    ASSERT_EQ(Cmd().ProcessPlayerGetBillBoardPacket(), 0);
    ASSERT_EQ(DispatchNext(), 5005);
    EXPECT_EQ(strLilianBoard, "PeerTank,1,900,1001\nRival,2,700,1002");
    EXPECT_FALSE(strZhanjiBoard.empty());
    ASSERT_EQ(Cmd().ProcessPlayerGiftFriendPacket(0, 1002), 0);
    EXPECT_EQ(DispatchNext(), 1056);
    ASSERT_EQ(Cmd().ProcessPlayerDeleteFriendPacket(1002), 0);
    EXPECT_EQ(DispatchNext(), 1119);
}

TEST_F(SocialPeer, ARemovedFriendLeavesTheListWithTheSyncAfterTheAnswer) {
    // Two friends the peer's own syncs put in slots 1 and 3; the first sits in slot 5 too.
    ASSERT_TRUE(peer_.LoadScript("1055 +1054 AttrMask=34 FriendID=1002 Name=Rival\n"
                                 "5004 +1054 AttrMask=8 FriendID=1003 Name=Other\n"));
    nLoginDay = -1;
    ASSERT_EQ(Cmd().ProcessPlayerGiftFriendPacket(0, 1002), 0);
    ASSERT_EQ(DispatchNext(), 1056);
    ASSERT_EQ(DispatchNext(), 1054);
    ASSERT_EQ(Cmd().ProcessPlayerGetBillBoardPacket(), 0);
    ASSERT_EQ(DispatchNext(), 5005);
    ASSERT_EQ(DispatchNext(), 1054);
    EXPECT_EQ(CPlayerData.friends[1].nPlayerID, 1002u);
    EXPECT_EQ(CPlayerData.friends[5].nPlayerID, 1002u);
    EXPECT_EQ(CPlayerData.friends[3].nPlayerID, 1003u);

    ASSERT_EQ(Cmd().ProcessPlayerDeleteFriendPacket(1002), 0);
    EXPECT_EQ(DispatchNext(), 1119);
    EXPECT_EQ(DispatchNext(), 1054);
    EXPECT_EQ(CPlayerData.friends[1].nPlayerID, 0u);
    EXPECT_EQ(CPlayerData.friends[5].nPlayerID, 0u);
    EXPECT_EQ(CPlayerData.friends[3].nPlayerID, 1003u);

    // A refused removal, and one of a player in no slot, bring no sync.
    ASSERT_TRUE(peer_.LoadScript("1118 1119 AckFlag=3\n"));
    ASSERT_EQ(Cmd().ProcessPlayerDeleteFriendPacket(1003), 0);
    EXPECT_EQ(DispatchNext(), 1119);
    ASSERT_TRUE(peer_.LoadScript("1118 1119 AckFlag=0\n"));
    ASSERT_EQ(Cmd().ProcessPlayerDeleteFriendPacket(4444), 0);
    EXPECT_EQ(DispatchNext(), 1119);
    ASSERT_EQ(Cmd().ProcessPlayerDeleteFriendPacket(1003), 0);
    EXPECT_EQ(DispatchNext(), 1119);
    EXPECT_EQ(DispatchNext(), 1054);
    EXPECT_EQ(CPlayerData.friends[3].nPlayerID, 0u);
}

}  // namespace

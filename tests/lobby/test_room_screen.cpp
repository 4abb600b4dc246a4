// The room screen on the headless engine: its first request and heartbeat, the seat layouts and
// badges, and what each touch sends, read back from the send queue with the message classes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "battle/BattleGlobals.h"
#include "battle/units/TankNBodySprite.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "foundation/GlobalData.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/LobbyScenes.h"
#include "lobby/PlayerInfoLayer.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/WireReader.h"
#include "startflow/TransitionLoadingLayer.h"
#include "support/engine_caches.h"
#include "support/packaged_tables.h"
#include "support/sent_requests.h"
#include "ui/ButtonSprite.h"
#include "ui/DialogHost.h"
#include "ui/EffectSprite.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Kept apart from the ids 100 to 107 that Open gives to other players, so that a seat is never the
// local player's by accident.
constexpr uint64_t kMe = 4242;

using testsupport::Sent;

// An empty layer is enough, as the popup test only checks how the room hosts and closes it.
class StandInPopup : public eng::Layer {
public:
    static StandInPopup* create() { return eng::makeRef<StandInPopup>(); }
};

// The room screen works on globals, so the fixture clears them before each test and fills the room
// record by hand. Nothing answers the requests: tests read the send queue and make the calls an
// answer would lead to.
class RoomScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine comes first because everything below uses it; a failure here leaves SetUp at
        // once.
        ASSERT_TRUE(testsupport::StartHeadlessEngine());
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
        d()->reset();
        d()->setWinSize({1136, 640});
        // Rooms, modes, queues and player data are globals that would carry over from the test
        // before.
        ResetGlobalData();
        ResetBattleGlobals();
        ResetLobbyGlobals();
        ResetMessageQueues();
        CBattleRoom.clear();
        CPlayerData.clear();
        CPlayerData.nPlayerID = kMe;
        // A non-negative socket number stands for an open connection, and TearDown sets it back to
        // -1. The requests themselves are read from the queue.
        nConnSockfd = 1000;
        now = 1000;
        // Time stands still unless a test changes the field, so the heartbeat can be checked to
        // the second however many frames run.
        EventLayer::clock = [this] { return now; };
        TransitionLoadingLayer::ClearScenes();
    }
    void TearDown() override {
        // The scene goes first, while the clock and the popup factories still exist. The clock
        // holds this fixture's address and the factories may hold locals of a test, so neither may
        // stay registered.
        d()->reset();
        CreateRoomLayer::ClearPopups();
        EventLayer::clock = nullptr;
        nConnSockfd = -1;
        ResetMessageQueues();
    }
    static eng::Director* d() { return eng::Director::getInstance(); }
    static void frames(int n) { d()->stepFrames(n); }

    // A room from a seat string ('.' empty, 'M' own master, 'm' other master, 'r' other ready,
    // 'w' other not ready, 'W' own not ready, 'R' own ready), room id 40000.
    void Open(const std::string& seats, int roomType = 1, int mode = 2) {
        // The record is filled before the scene is created, because the screen takes its layout,
        // badges and buttons from it.
        CBattleRoom.clear();
        GamePlayMode = mode;
        CBattleRoom.nRoomID = 40000;
        CBattleRoom.bRoomFlag = static_cast<uint8_t>(roomType);
        CBattleRoom.nRoomPvpID = 1;
        // Stops at eight seats or at the end of the string, whichever comes first.
        for (int i = 0; i < 8 && i < static_cast<int>(seats.size()); ++i) {
            const char c = seats[i];
            if (c == '.') continue;
            _RoomPlayerInfo& s = CBattleRoom.seats[i];
            // The id of another player follows from the seat: 'r' in seat 4 becomes player 104.
            s.nPlayerID = (c == 'M' || c == 'W' || c == 'R') ? kMe : 100 + i;
            s.bRoomMaster = c == 'M' || c == 'm';
            s.nSeatStatus = c == 'r' || c == 'R';
            s.nHeroID = 100001;
        }
        eng::Scene* s = CreateRoomLayer::scene();
        ASSERT_NE(s, nullptr);
        d()->runWithScene(s);
        room = dynamic_cast<CreateRoomLayer*>(s->getChildByTag(9));
        ASSERT_NE(room, nullptr);
        // Gives a hero to each taken seat and leaves the empty ones alone; the tests later tap and
        // count these figures.
        for (int i = 0; i < 8; ++i)
            if (CBattleRoom.seats[i].nPlayerID) room->SetSeatHeroData(i, 100001, "x", CBattleRoom.seats[i].nPlayerID);
        frames(40);  // the first request goes out after half a second
        // Throws the first seat request away, so that a test sees only what its own touches send.
        Drain();
        room->RemoveWaitingDialog();  // as the seat answer would
    }
    // Empties the queue as it reads, so each call returns only what was sent since the last one.
    std::vector<Sent> Drain() { return testsupport::DrainSent(); }
    // The middle of the node in its own space, turned into screen coordinates, so it stays right
    // when a parent layer is moved or scaled.
    static eng::Vec2 Centre(const eng::Node* n) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    // Sends a real touch down and up at the node's middle through the dispatcher instead of
    // calling the button. The tests of refused touches depend on that, as popups and locks get
    // their chance to stop it.
    void Tap(const eng::Node* n) {
        const eng::Vec2 p = Centre(n);
        d()->getEventDispatcher()->touchBegan(1, p);
        d()->getEventDispatcher()->touchEnded(1, p);
        frames(1);
    }
    std::vector<uint32_t> Ids(const std::vector<Sent>& s) { return testsupport::SentIds(s); }

    // Seconds, as the screen's clock reports them; only the tests move it.
    time_t now = 0;
    // Set again by each Open and valid only as long as that scene lives.
    CreateRoomLayer* room = nullptr;
};

// Builds the scene without Open, which would have thrown away the very request this test waits
// for.
TEST_F(RoomScreenTest, AsksForTheSeatsOnceAndBeatsEveryFifteenSeconds) {
    GamePlayMode = 2;
    CBattleRoom.nRoomID = 40000;
    CBattleRoom.bRoomFlag = 1;
    d()->runWithScene(CreateRoomLayer::scene());
    room = dynamic_cast<CreateRoomLayer*>(d()->getRunningScene()->getChildByTag(9));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(nPlayerInPlayerTag, 9);
    // At 60 frames a second this is a third of a second, and the next 20 bring it to two thirds,
    // past the half second.
    frames(20);
    EXPECT_TRUE(Drain().empty()) << "not before half a second";
    frames(20);
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1026});
    EXPECT_EQ(sent[0].as<game::ProtocolGetRoomPlayerInfo_1026>().roomid(), 40000) << "the room id unchanged";
    // The waiting box goes up together with the request.
    EXPECT_TRUE(room->Dialogs().IsWaiting());
    // The clock goes from 1000 to 1015, a difference of exactly 15, which is not enough; one more
    // second makes it 16 and the beat goes out.
    now += 15;
    frames(1);
    EXPECT_TRUE(Drain().empty()) << "15 s is not yet more than 15";
    now += 1;
    frames(1);
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{2531});
    EXPECT_EQ(sent[0].as<game::ProtocolPlayerRoomHeart_2531>().nroomid(), 40000);
    // The clock stays at 1016. The beat must have restarted its count, or each of these frames
    // would send another.
    frames(5);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(RoomScreenTest, StartButtonByModeRoomTypeAndReadiness) {
    struct Case {
        const char* name;
        const char* seats;
        int type, mode;
        // Ids of all requests the tap should send, in order; empty when the touch must send
        // nothing.
        std::vector<uint32_t> sent;
        int kind;  // 1037's room kind, -1 when not a start
    };
    const Case cases[] = {
        {"team PVP, both sides ready: start", "M...r...", 1, 2, {1037}, 0},
        {"team PVP, one side only: nothing", "Mr......", 1, 2, {}, -1},
        {"team PVP, someone not ready: nothing", "M..w.r..", 1, 2, {}, -1},
        {"co-op: start with kind 2", "Mr......", 1, 3, {1037}, 2},
        {"boss battle: kind 3", "M.......", 0, 5, {1037}, 3},
        {"not master, not ready: ready", "m..W....", 1, 2, {2522}, -1},
        {"not master, ready: cancel", "m..R....", 1, 2, {2522}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, as the start rows expect map type 0 in the request.
        nPlayPvpID = 0;
        Open(c.seats, c.type, c.mode);
        // Button 5 is the start button, whatever picture it shows for the player's role.
        ButtonSprite* start = room->GetButton(5);
        ASSERT_NE(start, nullptr);
        Tap(start);
        const std::vector<Sent> sent = Drain();
        EXPECT_EQ(Ids(sent), c.sent);
        // Rows that expect nothing have no message to read, and the first element must not be
        // touched when the queue was empty.
        if (sent.empty()) continue;
        if (sent[0].id == 1037) {
            const auto m = sent[0].as<game::ProtocolPlayGame_1037>();
            EXPECT_EQ(m.roomid(), 40000);
            EXPECT_EQ(m.ntype(), c.kind);
            EXPECT_EQ(m.nmaptype(), 0);
            EXPECT_TRUE(room->Dialogs().IsWaiting());
        } else {
            const auto m = sent[0].as<game::ProtocolCreateRoomHeroReady_2522>();
            // In both toggle rows the local player sits in seat 3. The status sent is the one
            // wished for: 'W' asks for 1 and 'R' for 0.
            EXPECT_EQ(m.nseatid(), 3);
            EXPECT_EQ(m.nroomid(), 40000);
            EXPECT_EQ(m.nstatus(), std::string(c.seats)[3] == 'R' ? 0 : 1);
        }
        d()->reset();
    }
}

TEST_F(RoomScreenTest, FourSeatMatchWaitsRefusesTouchesAndStopsAfterTheMatchTime) {
    // Two seconds, or 120 frames, which the frame counts below are measured against.
    nMatchTimeSeconds = 2;
    Open("Mr......", 0, 2);
    EXPECT_EQ(room->GetLayoutFlag(), 0);
    Tap(room->GetButton(5));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1114});
    EXPECT_EQ(sent[0].as<game::ProtocolMatchRoomRequest_1114>().nroomid(), 40000);
    EffectSprite* wait = room->GetMatchEffect();
    ASSERT_NE(wait, nullptr);
    // A repeated call must keep the running effect; a new one would start the two seconds again.
    room->ShowRoomWaitingForMatch();  // a second 1115
    EXPECT_EQ(room->GetMatchEffect(), wait) << "the wait is not restarted";
    // Even the leave button is refused, so the player cannot go while the match is being looked
    // for.
    Tap(room->GetButton(0));
    EXPECT_TRUE(Drain().empty()) << "touches refused while matching";
    // The two taps have already used a frame each, so 115 more make 117, just short of 120. The
    // ten after that pass the limit.
    frames(2 * 60 - 5);
    EXPECT_NE(room->GetMatchEffect(), nullptr);
    frames(10);
    EXPECT_EQ(room->GetMatchEffect(), nullptr);
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1116});
    EXPECT_EQ(sent[0].as<game::ProtocolCloseMatchRoomRequest_1116>().ntype(), 0);
    // Longer than the whole match time, so a timer that was still repeating would show up here.
    frames(200);
    EXPECT_TRUE(Drain().empty()) << "1116 once";
}

TEST_F(RoomScreenTest, NoStopRequestOnceTheSceneIsGone) {
    nMatchTimeSeconds = 1;
    Open("Mr......", 0, 2);
    room->ShowRoomWaitingForMatch();
    d()->replaceScene(eng::Scene::create());
    // Two seconds against a match time of one: had the wait outlived its scene, the stop request
    // would be in the queue by now.
    frames(120);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(RoomScreenTest, SeatLocksMasterOnlyButtonsAndLeaving) {
    Open("M.......", 1, 2);
    // With an empty seat the table itself takes the touch, and for the master that means lock or
    // unlock.
    Tap(room->GetSeatTable(6));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1200});
    auto lock = sent[0].as<game::ProtocolArenaSeatLock_1200>();
    EXPECT_EQ(lock.nseatid(), 6);
    EXPECT_EQ(lock.nstatus(), 1) << "empty and unlocked: lock";
    // Nothing answers in this test, so the waiting box is taken down by hand before each further
    // tap.
    room->RemoveWaitingDialog();
    // Puts the seat into its locked state directly, which shows the padlock and turns the next
    // request from 1 into 0.
    room->SetSeatStatus(6, 1);
    EXPECT_TRUE(room->GetSeatTable(6)->getChildByTag(CreateRoomLayer::kTableLockTag)->isVisible());
    Tap(room->GetSeatTable(6));
    EXPECT_EQ(Drain()[0].as<game::ProtocolArenaSeatLock_1200>().nstatus(), 0) << "locked: unlock";
    room->RemoveWaitingDialog();
    Tap(room->GetButton(11));
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1068});
    EXPECT_EQ(sent[0].as<game::ProtocolPlayerSwitchRoomGameMode_1068>().ntype(), 1);
    room->RemoveWaitingDialog();

    Tap(room->GetButton(0));
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1012});
    EXPECT_EQ(sent[0].as<game::ProtocolUserExitRoom_1012>().roomid(), 40000);
    // 9 is the tag under which the room layer sits in its scene.
    EXPECT_EQ(nExitGamePlayer, 9);
    // The loading screen is already up although no answer came: leaving does not wait for the
    // server.
    TransitionLoadingLayer* loading = TransitionLoadingLayer::Find(d()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetTargetScreen(), 19);
}

TEST_F(RoomScreenTest, NonMastersCannotTouchMasterButtonsAndLeaveWithoutSeatSendsNothing) {
    Open("m..W....", 1, 2);
    // The buttons are there for everyone but answer the master alone, so the test checks that they
    // exist before it checks their silence.
    for (int id : {4, 11}) {
        ButtonSprite* b = room->GetButton(id);
        ASSERT_NE(b, nullptr) << id;
        Tap(b);
        EXPECT_TRUE(Drain().empty()) << id;
    }
    Tap(room->GetSeatTable(6));
    EXPECT_TRUE(Drain().empty()) << "only the master locks seats";
    // Without a seat there is nothing to give up, so no exit request goes out, yet the player
    // still gets to the loading screen.
    CBattleRoom.seats[3].clear();
    Tap(room->GetButton(0));
    EXPECT_TRUE(Drain().empty());
    ASSERT_NE(TransitionLoadingLayer::Find(d()->getRunningScene()), nullptr);
}

TEST_F(RoomScreenTest, LayoutsBadgesAndFigures) {
    Open("M.w.r...", 1, 2);
    // Remembered before the slide, as the check below measures the table's shift against it.
    const eng::Vec2 team5 = room->GetSeatTable(5)->getPosition();
    auto badge = [this](int seat) {
        return dynamic_cast<eng::Sprite*>(room->GetSeatTable(seat)->getChildByTag(CreateRoomLayer::kTableBadgeTag));
    };
    EXPECT_TRUE(badge(0)->isVisible());
    EXPECT_FALSE(badge(1)->isVisible());
    // Compares textures and not file names: the point is only that the two states can be told
    // apart.
    EXPECT_NE(badge(2)->getTexture(), badge(4)->getTexture()) << "not ready and ready differ";
    room->SetRoomType(1);
    EXPECT_FALSE(room->IsSeatsMoving()) << "same layout: nothing";
    // From the team layout to four seats: the flag in the record changes and the tables start to
    // slide.
    room->SetRoomType(0);
    EXPECT_TRUE(room->IsSeatsMoving());
    // A change during the slide is dropped, not kept for later. That is why the layout is still 0
    // after the 40 frames.
    room->SetRoomType(1);  // dropped while moving
    frames(40);
    EXPECT_FALSE(room->IsSeatsMoving());
    EXPECT_EQ(room->GetLayoutFlag(), 0);
    EXPECT_EQ(CBattleRoom.bRoomFlag, 0);
    // The table is moved 1024 to the right and not removed, so the same node can slide back.
    EXPECT_FLOAT_EQ(room->GetSeatTable(5)->getPosition().x, team5.x + 1024) << "out of sight, from " << team5.x;
    ASSERT_NE(room->GetSeatFigure(4), nullptr) << "figures of seats 4-7 stay";

    const size_t figures = room->GetFigures().size();
    // Removing from a seat without a figure must leave the others alone.
    room->RevmoveSeatHero(6);  // no figure there
    EXPECT_EQ(room->GetFigures().size(), figures);
    // Figure, player id and badge go together, so no part of the seat still shows the player who
    // left.
    room->RevmoveSeatHero(2);
    EXPECT_EQ(room->GetSeatFigure(2), nullptr);
    EXPECT_EQ(CBattleRoom.seats[2].nPlayerID, 0u);
    EXPECT_FALSE(badge(2)->isVisible());

    room->ChangeHero(4, 100002);
    // Asked for again after the change, since an earlier pointer to the seat's figure may no
    // longer be valid.
    TankNBodySprite* changed = room->GetSeatFigure(4);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(CBattleRoom.seats[4].nHeroID, 100002);
}

TEST_F(RoomScreenTest, PopupsAreHostedOnceAndBlockTouches) {
    int made = 0;
    // Registered before the button is tapped, because the screen has no chat popup of its own
    // here. It refers to a local counter, and TearDown unregisters it.
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kChat, [&made](int) {
        ++made;
        return StandInPopup::create();
    });
    // Everybody is ready and both sides are taken, so the start button would send a request. The
    // empty queue further down is therefore the popup's doing.
    Open("M...r...", 1, 2);
    Tap(room->GetButton(9));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(room->IsPopupOpen());
    ASSERT_NE(room->Dialogs().GetPopup(CreateRoomLayer::kChat), nullptr);
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kChat)->getTag(), 55);
    Tap(room->GetButton(5));
    EXPECT_TRUE(Drain().empty()) << "touches refused under a popup";
    // Asking for a popup that is already up must not call the factory again.
    room->ShowPopDialogLayer(CreateRoomLayer::kChat);
    EXPECT_EQ(made, 1) << "one popup each";
    // The popup closes with an animation, so its slot is free only after some frames.
    room->RemoveDialogLayer();
    frames(30);
    EXPECT_FALSE(room->IsPopupOpen());
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kChat), nullptr);
}

TEST_F(RoomScreenTest, ThePlayerCardOfASeatKicksForTheMasterOnly) {
    // Registers the real player card; the fixture itself leaves the screen without popups.
    RegisterLobbyScenes();
    Open("M...r...", 1, 2);
    // Written after the room was opened and before the tap: the card must read the seat record at
    // the moment of the touch.
    CBattleRoom.seats[4].nSex = 2;
    SetFixedText(CBattleRoom.seats[4].strPlayerName, "Rival");
    CBattleRoom.seats[4].nWins = 7;
    Tap(room->GetSeatFigure(4));
    auto* card = dynamic_cast<PlayerInfoLayer*>(room->Dialogs().GetPopup(CreateRoomLayer::kPlayerCard));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(room->IsPopupOpen());
    frames(20);
    EXPECT_EQ(card->GetLabels()[0]->getString(), "Rival");
    // The seat holds 2 here; 0 gives the other sign, as the own card below shows.
    EXPECT_EQ(card->GetLabels()[1]->getString(), "女") << "any non-zero sex";
    EXPECT_EQ(card->GetLabels()[4]->getString(), "7");
    ASSERT_NE(card->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    ASSERT_NE(card->GetButton(PlayerInfoLayer::kKick), nullptr);
    Tap(card->GetButton(PlayerInfoLayer::kKick));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{5008});
    const auto kick = sent[0].as<game::ProtocolRoomKickPlayerOutPacket_5008>();
    EXPECT_EQ(kick.nroomid(), 40000);
    // The request names the seat and not the player's id.
    EXPECT_EQ(kick.nseatid(), 4);
    // The card goes at once, without the closing frames that the chat popup needs.
    room->RemovePlayerInfoDialogLayer();
    EXPECT_FALSE(room->IsPopupOpen());
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kPlayerCard), nullptr);

    // The own card has neither button; a non-master's card of another player only adds friends.
    auto* own = PlayerInfoLayer::create();
    // The card knows its owner by the player id, so the local player's id alone removes both
    // buttons.
    own->ShowPlayerInfoData(kMe, "me", 0, 1, 0, 1, 0, 0, 0);
    EXPECT_EQ(own->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    EXPECT_EQ(own->GetLabels()[1]->getString(), "男");
    // The local player sits in seat 0; without the master flag there, the next card must lose its
    // kick button.
    CBattleRoom.seats[0].bRoomMaster = 0;
    auto* other = PlayerInfoLayer::create();
    // Player 104 is the one in seat 4, so only the missing master flag separates this card from
    // the one that could kick.
    other->ShowPlayerInfoData(104, "Rival", 0, 1, 2, 1, 4, 0, 0);
    EXPECT_NE(other->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    EXPECT_EQ(other->GetButton(PlayerInfoLayer::kKick), nullptr);
}

}  // namespace

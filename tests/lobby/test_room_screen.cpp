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
#include "room_fixture.h"
#include "engine/widgets/EditBox.h"
#include "net/ScreenHosts.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "ui/ButtonSprite.h"
#include "ui/ChatBoardLayer.h"
#include "ui/BaseLayer.h"
#include "ui/DialogHost.h"
#include "ui/PopupHost.h"
#include "ui/EffectSprite.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using namespace roomtest;

class RoomScreenTest : public LobbyTest {
protected:
    void TearDown() override {
        LobbyTest::TearDown();
        CreateRoomLayer::ClearPopups();
    }

    // A room from a seat string ('.' empty, 'M' own master, 'm' other master, 'r' other ready,
    // 'w' other not ready, 'W' own not ready, 'R' own ready), room id 40000.
    void Open(const std::string& seats, int roomType = 1, int mode = 2) {
        CBattleRoom.clear();
        GamePlayMode = mode;
        CBattleRoom.nRoomID = 40000;
        CBattleRoom.bRoomFlag = static_cast<uint8_t>(roomType);
        CBattleRoom.nRoomPvpID = 1;
        for (int i = 0; i < 8 && i < static_cast<int>(seats.size()); ++i) {
            const char c = seats[i];
            if (c == '.') continue;
            _RoomPlayerInfo& s = CBattleRoom.seats[i];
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
        for (int i = 0; i < 8; ++i)
            if (CBattleRoom.seats[i].nPlayerID) room->SetSeatHeroData(i, 100001, "x", CBattleRoom.seats[i].nPlayerID);
        frames(40);  // the first request goes out after half a second
        Drain();
        room->RemoveWaitingDialog();  // as the seat answer would
    }
    CreateRoomLayer* room = nullptr;
};

TEST_F(RoomScreenTest, AsksForTheSeatsOnceAndBeatsEveryFifteenSeconds) {
    GamePlayMode = 2;
    CBattleRoom.nRoomID = 40000;
    CBattleRoom.bRoomFlag = 1;
    d()->runWithScene(CreateRoomLayer::scene());
    room = dynamic_cast<CreateRoomLayer*>(d()->getRunningScene()->getChildByTag(9));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(nPlayerInPlayerTag, 9);
    frames(20);
    EXPECT_TRUE(Drain().empty()) << "not before half a second";
    frames(20);
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1026});
    EXPECT_EQ(sent[0].as<game::ProtocolGetRoomPlayerInfo_1026>().roomid(), 40000) << "the room id unchanged";
    EXPECT_TRUE(room->Dialogs().IsWaiting());
    now += 15;
    frames(1);
    EXPECT_TRUE(Drain().empty()) << "15 s is not yet more than 15";
    now += 1;
    frames(1);
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{2531});
    EXPECT_EQ(sent[0].as<game::ProtocolPlayerRoomHeart_2531>().nroomid(), 40000);
    frames(5);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(RoomScreenTest, StartButtonByModeRoomTypeAndReadiness) {
    struct Case {
        const char* name;
        const char* seats;
        int type, mode;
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
        nPlayPvpID = 0;
        Open(c.seats, c.type, c.mode);
        ButtonSprite* start = room->GetButton(5);
        ASSERT_NE(start, nullptr);
        Tap(start);
        const std::vector<Sent> sent = Drain();
        EXPECT_EQ(Ids(sent), c.sent);
        if (sent.empty()) continue;
        if (sent[0].id == 1037) {
            const auto m = sent[0].as<game::ProtocolPlayGame_1037>();
            EXPECT_EQ(m.roomid(), 40000);
            EXPECT_EQ(m.ntype(), c.kind);
            EXPECT_EQ(m.nmaptype(), 0);
            EXPECT_TRUE(room->Dialogs().IsWaiting());
        } else {
            const auto m = sent[0].as<game::ProtocolCreateRoomHeroReady_2522>();
            EXPECT_EQ(m.nseatid(), 3);
            EXPECT_EQ(m.nroomid(), 40000);
            EXPECT_EQ(m.nstatus(), std::string(c.seats)[3] == 'R' ? 0 : 1);
        }
        d()->reset();
    }
}

TEST_F(RoomScreenTest, FourSeatMatchWaitsRefusesTouchesAndStopsAfterTheMatchTime) {
    nMatchTimeSeconds = 2;
    Open("Mr......", 0, 2);
    EXPECT_EQ(room->GetLayoutFlag(), 0);
    Tap(room->GetButton(5));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1114});
    EXPECT_EQ(sent[0].as<game::ProtocolMatchRoomRequest_1114>().nroomid(), 40000);
    EffectSprite* wait = room->GetMatchEffect();
    ASSERT_NE(wait, nullptr);
    room->ShowRoomWaitingForMatch();  // a second 1115
    EXPECT_EQ(room->GetMatchEffect(), wait) << "the wait is not restarted";
    Tap(room->GetButton(0));
    EXPECT_TRUE(Drain().empty()) << "touches refused while matching";
    frames(2 * 60 - 5);
    EXPECT_NE(room->GetMatchEffect(), nullptr);
    frames(10);
    EXPECT_EQ(room->GetMatchEffect(), nullptr);
    sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1116});
    EXPECT_EQ(sent[0].as<game::ProtocolCloseMatchRoomRequest_1116>().ntype(), 0);
    frames(200);
    EXPECT_TRUE(Drain().empty()) << "1116 once";
}

TEST_F(RoomScreenTest, NoStopRequestOnceTheSceneIsGone) {
    nMatchTimeSeconds = 1;
    Open("Mr......", 0, 2);
    room->ShowRoomWaitingForMatch();
    d()->replaceScene(eng::Scene::create());
    frames(120);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(RoomScreenTest, SeatLocksMasterOnlyButtonsAndLeaving) {
    Open("M.......", 1, 2);
    Tap(room->GetSeatTable(6));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1200});
    auto lock = sent[0].as<game::ProtocolArenaSeatLock_1200>();
    EXPECT_EQ(lock.nseatid(), 6);
    EXPECT_EQ(lock.nstatus(), 1) << "empty and unlocked: lock";
    room->RemoveWaitingDialog();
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
    EXPECT_EQ(nExitGamePlayer, 9);
    TransitionLoadingLayer* loading = TransitionLoadingLayer::Find(d()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetTargetScreen(), 19);
}

TEST_F(RoomScreenTest, NonMastersCannotTouchMasterButtonsAndLeaveWithoutSeatSendsNothing) {
    Open("m..W....", 1, 2);
    for (int id : {4, 11}) {
        ButtonSprite* b = room->GetButton(id);
        ASSERT_NE(b, nullptr) << id;
        Tap(b);
        EXPECT_TRUE(Drain().empty()) << id;
    }
    Tap(room->GetSeatTable(6));
    EXPECT_TRUE(Drain().empty()) << "only the master locks seats";
    CBattleRoom.seats[3].clear();
    Tap(room->GetButton(0));
    EXPECT_TRUE(Drain().empty());
    ASSERT_NE(TransitionLoadingLayer::Find(d()->getRunningScene()), nullptr);
}

TEST_F(RoomScreenTest, LayoutsBadgesAndFigures) {
    Open("M.w.r...", 1, 2);
    const eng::Vec2 team5 = room->GetSeatTable(5)->getPosition();
    auto badge = [this](int seat) {
        return dynamic_cast<eng::Sprite*>(room->GetSeatTable(seat)->getChildByTag(CreateRoomLayer::kTableBadgeTag));
    };
    EXPECT_TRUE(badge(0)->isVisible());
    EXPECT_FALSE(badge(1)->isVisible());
    EXPECT_NE(badge(2)->getTexture(), badge(4)->getTexture()) << "not ready and ready differ";
    room->SetRoomType(1);
    EXPECT_FALSE(room->IsSeatsMoving()) << "same layout: nothing";
    room->SetRoomType(0);
    EXPECT_TRUE(room->IsSeatsMoving());
    room->SetRoomType(1);  // dropped while moving
    frames(40);
    EXPECT_FALSE(room->IsSeatsMoving());
    EXPECT_EQ(room->GetLayoutFlag(), 0);
    EXPECT_EQ(CBattleRoom.bRoomFlag, 0);
    EXPECT_FLOAT_EQ(room->GetSeatTable(5)->getPosition().x, team5.x + 1024) << "out of sight, from " << team5.x;
    ASSERT_NE(room->GetSeatFigure(4), nullptr) << "figures of seats 4-7 stay";

    const size_t figures = room->GetFigures().size();
    room->RevmoveSeatHero(6);  // no figure there
    EXPECT_EQ(room->GetFigures().size(), figures);
    room->RevmoveSeatHero(2);
    EXPECT_EQ(room->GetSeatFigure(2), nullptr);
    EXPECT_EQ(CBattleRoom.seats[2].nPlayerID, 0u);
    EXPECT_FALSE(badge(2)->isVisible());

    room->ChangeHero(4, 100002);
    TankNBodySprite* changed = room->GetSeatFigure(4);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(CBattleRoom.seats[4].nHeroID, 100002);
}

TEST_F(RoomScreenTest, PopupsAreHostedOnceAndBlockTouches) {
    int made = 0;
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kChat, [&made](int) {
        ++made;
        return StandInPopup::create();
    });
    Open("M...r...", 1, 2);
    Tap(room->GetButton(9));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(room->IsPopupOpen());
    ASSERT_NE(room->Dialogs().GetPopup(CreateRoomLayer::kChat), nullptr);
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kChat)->getTag(), 55);
    Tap(room->GetButton(5));
    EXPECT_TRUE(Drain().empty()) << "touches refused under a popup";
    room->ShowPopDialogLayer(CreateRoomLayer::kChat);
    EXPECT_EQ(made, 1) << "one popup each";
    room->RemoveDialogLayer();
    frames(30);
    EXPECT_FALSE(room->IsPopupOpen());
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kChat), nullptr);
}

TEST_F(RoomScreenTest, ThePlayerCardOfASeatKicksForTheMasterOnly) {
    RegisterLobbyScenes();
    Open("M...r...", 1, 2);
    CBattleRoom.seats[4].nSex = 2;
    SetFixedText(CBattleRoom.seats[4].strPlayerName, "Rival");
    CBattleRoom.seats[4].nWins = 7;
    Tap(room->GetSeatFigure(4));
    auto* card = dynamic_cast<PlayerInfoLayer*>(room->Dialogs().GetPopup(CreateRoomLayer::kPlayerCard));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(room->IsPopupOpen());
    frames(20);
    EXPECT_EQ(card->GetLabels()[0]->getString(), "Rival");
    EXPECT_EQ(card->GetLabels()[1]->getString(), "女") << "any non-zero sex";
    EXPECT_EQ(card->GetLabels()[4]->getString(), "7");
    ASSERT_NE(card->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    ASSERT_NE(card->GetButton(PlayerInfoLayer::kKick), nullptr);
    Tap(card->GetButton(PlayerInfoLayer::kKick));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{5008});
    const auto kick = sent[0].as<game::ProtocolRoomKickPlayerOutPacket_5008>();
    EXPECT_EQ(kick.nroomid(), 40000);
    EXPECT_EQ(kick.nseatid(), 4);
    room->RemovePlayerInfoDialogLayer();
    EXPECT_FALSE(room->IsPopupOpen());
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kPlayerCard), nullptr);

    // The own card has neither button; a non-master's card of another player only adds friends.
    auto* own = PlayerInfoLayer::create();
    own->ShowPlayerInfoData(kMe, "me", 0, 1, 0, 1, 0, 0, 0);
    EXPECT_EQ(own->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    EXPECT_EQ(own->GetLabels()[1]->getString(), "男");
    CBattleRoom.seats[0].bRoomMaster = 0;
    auto* other = PlayerInfoLayer::create();
    other->ShowPlayerInfoData(104, "Rival", 0, 1, 2, 1, 4, 0, 0);
    EXPECT_NE(other->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    EXPECT_EQ(other->GetButton(PlayerInfoLayer::kKick), nullptr);
}

// A chat popup as the room hosts it: it counts its refreshes and keeps the scale it was given.
class StandInChat : public eng::Layer, public MenuPopup, public AnswerRefreshedPopup {
public:
    static StandInChat* create() { return eng::makeRef<StandInChat>(); }
    void ShowMessageBoard() override { ++refreshed; }
    void SetScaleValue(float s) override { scale = s; }
    int refreshed = 0;
    float scale = 0;
};

TEST_F(RoomScreenTest, TheChatCornerShowsTheHistoryAndHostsTheChatPopup) {
    message_list.clear();
    for (const char* line : {"one", "two", "three", "four"}) message_list.push_front({1, "Ann", line});
    StandInChat* chat = nullptr;
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kChat, [&chat](int) { return chat = StandInChat::create(); });
    Open("M...r...", 1, 2);
    ASSERT_NE(room->GetChatBoard(), nullptr);
    EXPECT_EQ(room->GetChatBoard()->numberOfCellsInTableView(nullptr), 4);
    EXPECT_NE(d()->getRunningScene()->getChildByTag(65), nullptr) << "the scene's tutorial layer";

    Tap(room->GetButton(CreateRoomLayer::kChat));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getTag(), 55);
    EXPECT_FLOAT_EQ(chat->scale, 1.1f * nScaleUIPercent) << "its list scale";
    EXPECT_TRUE(room->IsPopupOpen());

    // A new line (answer 1071) reaches the screen as a chat board host.
    message_list.push_front({1, "Bob", "hi"});
    ChatBoardHost* host = FindScreenHost<ChatBoardHost>(9);
    ASSERT_NE(host, nullptr);
    host->ReloadChatDialog();
    EXPECT_EQ(chat->refreshed, 1);
    EXPECT_EQ(room->GetChatBoard()->numberOfCellsInTableView(nullptr), 5);

    // The popups close through the host a popup asks; the text box goes with them.
    EXPECT_TRUE(ClosePopupThroughHost());
    frames(30);
    EXPECT_FALSE(room->IsPopupOpen());
    EXPECT_EQ(room->GetChatDialogLayer(), nullptr);
    message_list.clear();
}

TEST_F(RoomScreenTest, ShopAndBackpackOpenOnceEachAndOneWaitingBoxAtATime) {
    int made = 0;
    for (int kind : {CreateRoomLayer::kShop, CreateRoomLayer::kBackpack})
        CreateRoomLayer::RegisterPopup(kind, [&made](int) {
            ++made;
            return StandInPopup::create();
        });
    Open("M...r...", 1, 2);
    for (auto [kind, tag] : {std::pair{CreateRoomLayer::kShop, 30}, {CreateRoomLayer::kBackpack, 16}}) {
        SCOPED_TRACE(kind);
        made = 0;
        room->ShowPopDialogLayer(kind);
        room->ShowPopDialogLayer(kind);
        EXPECT_EQ(made, 1);
        ASSERT_NE(room->Dialogs().GetPopup(kind), nullptr);
        EXPECT_EQ(room->Dialogs().GetPopup(kind)->getTag(), tag);
        if (kind == CreateRoomLayer::kShop) EXPECT_EQ(room->GetShopLayer(), room->Dialogs().GetPopup(kind));
        room->RemoveDialogLayer();
        frames(30);
    }
    room->ShowPopDialogLayer(7);  // no such popup
    EXPECT_FALSE(room->IsPopupOpen());
    EXPECT_EQ(room->GetShopLayer(), nullptr);
    EXPECT_EQ(room->GetMineLayer(), nullptr);

    room->ShowWaitingDialog();
    DialogLayer* box = room->Dialogs().GetWaiting();
    room->ShowWaitingDialog();
    EXPECT_EQ(room->Dialogs().GetWaiting(), box);
    int boxes = 0;
    for (eng::Node* n : room->getChildren())
        if (dynamic_cast<DialogLayer*>(n)) ++boxes;
    EXPECT_EQ(boxes, 1);
}

TEST_F(RoomScreenTest, TheSystemNoticeScrollsFromSixBytes) {
    for (auto [notice, shown] : {std::pair{"12345", false}, {"123456", true}}) {
        SCOPED_TRACE(notice);
        strSystemNotice = notice;
        Open("M.......", 1, 2);
        EXPECT_EQ(room->GetNoticeLabel() != nullptr, shown);
        EXPECT_EQ(room->getChildByTag(9999) != nullptr, shown);
        if (shown) {
            const float x = room->GetNoticeLabel()->getPosition().x;
            frames(60);
            EXPECT_LT(room->GetNoticeLabel()->getPosition().x, x) << "it scrolls";
        }
        d()->reset();
    }
    strSystemNotice.clear();
}

TEST_F(RoomScreenTest, AnUnknownMapPreviewShowsMapZeroOnOneSprite) {
    Open("M.......", 1, 2);
    eng::Sprite* preview = room->GetMapPreview();
    ASSERT_NE(preview, nullptr);
    nPlayPvpID = 2;
    room->setselectMapSprite(3002);
    EXPECT_EQ(nPlayPvpID, 2) << "a known map keeps the choice";
    room->setselectMapSprite(123456);
    EXPECT_EQ(nPlayPvpID, 0);
    EXPECT_EQ(room->GetMapPreview(), preview);
    int previews = 0;
    for (eng::Node* n : room->getChildren())
        if (n == preview) ++previews;
    EXPECT_EQ(previews, 1);
}

TEST_F(RoomScreenTest, PvpControlsOnlyInPvpRooms) {
    struct Case {
        int mode, type;
        bool pvp;
        int layout;
    };
    for (const Case& c : {Case{2, 1, true, 1}, Case{2, 0, true, 0}, Case{3, 0, false, 1}, Case{5, 0, false, 1},
                          Case{4, 1, false, 1}}) {
        SCOPED_TRACE(c.mode * 10 + c.type);
        Open("M.......", c.type, c.mode);
        for (int id : {4, 10}) EXPECT_EQ(room->GetButton(id) != nullptr, c.pvp) << id;
        EXPECT_EQ(room->GetButton(11) != nullptr, c.pvp) << "game mode and its switch";
        EXPECT_EQ(room->GetModeIndicator() != nullptr, c.pvp);
        EXPECT_EQ(room->GetLayoutFlag(), c.layout);
        room->ShowRoomGameMode();  // without an indicator: nothing
        d()->reset();
    }
}

TEST_F(RoomScreenTest, AUnionMapChoiceNamesTheMapAndSendsNothing) {
    Open("M.......", 1, 4);
    const _pvp_data_Info* u = Singleton<TablesManager>::instance()->GetVecUnionPVPDataInfo(0);
    ASSERT_NE(u, nullptr);
    room->SetSelectClick(u->nID);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(nCreateMapID, u->MapID());
    EXPECT_EQ(room->GetUnionMapLabel()->getString(), u->Name());
}

TEST_F(RoomScreenTest, TheCardFromASeatKeepsLevelAndVipApartAndAddsTheFriend) {
    RegisterLobbyScenes();
    Open("m...W...", 1, 2);  // not the master: the card only adds friends
    _RoomPlayerInfo& rival = CBattleRoom.seats[0];
    SetFixedText(rival.strPlayerName, "Rival");
    rival.nPlayerLevel = 12;
    rival.nVipLevel = 3;
    rival.nSex = 0;
    rival.nLosses = 9;
    rival.nHeroID = 100001;
    Tap(room->GetSeatFigure(0));
    auto* card = dynamic_cast<PlayerInfoLayer*>(room->Dialogs().GetPopup(CreateRoomLayer::kPlayerCard));
    ASSERT_NE(card, nullptr);
    frames(20);
    const auto& l = card->GetLabels();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[2]->getString(), "12") << "level";
    EXPECT_EQ(l[3]->getString(), "3") << "VIP level";
    EXPECT_EQ(l[5]->getString(), "9") << "losses";
    EXPECT_EQ(card->GetButton(PlayerInfoLayer::kKick), nullptr);
    ASSERT_NE(card->GetButton(PlayerInfoLayer::kAddFriend), nullptr);
    Tap(card->GetButton(PlayerInfoLayer::kAddFriend));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{1112});
    const auto add = sent[0].as<game::ProtocolAddNewFriendRequest_1112>();
    EXPECT_EQ(add.nplayerid(), 100);
    EXPECT_EQ(add.strname(), "Rival");
    EXPECT_EQ(add.level(), 12);
    EXPECT_EQ(add.viplevel(), 3);
    EXPECT_EQ(add.heroid(), 100001);
    EXPECT_FALSE(room->Dialogs().IsWaiting()) << "no waiting box for 1112";
}

}  // namespace

// The battle family of answers through the dispatcher into a running room battle: each handler
// unpacks its message and hands the values to the battle layer, and does nothing outside it.
#include "Protocol/Game.pb.h"
#include "battle/battle_fixture.h"
#include "engine/widgets/HostSeam.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/ScreenFakes.h"
#include "net/dispatch/PacketDispatcher.h"
#include "startflow/TransitionLoadingLayer.h"

namespace game = com::vurmelox::protocol::game;
using namespace battletest;

namespace {

constexpr uint64_t kOther = 9001;

class BattleAnswers : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        nConnSockfd = 1000;
    }
    void TearDown() override {
        nConnSockfd = -1;
        nScaleUIPercent = 1.0f;
        ResetMessageQueues();
        BattleTest::TearDown();
    }
    // A co-op room battle of two seats; running unless told otherwise. Seat 1 is the master.
    void startRoom(bool running = true) {
        GamePlayMode = 3;
        nPlayMapID = kTrainingMap;
        seat(0, kMe, 2, 1);
        seat(1, kOther, 4, 1);
        CBattleRoom.seats[1].bRoomMaster = 1;
        start();
        for (int waited = 0; !layer->bGameStartSent && waited < 600; ++waited) frames(1);
        layer->nMonsterGroupCount = 10;
        if (!running) return;
        layer->SetGamePlayerStart();
        frames(1);
        ASSERT_TRUE(layer->bGameRunning);
    }
    void answer(int id, const google::protobuf::MessageLite& m) {
        _MessageBuffer record{kMessageFrame, id, 0, m.SerializePartialAsString()};
        auto* pump = dynamic_cast<EventLayer*>(director()->getRunningScene()->getChildByTag(EventLayer::kTag));
        ASSERT_NE(pump, nullptr);
        pump->ProcessPacket(&record);
    }
    static game::ProtocolUserCtrlEventAck_1040 ctrl(int type, int seat, int x, int y, int seq) {
        game::ProtocolUserCtrlEventAck_1040 m;
        m.set_npostion(MessageCommand::GetPlayerPostion(type, seat, x, y));
        m.set_firetype(wire::packFireType(12, 501));
        m.set_nspeed(wire::packSpeedWord(3, 9, seq));
        m.add_nextattr(70);
        return m;
    }
};

TEST_F(BattleAnswers, ControlEventsAreScaledForPixelTypesOnlyAndSeatsAboveSevenStoreNothing) {
    startRoom();
    nScaleUIPercent = 1.5f;
    answer(1040, ctrl(2, 0, 100, 40, 5));
    answer(1040, ctrl(14, 1, 100, 40, 6));
    answer(1040, ctrl(2, 9, 100, 40, 7));
    answer(1040, game::ProtocolUserCtrlEventAck_1040());  // npostion 0
    answer(1040, ctrl(13, 0, 3, 4, 8));                    // a removal from a seat that is not the master's
    const std::vector<_Event_Data_Info> events = layer->TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].nType, 2);
    EXPECT_EQ(events[0].nPosX, 150);
    EXPECT_EQ(events[0].nPosY, 60);
    EXPECT_EQ(events[0].nSeq, 5);
    EXPECT_EQ(events[0].nSubType, 3);
    EXPECT_EQ(events[0].nShotExtra, 9);
    EXPECT_EQ(events[0].nTargetID, 501);
    EXPECT_EQ(events[0].nFireHigh, 12);
    EXPECT_EQ(events[0].nExtAttr[0], 70);
    EXPECT_EQ(events[0].nSeatFacing, CBattleRoom.seats[0].nFacing);
    EXPECT_EQ(events[1].nType, 14);
    EXPECT_EQ(events[1].nPosX, 100) << "types 13 to 15 carry plain values";
    EXPECT_EQ(CBattleRoom.seats[0].nLastSequence, 5);
    EXPECT_EQ(CBattleRoom.seats[1].nLastSequence, 6);
}

TEST_F(BattleAnswers, PositionStepsMoveTheSeatsOfTheNonZeroWords) {
    startRoom();
    game::ProtocolPlayerDataStepSyncPacket_1052 m;
    m.add_npostion(MessageCommand::GetPlayerPostion(3, 0, 200, 100));
    m.add_npostion(0);
    m.add_npostion(MessageCommand::GetPlayerPostion(4, 1, 300, 150));
    answer(1052, m);
    EXPECT_EQ(layer->GetHeroBySeatID(0)->getPosition(), eng::Vec2(200, 100));
    EXPECT_EQ(layer->GetHeroBySeatID(1)->getPosition(), eng::Vec2(300, 150));
    EXPECT_EQ(CBattleRoom.seats[0].nMoveState, 3);
    EXPECT_EQ(CBattleRoom.seats[1].nMoveState, 4);
}

TEST_F(BattleAnswers, MonstersAppearAtTheirDoorsAndTheirStepsAreApplied) {
    startRoom();
    _ppve_data_Info* copy = Singleton<TablesManager>::instance()->GetMapPPVEDataInfo(1);
    ASSERT_NE(copy, nullptr);
    layer->vecMonsterData.assign(3, copy->monster[0]);
    layer->vecMonsterDoors = {{1, 1}, {2, 2}, {3, 3}, {6, 6}};
    layer->nMonsterCopyCount = 4;
    game::ProtocolMonsterShowEventAck_2511 show;
    show.set_nendid(3);
    show.add_eventinfo()->set_nmonsterid(3 * 65536 + 2);
    answer(2511, show);
    TankSprite* monster = layer->GetMonsterByID(2);
    ASSERT_NE(monster, nullptr) << "monster 2";
    EXPECT_EQ(monster->getPosition(), layer->GetMonsterDoorPostion(3)) << "at door 3";
    EXPECT_EQ(layer->nMonsterArrayIndex, 3);
    EXPECT_EQ(layer->nMonsterCopyCount, 0);

    game::ProtocolMonsterCtrlEventAck_2501 step;
    game::ProtocolComputerCtrlEventInfo* e = step.add_eventinfo();
    e->set_nactiontype(1);
    e->set_nmonster(wire::packMonsterWord({2, 0, 1, 50}));
    e->set_npostion(wire::packPoint16({100, 120}));
    e->set_firetype(5);
    answer(2501, step);
    EXPECT_EQ(monster->getPosition(), eng::Vec2(100, 120));
    EXPECT_NE(monster->getActionByTag(1000), nullptr);
}

TEST_F(BattleAnswers, TheStartAnswerLetsTheLoadingBattleRunAndTheRoomBattleStateFollows) {
    startRoom(false);
    game::ProtocolGameStartPacketAck_5001 refused;
    refused.set_ackflag(1);
    answer(5001, refused);
    frames(1);
    EXPECT_FALSE(layer->bGameRunning);
    game::ProtocolGameStartPacketAck_5001 ok;
    ok.set_ackflag(0);
    answer(5001, ok);
    frames(1);
    EXPECT_TRUE(layer->bGameRunning);
    game::ProtocolPVPStartPacketAck_1065 started;
    started.set_ackflag(0);
    answer(1065, started);
    EXPECT_EQ(CBattleRoom.nRoomState, 2);
}

TEST_F(BattleAnswers, AReportIsStoredPerSeatOnlyWithAZeroCode) {
    startRoom();
    game::ProtocolBattleReportAck_2525 report;
    report.set_ackflag(3);
    game::ProtocolBattleReportInfo* r = report.add_reportdata();
    r->set_nseatid(1);
    r->set_nscore(77);
    r->set_nexp(12);
    r->set_norghonor(4);
    report.add_reportdata()->set_nseatid(9);
    answer(2525, report);
    EXPECT_EQ(CBattleRoom.seats[1].nScore, 0) << "a refused report shows nothing";
    report.set_ackflag(0);
    answer(2525, report);
    EXPECT_EQ(CBattleRoom.seats[1].nScore, 77);
    EXPECT_EQ(CBattleRoom.seats[1].nExp, 12);
    EXPECT_EQ(CBattleRoom.seats[1].nOrgHonor, 4);
}

TEST_F(BattleAnswers, OutsideTheBattleSceneNothingReachesABattle) {
    nettest::RunningScene rs({42});
    nPlayerInPlayerTag = 5;
    _MessageBuffer ctrlRecord{kMessageFrame, 1040, 0, ctrl(2, 1, 1, 1, 1).SerializePartialAsString()};
    rs.pump()->ProcessPacket(&ctrlRecord);
    for (int id : {1052, 1065, 2501, 2511, 2525, 2527, 5001}) {
        _MessageBuffer m{kMessageFrame, id, 0, std::string("\x08\x00", 2)};
        rs.pump()->ProcessPacket(&m);
    }
    EXPECT_EQ(CBattleRoom.nRoomState, 0);
    EXPECT_TRUE(rs.log.empty());
}

TEST_F(BattleAnswers, TheStartAnswerFillsTheSeatsAndRequestsTheBattleEvenWithoutTheMapRecord) {
    nettest::RunningScene rs({9});
    nPlayerInPlayerTag = 9;
    GamePlayMode = 2;
    nPlayMapID = 4321;
    game::ProtocolPlayGameAck_1038 start;
    start.set_ackflag(0);
    start.set_roomid(77);
    start.set_mapid(999999);  // not in pvp.csv
    start.set_masterseatid(4);
    start.set_nmode(2);
    for (int s : {4, 6, 12}) {
        game::ProtocolPlayGamPlayerInfo* p = start.add_playerdata();
        p->set_playerid(1000 + s);
        p->set_nseatid(s);
        p->set_nheroid(kZuzu);
        p->set_rolename("tank" + std::to_string(s));
        p->set_udpport(6000 + s);
        p->set_ipaddress(0x0100007f);
        p->set_nweaponid(1);
        p->set_nreadstatus(0x101);
    }
    _MessageBuffer record{kMessageFrame, 1038, 0, start.SerializePartialAsString()};
    rs.pump()->ProcessPacket(&record);
    EXPECT_EQ(nRoomMode, 2);
    EXPECT_EQ(CBattleRoom.nRoomID, 77);
    EXPECT_EQ(nPlayMapID, 4321) << "the previous map stays";
    EXPECT_EQ(nGamePlayPVPID, 999999);
    bool failedShown = false;
    for (const std::string& l : rs.log) failedShown |= l.find(GetLanguageValue("OperationFailed")) != std::string::npos;
    EXPECT_TRUE(failedShown);
    EXPECT_EQ(CBattleRoom.seats[4].nPlayerID, 1004u);
    EXPECT_EQ(CBattleRoom.seats[4].bRoomMaster, 1);
    EXPECT_EQ(CBattleRoom.seats[6].bRoomMaster, 0);
    EXPECT_STREQ(CBattleRoom.seats[6].strPlayerName, "tank6");
    EXPECT_EQ(CBattleRoom.seats[6].nPeerPort, 6006);
    EXPECT_EQ(CBattleRoom.seats[6].nSeatStatus, 1);
    EXPECT_EQ(nPlayerInPlayerTag, 1);
    director()->stepFrames(1);
    EXPECT_NE(director()->getRunningScene(), rs.scene) << "the battle is on its way through the loading screen";
}

}  // namespace

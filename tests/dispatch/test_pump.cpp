/*
 * Steps the event layer's pump frame by frame against a hand-set clock and checks what a frame
 * does: heartbeats, play-time counting, handing queued records to the hosts, and the challenge and
 * payment timers. A RunningScene puts up recording hosts for the given tags and keeps their calls
 * in a log. A test calls Pump with a time, then reads the log, the queues or the globals the pump
 * works on. Those globals outlive a test, so SetUp gives them known values and TearDown removes
 * the hooks and the queued messages.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/ScreenFakes.h"
#include "net/WireReader.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "net/dispatch/PacketDispatcher.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"

using namespace nettest;

namespace {

// Read by the clock hook and also passed to Pump; assigning it inside the call keeps both on the
// same second.
time_t gNow = 1000;

class NetPump : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        gNow = 1000;
        EventLayer::clock = [] { return gNow; };
        EventLayer::antiAddictionQuery = [this] { ++queries_; };
        nConnSockfd = 1000;  // requests are queued, not sent
        nClientHeartBeatSeconds = 15;
        nEnthralment = 0;
        ttOnlineSeconds = 0;
        isUserGuide = 0;
        nHaveChallengeMessage = 0;
    }
    void TearDown() override {
        EventLayer::clock = nullptr;
        // The hook holds this fixture's pointer, so it must be gone before the fixture is.
        EventLayer::antiAddictionQuery = nullptr;
        ClearPayOutcome();
        EventLayer::guideAction = nullptr;
        nConnSockfd = -1;
        ResetMessageQueues();
    }
    // Heartbeat order ids queued so far, in order.
    std::vector<int64_t> SentHeartBeats() {
        std::vector<int64_t> ids;
        // The queue hands over ownership, hence the delete. Draining it means the next call sees
        // only what was queued since.
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            SplitFrame f = Split(m->body);
            WireFields w;
            if (f.id == 100 && ReadWire(f.body, w)) ids.push_back(w[4][0].number);
            delete m;
        }
        return ids;
    }
    int queries_ = 0;
};

// The scene starts at 1000 with a 15 second interval, so beats fall due at 1015 and 1030. The
// order id goes from 999998 to 999999 and then to 1, skipping 0.
TEST_F(NetPump, HeartBeatEveryIntervalFromSceneStartWithWrappingOrderId) {
    RunningScene rs({});
    nTimeCheckOrderID = 999998;
    for (gNow = 1001; gNow < 1015; ++gNow) rs.pump()->Pump(gNow);
    EXPECT_TRUE(SentHeartBeats().empty());
    rs.pump()->Pump(gNow = 1015);
    EXPECT_EQ(SentHeartBeats(), std::vector<int64_t>{999999});
    for (gNow = 1016; gNow < 1030; ++gNow) rs.pump()->Pump(gNow);
    EXPECT_TRUE(SentHeartBeats().empty());
    rs.pump()->Pump(gNow = 1030);
    EXPECT_EQ(SentHeartBeats(), std::vector<int64_t>{1});
    EXPECT_EQ(nTimeCheckOrderID, 1);
}

// A query depends on the total after the tick: 10799 becomes 10800 and asks, 10800 becomes 10801
// and does not. The asking totals are 10800, 12600, 14400 and 16200, then 18900 and 19800; 18000
// stays silent.
TEST_F(NetPump, AntiAddictionQueriesFollowTheSchedule) {
    nEnthralment = 1;
    struct Case {
        long long before;
        bool query;
    } cases[] = {{10799, true},  {10800, false}, {12599, true}, {14399, true}, {16199, true},
                 {17999, false}, {18000, false}, {18899, true}, {19799, true}, {19800, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // A new scene for each case, so that its first frame starts the tick afresh although the
        // clock goes back to 2000.
        RunningScene rs({});
        ttOnlineSeconds = c.before;
        queries_ = 0;
        rs.pump()->Pump(gNow = 2000);  // first frame only starts the tick
        EXPECT_EQ(ttOnlineSeconds, c.before);
        rs.pump()->Pump(gNow = 2001);
        EXPECT_EQ(ttOnlineSeconds, c.before + 1);
        EXPECT_EQ(queries_, c.query ? 1 : 0);
    }
}

TEST_F(NetPump, PlayTimeCountsOneSecondPerFrameAndNothingWhenSwitchedOff) {
    RunningScene rs({});
    nEnthralment = 1;
    rs.pump()->Pump(gNow = 3000);
    rs.pump()->Pump(gNow = 3003);  // a three-second stall
    EXPECT_EQ(ttOnlineSeconds, 1);
    // A second frame within the same second adds nothing.
    rs.pump()->Pump(gNow = 3003);
    EXPECT_EQ(ttOnlineSeconds, 1);
    nEnthralment = 0;
    rs.pump()->Pump(gNow = 3010);
    EXPECT_EQ(ttOnlineSeconds, 1);
}

TEST_F(NetPump, OneRecordPerFrameInQueueOrder) {
    RunningScene rs({11});
    PushLocalEvent(kLocalLoginConnected);
    PushLocalEvent(kLocalRegisterConnected);
    rs.pump()->Pump(gNow);
    EXPECT_EQ(rs.log, std::vector<std::string>{"host11: ConnectGameServer"});
    EXPECT_EQ(game_recv_queue_data.count(), 1);
    rs.pump()->Pump(gNow);
    EXPECT_EQ(rs.log, (std::vector<std::string>{"host11: ConnectGameServer", "host11: ConnectGameServerRegister"}));
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

// The network thread fills the receive queue while the game thread pumps it: every record
// arrives, once and in the order it was pushed, even when the queue runs full on the way.
TEST_F(NetPump, RecordsPushedFromTheNetworkThreadArriveInOrder) {
    RunningScene rs({11});
    constexpr int kRecords = 600;
    std::thread network([] {
        // A push that returns false is tried again with the same record, so a full queue delays
        // the sequence without breaking its alternation.
        for (int i = 0; i < kRecords; ++i)
            while (!PushLocalEvent(i % 2 ? kLocalRegisterConnected : kLocalLoginConnected)) std::this_thread::yield();
    });
    // let the queue run full before the first frame takes a record
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (game_recv_queue_data.count() < SafeQueue::kSlots && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_EQ(game_recv_queue_data.count(), SafeQueue::kSlots);
    // The frame limit ends the loop if a record goes missing, so the size check below can report
    // it.
    for (int frame = 0; frame < 1000000 && rs.log.size() < size_t(kRecords); ++frame) rs.pump()->Pump(gNow);
    network.join();
    // One more frame after the thread has ended would bring out a surplus record.
    rs.pump()->Pump(gNow);
    ASSERT_EQ(rs.log.size(), size_t(kRecords));
    for (int i = 0; i < kRecords; ++i)
        EXPECT_EQ(rs.log[size_t(i)], i % 2 ? "host11: ConnectGameServerRegister" : "host11: ConnectGameServer") << i;
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

TEST_F(NetPump, UpdateRunsThePumpOnTheEngineFrame) {
    RunningScene rs({11});
    PushLocalEvent(kLocalLoginConnected);
    eng::Director::getInstance()->stepFrames(1);
    EXPECT_EQ(rs.log, std::vector<std::string>{"host11: ConnectGameServer"});
}

TEST_F(NetPump, ChallengeExpiresWhenTheCountdownRunsOut) {
    RunningScene rs({});
    nHaveChallengeMessage = 1;
    strChallengePlayerName = "rival";
    nChallengePlayerID = 77;
    // Counted in frames, not seconds: the clock stands still while two pumps use up the count.
    rs.pump()->SetChallengeCountdown(2);
    rs.pump()->Pump(gNow);
    EXPECT_EQ(nHaveChallengeMessage, 1);
    rs.pump()->Pump(gNow);
    EXPECT_EQ(nHaveChallengeMessage, 0);
    EXPECT_TRUE(strChallengePlayerName.empty());
    EXPECT_EQ(nChallengePlayerID, 0u);
}

TEST_F(NetPump, PaymentPollEveryThreeSecondsAndTutorialFailureClearsTheTask) {
    RunningScene rs({});
    // A refused payment is read (and cleared) by the check, so the flag shows when it ran.
    ClearPayOutcome();
    ASSERT_TRUE(ReportPayOutcome(false, ""));
    // With the last check at 1000, the frames at 1002 are one second early and 1003 is the first
    // that is due.
    nLasbuyCheckKXTime = 1000;
    for (int frame = 0; frame < 3; ++frame) rs.pump()->Pump(gNow = 1002);
    EXPECT_EQ(isBuyComplate.load(), 1);
    rs.pump()->Pump(gNow = 1003);
    EXPECT_EQ(isBuyComplate.load(), 0);
    EXPECT_EQ(nLasbuyCheckKXTime, 1003);
    ASSERT_TRUE(ReportPayOutcome(false, ""));
    for (time_t t : {1003, 1004, 1005, 1005}) rs.pump()->Pump(gNow = t);
    EXPECT_EQ(isBuyComplate.load(), 1);  // several frames, but under three seconds
    rs.pump()->Pump(gNow = 1006);
    EXPECT_EQ(isBuyComplate.load(), 0);
    EXPECT_EQ(nLasbuyCheckKXTime, 1006);

    isUserGuide = 1;
    bGuildTask = true;
    EventLayer::guideAction = [] { return 0; };
    rs.pump()->Pump(gNow);
    EXPECT_TRUE(bGuildTask);
    // A result of -1 gives up the guide task, while the 0 before it kept it.
    EventLayer::guideAction = [] { return -1; };
    rs.pump()->Pump(gNow);
    EXPECT_FALSE(bGuildTask);
}

TEST_F(NetPump, MessageBoxFormsReachTheirHosts) {
    RunningScene rs({42, 11});
    // The overload decides the hosts: a std::string reaches host 42 alone, a character pointer
    // reaches 42 and then 11.
    EventLayer::ShowMessageDialog(std::string("once"));
    EventLayer::ShowMessageDialog("both");
    EXPECT_EQ(rs.log, (std::vector<std::string>{"host42: MessageDialog once", "host42: MessageDialog both",
                                                "host11: MessageDialog both"}));
}

}  // namespace

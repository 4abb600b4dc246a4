// The run log's network lines: requests by id and schema name when queued (or "unsent" without a
// socket), answers and local events when the pump takes them; never a body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFakes.h"
#include "engine/GameLog.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"

using namespace nettest;

namespace {

class NetRunLog : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageQueues();
        eng::gamelog::setSink([this](const std::string& l) { lines_.push_back(l); });
        EventLayer::clock = [] { return time_t{1000}; };
        nClientHeartBeatSeconds = 1000000;  // no heartbeat in these runs
    }
    void TearDown() override {
        eng::gamelog::close();
        EventLayer::clock = nullptr;
        nConnSockfd = -1;
        nConnLoginSockfd = -1;
        ResetMessageQueues();
    }
    std::vector<std::string> lines_;
};

TEST_F(NetRunLog, RequestsAreLoggedByIdAndNameWithoutTheirBodies) {
    MessageCommand& cmd = *Singleton<MessageCommand>::instance();
    strOpenID = "open-id-777";
    nConnLoginSockfd = 1001;
    nConnSockfd = 1000;
    ASSERT_EQ(cmd.ProcessUserLoginPacket("player-name", "pw-hunter2"), 0);
    ASSERT_EQ(cmd.ProcessPlayerLoginPacket(), 0);
    nConnSockfd = -1;
    EXPECT_EQ(cmd.ProcessPlayerLoginPacket(), -1);
    EXPECT_EQ(lines_, (std::vector<std::string>{"0 send 50002 ProtocolServerPlayerLogin_50002",
                                                "0 send 1003 ProtocolUserLogin_1003",
                                                "0 unsent 1003 ProtocolUserLogin_1003"}));
    for (const std::string& l : lines_)
        for (const char* secret : {"hunter2", "open-id-777", "player-name"}) EXPECT_EQ(l.find(secret), std::string::npos) << l;
    strOpenID.clear();
}

TEST_F(NetRunLog, ThePumpLogsEachAnswerAndLocalEventItTakes) {
    RunningScene rs({});
    game_recv_queue_data.push(new _MessageBuffer{kMessageFrame, 2528, 0, "body-bytes"});
    game_recv_queue_data.push(new _MessageBuffer{kMessageFrame, 64999, 0, ""});
    PushLocalEvent(kLocalLoginConnected);
    for (int i = 0; i < 3; ++i) rs.pump()->Pump(1000);
    // 2528 names a request and its answer; what comes in is the answer.
    EXPECT_EQ(lines_, (std::vector<std::string>{"0 scene EventLayer", "0 recv 2528 ProtocolPlayerGetOnlineListAck_2528",
                                                "0 recv 64999 unknown", "0 event 150 login-connected"}));
}

}  // namespace

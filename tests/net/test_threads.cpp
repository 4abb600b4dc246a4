#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "NetTestUtil.h"
#include "foundation/GlobalData.h"
#include "net/Frame.h"
#include "net/MessageCommand.h"
#include "net/NetThreads.h"

using namespace nettest;

namespace {

// The next connection to the listener, waiting at most timeoutMs; -1 when none came.
int AcceptWithin(int listener, int timeoutMs) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return -1;
    return accept(listener, nullptr, nullptr);
}

class NetThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ResetConnectionState());
        listener_ = ListenLoopback(port_);
        ASSERT_GE(listener_, 0);
    }
    void TearDown() override {
        EXPECT_TRUE(ResetConnectionState());
        close(listener_);
    }
    int listener_ = -1, port_ = 0;
};

TEST_F(NetThreads, OneKeyLoginThreadAnnouncesOnceCarriesOneAnswerAndEnds) {
    strLoginServer = "127.0.0.1";
    nLoginServerPort = port_;
    nLoginConnectType = 2;
    ASSERT_EQ(CreateLoginMessageThread(), 0);
    int server = AcceptWithin(listener_, 3000);
    ASSERT_GE(server, 0);
    _MessageBuffer* m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, kLocalOneKeyConnected);
    delete m;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // many passes meanwhile
    EXPECT_EQ(game_recv_queue_data.count(), 0);

    ASSERT_EQ(Singleton<MessageCommand>::instance()->ProcessUserOneKeyRegisterPacket(), 0);
    std::string request = ReadExactly(server, 12 + 2);
    ASSERT_EQ(request.size(), 14u);
    EXPECT_EQ(frame::GetWord(reinterpret_cast<const unsigned char*>(request.data())), 50008u);
    WriteAll(server, frame::Encode(50009, 0, "\x08\x00"));
    m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, 50009);
    delete m;
    ASSERT_TRUE(WaitUntil([] { return !isLoginThreadCreate; }));
    EXPECT_EQ(nConnLoginSockfd.load(), -1);
    EXPECT_EQ(ReadAvailable(server, 1000), "");  // the client closed its side
    close(server);
}

TEST_F(NetThreads, SecondCreateWhileRunningStartsNothing) {
    strGameServer = "127.0.0.1";
    GameServerPort = port_;
    ASSERT_EQ(CreateMessageThread(), 0);
    ASSERT_EQ(CreateMessageThread(), 0);
    int server = AcceptWithin(listener_, 3000);
    ASSERT_GE(server, 0);
    _MessageBuffer* m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, kLocalGameConnected);
    delete m;
    EXPECT_EQ(AcceptWithin(listener_, 100), -1);
    EXPECT_EQ(GameServerConnectStatus.load(), 1);
    // The server going away becomes one disconnect event and the thread ends.
    close(server);
    m = NextRecordWithin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, kLocalGameDisconnected);
    delete m;
    ASSERT_TRUE(WaitUntil([] { return !isGameThreadCreate; }));
    EXPECT_EQ(nConnSockfd.load(), -1);
}

TEST_F(NetThreads, DatagramSocketIsOpenedDrainedAndClosed) {
    ASSERT_EQ(ConnectUDPServerOn("127.0.0.1", 0), 0);
    int fd = nUDPSockfd;
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sendto(sender, "\x01x", 2, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    Passes(50);
    char buf[8];
    EXPECT_LT(recv(fd, buf, sizeof buf, MSG_DONTWAIT), 0);  // read by the pass
    // A second socket on the same port cannot bind: nothing is kept.
    EXPECT_EQ(ConnectUDPServerOn("127.0.0.1", ntohs(a.sin_port)), -1);
    EXPECT_EQ(nUDPSockfd.load(), -1);
    nUDPSockfd = fd;
    CloseUDPServer();
    EXPECT_EQ(nUDPSockfd.load(), -1);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->registeredCount(), 0);
    close(sender);
}

}  // namespace

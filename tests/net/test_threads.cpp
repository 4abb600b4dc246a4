#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "NetTestUtil.h"
#include "foundation/GlobalData.h"
#include "net/Frame.h"
#include "net/MessageCommand.h"
#include "net/NetMsgEvent.h"
#include "net/NetThreads.h"

using namespace nettest;

namespace {

// The next connection to the listener, waiting at most timeoutMs; -1 when none came.
int AcceptWithin(int listener, int timeoutMs) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return -1;
    return accept(listener, nullptr, nullptr);
}

// A name lookup held until the test lets it go, as a slow resolver holds a connection thread.
struct HeldLookup {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
};
HeldLookup gHeld;

std::string HeldResolve(const std::string&) {
    std::unique_lock<std::mutex> lock(gHeld.m);
    gHeld.entered = true;
    gHeld.cv.notify_all();
    gHeld.cv.wait_for(lock, std::chrono::seconds(10), [] { return gHeld.released; });
    return "127.0.0.1";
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
    // Starts the game thread on the listener and takes its connection and its connected event; the
    // server's side, or -1.
    int ConnectedGameThread() {
        // Written only when they differ: a thread already started may be reading them.
        if (strGameServer != "127.0.0.1") strGameServer = "127.0.0.1";
        if (GameServerPort != port_) GameServerPort = port_;
        if (CreateMessageThread() != 0) return -1;
        int server = AcceptWithin(listener_, 3000);
        if (server < 0) return -1;
        ExpectNextRecord(kLocalGameConnected);
        return server;
    }
    static void ExpectNextRecord(int id) {
        _MessageBuffer* m = NextRecordWithin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, id);
        delete m;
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
    int server = ConnectedGameThread();  // the second call
    ASSERT_GE(server, 0);
    EXPECT_EQ(AcceptWithin(listener_, 100), -1);
    EXPECT_EQ(GameServerConnectStatus.load(), 1);
    // The server going away becomes one disconnect event and the thread ends.
    close(server);
    ExpectNextRecord(kLocalGameDisconnected);
    ASSERT_TRUE(WaitUntil([] { return !isGameThreadCreate; }));
    EXPECT_EQ(nConnSockfd.load(), -1);
}

// The loading screen runs no pump, 500 answers wait, then the server goes: the game thread keeps the
// disconnect until the pump makes room, delivers it once, and only then ends.
TEST_F(NetThreads, GameThreadDeliversItsDisconnectThroughAFullQueue) {
    int server = ConnectedGameThread();
    ASSERT_GE(server, 0);
    for (int i = 0; i < SafeQueue::kSlots; ++i) game_recv_queue_data.push(new _MessageBuffer{});
    close(server);
    ASSERT_TRUE(WaitUntil([] { return NetMsgEvent::sharedShareEvent()->disconnectPending(); }));
    EXPECT_TRUE(isGameThreadCreate.load());
    for (int i = 0; i < SafeQueue::kSlots; ++i) delete game_recv_queue_data.get();
    ExpectNextRecord(kLocalGameDisconnected);
    ASSERT_TRUE(WaitUntil([] { return !isGameThreadCreate; }));
    EXPECT_EQ(game_recv_queue_data.count(), 0);
    EXPECT_EQ(nConnSockfd.load(), -1);
}

// A reset while the game thread is held in its name lookup: once the lookup ends, the thread left
// behind connects nowhere, posts nothing and leaves the flags alone, and the next start starts.
TEST_F(NetThreads, ThreadHeldInLookupDoesNothingAfterTheResetThatGaveUpOnIt) {
    {
        std::lock_guard<std::mutex> lock(gHeld.m);
        gHeld.entered = gHeld.released = false;
    }
    SetResolveFunction(HeldResolve);
    strGameServer = "held.invalid";
    GameServerPort = port_;
    ASSERT_EQ(CreateMessageThread(), 0);
    {
        std::unique_lock<std::mutex> lock(gHeld.m);
        ASSERT_TRUE(gHeld.cv.wait_for(lock, std::chrono::seconds(3), [] { return gHeld.entered; }));
    }
    ResetConnectionState(100);
    EXPECT_FALSE(isGameThreadCreate.load());
    {
        std::lock_guard<std::mutex> lock(gHeld.m);
        gHeld.released = true;
        gHeld.cv.notify_all();
    }
    int late = AcceptWithin(listener_, 500);
    EXPECT_EQ(late, -1) << "the thread left behind connected after the reset";
    if (late >= 0) close(late);
    EXPECT_EQ(game_recv_queue_data.count(), 0);
    EXPECT_EQ(nConnSockfd.load(), -1);
    EXPECT_EQ(GameServerConnectStatus.load(), 0);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->registeredCount(), 0);
    SetResolveFunction(nullptr);

    int server = ConnectedGameThread();
    EXPECT_GE(server, 0) << "the next start started nothing";
    if (server >= 0) close(server);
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

namespace {

// The login connection has carried its answer and its loop is ending when the next connection is
// asked for (the auto login after a registration): the new thread waits for the old one and
// connects, instead of finding the old one running and starting nothing.
TEST_F(NetThreads, ConnectionAskedForWhileTheLastOneClosesIsMadeNotLost) {
    strLoginServer = "127.0.0.1";
    nLoginServerPort = port_;
    nLoginConnectType = 1;
    ASSERT_EQ(CreateLoginMessageThread(), 0);
    int first = AcceptWithin(listener_, 3000);
    ASSERT_GE(first, 0);
    ExpectNextRecord(kLocalRegisterConnected);
    nLoginConnectType = 0;
    isGameRunning = 0;  // the answer ends the loop; the thread is leaving
    ASSERT_EQ(CreateLoginMessageThread(), 0);
    int second = AcceptWithin(listener_, 3000);
    ASSERT_GE(second, 0);
    ExpectNextRecord(kLocalLoginConnected);
    EXPECT_EQ(ReadAvailable(first, 1000), "");  // the first closed by its own thread
    close(first);
    close(second);
}

// The login flow's closes end the threads, which close their own sockets; the table is emptied and
// the queues keep what they hold.
TEST_F(NetThreads, ClosingTheConnectionsGoesThroughTheirThreadsAndKeepsTheQueue) {
    int server = ConnectedGameThread();
    ASSERT_GE(server, 0);
    PushLocalEvent(kLocalLoginRefused);
    EXPECT_TRUE(CloseServerConnections(3000));
    EXPECT_FALSE(isGameThreadCreate.load());
    EXPECT_EQ(nConnSockfd.load(), -1);
    EXPECT_EQ(isGameRunning.load(), 0);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->registeredCount(), 0);
    EXPECT_EQ(ReadAvailable(server, 1000), "");
    ExpectNextRecord(kLocalLoginRefused);
    close(server);
    // The next connection starts at once.
    int next = ConnectedGameThread();
    ASSERT_GE(next, 0);
    close(next);
}

}  // namespace

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "NetTestUtil.h"
#include "net/Frame.h"
#include "net/KXSocket.h"
#include "net/NetThreads.h"
#include "net/NetWake.h"

using namespace nettest;

namespace {

class NetSocket : public ::testing::Test {
protected:
    void SetUp() override {
        ResetNet();
        pair_ = ConnectedPair();
        ASSERT_GE(pair_.client, 0);
        ASSERT_GE(pair_.server, 0);
        KXSocket k;
        k.SetSocket(pair_.client);
        ASSERT_EQ(NetMsgEvent::sharedShareEvent()->register_handler(&k), 0);
        nConnSockfd = pair_.client;
    }
    void TearDown() override {
        ResetNet();  // the table owns and closes the client side
        if (pair_.server >= 0) close(pair_.server);
    }
    // The next received record, after at most a bounded number of passes.
    _MessageBuffer* NextRecord(int maxPasses = 20000) {
        _MessageBuffer* m = nullptr;
        PassUntil([&] { return (m = game_recv_queue_data.get()) != nullptr; }, maxPasses);
        return m;
    }
    socket_info* Slot() { return NetMsgEvent::sharedShareEvent()->getSocket(pair_.client); }
    // Sends bursts of room answers (1027) with the bodies body(burst, i), each received whole before
    // the next goes; the records, held.
    std::vector<_MessageBuffer*> ReceiveBursts(int bursts, int frames, const std::function<std::string(int, int)>& body) {
        std::vector<_MessageBuffer*> held;
        for (int burst = 0; burst < bursts; ++burst) {
            std::string bytes;
            for (int i = 0; i < frames; ++i) bytes += frame::Encode(1027, 0, body(burst, i));
            WriteAll(pair_.server, bytes);
            for (int i = 0; i < frames; ++i)
                if (_MessageBuffer* m = NextRecord()) held.push_back(m);
        }
        return held;
    }
    Pair pair_;
};

std::string Header(uint32_t id, uint32_t len, uint32_t room) {
    std::string h;
    frame::PutWord(h, id);
    frame::PutWord(h, len);
    frame::PutWord(h, room);
    return h;
}

TEST_F(NetSocket, HeaderSplitOneFiveSixAndSplitBodyGiveOneFrame) {
    std::string f = frame::Encode(1004, 7, "hello body");
    WriteAll(pair_.server, f.substr(0, 1));
    ASSERT_TRUE(PassUntil([&] { return Slot()->headerCount == 1; }));
    WriteAll(pair_.server, f.substr(1, 5));
    ASSERT_TRUE(PassUntil([&] { return Slot()->headerCount == 6; }));
    WriteAll(pair_.server, f.substr(6, 6));
    ASSERT_TRUE(PassUntil([&] { return Slot()->phase == socket_info::kBody; }));
    WriteAll(pair_.server, f.substr(12, 4));
    ASSERT_TRUE(PassUntil([&] { return Slot()->bodyPosition == 4; }));
    EXPECT_EQ(game_recv_queue_data.count(), 0);
    WriteAll(pair_.server, f.substr(16));
    _MessageBuffer* m = NextRecord();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageFrame);
    EXPECT_EQ(m->id, 1004);
    EXPECT_EQ(m->body, "hello body");
    delete m;
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

// Each bad frame is consumed whole and the good frame behind it is delivered.
TEST_F(NetSocket, FramesBreakingTheLimitsAreConsumedAndDropped) {
    struct Case {
        const char* what;
        std::string bad;
    } cases[] = {
        {"zero length", Header(1004, 0, 0)},
        {"id 0", frame::Encode(0, 0, "xyz")},
        {"id 65536", frame::Encode(65536, 0, "xyz")},
        {"room word 65536", frame::Encode(1004, 65536, "xyz")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string good = "good" + std::to_string(n++);
        WriteAll(pair_.server, c.bad + frame::Encode(101, 65535, good));
        _MessageBuffer* m = NextRecord();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, 101);
        EXPECT_EQ(m->body, good);
        delete m;
        Passes(50);
        EXPECT_EQ(game_recv_queue_data.count(), 0);
    }
}

TEST_F(NetSocket, FourMebibytesDeliveredOneMoreSkippedWithoutAllocating) {
    const std::string big(frame::kMaxBody, 'b');
    const std::string over(frame::kMaxBody + 1, 'o');
    std::thread writer([&] {
        WriteAll(pair_.server, frame::Encode(2001, 0, big));
        WriteAll(pair_.server, frame::Encode(2003, 0, over));
        WriteAll(pair_.server, frame::Encode(2005, 0, "after"));
    });
    _MessageBuffer* m = NextRecord(200000);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, 2001);
    EXPECT_EQ(m->body.size(), big.size());
    EXPECT_EQ(m->body, big);
    delete m;
    bool sawSkipWithoutBuffer = false;
    PassUntil(
        [&] {
            socket_info* s = Slot();
            if (s->phase == socket_info::kSkip) {
                sawSkipWithoutBuffer = true;
                EXPECT_EQ(s->record, nullptr);
            }
            return game_recv_queue_data.count() > 0;
        },
        200000);
    writer.join();
    EXPECT_TRUE(sawSkipWithoutBuffer);
    m = game_recv_queue_data.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, 2005);
    EXPECT_EQ(m->body, "after");
    delete m;
}

TEST_F(NetSocket, PeerClosingMidBodyGivesExactlyOneDisconnect) {
    std::string f = frame::Encode(1004, 0, std::string(100, 'x'));
    WriteAll(pair_.server, f.substr(0, 40));
    ASSERT_TRUE(PassUntil([&] { return Slot()->bodyPosition == 28; }));
    // A request waiting to go out makes the write path try the dead socket too.
    NetMsgEvent::SetSocketWrite(pair_.client, frame::Encode(100, 0, "hb"));
    close(pair_.server);
    pair_.server = -1;
    ASSERT_TRUE(PassUntil([&] { return game_recv_queue_data.count() > 0; }));
    Passes(200);
    EXPECT_EQ(isGameRunning.load(), 0);
    ASSERT_EQ(game_recv_queue_data.count(), 1);
    _MessageBuffer* m = game_recv_queue_data.get();
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, kLocalGameDisconnected);
    delete m;
}

TEST_F(NetSocket, OneFramePerPassPerSocket) {
    std::string a = frame::Encode(1003, 0, "first"), b = frame::Encode(100, 0, "second");
    ASSERT_EQ(NetMsgEvent::SetSocketWrite(pair_.client, a), 0);
    ASSERT_EQ(NetMsgEvent::SetSocketWrite(pair_.client, b), 0);
    Passes(1);  // loads the first frame
    EXPECT_EQ(ReadAvailable(pair_.server), "");
    EXPECT_TRUE(Slot()->inWrite);
    EXPECT_EQ(game_send_queue_data.count(), 1);
    Passes(1);  // sends it, loads the second
    EXPECT_EQ(ReadExactly(pair_.server, a.size()), a);
    EXPECT_EQ(ReadAvailable(pair_.server), "");
    EXPECT_EQ(game_send_queue_data.count(), 0);
    Passes(1);
    EXPECT_EQ(ReadExactly(pair_.server, b.size()), b);
}

TEST_F(NetSocket, RequestsRefusedForAClosedSocketOrAFullQueue) {
    EXPECT_EQ(NetMsgEvent::SetSocketWrite(-1, "x"), -1);
    EXPECT_EQ(game_send_queue_data.count(), 0);
    for (int i = 0; i < SafeQueue::kSlots; ++i) ASSERT_EQ(NetMsgEvent::SetSocketWrite(pair_.client, "x"), 0);
    EXPECT_EQ(NetMsgEvent::SetSocketWrite(pair_.client, "x"), -1);
    EXPECT_EQ(game_send_queue_data.count(), SafeQueue::kSlots);
}

TEST_F(NetSocket, FullReceiveQueueHoldsTheFrameUntilThereIsRoom) {
    for (int i = 0; i < SafeQueue::kSlots; ++i) game_recv_queue_data.push(new _MessageBuffer{});
    WriteAll(pair_.server, frame::Encode(1043, 0, "held") + frame::Encode(1044, 0, "next"));
    ASSERT_TRUE(PassUntil([&] { return Slot()->phase == socket_info::kReady; }));
    Passes(20);
    EXPECT_EQ(game_recv_queue_data.count(), SafeQueue::kSlots);
    for (int i = 0; i < SafeQueue::kSlots; ++i) delete game_recv_queue_data.get();
    _MessageBuffer* m = NextRecord();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->body, "held");
    delete m;
    m = NextRecord();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->body, "next");
    delete m;
}

// A dropped connection while 500 records wait: the disconnect is kept and pushed, once, as soon as
// the pump makes room.
TEST_F(NetSocket, FullReceiveQueueKeepsTheDisconnectUntilThereIsRoom) {
    for (int i = 0; i < SafeQueue::kSlots; ++i) game_recv_queue_data.push(new _MessageBuffer{});
    close(pair_.server);
    pair_.server = -1;
    ASSERT_TRUE(PassUntil([] { return isGameRunning.load() == 0; }));
    Passes(20);
    EXPECT_TRUE(NetMsgEvent::sharedShareEvent()->disconnectPending());
    ASSERT_EQ(game_recv_queue_data.count(), SafeQueue::kSlots);
    for (int i = 0; i < SafeQueue::kSlots; ++i) delete game_recv_queue_data.get();
    Passes(50);
    ASSERT_EQ(game_recv_queue_data.count(), 1);
    _MessageBuffer* m = game_recv_queue_data.get();
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, kLocalGameDisconnected);
    delete m;
    EXPECT_FALSE(NetMsgEvent::sharedShareEvent()->disconnectPending());
}

// A burst of frames of many sizes, straddling every read's end, comes out whole and in order, also
// when the receive queue fills in the middle of what one read took in and nothing more arrives.
TEST_F(NetSocket, BurstOfFramesSplitsInOrderAcrossReadsAndAFullQueue) {
    std::string burst;
    std::vector<std::string> bodies;
    for (int i = 0; i < 300; ++i) {
        bodies.push_back(std::string(1 + (i * 97) % 1500, static_cast<char>('a' + i % 26)) + std::to_string(i));
        burst += frame::Encode(1000 + i, 0, bodies.back());
    }
    const int filler = SafeQueue::kSlots - 40;
    for (int i = 0; i < filler; ++i) game_recv_queue_data.push(new _MessageBuffer{});
    WriteAll(pair_.server, burst);
    ASSERT_TRUE(PassUntil([] { return game_recv_queue_data.count() == SafeQueue::kSlots; }));
    Passes(20);
    for (int i = 0; i < filler; ++i) delete game_recv_queue_data.get();
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        _MessageBuffer* m = NextRecord();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, 1000 + i);
        EXPECT_EQ(m->body, bodies[i]);
        delete m;
    }
    Passes(20);
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

// A pass asked to wait until woken sleeps through an idle connection and returns at once for each
// thing that needs a thread's attention.
TEST_F(NetSocket, WaitingPassSleepsWhileIdleAndWakesForEachCause) {
    const long kLong = 30L * 1000 * 1000 * 1000;  // far beyond the test's bound: only a wake ends it
    struct Case {
        const char* what;
        std::function<void()> cause;
        std::function<bool()> after;  // what the woken pass has done
    } cases[] = {
        {"a queued request", [this] { NetMsgEvent::SetSocketWrite(pair_.client, frame::Encode(100, 0, "hb")); },
         [this] { return Slot() && Slot()->inWrite; }},
        {"bytes from the server", [this] { WriteAll(pair_.server, frame::Encode(1004, 0, "in")); },
         [] { return game_recv_queue_data.count() == 1; }},
        {"the run flag dropping", [] { isGameRunning = 0; }, [] { return true; }},
        {"a socket joining the table",
         [] {
             KXSocket k;
             k.SetSocket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
             NetMsgEvent::sharedShareEvent()->register_handler(&k);
         },
         [] { return NetMsgEvent::sharedShareEvent()->registeredCount() == 2; }},
        {"a reset of the table", [] { NetMsgEvent::sharedShareEvent()->Clear(); },
         [] { return NetMsgEvent::sharedShareEvent()->registeredCount() == 0; }},
        {"a stop of the threads", [] { StopNetworkThreads(1000); }, [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::atomic<bool> ready{false}, returned{false};
        std::thread waiter([&] {
            netwake::ThreadDescriptor();
            ready = true;
            NetMsgEvent::sharedShareEvent()->event_handler(kLong);
            returned = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return ready.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(returned.load()) << "an idle pass returned without a cause";
        c.cause();
        EXPECT_TRUE(WaitUntil([&] { return returned.load(); }, 5000));
        while (!returned) netwake::WakeAll();  // frees a pass that missed its wake
        waiter.join();
        EXPECT_TRUE(c.after());
        while (_MessageBuffer* m = game_recv_queue_data.get()) delete m;
    }
}

// A request queued before the serving thread had a wake descriptor (its wake reached no one) still
// leaves: the thread's first pass loads it without waiting, and the next sends it.
TEST_F(NetSocket, RequestQueuedBeforeTheThreadCouldBeWokenLeavesWithoutAWake) {
    const long kLong = 30L * 1000 * 1000 * 1000;  // only a wake or ready socket ends such a wait
    const std::string f = frame::Encode(100, 0, "early");
    for (long wait : {kLong, NetMsgEvent::kUntilWoken}) {
        SCOPED_TRACE(wait);
        ASSERT_EQ(NetMsgEvent::SetSocketWrite(pair_.client, f), 0);
        std::atomic<int> passes{0};
        std::thread late([&] {
            for (int i = 0; i < 2; ++i, ++passes) NetMsgEvent::sharedShareEvent()->event_handler(wait);
        });
        EXPECT_TRUE(WaitUntil([&] { return passes.load() == 2; }, 5000)) << "a pass waited for a wake that never came";
        while (passes < 2) netwake::WakeAll();
        late.join();
        EXPECT_EQ(ReadExactly(pair_.server, f.size()), f);
        EXPECT_EQ(game_send_queue_data.count(), 0);
    }
}

// Frames split from one large read point into its block instead of being copied. While any of them
// is held the block is never read into again, and the bodies outlive the socket they came from.
TEST_F(NetSocket, HeldFramesKeepTheirBytesAcrossLaterReadsAndTheSocketsEnd) {
    constexpr int kFrames = 40, kBursts = 3;  // a burst is about 30 KB: one read
    auto bodyOf = [](int burst, int i) {
        return std::string(700, char('a' + (burst * kFrames + i) % 26)) + std::to_string(burst * 1000 + i);
    };
    std::vector<_MessageBuffer*> held = ReceiveBursts(kBursts, kFrames, bodyOf);
    ASSERT_EQ(held.size(), size_t(kBursts * kFrames));
    int shared = 0;
    for (const _MessageBuffer* m : held) shared += m->body.shared();
    EXPECT_GT(shared, kFrames) << "the frames were copied, not shared";
    ResetNet();  // the socket and its read-ahead go; the held bodies keep their blocks
    for (int burst = 0; burst < kBursts; ++burst)
        for (int i = 0; i < kFrames; ++i) EXPECT_EQ(held[burst * kFrames + i]->body, bodyOf(burst, i));
    for (size_t i = 0; i < held.size(); ++i) {
        if (i % 2) ReturnRecord(held[i]);
        else delete held[i];
    }
}

// However many bursts are held, they pin a bounded number of read blocks: past the bound their
// bodies are copied out, and every body still reads whole.
TEST_F(NetSocket, HeldFramesPinABoundedNumberOfReadBlocks) {
    constexpr int kFrames = 30, kBursts = 3 * NetMsgEvent::kSharedBlocks;
    auto bodyOf = [](int burst, int i) { return std::string(600, char('A' + i % 26)) + std::to_string(burst); };
    std::vector<_MessageBuffer*> held = ReceiveBursts(kBursts, kFrames, bodyOf);
    ASSERT_EQ(held.size(), size_t(kBursts * kFrames));
    EXPECT_LE(ReadBlock::Live(), NetMsgEvent::kSharedBlocks + 2);
    bool whole = true;
    for (int burst = 0; burst < kBursts; ++burst)
        for (int i = 0; i < kFrames; ++i) whole = whole && held[burst * kFrames + i]->body == bodyOf(burst, i);
    EXPECT_TRUE(whole);
    for (_MessageBuffer* m : held) ReturnRecord(m);
}

// A network thread splits bursts while the main thread reads and hands back the records, so the
// blocks go round between the two: every body arrives whole and in order.
TEST_F(NetSocket, BodiesStayWholeWhileTheReaderReusesBlocksOnAnotherThread) {
    constexpr int kFrames = 32, kBursts = 200;
    auto bodyOf = [](int n) { return std::string(500 + n % 300, char('a' + n % 26)) + std::to_string(n); };
    std::atomic<bool> stop{false}, written{false};
    std::thread net([&] {
        while (!stop) NetMsgEvent::sharedShareEvent()->event_handler();
    });
    std::thread writer([&] {
        for (int burst = 0; burst < kBursts; ++burst) {
            std::string bytes;
            for (int i = 0; i < kFrames; ++i) bytes += frame::Encode(1027, 0, bodyOf(burst * kFrames + i));
            WriteAll(pair_.server, bytes);
        }
        written = true;
    });
    int got = 0;
    bool whole = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got < kFrames * kBursts && std::chrono::steady_clock::now() < deadline) {
        _MessageBuffer* m = game_recv_queue_data.get();
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        whole = whole && m->id == 1027 && m->body == bodyOf(got);
        ++got;
        ReturnRecord(m);
    }
    while (!written)  // a failed run still lets the writer finish
        if (_MessageBuffer* m = game_recv_queue_data.get()) ReturnRecord(m);
    stop = true;
    writer.join();
    net.join();
    EXPECT_EQ(got, kFrames * kBursts);
    EXPECT_TRUE(whole);
}

TEST_F(NetSocket, LoginConnectionCarriesOneAnswer) {
    nConnSockfd = -1;
    nConnLoginSockfd = pair_.client;
    WriteAll(pair_.server, frame::Encode(50003, 0, "a1") + frame::Encode(50003, 0, "a2"));
    _MessageBuffer* m = NextRecord();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->body, "a1");
    delete m;
    Passes(50);
    EXPECT_EQ(isGameRunning.load(), 0);
    EXPECT_FALSE(Slot()->inRead);
    EXPECT_EQ(game_recv_queue_data.count(), 0);
}

TEST(NetSocketTable, ThirtyThirdRegistrationFailsAndUnregisterFreesTheSlot) {
    ResetNet();
    int fds[33];
    KXSocket k;
    for (int i = 0; i < 32; ++i) {
        fds[i] = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        k.SetSocket(fds[i]);
        ASSERT_EQ(NetMsgEvent::sharedShareEvent()->register_handler(&k), 0);
    }
    fds[32] = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    k.SetSocket(fds[32]);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->register_handler(&k), -1);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->getSocket(fds[32]), nullptr);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->unregister_handler(fds[5]), 0);
    close(fds[5]);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->register_handler(&k), 0);
    k.SetSocket(-1);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->register_handler(&k), -1);
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->unregister_handler(-1), -1);
    ResetNet();  // closes the rest
    EXPECT_EQ(NetMsgEvent::sharedShareEvent()->registeredCount(), 0);
}

}  // namespace

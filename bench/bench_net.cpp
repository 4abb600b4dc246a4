// Frames through socket -> receive queue -> pump, and the CPU an idle network thread uses.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "Protocol/Game.pb.h"
#include "net/EventLayer.h"
#include "net/Frame.h"
#include "net/KXSocket.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "net/dispatch/PacketDispatcher.h"
#include "tests/net/NetTestUtil.h"

namespace {

// A connected loopback pair whose client side is registered as the game socket.
struct Loopback {
    int client = -1, server = -1;
    Loopback() {
        nettest::Pair p = nettest::ConnectedPair();
        client = p.client;
        server = p.server;
        KXSocket k;
        k.SetSocket(client);
        NetMsgEvent::sharedShareEvent()->register_handler(&k);  // the table closes it
        nConnSockfd = client;
    }
    ~Loopback() {
        NetMsgEvent::sharedShareEvent()->Clear();
        ResetMessageQueues();
        nConnSockfd = -1;
        close(server);
    }
};

void BM_FrameSocketToPump(benchmark::State& state) {
    Loopback lb;
    dispatch::InstallDispatcher();
    EventLayer* pump = EventLayer::create();
    pump->retain();
    nTimeCheckOrderID = 1;
    com::vurmelox::protocol::game::ProtocolPlayerHeartBeatAck_101 ack;
    ack.set_ackflag(0);
    ack.set_norderid(0);  // an older heartbeat: parsed, then ignored
    ack.set_ttdelayusec(1);
    // Larger bodies carry an unknown bytes field, which the parser skips.
    std::string padded = ack.SerializePartialAsString();
    if (state.range(0) > 16) {
        size_t pad = static_cast<size_t>(state.range(0)) - padded.size() - 4;
        padded.push_back(static_cast<char>(0x7a));  // field 15, length-delimited
        for (size_t v = pad; ; v >>= 7) {
            padded.push_back(static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
            if (v <= 0x7F) break;
        }
        padded.append(pad, 'p');
    }
    const std::string frame = frame::Encode(101, 0, padded);
    for (auto _ : state) {
        size_t done = 0;
        while (done < frame.size()) {
            ssize_t n = send(lb.server, frame.data() + done, frame.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) done += static_cast<size_t>(n);
            NetMsgEvent::sharedShareEvent()->event_handler();
        }
        for (int i = 0; i < 100000 && game_recv_queue_data.count() == 0; ++i)
            NetMsgEvent::sharedShareEvent()->event_handler();
        pump->Pump(time(nullptr));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
    pump->release();
}
BENCHMARK(BM_FrameSocketToPump)->Arg(16)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);

// A connected game socket with nothing arriving: the thread waits 200 µs per pass.
void BM_IdleNetworkThreadCpu(benchmark::State& state) {
    Loopback lb;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        std::atomic<double> threadCpu{0};
        auto start = std::chrono::steady_clock::now();
        std::thread t([&] {
            timespec a{}, b{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            while (std::chrono::steady_clock::now() < end) NetMsgEvent::sharedShareEvent()->event_handler();
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            threadCpu = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
        });
        t.join();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += threadCpu;
    }
    state.counters["cpu_s_per_s"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_IdleNetworkThreadCpu)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

// Frames through socket -> receive queue -> pump, the CPU idle network threads use, and how soon a
// queued request leaves.
#include <benchmark/benchmark.h>

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "Protocol/Game.pb.h"
#include "bench_ratio.h"
#include "net/EventLayer.h"
#include "net/Frame.h"
#include "net/KXSocket.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "net/NetWake.h"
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

// Two network threads over an idle login and game connection, as they serve today (each pass waits
// until woken), beside the same two threads running passes on the 200 µs timed wait. Counters: the
// CPU of both threads together in % of one core, and ratio = ours / the timed-wait loop.
double TwoThreadsCpuPercent(long waitNanos, int millis) {
    std::atomic<bool> stop{false};
    std::atomic<double> cpu{0};
    auto serve = [&] {
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        while (!stop) NetMsgEvent::sharedShareEvent()->event_handler(waitNanos);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        cpu = cpu + (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
    };
    auto start = std::chrono::steady_clock::now();
    std::thread game(serve), login(serve);
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    stop = true;
    isGameRunning = 0;  // the wake a stop gives
    game.join();
    login.join();
    isGameRunning = 1;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100.0 * cpu / wall;
}

void BM_IdleNetworkThreadsCpu(benchmark::State& state) {
    Loopback game;
    nettest::Pair login = nettest::ConnectedPair();
    KXSocket k;
    k.SetSocket(login.client);
    NetMsgEvent::sharedShareEvent()->register_handler(&k);
    nConnLoginSockfd = login.client;
    double ours = 0, timed = 0;
    for (auto _ : state) {
        ours += TwoThreadsCpuPercent(NetMsgEvent::kUntilWoken, 500);
        timed += TwoThreadsCpuPercent(NetMsgEvent::kWaitNanos, 200);
    }
    nConnLoginSockfd = -1;
    close(login.server);
    double n = static_cast<double>(state.iterations());
    state.counters["cpu_pct_of_core"] = ours / n;
    state.counters["timed_wait_cpu_pct"] = timed / n;
    state.counters["ratio"] = timed > 0 ? ours / timed : 0;
}
BENCHMARK(BM_IdleNetworkThreadsCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// Time from queueing a heartbeat-sized request on an idle connection to its last byte at the
// server, with the game thread waiting until woken; beside it the same with 200 µs timed passes.
// Baseline: a bare thread blocked in poll on an eventfd that sends the same bytes when woken.
// The server side spins on a non-blocking read, so no wake of its own is counted. The three are
// sampled in alternating rounds so that the machine's drift hits all alike, each client socket
// without Nagle's delay as the game connection is. Counters in µs; ratio = our median / the bare
// one; bare_wake_us and bare_send_us split the bare figure into its wake (queued until its poll
// returned) and its send (from the call until the last byte is at the server).
struct LatencyStats {
    double median = 0, p99 = 0, max = 0;
};

LatencyStats Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    LatencyStats s;
    if (us.empty()) return s;
    s.median = us[us.size() / 2];
    s.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    s.max = us.back();
    return s;
}

using Clock = std::chrono::steady_clock;

void NoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// Spins on the server side until n bytes came; the time they were complete.
Clock::time_point ReceiveAll(int fd, size_t n) {
    char buf[256];
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, buf, std::min(sizeof buf, n - got), MSG_DONTWAIT);
        if (r > 0) got += static_cast<size_t>(r);
        else if (r == 0) break;
    }
    return Clock::now();
}

// Queues the frame `times` times on an idle game connection served by a thread whose passes wait
// waitNanos, appending the µs each took to reach the server. The thread has its wake before the
// first frame is queued, as a serving network thread has.
void QueuedFrameLatencies(const std::string& frame, long waitNanos, int times, std::vector<double>& us) {
    Loopback lb;
    NoDelay(lb.client);
    std::atomic<bool> stop{false}, ready{false};
    std::thread net([&] {
        netwake::ThreadDescriptor();
        ready = true;
        while (!stop) NetMsgEvent::sharedShareEvent()->event_handler(waitNanos);
    });
    while (!ready) std::this_thread::yield();
    for (int i = 0; i < times; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the thread is asleep again
        auto t0 = Clock::now();
        NetMsgEvent::SetSocketWrite(lb.client, frame);
        us.push_back(Micros(t0, ReceiveAll(lb.server, frame.size())));
    }
    stop = true;
    isGameRunning = 0;
    net.join();
    isGameRunning = 1;
}

struct BareSamples {
    std::vector<double> total, wake, send;
};

void BareThreadLatencies(const std::string& frame, int times, BareSamples& out) {
    nettest::Pair p = nettest::ConnectedPair();
    NoDelay(p.client);
    int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> woke{0}, sending{0};
    std::atomic<int> sends{0};  // the stamps above belong to the latest of these
    auto stamp = [](std::atomic<Clock::rep>& at) { at = Clock::now().time_since_epoch().count(); };
    auto at = [](const std::atomic<Clock::rep>& t) { return Clock::time_point(Clock::duration(t.load())); };
    std::thread net([&] {
        while (!stop) {
            pollfd fds[2] = {{p.client, POLLIN, 0}, {wake, POLLIN, 0}};
            poll(fds, 2, 1000);
            stamp(woke);
            uint64_t v;
            if (read(wake, &v, sizeof v) > 0 && !stop) {
                stamp(sending);
                send(p.client, frame.data(), frame.size(), MSG_NOSIGNAL);
                ++sends;
            }
        }
    });
    for (int i = 0; i < times; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto t0 = Clock::now();
        const uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) break;
        auto t1 = ReceiveAll(p.server, frame.size());
        while (sends.load() < i + 1) std::this_thread::yield();
        out.total.push_back(Micros(t0, t1));
        out.wake.push_back(Micros(t0, at(woke)));
        out.send.push_back(Micros(at(sending), t1));
    }
    stop = true;
    const uint64_t one = 1;
    if (write(wake, &one, sizeof one) < 0) {
    }
    net.join();
    close(wake);
    close(p.client);
    close(p.server);
}

void BM_SendLatency(benchmark::State& state) {
    constexpr int kRounds = 10;
    const std::string frame = frame::Encode(100, 0, std::string(10, 'h'));
    int times = 0;
    for (auto _ : state) ++times;
    std::vector<double> ours, timed;
    BareSamples bare;
    for (int round = 0; round < kRounds; ++round) {
        const int n = times / kRounds + (round < times % kRounds ? 1 : 0);
        QueuedFrameLatencies(frame, NetMsgEvent::kUntilWoken, n, ours);
        QueuedFrameLatencies(frame, NetMsgEvent::kWaitNanos, n, timed);
        BareThreadLatencies(frame, n, bare);
    }
    LatencyStats o = Summarise(ours), b = Summarise(bare.total), t = Summarise(timed);
    state.counters["timed_wait_us_median"] = t.median;  // the 200 µs timed passes
    state.counters["latency_us_median"] = o.median;
    state.counters["latency_us_p99"] = o.p99;
    state.counters["latency_us_max"] = o.max;
    state.counters["bare_us_median"] = b.median;
    state.counters["bare_wake_us"] = Summarise(bare.wake).median;
    state.counters["bare_send_us"] = Summarise(bare.send).median;
    state.counters["ratio"] = b.median > 0 ? o.median / b.median : 0;
}
BENCHMARK(BM_SendLatency)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A burst of 737-byte room answers (1027): socket read -> split -> receive queue -> pop -> parse,
// beside a bare ParseFromArray of the same 64 bodies in the same run (the bytes arrive before the
// measured span). Time per frame; ratio = ours / bare parse.
std::string RoomAnswerBody() {
    com::vurmelox::protocol::game::ProtocolGetRoomPlayerInfoAck_1027 ack;
    ack.set_ackflag(0);
    ack.set_roomid(4711);
    ack.set_roomtype(1);
    ack.set_ismaster(1);
    for (int seat = 0; seat < 8; ++seat) ack.add_tablestatus(seat < 6 ? 1 : 0);
    for (int seat = 0; seat < 6; ++seat) {
        auto* p = ack.add_playerdata();
        p->set_playerid(10000000000LL + seat);
        p->set_nheroid(3 + seat);
        p->set_nseatid(seat);
        p->set_npostion(seat);
        p->set_udpport(5333);
        p->set_ipaddress(0x0100007f);
        p->set_rolename("Player" + std::to_string(seat));
        p->set_nweaponid(101);
        p->set_nskillid1(2000);
        p->set_nskillid2(2001);
        p->set_nitemid1(1);
        p->set_nitemid2(2);
        p->set_nitemid3(3);
        p->set_nitemid4(4);
        p->set_nclothesid(7);
        p->set_nspeed(40.0f);
        p->set_fweaponcd(0.5f);
        p->set_fskillcd(10.0f);
        p->set_fskillcdext(12.0f);
        p->set_nviplevel(2);
        p->set_nlevel(30);
        p->set_nsex(1);
        p->set_nwin(120);
        p->set_nlose(80);
        p->set_nreadstatus(1);
    }
    // Pad the last name until the body is the 737 bytes of the room answer measured.
    std::string body = ack.SerializePartialAsString();
    auto* last = ack.mutable_playerdata(5);
    while (body.size() < 737) {
        last->mutable_rolename()->push_back('x');
        body = ack.SerializePartialAsString();
    }
    return body;
}

void BM_StreamFrameRoomAnswer(benchmark::State& state) {
    constexpr int kBurst = 64;
    const std::string body = RoomAnswerBody();
    std::string burst;
    for (int i = 0; i < kBurst; ++i) burst += frame::Encode(1027, 0, body);
    // The bare parse reads the burst's bodies as separate buffers, as the records hold them.
    std::vector<std::string> bodies(kBurst, body);
    Loopback lb;
    com::vurmelox::protocol::game::ProtocolGetRoomPlayerInfoAck_1027 msg;
    benchratio::SideBySide side;
    long parsedFields = 0;
    for (auto _ : state) {
        nettest::WriteAll(lb.server, burst);  // outside the measured span
        double ours = side.ours([&] {
            int delivered = 0;
            while (delivered < kBurst) {
                NetMsgEvent::sharedShareEvent()->event_handler();
                while (_MessageBuffer* m = game_recv_queue_data.get()) {
                    parsedFields += msg.ParseFromArray(m->body.data(), static_cast<int>(m->body.size()));
                    ReturnRecord(m);  // as the pump does
                    ++delivered;
                }
            }
        });
        side.base([&] {
            for (const std::string& b : bodies) parsedFields += msg.ParseFromArray(b.data(), static_cast<int>(b.size()));
        });
        state.SetIterationTime(ours / kBurst);
    }
    benchmark::DoNotOptimize(parsedFields);
    side.report(state);  // ours_us and base_us per burst of 64
    state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_StreamFrameRoomAnswer)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

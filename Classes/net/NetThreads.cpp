#include "net/NetThreads.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/GlobalData.h"
#include "net/KXSocket.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/DatagramInbox.h"
#include "net/NetMsgEvent.h"
#include "net/NetWake.h"

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kResolveTimeoutMs = 5000;

// Each start and each reset opens a new generation. A thread acts on shared state only while the
// generation it was started in is current, checked under gStateMutex, which the reset holds while
// it opens the next one: a thread the reset gave up on never acts after it.
std::mutex gStateMutex;
std::atomic<unsigned> gGeneration{1};
thread_local unsigned tGeneration = 0;  // the generation a network thread serves; 0 elsewhere

bool Current() { return tGeneration == 0 || tGeneration == gGeneration.load(); }

// Runs fn under the state lock when the calling thread's generation is current; false otherwise.
template <class Fn>
bool IfCurrent(Fn&& fn) {
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (!Current()) return false;
    fn();
    return true;
}

struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(true);
    // Set once the thread serves a connection: with the run flag down it is then on its way out.
    std::shared_ptr<std::atomic<bool>> serving = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> leaving = std::make_shared<std::atomic<bool>>(true);
};
thread_local std::atomic<bool>* tServing = nullptr;  // the running worker's marks
thread_local std::atomic<bool>* tLeaving = nullptr;
std::mutex gThreadMutex;
Worker gGameWorker, gLoginWorker;

std::atomic<ResolveFunction> gResolve{nullptr};  // null: the system's lookup

std::string SystemResolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    std::string dotted;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0 && res) {
        char buf[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
        dotted = buf;
    }
    if (res) freeaddrinfo(res);
    return dotted;
}

// Dotted IPv4 text of a host name, or the text itself when the lookup fails, gives up after
// kResolveTimeoutMs or is overtaken by a reset. The lookup runs on a helper that touches nothing
// but its own result, so one held by a slow resolver is simply left behind.
std::string ResolveHost(const std::string& host, bool logName) {
    std::string dotted = host.substr(0, 32);
    in_addr probe{};
    if (inet_pton(AF_INET, dotted.c_str(), &probe) == 1) return dotted;
    struct Lookup {
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
        std::string result;
    };
    auto lookup = std::make_shared<Lookup>();
    ResolveFunction fn = gResolve.load();
    try {
        std::thread([lookup, host, fn] {
            std::string r = fn ? fn(host) : SystemResolve(host);
            std::lock_guard<std::mutex> lock(lookup->m);
            lookup->result = r;
            lookup->finished = true;
            lookup->cv.notify_all();
        }).detach();
    } catch (...) {
        return dotted;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResolveTimeoutMs);
    std::unique_lock<std::mutex> lock(lookup->m);
    while (!lookup->finished && Current() && std::chrono::steady_clock::now() < deadline)
        lookup->cv.wait_for(lock, std::chrono::milliseconds(20));
    if (lookup->finished && !lookup->result.empty()) {
        if (logName) std::printf("StratGameLayer::CreateSocket...........:%s\n", host.c_str());
        return lookup->result;
    }
    return dotted;
}

// Connects with a bound on the wait, looking at the generation between short waits.
bool BoundedConnect(int fd, const sockaddr_in& addr) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    bool ok = r == 0;
    if (r != 0 && errno == EINPROGRESS) {
        for (int waited = 0; waited < kConnectTimeoutMs && Current(); waited += 50) {
            pollfd p{fd, POLLOUT, 0};
            int n = poll(&p, 1, 50);
            if (n < 0 && errno != EINTR) break;
            if (n > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                ok = err == 0;
                break;
            }
        }
    }
    fcntl(fd, F_SETFL, flags);
    return ok && Current();
}

// The connected descriptor, or -1; publishes nothing (the worker does, while current).
int ConnectStreamFd(const std::string& host, int port, bool game) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("create socket failed\n");
        return -1;
    }
    std::string dotted = ResolveHost(host, game);
    if (!Current()) {  // a reset came during the lookup
        close(fd);
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, dotted.c_str(), &addr.sin_addr) != 1) addr.sin_addr.s_addr = INADDR_NONE;
    if (game) {
        std::printf("GameServerIP=%s, GameServerPort=%d\n", dotted.c_str(), port);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    if (!BoundedConnect(fd, addr)) {
        if (Current()) std::printf("connect server failed\n");
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectStream(std::atomic<int>& target, const std::string& host, int port, bool game) {
    target = -1;
    int fd = ConnectStreamFd(host, port, game);
    if (fd < 0) return -1;  // no closed number is kept, so requests are refused rather than queued
    target = fd;
    return 0;
}

bool RegisterStream(int fd, const std::string& ip, int port, bool threadOwned) {
    KXSocket k;
    k.SetSocket(fd);
    k.SetSocketIP(ip);
    k.SetSocketPort(static_cast<uint16_t>(port));
    setnonblocking(fd);
    return NetMsgEvent::sharedShareEvent()->register_handler(&k, threadOwned) == 0;
}

// Connects and, while still current, publishes the descriptor and registers it; the descriptor,
// or -1 (nothing published, the socket closed).
int ConnectAndRegister(std::atomic<int>& target, const std::string& host, int port, bool game,
                       const std::string& ip, int registerPort, const std::function<void()>& onRegistered) {
    if (!IfCurrent([&] { target = -1; })) return -1;
    int fd = ConnectStreamFd(host, port, game);
    if (fd < 0) return -1;
    bool registered = false;
    IfCurrent([&] {
        target = fd;
        registered = RegisterStream(fd, ip, registerPort, true);
        if (registered) onRegistered();
        else target = -1;
    });
    if (registered) return fd;
    NetMsgEvent::sharedShareEvent()->unregister_handler(fd);
    close(fd);
    return -1;
}

// Runs passes until the run flag drops or a reset overtakes the thread, then gives the socket back;
// the thread alone closes it. A disconnect still waiting for room in the receive queue is pushed
// first, unless a reset empties the queues meanwhile.
void ServeConnection(std::atomic<int>& target, int fd, int firstEvent) {
    NetMsgEvent* ev = NetMsgEvent::sharedShareEvent();
    // The wake is made before the run flag is first read, so a stop from then on ends the wait at
    // once; and the thread counts as serving before its first event, since whoever sees that event
    // may stop it and ask for the next connection, which then waits for this one to end.
    netwake::ThreadDescriptor();
    if (tServing) *tServing = true;
    if (firstEvent >= 0) IfCurrent([&] { PushLocalEvent(firstEvent); });
    while (isGameRunning && Current()) ev->event_handler(NetMsgEvent::kUntilWoken);
    if (tLeaving) *tLeaving = true;
    while (Current() && ev->disconnectPending()) ev->event_handler();  // room comes with no wake
    ev->unregister_handler(fd);
    int expected = fd;
    target.compare_exchange_strong(expected, -1);
    close(fd);
}

void message_thread_worker() {
    int fd = ConnectAndRegister(nConnSockfd, strGameServer, GameServerPort, true, strGameServer, GameServerPort,
                                [] {
                                    isGameRunning = 1;
                                    GameServerConnectStatus = 1;
                                    PushLocalEvent(kLocalGameConnected);
                                });
    if (fd >= 0) ServeConnection(nConnSockfd, fd, -1);
    IfCurrent([] { isGameThreadCreate = false; });
}

void login_message_thread_worker() {
    if (!IfCurrent([] { GameServerConnectStatus = 0; })) return;
    int fd = ConnectAndRegister(nConnLoginSockfd, strLoginServer, nLoginServerPort, false, strGameServerName,
                                9999, [] { isGameRunning = 1; });
    if (fd >= 0) {
        int ev = nLoginConnectType == 0   ? kLocalLoginConnected
                 : nLoginConnectType == 1 ? kLocalRegisterConnected
                 : nLoginConnectType == 2 ? kLocalOneKeyConnected
                                          : 0;
        ServeConnection(nConnLoginSockfd, fd, ev);
        IfCurrent([] { GameServerConnectStatus = 0; });
    }
    IfCurrent([] { isLoginThreadCreate = false; });
}

void event_thread_worker() {
    if (ConnectServer() != 0) return;
    int fd = nConnSockfd;
    // No thread serves this socket afterwards, so the table owns and closes it.
    if (!RegisterStream(fd, strGameServer, GameServerPort, false)) {
        nConnSockfd = -1;
        close(fd);
        return;
    }
    isGameRunning = 1;
    GameServerConnectStatus = 1;
    PushLocalEvent(kLocalGameConnected);
}

int StartThread(std::atomic<bool>& flag, Worker& slot, void (*fn)()) {
    std::lock_guard<std::mutex> lock(gThreadMutex);
    if (flag && (*slot.leaving || (*slot.serving && !isGameRunning))) {
        // The last connection is closing: a start now would be dropped, so wait for its end.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRestartWaitMs);
        while (flag && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (flag) return 0;
    if (slot.thread.joinable()) slot.thread.join();  // the last one has cleared its flag and is returning
    flag = true;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto leaving = std::make_shared<std::atomic<bool>>(false);
    auto serving = std::make_shared<std::atomic<bool>>(false);
    unsigned generation = gGeneration.load();
    try {
        slot.thread = std::thread([fn, done, leaving, serving, generation] {
            tGeneration = generation;
            tLeaving = leaving.get();
            tServing = serving.get();
            fn();
            *leaving = true;
            *done = true;
        });
    } catch (...) {
        flag = false;
        return -1;
    }
    slot.done = done;
    slot.leaving = leaving;
    slot.serving = serving;
    return 0;
}

}  // namespace

void SetResolveFunction(ResolveFunction fn) { gResolve = fn; }

int ConnectServer() { return ConnectStream(nConnSockfd, strGameServer, GameServerPort, true); }

int ConnectLoginServer() { return ConnectStream(nConnLoginSockfd, strLoginServer, nLoginServerPort, false); }

int ConnectUDPServerOn(const char* ip, int port) {
    nUDPSockfd = -1;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("create socket failed\n");
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        std::printf("bind socket failed\n");
        return -1;
    }
    KXSocket k;
    k.SetSocket(fd);
    setnonblocking(fd);
    if (NetMsgEvent::sharedShareEvent()->register_handler(&k) != 0) {
        close(fd);
        return -1;
    }
    nUDPSockfd = fd;
    return 0;
}

int ConnectUDPServer() { return ConnectUDPServerOn("0.0.0.0", UdpLocalPort()); }

void CloseUDPServer() {
    int fd = nUDPSockfd.exchange(-1);
    if (fd < 0) return;
    NetMsgEvent::sharedShareEvent()->unregister_handler(fd);
    close(fd);
}

int CreateLoginMessageThread() { return StartThread(isLoginThreadCreate, gLoginWorker, login_message_thread_worker); }

int CreateMessageThread() { return StartThread(isGameThreadCreate, gGameWorker, message_thread_worker); }

int CreateEventThread() {
    try {
        std::thread(event_thread_worker).detach();
    } catch (...) {
        return -1;
    }
    return 0;
}

int SendMessageToServer(int fd, const char* bytes, int length) {
    int sent = 0;
    while (sent < length) {
        ssize_t n = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            std::printf("send buffer, sendlength=%d, %s\n", sent, std::strerror(errno));
            return -1;
        }
        sent += static_cast<int>(n);
    }
    return 0;
}

int RecvMessageFromServer(int fd, char* buffer, int length) {
    int got = 0;
    while (got < length) {
        ssize_t n = recv(fd, buffer + got, length - got, 0);
        if (n <= 0) {
            std::printf("send buffer, sendlength=%d, %s\n", got, std::strerror(errno));
            return -1;
        }
        got += static_cast<int>(n);
    }
    return 0;
}

bool StopNetworkThreads(int timeoutMs) {
    {
        // From here no thread of the old generation publishes anything.
        std::lock_guard<std::mutex> lock(gStateMutex);
        gGeneration.fetch_add(1);
    }
    isGameRunning = 0;  // wakes threads waiting in a pass
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::lock_guard<std::mutex> lock(gThreadMutex);
    auto finished = [] { return *gGameWorker.done && *gLoginWorker.done; };
    while (!finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool stopped = finished();
    for (Worker* w : {&gGameWorker, &gLoginWorker}) {
        if (!w->thread.joinable()) continue;
        if (*w->done) w->thread.join();
        else w->thread.detach();  // held in a lookup or a connect; it closes its own socket, acts on nothing
    }
    // The threads of the old generation never clear their flags, so the next start starts.
    isGameThreadCreate = false;
    isLoginThreadCreate = false;
    return stopped;
}

bool CloseServerConnections(int timeoutMs) {
    bool stopped = StopNetworkThreads(timeoutMs);
    NetMsgEvent::sharedShareEvent()->Clear();
    nConnSockfd = -1;
    nConnLoginSockfd = -1;
    bGameLoggedIn = false;
    return stopped;
}

bool ResetConnectionState(int timeoutMs) {
    bool stopped = StopNetworkThreads(timeoutMs);
    int up = nUpdateSockfd.exchange(-1);
    if (up >= 0) close(up);
    NetMsgEvent::sharedShareEvent()->Clear();
    nConnSockfd = -1;
    nConnLoginSockfd = -1;
    nUDPSockfd = -1;
    bGameLoggedIn = false;
    isGameRunning = 0;
    GameServerConnectStatus = 0;
    ResetMessageQueues();
    DatagramInbox::Shared().Clear();
    return stopped;
}

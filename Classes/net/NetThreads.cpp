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
#include <mutex>
#include <thread>

#include "foundation/GlobalData.h"
#include "net/KXSocket.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"

namespace {

constexpr int kConnectTimeoutMs = 5000;
std::atomic<bool> gStopRequested{false};
std::mutex gThreadMutex;
std::thread gGameThread, gLoginThread;

// Dotted IPv4 text of a host name, or the text itself when the lookup fails.
std::string ResolveHost(const std::string& host, bool logName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    std::string dotted = host.substr(0, 32);
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0 && res) {
        char buf[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
        dotted = buf;
        if (logName) std::printf("StratGameLayer::CreateSocket...........:%s\n", host.c_str());
    }
    if (res) freeaddrinfo(res);
    return dotted;
}

// Connects with a bound on the wait, looking at the stop request between short waits.
bool BoundedConnect(int fd, const sockaddr_in& addr) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    bool ok = r == 0;
    if (r != 0 && errno == EINPROGRESS) {
        for (int waited = 0; waited < kConnectTimeoutMs && !gStopRequested; waited += 50) {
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
    return ok && !gStopRequested;
}

int ConnectStream(std::atomic<int>& target, const std::string& host, int port, bool game) {
    target = -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("create socket failed\n");
        return -1;
    }
    std::string dotted = ResolveHost(host, game);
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
        std::printf("connect server failed\n");
        close(fd);
        return -1;  // no closed number is kept, so requests are refused rather than queued
    }
    target = fd;
    return 0;
}

// Runs passes until the run flag drops, then gives the socket back; the thread alone closes it.
void ServeConnection(std::atomic<int>& target, int fd, int firstEvent) {
    bool announced = firstEvent < 0;
    while (isGameRunning && !gStopRequested) {
        if (!announced) {
            PushLocalEvent(firstEvent);
            announced = true;
        }
        NetMsgEvent::sharedShareEvent()->event_handler();
    }
    NetMsgEvent::sharedShareEvent()->unregister_handler(fd);
    int expected = fd;
    target.compare_exchange_strong(expected, -1);
    close(fd);
}

bool RegisterStream(int fd, const std::string& ip, int port, bool threadOwned) {
    KXSocket k;
    k.SetSocket(fd);
    k.SetSocketIP(ip);
    k.SetSocketPort(static_cast<uint16_t>(port));
    setnonblocking(fd);
    return NetMsgEvent::sharedShareEvent()->register_handler(&k, threadOwned) == 0;
}

void message_thread_worker() {
    if (ConnectServer() == 0) {
        int fd = nConnSockfd;
        if (RegisterStream(fd, strGameServer, GameServerPort, true) && !gStopRequested) {
            isGameRunning = 1;
            GameServerConnectStatus = 1;
            PushLocalEvent(kLocalGameConnected);
            ServeConnection(nConnSockfd, fd, -1);
        } else {
            NetMsgEvent::sharedShareEvent()->unregister_handler(fd);
            nConnSockfd = -1;
            close(fd);
        }
    }
    isGameThreadCreate = false;
}

void login_message_thread_worker() {
    GameServerConnectStatus = 0;
    if (ConnectLoginServer() == 0) {
        int fd = nConnLoginSockfd;
        if (RegisterStream(fd, strGameServerName, 9999, true) && !gStopRequested) {
            isGameRunning = 1;
            int ev = nLoginConnectType == 0   ? kLocalLoginConnected
                     : nLoginConnectType == 1 ? kLocalRegisterConnected
                     : nLoginConnectType == 2 ? kLocalOneKeyConnected
                                              : 0;
            ServeConnection(nConnLoginSockfd, fd, ev);
        } else {
            NetMsgEvent::sharedShareEvent()->unregister_handler(fd);
            nConnLoginSockfd = -1;
            close(fd);
        }
        GameServerConnectStatus = 0;
    }
    isLoginThreadCreate = false;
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

int StartThread(std::atomic<bool>& flag, std::thread& slot, void (*fn)()) {
    std::lock_guard<std::mutex> lock(gThreadMutex);
    if (flag) return 0;
    if (slot.joinable()) slot.join();  // the last one has cleared its flag and is returning
    flag = true;
    try {
        slot = std::thread(fn);
    } catch (...) {
        flag = false;
        return -1;
    }
    return 0;
}

}  // namespace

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

int CreateLoginMessageThread() { return StartThread(isLoginThreadCreate, gLoginThread, login_message_thread_worker); }

int CreateMessageThread() { return StartThread(isGameThreadCreate, gGameThread, message_thread_worker); }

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
    gStopRequested = true;
    isGameRunning = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while ((isGameThreadCreate || isLoginThreadCreate) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool stopped = !isGameThreadCreate && !isLoginThreadCreate;
    {
        std::lock_guard<std::mutex> lock(gThreadMutex);
        for (std::thread* t : {&gGameThread, &gLoginThread}) {
            if (!t->joinable()) continue;
            if (stopped) t->join();
            else t->detach();  // still inside a bounded connect; it closes its own socket
        }
    }
    gStopRequested = false;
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
    isGameRunning = 0;
    GameServerConnectStatus = 0;
    ResetMessageQueues();
    return stopped;
}

/*
 * Gives the network tests real kernel sockets and the means to move the net code along from the
 * test's own thread. A test writes or reads raw bytes on its end of a pair, then either runs
 * event_handler passes by hand or, where other threads do the work, polls with short sleeps.
 * Failure shows as -1, null, false or a short string, so callers must check results. Nothing here
 * closes a descriptor it has returned.
 */
#pragma once
// Loopback helpers for the network tests: 127.0.0.1, port 0, every wait bounded.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <string>

#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"

namespace nettest {

inline int ListenLoopback(int& port) {
    int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 8) != 0) {
        close(l);
        return -1;
    }
    socklen_t len = sizeof a;
    // The port the kernel picked exists only after bind, so it is read back here; on failure the
    // caller's port is left as it was.
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return l;
}

struct Pair {
    int client = -1;  // the game's side
    int server = -1;  // the test's side
};

inline Pair ConnectedPair() {
    Pair p;
    int port = 0;
    int l = ListenLoopback(port);
    if (l < 0) return p;
    p.client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // A single thread can connect before accepting, because the kernel completes the handshake
    // into the listen backlog.
    connect(p.client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    p.server = accept(l, nullptr, nullptr);
    close(l);
    // Switched to non-blocking only after connect, which would otherwise return before the
    // connection is up. The server end stays blocking.
    fcntl(p.client, F_SETFL, fcntl(p.client, F_GETFL) | O_NONBLOCK);
    return p;
}

inline void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Runs passes until pred holds, at most maxPasses (each waits at most 200 µs).
inline bool PassUntil(const std::function<bool()>& pred, int maxPasses = 20000) {
    for (int i = 0; i < maxPasses; ++i) {
        if (pred()) return true;
        NetMsgEvent::sharedShareEvent()->event_handler();
    }
    // The last pass may be the one that made pred true, so it is asked once more.
    return pred();
}

inline void Passes(int n) {
    for (int i = 0; i < n; ++i) NetMsgEvent::sharedShareEvent()->event_handler();
}

// Bytes readable now on fd, waiting at most waitMs for the first of them.
inline std::string ReadAvailable(int fd, int waitMs = 0) {
    std::string out;
    pollfd p{fd, POLLIN, 0};
    if (waitMs > 0) poll(&p, 1, waitMs);
    char buf[65536];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        // Zero is a closed peer and negative usually an empty socket; both end the loop, so the
        // result alone does not tell them apart.
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Reads exactly n bytes, each wait bounded; shorter on timeout.
inline std::string ReadExactly(int fd, size_t n, int waitMs = 3000) {
    std::string out;
    char buf[65536];
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) break;
        // The cap leaves bytes beyond n in the socket for the next read: with n = 70000 and a full
        // first read of 65536, the second asks for 4464.
        ssize_t r = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

// The next record of the receive queue, waiting at most timeoutMs (the network threads fill it).
inline _MessageBuffer* NextRecordWithin(int timeoutMs = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The queue is tried before the clock, so even a timeout of 0 looks once. The caller deletes
    // the record.
    do {
        if (_MessageBuffer* m = game_recv_queue_data.get()) return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void ResetNet() {
    NetMsgEvent::sharedShareEvent()->Clear();
    ResetMessageQueues();
    nConnSockfd = -1;
    nConnLoginSockfd = -1;
    nUDPSockfd = -1;
    isGameRunning = 1;
}

}  // namespace nettest

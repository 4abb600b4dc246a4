#pragma once
// A datagram socket on 127.0.0.1 with a port of its own, for tests that send to or read what the
// game sends; every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

struct LoopbackUdp {
    int fd = -1, port = 0;
    LoopbackUdp() {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~LoopbackUdp() { close(fd); }
    LoopbackUdp(const LoopbackUdp&) = delete;
    LoopbackUdp& operator=(const LoopbackUdp&) = delete;

    void SendTo(int toPort, const std::string& bytes) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(toPort));
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // The next datagram, or "" when none comes within waitMs.
    std::string Next(int waitMs) const {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return "";
        char buf[2048];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, size_t(n)) : "";
    }
    // Every datagram that comes, the first within waitMs and each next within 20 ms of the last.
    std::vector<std::string> All(int waitMs) const {
        std::vector<std::string> got;
        for (std::string d = Next(waitMs); !d.empty(); d = Next(20)) got.push_back(d);
        return got;
    }
};

}  // namespace testsupport

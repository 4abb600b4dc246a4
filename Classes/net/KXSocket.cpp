/*
 * Drives a caller-owned IPv4 stream socket one step per call, keeping the outcome in status_ and
 * the progress in the two counters. A failed send or receive closes the descriptor, so a status of
 * 6 also means GetSocket() gives -1.
 */
#include "net/KXSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

KXSocket::KXSocket() { ResetData(); }

void KXSocket::ResetData() {
    status_ = 1;
    recvTarget_ = recvCount_ = sendLength_ = sendCount_ = 0;
}

int KXSocket::CreateSocket() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        std::printf("create socket failed, %s\n", std::strerror(errno));
        return -1;
    }
    return 0;
}

int KXSocket::Connect() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    if (inet_pton(AF_INET, ip_.c_str(), &a.sin_addr) != 1) return -1;
    return connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : -1;
}

void KXSocket::Close() {
    if (fd_ < 0) return;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    fd_ = -1;  // never keep a closed number
}

// Resumes where the last call stopped: of 10 bytes, a first send of 4 returns 4 and the next call
// offers the remaining 6. Calling again once all is sent leaves nothing to send, which counts as a
// failure and closes the socket.
int KXSocket::SendMsg() {
    int want = std::min<int>(sendLength_, static_cast<int>(send_.size())) - sendCount_;
    ssize_t n = want > 0 ? send(fd_, send_.data() + sendCount_, want, MSG_NOSIGNAL) : 0;
    if (n <= 0) {
        status_ = 6;
        Close();
        return 6;
    }
    sendCount_ += static_cast<int>(n);
    if (sendCount_ < sendLength_) return 4;
    status_ = 5;
    return 5;
}

int KXSocket::RecvMsg() {
    char scratch[8192];
    int want = std::min<int>(recvTarget_ - recvCount_, sizeof scratch);
    ssize_t n = want > 0 ? recv(fd_, scratch, want, 0) : 0;
    if (n <= 0) {
        status_ = 6;
        Close();
        return 6;
    }
    recvCount_ += static_cast<int>(n);
    if (recvCount_ < recvTarget_) return 2;
    status_ = 3;
    return 3;
}

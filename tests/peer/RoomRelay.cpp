/*
 * Plays the game server's relaying role: one function turns a control request into the answer a
 * whole room hears, and a datagram socket on loopback echoes packets or fans them out by their
 * first byte. The function keeps no state, while the relay object owns its socket and the list of
 * senders heard so far. Serve needs a successful Start first, and it drains the socket without
 * blocking, so it can be called from a poll loop.
 */
#include "peer/RoomRelay.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Protocol/Game.pb.h"

namespace game = com::vurmelox::protocol::game;

namespace peer {

std::optional<Frame> RoomRelay(const Frame& request) {
    switch (request.id) {
        case 1039:  // ProtocolUserCtrlEvent_1039 and ProtocolUserCtrlEventAck_1040 share their fields
        case 2500:  // ProtocolMonsterCtrlEvent_2500 and its answer 2501
        case 2510:  // ProtocolMonsterShowEvent_2510 and its answer 2511
            return Frame{request.id + 1, request.room, request.body};
        default: return std::nullopt;
    }
}

bool DatagramRelay::Start(int port) {
    // A second Start would otherwise leak the open socket and keep sending to clients of the
    // earlier port.
    Stop();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        Stop();
        return false;
    }
    port_ = ntohs(a.sin_port);
    return true;
}

void DatagramRelay::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    clients_.clear();
}

void DatagramRelay::SendTo(const sockaddr_in& to, const std::string& bytes) const {
    sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void DatagramRelay::Serve() {
    for (;;) {
        char buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(fd_, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) return;
        const std::string bytes(buf, static_cast<size_t>(n));
        bool known = false;
        for (const sockaddr_in& c : clients_)
            known |= c.sin_addr.s_addr == from.sin_addr.s_addr && c.sin_port == from.sin_port;
        // The ninth sender onwards is not remembered: it still gets its own echoes, but no battle
        // datagrams.
        if (!known && clients_.size() < 8) clients_.push_back(from);
        if (bytes[0] == 2) {
            // The sender was added above, so it normally hears its own battle datagram too.
            for (const sockaddr_in& c : clients_) SendTo(c, bytes);
            ++relayed_;
        } else if (bytes[0] == 1) {
            SendTo(from, bytes);
        } else {
            game::ProtocolPlayerUDPPacket_250 connect;
            if (connect.ParsePartialFromString(bytes) && connect.ntype() == 1) SendTo(from, bytes);
        }
    }
}

}  // namespace peer

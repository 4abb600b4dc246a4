#pragma once
// The game server's part in a room battle, as the peer plays it: a control event (1039), a
// monster step (2500) and a monster appearance (2510) go back to every game connection, the
// sender's too, as their answers (1040, 2501, 2511) with the same fields; and on the peer's
// datagram port, battle datagrams go to every client the port has heard from.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peer/PeerCodec.h"

namespace peer {

// The answer every game connection gets for a request, or nothing for a request that is not
// relayed. The bodies carry the same fields under the answer's id.
std::optional<Frame> RoomRelay(const Frame& request);

class DatagramRelay {
public:
    ~DatagramRelay() { Stop(); }
    // Binds 127.0.0.1; port 0 picks a free one. False when the port cannot be had.
    bool Start(int port);
    void Stop();
    int fd() const { return fd_; }
    int port() const { return port_; }
    // Reads what waits on the port: battle datagrams (type byte 2) go to every client heard
    // from; a heartbeat echo (type byte 1) and a connect message go back to their sender.
    void Serve();
    int relayed() const { return relayed_; }

private:
    void SendTo(const sockaddr_in& to, const std::string& bytes) const;
    int fd_ = -1, port_ = 0;
    std::vector<sockaddr_in> clients_;
    int relayed_ = 0;
};

}  // namespace peer

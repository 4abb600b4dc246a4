#pragma once
// The one socket table of the process and one pass of the network loop: wait for readiness, read
// frames into the receive queue, write the frame in progress, move the next request into an idle
// stream socket.
#include <netinet/in.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/Utility.h"

class KXSocket;

struct socket_info {
    enum Phase { kHeader, kBody, kSkip, kReady };

    int descriptor = -1;  // -1 = free slot
    bool threadOwned = false;  // its network thread closes it, never the table
    bool inRead = false;
    bool inWrite = false;
    bool disconnectReported = false;

    int writeLength = 0;
    int writePosition = 0;
    buffer_data writeBuffer;

    Phase phase = kHeader;
    unsigned char header[12] = {};
    int headerCount = 0;
    uint32_t messageId = 0;
    uint32_t roomWord = 0;
    uint32_t bodyLength = 0;
    uint32_t bodyPosition = 0;  // bytes received, or skipped while skipping
    buffer_data bodyBuffer;
};

class NetMsgEvent {
public:
    static constexpr int kSlots = 32;
    static constexpr long kWaitNanos = 200000;  // 200 µs

    static NetMsgEvent* sharedShareEvent();

    int init() { return 0; }
    // Closes every socket the table owns, forgets the ones threads own, and empties the table.
    void Clear();
    in_addr_t SetServerAddr(const std::string& ip, int port);

    // 0 registered; -1 for a negative descriptor or when every slot is taken.
    int register_handler(KXSocket* s, bool threadOwned = false);
    int unregister_handler(int fd);
    int delete_handler(KXSocket*) { return 0; }
    void netrun() {}
    socket_info* getSocket(int fd);

    // Queues a copy of an already framed request; -1 (nothing queued) for a negative descriptor
    // or a full send queue.
    static int SetSocketWrite(int fd, const std::string& frame);

    // Battle datagrams, sent on nUDPSockfd while nUseUdpProtocol is set. Mode 1: the game server
    // only; any other mode: the server, then every occupied seat with a datagram address.
    int SetUdpSocketWrite(int fd, const std::string& datagram, int mode);
    int SendSocketUDPPacket(in_addr_t address, int port, const void* bytes, int length);
    // The game server's datagram address from strGameServer.
    sockaddr_in GameServerDatagramAddress();

    int event_handler();

    int netRead(socket_info* s);
    int netWrite(socket_info* s);
    int parse_packet(socket_info* s);  // 0 delivered, 1 dropped, 2 receive queue full (kept)

    static void ResetSocketReadData(socket_info* s);
    static void ResetWriteData(socket_info* s);
    static void ResetSocketData(socket_info* s);

    int registeredCount();

    // The stream read the frame reader uses; ::recv unless replaced (the frame fuzzer feeds bytes).
    using ReceiveFunction = long (*)(int fd, void* buffer, unsigned long length, int flags);
    static void SetReceiveFunction(ReceiveFunction fn);

private:
    NetMsgEvent() = default;
    void freeSlot(socket_info& s);
    void handleReadFailure(socket_info& s);
    void handleWriteFailure(socket_info& s);
    void reportDisconnect(socket_info& s);
    void drainDatagrams(int fd);
    void feed(int fd);

    socket_info slots_[kSlots];
    sockaddr_in serverAddr_{};
    int serverAddrSet_ = 0;
    std::mutex mutex_;
    char scratch_[64 * 1024];  // skipped bodies and drained datagrams, used under the mutex
};

#pragma once
// The one socket table of the process and one pass of the network loop: wait for readiness, read
// frames into the receive queue, write the frame in progress, move the next request into an idle
// stream socket.
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Utility.h"
#include "net/MessageQueue.h"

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
    // The queue record the body is received into, made when the header is accepted and handed to the
    // receive queue as it stands, so the body is never copied again.
    std::unique_ptr<_MessageBuffer> record;

    // Bytes read from the socket ahead of the frame being split; one read takes a burst of frames.
    // Frames whole in a shared read get bodies pointing into its block; a block still pointed into
    // is never read into again (the next read takes another).
    static constexpr uint32_t kReadAhead = ReadBlock::kBytes;
    ReadBlockRef readAhead;
    uint32_t aheadStart = 0, aheadEnd = 0;
    bool shareAhead = false;
};

class NetMsgEvent {
public:
    static constexpr int kSlots = 32;
    static constexpr long kWaitNanos = 200000;  // 200 µs
    // A pass that waits until a socket is ready or a wake comes (a queued request, a table or run-flag
    // change, a stop or a reset). While a frame or a disconnect waits for room in the receive queue
    // the pass waits kWaitNanos instead.
    static constexpr long kUntilWoken = -1;
    static constexpr int kWokenCapMs = 1000;  // the longest wait even so, should a wake never come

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

    int event_handler() { return event_handler(kWaitNanos); }
    int event_handler(long waitNanos);

    // True while a disconnect event waits for room in the receive queue; the thread that saw the
    // connection fail keeps passing until it is pushed.
    bool disconnectPending();

    int netRead(socket_info* s);
    int netWrite(socket_info* s);
    int parse_packet(socket_info* s);  // 0 delivered, 1 dropped, 2 receive queue full (kept)
    // Reads the datagram socket's waiting datagrams into the datagram inbox; the heartbeat's
    // echoes end here.
    void parse_udp_packet(socket_info* s);
    static constexpr int kDatagramsPerPass = 64;
    // A read of at least kShareFrom bytes is shared while no more than kSharedBlocks blocks are in
    // memory: held frames pin a bounded number of blocks, and a small read (often a single frame,
    // perhaps held long) is copied out instead of pinning 64 KiB.
    static constexpr long kShareFrom = 16 * 1024;
    static constexpr int kSharedBlocks = 16;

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
    void clearLocked();
    void handleReadFailure(socket_info& s);
    void handleWriteFailure(socket_info& s);
    void reportDisconnect(socket_info& s);
    void pushPendingDisconnect();
    void serveRead(socket_info& s, bool readable);
    int step(socket_info& s, bool& mayReceive);
    long receiveAhead(socket_info& s);
    _MessageBuffer* frameRecord(uint32_t id);
    _MessageBuffer* takeComplete(socket_info& s);
    int splitWhole(socket_info& s, _MessageBuffer** out, int n);
    void feed(int fd);

    socket_info slots_[kSlots];
    sockaddr_in serverAddr_{};
    int serverAddrSet_ = 0;
    bool disconnectPending_ = false;
    // Frames split in one pass go to the receive queue together, at most this many under one lock.
    static constexpr int kBatchFrames = 64;
    // Spare records taken from the pool a batch at a time, for the frames split next.
    _MessageBuffer* spare_[kBatchFrames] = {};
    int spareCount_ = 0;
    std::mutex mutex_;
    char scratch_[1024];  // the datagram being read, used under the mutex
};

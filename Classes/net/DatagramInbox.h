#pragma once
// The hand-over of received battle datagrams from the game network thread to the main thread.
// The network thread only receives and decodes; who sent a datagram is judged on the main thread,
// where the room record and the game server's address may be read. Bounded: when the main thread
// falls behind, the newest datagrams are dropped (the stream path carries every event anyway).
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Protocol/Packing.h"

struct Datagram {
    enum Kind {
        kEcho,     // type byte 1: the game server's echo of the heartbeat datagram
        kControl,  // type byte 2 and a body that parses: a battle control event
        kOther,    // anything else: a bare server message, a peer's position word or noise
    };
    Kind kind = kOther;
    uint32_t address = 0;  // the sender, network order
    int port = 0;          // the sender's port, host order
    std::string bytes;     // as received, at most kMaxBytes
    wire::ControlEvent event;  // kControl only
};

// The longest datagram the receiver reads; the rest of a longer one is cut off.
constexpr int kMaxDatagramBytes = 512;

// Decodes a datagram as received from a sender.
Datagram DecodeDatagram(const char* bytes, size_t length, const sockaddr_in& from);

class DatagramInbox {
public:
    static constexpr size_t kCapacity = 500;
    static DatagramInbox& Shared();

    // False (dropped) when kCapacity datagrams already wait.
    bool Push(Datagram d);
    std::vector<Datagram> TakeAll();
    void Clear();
    size_t Count();

private:
    std::mutex mutex_;
    std::deque<Datagram> waiting_;
};

// Senders the main thread accepts: the game server's datagram address, or the address and port the
// room record holds for a seat.
bool FromGameServer(const Datagram& d);
bool FromSeat(const Datagram& d, int seat);

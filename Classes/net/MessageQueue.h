#pragma once
// The fixed-size queues between the main thread and the network threads, the queued record, and
// the local events the network code raises about its own state.
#include <mutex>
#include <string>

#include "net/FrameBody.h"

// One queued record. Made by its producer (new or TakeRecord), released with its body by its
// consumer (delete or ReturnRecord). A received frame's body may point into the block it was read
// into (see FrameBody): it stays valid for as long as the record lives.
struct _MessageBuffer {
    int kind = 0;   // see MessageKind
    int id = 0;     // wire id of a received frame, a local event id, or 0 for a queued request
    int param = 0;  // used by some local events
    FrameBody body;
};

enum MessageKind {
    kMessageFrame = 0,         // a received frame or a queued request
    kMessageServerDatagram = 1,
    kMessagePeerDatagram = 2,
    // Raised by this process only: a frame from the wire can never carry this kind, so a server
    // cannot fake "login accepted" or a disconnect by sending a frame under a local-event id.
    kMessageLocalEvent = 3,
};

enum LocalEventId {
    kLocalLoginAccepted = 1,
    kLocalLoginRefused = 4,
    kLocalRegisterResult = 5,
    kLocalGameConnected = 10,
    kLocalGameDisconnected = 100,
    kLocalLoginConnected = 150,
    kLocalRegisterConnected = 151,
    kLocalOneKeyConnected = 152,
};

// The event's name for logs ("login-accepted"), "unknown" for any other id.
const char* LocalEventName(int id);

class SafeQueue {
public:
    static constexpr int kSlots = 500;

    SafeQueue() = default;
    ~SafeQueue();  // forgets the items without releasing them (program exit)
    SafeQueue(const SafeQueue&) = delete;
    SafeQueue& operator=(const SafeQueue&) = delete;

    // 0 when stored; -1 when full or item is null (the item stays with its producer).
    int push(_MessageBuffer* item);
    // Keeps room for up to n items for one producer, so that a burst goes in under one lock: other
    // pushes see the queue that much fuller until pushReserved. Returns the room kept (0 when full).
    int reserve(int n);
    // Stores items[0..count) in order (count <= kept, the room reserve returned) and gives back the
    // rest of the room kept.
    void pushReserved(_MessageBuffer* const* items, int count, int kept);
    // The oldest item, or null when none waits.
    _MessageBuffer* get();
    // Releases every waiting item and empties the queue.
    void clear();
    int count() const;
    int writeIndex() const;
    int readIndex() const;

private:
    void store(_MessageBuffer* item);  // under the lock, with room
    struct Slot {
        unsigned char used = 0;
        _MessageBuffer* item = nullptr;
    };
    Slot slots_[kSlots];
    int count_ = 0;
    int reserved_ = 0;  // count_ + reserved_ <= kSlots
    int write_ = 0;
    int read_ = 0;
    mutable std::mutex mutex_;
};

extern SafeQueue game_send_queue_data;
extern SafeQueue game_recv_queue_data;
extern SafeQueue game_event_queue_data;

// Spent records kept for reuse with their bodies' storage, so a burst of received frames costs no
// allocation per frame. A record taken here belongs to its taker alone, exactly as one made with
// new: it goes through the queues the same way, and whoever is done with it either deletes it or
// hands it back. The pool holds only records handed back, under its own lock.
_MessageBuffer* TakeRecord(int kind, int id);  // kind and id set, param 0, body empty
// Up to n spare records under one lock, each reset as TakeRecord's (kind and id 0); how many.
int TakeRecords(_MessageBuffer** out, int n);
void ReturnRecord(_MessageBuffer* record);     // null is ignored; deleted when the pool is full
int PooledRecordCount();

// Pushes a local event on the receive queue; false (record released) when the queue is full.
bool PushLocalEvent(int id, int param = 0, const std::string& body = std::string());

// Empties the three queues, releasing what waits in them.
void ResetMessageQueues();

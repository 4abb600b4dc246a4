#pragma once
// The fixed-size queues between the main thread and the network threads, the queued record, and
// the local events the network code raises about its own state.
#include <atomic>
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

// A bounded queue of records in push order. Producers take turns under the lock. Readers do too,
// unless the queue has one reader (the receive queue, read by the main thread): then get takes no
// lock, and get, clear and the reader's index belong to that one thread.
class SafeQueue {
public:
    static constexpr int kSlots = 500;
    enum Readers { kManyReaders, kOneReader };

    explicit SafeQueue(Readers readers = kManyReaders) : oneReader_(readers == kOneReader) {}
    ~SafeQueue();  // forgets the items without releasing them (program exit)
    SafeQueue(const SafeQueue&) = delete;
    SafeQueue& operator=(const SafeQueue&) = delete;

    // 0 when stored; -1 when full or item is null (the item stays with its producer).
    int push(_MessageBuffer* item);
    // Keeps room for up to n items for one producer, so that a burst goes in under one lock: other
    // pushes see the queue that much fuller until pushReserved. Returns the room kept (0 when full).
    int reserve(int n);
    // Stores items[0..count) in order (count <= kept, the room reserve returned; null items are
    // passed over) and gives back the rest of the room kept.
    void pushReserved(_MessageBuffer* const* items, int count, int kept);
    // The oldest item, or null when none waits.
    _MessageBuffer* get();
    // Releases every waiting item and empties the queue.
    void clear();
    int count() const;
    int writeIndex() const;
    int readIndex() const;

private:
    int waitingLocked() const;          // items pushed and not yet taken; under the lock
    void store(_MessageBuffer* item);   // under the lock, with room
    _MessageBuffer* take();             // by the one reader, or under the lock
    // A slot is free while its item is null. The reader empties a slot before it counts the item
    // taken, and a producer fills one only once it has seen that count (release / acquire), so the
    // reader needs no lock to see an item whole or to give its slot back.
    struct Slot {
        std::atomic<_MessageBuffer*> item{nullptr};
    };
    const bool oneReader_;
    Slot slots_[kSlots];
    // The producers' side, under the lock: count = pushed_ - popped_, count + reserved_ <= kSlots.
    mutable std::mutex mutex_;
    unsigned pushed_ = 0;
    int reserved_ = 0;
    int write_ = 0;
    // The reader's side, on a line of its own.
    alignas(64) std::atomic<unsigned> popped_{0};
    std::atomic<int> read_{0};
};

extern SafeQueue game_send_queue_data;
extern SafeQueue game_recv_queue_data;
extern SafeQueue game_event_queue_data;

// Spent records kept for reuse with their bodies' storage, so a burst of received frames costs no
// allocation per frame. A record taken here belongs to its taker alone, exactly as one made with
// new: it goes through the queues the same way, and whoever is done with it either deletes it or
// hands it back. A thread keeps the first records it hands back for itself and passes the rest to
// a pool shared under its own lock, a batch at a time; a taker uses its own first. The read block
// holds of bodies handed back are counted off together too: by the time the last other body of the
// block is handed back, or at the thread's next hand-back (one block per thread at most).
_MessageBuffer* TakeRecord(int kind, int id);  // kind and id set, param 0, body empty
// Up to n spare records, each reset as TakeRecord's (kind and id 0); how many.
int TakeRecords(_MessageBuffer** out, int n);
void ReturnRecord(_MessageBuffer* record);     // null is ignored; deleted when the pool is full
// The records the calling thread could take: the shared pool's and its own.
int PooledRecordCount();

// Pushes a local event on the receive queue; false (record released) when the queue is full.
bool PushLocalEvent(int id, int param = 0, const std::string& body = std::string());

// Empties the three queues, releasing what waits in them.
void ResetMessageQueues();

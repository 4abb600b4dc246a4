#include "net/MessageQueue.h"

#include <algorithm>
#include <vector>

SafeQueue game_send_queue_data;
SafeQueue game_recv_queue_data(SafeQueue::kOneReader);
SafeQueue game_event_queue_data;

SafeQueue::~SafeQueue() {
    for (auto& s : slots_) s.item.store(nullptr, std::memory_order_relaxed);
}

int SafeQueue::waitingLocked() const {
    return static_cast<int>(pushed_ - popped_.load(std::memory_order_acquire));
}

int SafeQueue::push(_MessageBuffer* item) {
    if (!item) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (waitingLocked() + reserved_ >= kSlots) return -1;
    store(item);
    return 0;
}

void SafeQueue::store(_MessageBuffer* item) {
    if (write_ >= kSlots) write_ = 0;
    slots_[write_].item.store(item, std::memory_order_release);
    ++pushed_;
    ++write_;
}

int SafeQueue::reserve(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int kept = std::max(0, std::min(n, kSlots - waitingLocked() - reserved_));
    reserved_ += kept;
    return kept;
}

void SafeQueue::pushReserved(_MessageBuffer* const* items, int count, int kept) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count && i < kept; ++i)
        if (items[i]) store(items[i]);
    reserved_ -= kept;
}

_MessageBuffer* SafeQueue::take() {
    const int r = read_.load(std::memory_order_relaxed);
    const int at = r >= kSlots ? 0 : r;
    Slot& s = slots_[at];
    _MessageBuffer* item = s.item.load(std::memory_order_acquire);
    if (!item) return nullptr;
    s.item.store(nullptr, std::memory_order_relaxed);
    read_.store(at + 1, std::memory_order_relaxed);
    // Only now may a producer see the slot free and fill it again.
    popped_.store(popped_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return item;
}

_MessageBuffer* SafeQueue::get() {
    if (oneReader_) return take();
    std::lock_guard<std::mutex> lock(mutex_);
    return take();
}

void SafeQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : slots_) delete s.item.exchange(nullptr, std::memory_order_relaxed);
    pushed_ = 0;
    write_ = 0;
    read_.store(0, std::memory_order_relaxed);
    popped_.store(0, std::memory_order_release);
}

int SafeQueue::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitingLocked();
}

int SafeQueue::writeIndex() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_;
}

int SafeQueue::readIndex() const { return read_.load(std::memory_order_relaxed); }

namespace {

// A full burst of answers in flight; bodies beyond kKeptBodyBytes give their storage back at once.
constexpr size_t kPooledRecords = 128;
constexpr size_t kKeptBodyBytes = 16 * 1024;
// Records a thread hands back are kept by that thread first, and go to the shared pool this many at
// a time, so a burst handed back one by one takes the pool's lock twice, not once per record.
constexpr int kThreadRecords = 32;

struct RecordPool {
    std::mutex mutex;
    std::vector<_MessageBuffer*> spare;
    RecordPool() { spare.reserve(kPooledRecords); }
    ~RecordPool() {
        for (_MessageBuffer* m : spare) delete m;
    }
};

RecordPool& recordPool() {
    static RecordPool pool;
    return pool;
}

struct ThreadRecords {
    _MessageBuffer* spare[kThreadRecords];
    int count = 0;
    // Holds of one read block, given back by bodies of records this thread handed back and counted
    // off the block together: at once when no more than one other hold is left (the socket's, as a
    // rule, which may then read into the block again), else at a later hand-back.
    ReadBlock* block = nullptr;
    int holds = 0;

    ~ThreadRecords() {  // the thread ends: what it kept goes with it
        letBlockGo();
        while (count > 0) delete spare[--count];
    }
    // Moves what the shared pool has room for into it; true when room is left here.
    bool handOn() {
        RecordPool& pool = recordPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        while (count > 0 && pool.spare.size() < kPooledRecords) pool.spare.push_back(spare[--count]);
        return count < kThreadRecords;
    }
    void keepHold(ReadBlock* b) {
        if (b != block) {
            letBlockGo();
            block = b;
        }
        ++holds;
    }
    void letBlockGo() {
        if (block) block->release(holds);
        block = nullptr;
        holds = 0;
    }
};

thread_local ThreadRecords tRecords;

}  // namespace

int TakeRecords(_MessageBuffer** out, int n) {
    int taken = 0;
    ThreadRecords& own = tRecords;
    while (taken < n && own.count > 0) out[taken++] = own.spare[--own.count];
    if (taken < n) {
        RecordPool& pool = recordPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        while (taken < n && !pool.spare.empty()) {
            out[taken++] = pool.spare.back();
            pool.spare.pop_back();
        }
    }
    return taken;  // each was reset when handed back
}

_MessageBuffer* TakeRecord(int kind, int id) {
    _MessageBuffer* m = nullptr;
    if (TakeRecords(&m, 1) == 0) return new _MessageBuffer{kind, id, 0, {}};
    m->kind = kind;
    m->id = id;
    return m;
}

void ReturnRecord(_MessageBuffer* record) {
    if (!record) return;
    ThreadRecords& own = tRecords;
    if (ReadBlock* b = record->body.detachBlock()) own.keepHold(b);
    // Checked at every hand-back, so the last body of a burst lets its block go with it.
    if (own.block && own.block->holders() - own.holds <= 1) own.letBlockGo();
    if (record->body.capacity() > kKeptBodyBytes || (own.count == kThreadRecords && !own.handOn())) {
        delete record;
        return;
    }
    record->body.clear();
    record->kind = record->id = record->param = 0;
    own.spare[own.count++] = record;
}

int PooledRecordCount() {
    RecordPool& pool = recordPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return static_cast<int>(pool.spare.size()) + tRecords.count;
}

bool PushLocalEvent(int id, int param, const std::string& body) {
    auto* m = new _MessageBuffer{kMessageLocalEvent, id, param, body};
    if (game_recv_queue_data.push(m) == 0) return true;
    delete m;
    return false;
}

void ResetMessageQueues() {
    game_send_queue_data.clear();
    game_recv_queue_data.clear();
    game_event_queue_data.clear();
}

const char* LocalEventName(int id) {
    switch (id) {
        case kLocalLoginAccepted: return "login-accepted";
        case kLocalLoginRefused: return "login-refused";
        case kLocalRegisterResult: return "register-result";
        case kLocalGameConnected: return "game-connected";
        case kLocalGameDisconnected: return "game-disconnected";
        case kLocalLoginConnected: return "login-connected";
        case kLocalRegisterConnected: return "register-connected";
        case kLocalOneKeyConnected: return "one-key-connected";
        default: return "unknown";
    }
}

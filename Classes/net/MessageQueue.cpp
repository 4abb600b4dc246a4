#include "net/MessageQueue.h"

#include <algorithm>
#include <vector>

SafeQueue game_send_queue_data;
SafeQueue game_recv_queue_data;
SafeQueue game_event_queue_data;

SafeQueue::~SafeQueue() {
    for (auto& s : slots_) {
        s.used = 0;
        s.item = nullptr;
    }
}

int SafeQueue::push(_MessageBuffer* item) {
    if (!item) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ + reserved_ >= kSlots) return -1;
    store(item);
    return 0;
}

void SafeQueue::store(_MessageBuffer* item) {
    if (write_ >= kSlots) write_ = 0;
    slots_[write_].item = item;
    slots_[write_].used = 1;
    ++count_;
    ++write_;
}

int SafeQueue::reserve(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int kept = std::max(0, std::min(n, kSlots - count_ - reserved_));
    reserved_ += kept;
    return kept;
}

void SafeQueue::pushReserved(_MessageBuffer* const* items, int count, int kept) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count && i < kept; ++i) store(items[i]);
    reserved_ -= kept;
}

_MessageBuffer* SafeQueue::get() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return nullptr;
    if (read_ >= kSlots) read_ = 0;
    Slot& s = slots_[read_];
    if (!s.used) return nullptr;
    _MessageBuffer* item = s.item;
    s.used = 0;
    s.item = nullptr;
    if (count_ > 0) --count_;
    ++read_;
    return item;
}

void SafeQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : slots_) {
        if (s.used) delete s.item;
        s.used = 0;
        s.item = nullptr;
    }
    count_ = write_ = read_ = 0;
}

int SafeQueue::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

int SafeQueue::writeIndex() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_;
}

int SafeQueue::readIndex() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_;
}

namespace {

// A full burst of answers in flight; bodies beyond kKeptBodyBytes give their storage back at once.
constexpr size_t kPooledRecords = 128;
constexpr size_t kKeptBodyBytes = 16 * 1024;

struct RecordPool {
    std::mutex mutex;
    std::vector<_MessageBuffer*> spare;
    ~RecordPool() {
        for (_MessageBuffer* m : spare) delete m;
    }
};

RecordPool& recordPool() {
    static RecordPool pool;
    return pool;
}

}  // namespace

int TakeRecords(_MessageBuffer** out, int n) {
    int taken = 0;
    {
        RecordPool& pool = recordPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        while (taken < n && !pool.spare.empty()) {
            out[taken++] = pool.spare.back();
            pool.spare.pop_back();
        }
    }
    for (int i = 0; i < taken; ++i) {
        out[i]->kind = out[i]->id = out[i]->param = 0;
        out[i]->body.clear();
    }
    return taken;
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
    record->body.clear();  // a body pointing into a read block lets it go now, not when reused
    if (record->body.capacity() <= kKeptBodyBytes) {
        RecordPool& pool = recordPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.spare.size() < kPooledRecords) {
            pool.spare.push_back(record);
            return;
        }
    }
    delete record;
}

int PooledRecordCount() {
    RecordPool& pool = recordPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return static_cast<int>(pool.spare.size());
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

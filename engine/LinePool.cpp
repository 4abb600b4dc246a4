#include "engine/LinePool.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <vector>

#ifdef ENG_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace eng {

namespace {

constexpr size_t kLine = ActionPool::kLine;
constexpr size_t kBlockBytes = ActionPool::kBlockBytes;
constexpr size_t kMostClasses = NodePool::kLargest / kLine;
static_assert(ActionPool::kLine == NodePool::kLine && ActionPool::kBlockBytes == NodePool::kBlockBytes);
static_assert((kBlockBytes & (kBlockBytes - 1)) == 0, "blocks are found by masking an address");

// A block's header fills its first line; the slots of one class follow.
struct Block {
    uint32_t live = 0;
    uint32_t cls = 0;
};

struct FreeSlot {
    FreeSlot* next;
};

struct Pool {
    FreeSlot* free[kMostClasses] = {};
    std::vector<Block*> blocks;   // the blocks the classes use
    std::vector<Block*> spare;    // empty blocks of chunks still held
    std::vector<char*> chunks;
    uint32_t phase[kMostClasses] = {};  // blocks given to each class so far
    size_t live = 0;
};

// Blocks are cut from chunks of consecutive ones: taken one by one, each aligned block cost the
// heap twice its size, so that the blocks lay every 32 KiB and the actions in them met only half
// of the cache's sets.
constexpr size_t kBlocksPerChunk = 16;
constexpr size_t kChunkBytes = kBlocksPerChunk * kBlockBytes;

template <size_t Lines>
Pool& pool() {
    // Never destroyed: an object a static holds may be freed after the pool would be.
    static Pool* p = new Pool;
    return *p;
}

// Free room is poisoned for the address sanitizer, so a use after free still shows.
#ifdef ENG_POOL_ASAN
void poison(const void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(const void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void poison(const void*, size_t) {}
void unpoison(const void*, size_t) {}
#endif

size_t classOf(size_t bytes) { return (bytes + kLine - 1) / kLine - 1; }
size_t slotBytes(size_t cls) { return (cls + 1) * kLine; }

Block* blockOf(const void* p) {
    return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kBlockBytes - 1));
}

FreeSlot* nextOf(FreeSlot* s) {
    unpoison(s, sizeof *s);
    FreeSlot* n = s->next;
    poison(s, sizeof *s);
    return n;
}

void setNext(FreeSlot* s, FreeSlot* n) {
    unpoison(s, sizeof *s);
    s->next = n;
    poison(s, sizeof *s);
}

Block* takeBlock(Pool& p) {
    if (p.spare.empty()) {
        char* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kBlockBytes)));
        p.chunks.push_back(chunk);
        poison(chunk, kChunkBytes);
        // Handed out from the chunk's start, so that a run of blocks lies in address order.
        for (size_t i = kBlocksPerChunk; i-- > 0;) p.spare.push_back(reinterpret_cast<Block*>(chunk + i * kBlockBytes));
    }
    Block* b = p.spare.back();
    p.spare.pop_back();
    return b;
}

void grow(Pool& p, size_t cls) {
    Block* b = takeBlock(p);
    unpoison(b, sizeof(Block));
    p.blocks.push_back(new (b) Block{0, uint32_t(cls)});
    char* base = reinterpret_cast<char*>(b);
    const size_t size = slotBytes(cls);
    // The first line of an action of two or more lines is the one every step reads: were every
    // block of its class cut alike, those lines would all fall on every second (third, fourth)
    // line, and so on that share of the cache's sets. So the blocks of a class start their slots
    // a line or more later in turn; the turn also moves on every fourth block, as blocks 64 KiB
    // apart meet the same sets of a cache of 1 MiB.
    const uint32_t k = p.phase[cls]++;
    const size_t first = kLine * (1 + (k + (k >> 2)) % (cls + 1));
    // Pushed from the last, so that a run of new actions comes out in address order.
    for (size_t i = (kBlockBytes - first) / size; i-- > 0;) {
        auto* s = reinterpret_cast<FreeSlot*>(base + first + i * size);
        setNext(s, p.free[cls]);
        p.free[cls] = s;
    }
}

}  // namespace

template <size_t Lines>
void* LinePool<Lines>::allocate(size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes, std::align_val_t(kLine));
    Pool& p = pool<Lines>();
    const size_t cls = classOf(bytes);
    if (!p.free[cls]) grow(p, cls);
    FreeSlot* s = p.free[cls];
    p.free[cls] = nextOf(s);
    unpoison(s, slotBytes(cls));
    ++blockOf(s)->live;
    ++p.live;
    return s;
}

template <size_t Lines>
void LinePool<Lines>::deallocate(void* ptr, size_t bytes) {
    if (!ptr) return;
    if (bytes == 0 || bytes > kLargest) {
        ::operator delete(ptr, std::align_val_t(kLine));
        return;
    }
    Pool& p = pool<Lines>();
    const size_t cls = classOf(bytes);
    Block* b = blockOf(ptr);
    assert(b->cls == cls && b->live > 0);
    --b->live;
    --p.live;
    auto* s = static_cast<FreeSlot*>(ptr);
    poison(s, slotBytes(cls));
    setNext(s, p.free[cls]);
    p.free[cls] = s;
}

template <size_t Lines>
void LinePool<Lines>::trim() {
    Pool& p = pool<Lines>();
    auto empty = [](const Block* b) { return b->live == 0; };
    if (std::none_of(p.blocks.begin(), p.blocks.end(), empty)) return;
    // The free lists keep the slots of the blocks that stay, in their order.
    for (size_t cls = 0; cls < Lines; ++cls) {
        FreeSlot* head = nullptr;
        FreeSlot* last = nullptr;
        for (FreeSlot* s = p.free[cls]; s;) {
            FreeSlot* next = nextOf(s);
            if (!empty(blockOf(s))) {
                if (last) setNext(last, s);
                else head = s;
                last = s;
            }
            s = next;
        }
        if (last) setNext(last, nullptr);
        p.free[cls] = head;
    }
    std::erase_if(p.blocks, [&](Block* b) {
        if (!empty(b)) return false;
        poison(b, kBlockBytes);
        p.spare.push_back(b);
        return true;
    });
    // A chunk whose blocks are all spare goes back to the heap.
    auto chunkOf = [](const Block* b, const char* chunk) {
        const char* at = reinterpret_cast<const char*>(b);
        return at >= chunk && at < chunk + kChunkBytes;
    };
    std::erase_if(p.chunks, [&](char* chunk) {
        const auto inChunk = [&](const Block* b) { return chunkOf(b, chunk); };
        if (size_t(std::count_if(p.spare.begin(), p.spare.end(), inChunk)) != kBlocksPerChunk) return false;
        std::erase_if(p.spare, inChunk);
        unpoison(chunk, kChunkBytes);
        ::operator delete(static_cast<void*>(chunk), std::align_val_t(kBlockBytes));
        return true;
    });
}

template <size_t Lines>
size_t LinePool<Lines>::blocksHeld() {
    return pool<Lines>().blocks.size();
}

template <size_t Lines>
size_t LinePool<Lines>::liveCount() {
    return pool<Lines>().live;
}

template class LinePool<4>;
template class LinePool<16>;

}  // namespace eng

#pragma once
// The rooms actions and nodes live in. Actions are made and dropped by the thousand while units
// animate (an idle bob is a sequence of four steps, made again every few frames), and every
// frame's pass reads each running one; a shot's hit makes and drops an effect of several sprites.
// Taken from the general heap they lie scattered, with a header before each and most straddling an
// extra cache line (and a node, aligned to a line, took the heap's slow aligned path and left
// fragments behind). Here each size class is a whole number of 64-byte lines, every object starts
// on a line of its own, and a freed object's room is the next one's of its class. Blocks are cut
// from runs of consecutive ones; at a trim (a purge, a reset) empty blocks leave use, and a run
// goes back to the heap once all of its blocks are empty. Larger objects come from the heap,
// aligned to a line.
// Main thread only, like every engine object.
#include <cstddef>

// Set in address-sanitizer builds: free room is poisoned, and nodes come from the heap.
#if defined(__SANITIZE_ADDRESS__)
#define ENG_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_POOL_ASAN 1
#endif
#endif

namespace eng {

// `Lines`: the largest pooled object, in lines. Each instance is a pool of its own.
template <size_t Lines>
class LinePool {
public:
    static constexpr size_t kLine = 64;
    static constexpr size_t kLargest = Lines * kLine;
    static constexpr size_t kBlockBytes = 16 * 1024;

    // Room for an object of `bytes`, on a line of its own when it is pooled.
    static void* allocate(size_t bytes);
    // `bytes` is the size allocate() was given.
    static void deallocate(void* p, size_t bytes);
    // Takes the blocks no object lives in out of use; runs left wholly empty go back to the heap.
    static void trim();

    // For tests and figures: blocks held, and pooled objects alive.
    static size_t blocksHeld();
    static size_t liveCount();
};

using ActionPool = LinePool<4>;  // every action
using NodePool = LinePool<16>;   // every node of up to 1 KiB

extern template class LinePool<4>;
extern template class LinePool<16>;

}  // namespace eng

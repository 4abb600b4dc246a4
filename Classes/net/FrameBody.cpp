#include "net/FrameBody.h"

#include <ostream>

namespace {
// The last block given back, kept for the next read so that a socket whose frames are still held
// does not allocate one per read.
std::atomic<ReadBlock*> gSpareBlock{nullptr};
std::atomic<int> gLiveBlocks{0};
}  // namespace

int ReadBlock::Live() { return gLiveBlocks.load(std::memory_order_relaxed); }

ReadBlock* ReadBlock::Take() {
    if (ReadBlock* b = gSpareBlock.exchange(nullptr, std::memory_order_acquire)) {
        b->holders_.store(1, std::memory_order_relaxed);
        return b;
    }
    gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return new ReadBlock;
}

void ReadBlock::release(int n) {
    if (holders_.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    if (ReadBlock* old = gSpareBlock.exchange(this, std::memory_order_acq_rel)) {
        gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
        delete old;
    }
}

FrameBody::FrameBody(FrameBody&& o) noexcept
    : own_(std::move(o.own_)), block_(o.block_), view_(o.view_), size_(o.size_) {
    o.block_ = nullptr;
    o.view_ = nullptr;
    o.size_ = 0;
}

FrameBody& FrameBody::operator=(const FrameBody& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
}

FrameBody& FrameBody::operator=(FrameBody&& o) noexcept {
    if (this == &o) return *this;
    dropShared();
    own_ = std::move(o.own_);
    block_ = o.block_;
    view_ = o.view_;
    size_ = o.size_;
    o.block_ = nullptr;
    o.view_ = nullptr;
    o.size_ = 0;
    return *this;
}

FrameBody& FrameBody::operator=(const std::string& s) {
    assign(s.data(), s.size());
    return *this;
}

FrameBody& FrameBody::operator=(std::string&& s) {
    dropShared();
    own_ = std::move(s);
    return *this;
}

void FrameBody::share(ReadBlock* block, const char* p, size_t n) {
    block->hold();  // before the old hold goes: the same block may be shared again
    adopt(block, p, n);
}

void FrameBody::letBlockGo() const { takeBlock()->release(); }

std::string& FrameBody::own() const {
    if (block_) {
        own_.assign(view_, size_);
        dropShared();
    }
    return own_;
}

const std::string& FrameBody::str() const { return own(); }

void FrameBody::assign(const char* p, size_t n) {
    // p may point into this body's own block: copy before the block goes.
    own_.assign(p, n);
    dropShared();
}

void FrameBody::assign(size_t n, char c) {
    dropShared();
    own_.assign(n, c);
}

std::ostream& operator<<(std::ostream& os, const FrameBody& b) { return os << b.view(); }

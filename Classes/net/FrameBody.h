#pragma once
// The body of a queued record. It either owns its bytes (requests, local events, datagrams, a frame
// that came in pieces) or points into the block of a socket's read-ahead that the frame was split
// from, so that a burst of frames read at once is handed on without copying each body. A body that
// points into a block keeps the block alive until the body lets it go; the socket reads into a block
// again only once no body points into it. Read like a std::string; anything that changes a shared
// body, or asks for it as a std::string, first copies it into its own storage.
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// One read's worth of bytes, counted by the socket reading into it and every body pointing into it.
class ReadBlock {
public:
    static constexpr size_t kBytes = 64 * 1024;

    // A block held once (by the caller): the spare one when there is one, else a new one.
    static ReadBlock* Take();
    // Blocks in memory, the spare one included.
    static int Live();
    char* bytes() { return bytes_; }
    void hold(int n = 1) { holders_.fetch_add(n, std::memory_order_relaxed); }
    // Gives back n holds at once. The last release makes the block the spare (or frees it when
    // there is one already).
    void release(int n = 1);
    int holders() const { return holders_.load(std::memory_order_acquire); }
    // True when the caller is the only holder: no body points into the block, so it may be written.
    bool soleHolder() const { return holders_.load(std::memory_order_acquire) == 1; }

private:
    ReadBlock() = default;
    std::atomic<int> holders_{1};
    char bytes_[kBytes];
};

// One hold of a block, given back when this is reset or destroyed.
class ReadBlockRef {
public:
    ReadBlockRef() = default;
    ReadBlockRef(const ReadBlockRef&) = delete;
    ReadBlockRef& operator=(const ReadBlockRef&) = delete;
    ~ReadBlockRef() { reset(); }
    void reset(ReadBlock* b = nullptr) {
        if (block_) block_->release();
        block_ = b;
    }
    ReadBlock* get() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }

private:
    ReadBlock* block_ = nullptr;
};

class FrameBody {
public:
    FrameBody() = default;
    FrameBody(const std::string& s) : own_(s) {}
    FrameBody(std::string&& s) : own_(std::move(s)) {}
    FrameBody(const char* s) : own_(s) {}
    FrameBody(const FrameBody& o) : own_(o.data(), o.size()) {}  // a copy owns its bytes
    FrameBody(FrameBody&& o) noexcept;
    FrameBody& operator=(const FrameBody& o);
    FrameBody& operator=(FrameBody&& o) noexcept;
    FrameBody& operator=(const std::string& s);
    FrameBody& operator=(std::string&& s);
    FrameBody& operator=(const char* s) { return *this = std::string(s); }
    ~FrameBody() { dropShared(); }

    // Points at n bytes of block from p on (inside it), holding the block; the own storage is kept.
    void share(ReadBlock* block, const char* p, size_t n);
    // The same, taking over a hold the caller already counted on the block.
    void adopt(ReadBlock* block, const char* p, size_t n) {
        dropShared();
        own_.clear();
        block_ = block;
        view_ = p;
        size_ = n;
    }
    bool shared() const { return block_ != nullptr; }
    // Empties a shared body and hands its hold of the block to the caller, who releases it;
    // null (and the body unchanged) when it is not shared.
    ReadBlock* detachBlock() { return takeBlock(); }

    const char* data() const { return block_ ? view_ : own_.data(); }
    size_t size() const { return block_ ? size_ : own_.size(); }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return {data(), size()}; }
    // The own storage's capacity (what a pooled record keeps for the next body).
    size_t capacity() const { return own_.capacity(); }

    // The bytes as a std::string; a shared body is copied into its own storage first.
    const std::string& str() const;
    operator const std::string&() const { return str(); }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return std::string(view().substr(pos, n)); }

    char operator[](size_t i) const { return data()[i]; }
    char& operator[](size_t i) { return own()[i]; }
    // Writable bytes; a shared body is copied into its own storage first.
    char* writable() { return own().data(); }

    void clear() {  // lets the block go; the own storage keeps its capacity
        dropShared();
        own_.clear();
    }
    void assign(const char* p, size_t n);
    void assign(size_t n, char c);
    void resize(size_t n) { own().resize(n); }

    friend bool operator==(const FrameBody& a, const FrameBody& b) { return a.view() == b.view(); }
    friend bool operator==(const FrameBody& a, const std::string& b) { return a.view() == std::string_view(b); }
    friend bool operator==(const FrameBody& a, const char* b) { return a.view() == std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& os, const FrameBody& b);

private:
    std::string& own() const;  // copies a shared body into the own storage and lets the block go
    void dropShared() const {
        if (block_) letBlockGo();
    }
    void letBlockGo() const;
    ReadBlock* takeBlock() const {  // forgets the block, keeping its hold for the caller
        ReadBlock* b = block_;
        block_ = nullptr;
        view_ = nullptr;
        size_ = 0;
        return b;
    }

    mutable std::string own_;
    mutable ReadBlock* block_ = nullptr;
    mutable const char* view_ = nullptr;
    mutable size_t size_ = 0;
};

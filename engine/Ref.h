#pragma once
// Reference counting. Factories build an object, run an init that may fail (then null),
// and autorelease it; parents and engine containers retain. The pool drains at frame end,
// so an object released during a frame stays valid until the frame is over.
#include <cassert>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    virtual ~Ref();
    void retain() { ++refs_; }
    // Inline: the frame's action pass holds and lets go of every running action and its node.
    void release() {
        assert(refs_ > 0);
        if (--refs_ == 0) destroy();
    }
    Ref* autorelease();
    unsigned getReferenceCount() const { return refs_; }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    void destroy();  // the last reference went
    unsigned refs_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    // Releases every object added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* r) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    // The batch being released; it and objects_ trade places each drain, so neither regrows from
    // nothing every frame (thousands of objects a battle frame).
    std::vector<Ref*> draining_;
    bool inDrain_ = false;
};

// create() helper: new T, T::init(args...) must return true, then autorelease.
template <class T, class... A>
T* makeRef(A&&... args) {
    T* p = new (std::nothrow) T();
    if (p && p->init(std::forward<A>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Owning smart handle for engine objects held outside the scene graph.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    RefPtr& operator=(RefPtr o) { std::swap(p_, o.p_); return *this; }
    ~RefPtr() { if (p_) p_->release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Calls f on each of a retained copy of `items` until it answers false: f may add or remove
// items, and none of the copy is freed while it runs. A few items (a node's children, a world's
// listeners) are copied on the stack; they are let go in order.
template <class T, class F>
void forEachHeld(const std::vector<T*>& items, F&& f) {
    constexpr size_t kInline = 8;
    const size_t n = items.size();
    if (n > kInline) {
        const std::vector<RefPtr<T>> held(items.begin(), items.end());
        for (const auto& p : held)
            if (!f(p.get())) break;
        return;
    }
    T* held[kInline];
    for (size_t i = 0; i < n; ++i) (held[i] = items[i])->retain();
    for (size_t i = 0; i < n; ++i)
        if (!f(held[i])) break;
    for (size_t i = 0; i < n; ++i) held[i]->release();
}

}  // namespace eng

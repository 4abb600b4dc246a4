#pragma once
// Back-pointers between objects that must not outlive their targets: a handle reads null once
// its target is destroyed, or once the target dropped its handles.
#include <memory>

class HandleTarget {
public:
    HandleTarget() : cell_(std::make_shared<HandleTarget*>(this)) {}
    HandleTarget(const HandleTarget&) = delete;
    HandleTarget& operator=(const HandleTarget&) = delete;
    virtual ~HandleTarget() { *cell_ = nullptr; }

    // Every handle taken so far reads null from now on; handles taken later work again.
    void DropHandles() {
        *cell_ = nullptr;
        cell_ = std::make_shared<HandleTarget*>(this);
    }
    const std::shared_ptr<HandleTarget*>& HandleCell() const { return cell_; }

private:
    std::shared_ptr<HandleTarget*> cell_;
};

// T derives from HandleTarget. Copying a handle copies the link, not the target.
template <class T>
class NodeHandle {
public:
    NodeHandle() = default;
    NodeHandle(T* target) { *this = target; }
    NodeHandle& operator=(T* target) {
        cell_ = target ? static_cast<HandleTarget*>(target)->HandleCell() : nullptr;
        return *this;
    }
    T* get() const { return cell_ && *cell_ ? static_cast<T*>(*cell_) : nullptr; }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { cell_.reset(); }

private:
    std::shared_ptr<HandleTarget*> cell_;
};

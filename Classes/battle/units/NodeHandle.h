#pragma once
// Back-pointers between battle objects that must not outlive their targets: a handle reads null
// once its target is destroyed, or once the target dropped its handles when it left the field.
#include <memory>

#include "engine/Ref.h"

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

// A handle to any node of the field (a decoy, sheep, rope bar or shot): it keeps the node alive
// and reads null once the node has left its parent, so a holder never touches a freed object.
template <class T>
class FieldHandle {
public:
    FieldHandle() = default;
    FieldHandle(T* node) : node_(node) {}
    FieldHandle& operator=(T* node) {
        node_.reset(node);
        return *this;
    }
    T* get() const {
        if (node_ && !node_->getParent()) node_.reset();
        return node_.get();
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { node_.reset(); }

private:
    mutable eng::RefPtr<T> node_;
};

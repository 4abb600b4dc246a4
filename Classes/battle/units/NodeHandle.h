#pragma once
// Links between battle objects that must not outlive their targets: the weak handles of
// ui/HandleTarget.h, and a handle that holds a node of the field while it is on the field.
#include <memory>

#include "ui/HandleTarget.h"
#include "engine/Ref.h"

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

#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

Ref::~Ref() = default;

void Ref::destroy() { delete this; }

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Objects autoreleased by a destructor during the drain wait for the next one.
    if (inDrain_) {
        // A drain from inside a destructor: the outer one owns draining_.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* r : batch) r->release();
        return;
    }
    inDrain_ = true;
    draining_.swap(objects_);
    for (size_t i = 0; i < draining_.size(); ++i) draining_[i]->release();
    draining_.clear();  // keeps its room for the next frame
    inDrain_ = false;
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng

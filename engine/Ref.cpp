#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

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
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng

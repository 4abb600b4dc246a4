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

namespace {
// An emptied list that kept its storage: grown anew every frame, the list made allocations of a
// few kilobytes each frame, and every such allocation sweeps the allocator's lists of freed
// small blocks, which hold as many entries as the frame freed actions.
std::vector<Ref*>& spareList() {
    static std::vector<Ref*> spare;
    return spare;
}
}  // namespace

void AutoreleasePool::drain() {
    // Objects autoreleased by a destructor during the drain wait for the next one.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    objects_.swap(spareList());
    for (Ref* r : batch) r->release();
    batch.clear();
    spareList().swap(batch);
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng

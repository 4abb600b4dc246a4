#pragma once
// Small helpers the widgets share.
#include "engine/Node.h"

namespace eng::widget {

// new T, run an init that may fail (then null), autorelease.
template <class T, class Init>
T* build(Init init) {
    T* t = new T();
    if (!init(t)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

// Widgets refuse touches while they or an ancestor are hidden.
inline bool shownWithAncestors(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Whether a world point falls inside the node's content rectangle.
inline bool containsWorldPoint(const Node* n, const Vec2& world) {
    Vec2 p = n->convertToNodeSpace(world);
    const Size& cs = n->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= cs.width && p.y <= cs.height;
}

}  // namespace eng::widget

#pragma once
// Taps on screens under test: the middle of a node in world space, a touch put down and lifted
// there, and the frame that follows.
#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Node.h"

namespace testsupport {

inline eng::Vec2 NodeCentre(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

inline void TapAt(eng::Vec2 p) {
    eng::Director* d = eng::Director::getInstance();
    d->getEventDispatcher()->touchBegan(1, p);
    d->getEventDispatcher()->touchEnded(1, p);
    d->stepFrames(1);
}

}  // namespace testsupport

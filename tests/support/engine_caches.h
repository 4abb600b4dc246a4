#pragma once
// Empties the engine's picture caches and drains the pool, so one test's frames and textures never
// reach the next.
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace testsupport {
inline void ClearEngineCaches() {
    eng::SpriteFrameCache::getInstance()->removeAll();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
}
}  // namespace testsupport

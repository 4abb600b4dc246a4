#pragma once
// The headless engine as a screen test starts it, and the caches one test must not hand the next.
#include <memory>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace testsupport {
// Empties the engine's picture caches and drains the pool, so one test's frames and textures never
// reach the next.
inline void ClearEngineCaches() {
    eng::SpriteFrameCache::getInstance()->removeAll();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
}

// A headless engine with recording audio, empty caches and no roots or search paths.
inline bool StartHeadlessEngine() {
    if (!eng::initEngineHeadless()) return false;
    eng::Audio::install(std::make_unique<eng::RecordingAudio>());
    ClearEngineCaches();
    eng::FileUtils::getInstance()->reset();
    return true;
}
}  // namespace testsupport

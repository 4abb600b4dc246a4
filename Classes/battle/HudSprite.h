#pragma once
// The tail every HUD sprite factory shares.

// Deletes the new sprite when its base picture did not load (null), else autoreleases it.
template <class T>
T* FinishHudSprite(T* sprite, bool loaded) {
    if (!loaded) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

#pragma once
// The tail every HUD sprite factory shares.
#include "ui/WidgetSupport.h"

// Deletes the new sprite when its base picture did not load (null), else autoreleases it.
template <class T>
T* FinishHudSprite(T* sprite, bool loaded) {
    return ui::keepIfMade(sprite, loaded);
}

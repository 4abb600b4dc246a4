#pragma once
// Small pieces the toolkit's widgets share: touch binding, pictures and window metrics.
#include <functional>

#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace ui {

// One swallowing, one-touch-at-a-time listener on a node, bound to its handlers.
eng::TouchListener* bindTouches(eng::Node* node, std::function<bool(eng::Touch*)> began,
                                std::function<void(eng::Touch*)> moved = {},
                                std::function<void(eng::Touch*)> ended = {});

// A picture from the frame cache or from a file; null when it is missing.
eng::Sprite* picture(const char* name, bool fromFrameCache);

// Adds a picture to a layer at z, placed at pos; false (nothing added) when it is missing.
bool addPicture(eng::Node* layer, const char* name, bool fromFrameCache, const eng::Vec2& pos, int z, int tag = -1);

// Adds an engine menu item, in a menu of its own at pos, to a layer at z; false (nothing added)
// for a null item.
bool addMenuItem(eng::Node* layer, eng::MenuItem* item, const eng::Vec2& pos, int z);

// Takes the window size and visible origin and gives the widget its content size.
void takeWindow(eng::Node* widget, const eng::Size& contentSize, eng::Size& winSize, eng::Vec2& origin);

// A widget made with new: autoreleased when its init succeeded, else deleted and null.
template <class T>
T* keepIfMade(T* widget, bool ok) {
    if (!ok) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

// Every button of a list to its normal picture.
template <class Buttons>
void showAllNormal(const Buttons& buttons) {
    for (auto* b : buttons) b->setButtonStatus(false);
}

}  // namespace ui

/*
 * Sizes the row to its whole picture and holds the dressing callback back until the row enters.
 */
#include "ui/ShownRow.h"

#include <utility>

#include "ui/WidgetSupport.h"

namespace ui {

ShownRow* ShownRow::create(eng::Texture2D* picture, Dress dress) {
    auto* row = new ShownRow;
    const bool made =
        picture ? row->initWithTexture(picture, eng::Rect(0, 0, float(picture->getPixelsWide()), float(picture->getPixelsHigh())))
                : row->init();
    row->dress_ = std::move(dress);
    return keepIfMade(row, made);
}

void ShownRow::onEnter() {
    Sprite::onEnter();
    if (!dress_) return;
    Dress dress = std::move(dress_);
    // A moved-from std::function has no promised state; clearing it stops a second run and makes
    // IsDressed true.
    dress_ = nullptr;
    dress(*this);
}

}  // namespace ui

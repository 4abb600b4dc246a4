#pragma once
// A list row that carries its picture at once and the rest (texts, pictures, buttons) from the
// first time the list shows it. A list of a thousand rows shows a handful; the others cost one
// sprite each until scrolled to.
#include <functional>

#include "engine/Sprite.h"

namespace ui {

class ShownRow : public eng::Sprite {
public:
    using Dress = std::function<void(eng::Sprite& row)>;
    // On `picture` when there is one, else an empty sprite; `dress` runs once, on the first enter.
    static ShownRow* create(eng::Texture2D* picture, Dress dress);
    void onEnter() override;
    bool IsDressed() const { return !dress_; }

private:
    Dress dress_;
};

}  // namespace ui

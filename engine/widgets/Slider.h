#pragma once
// A horizontal slider: a track, an optional fill shown up to the thumb, and a thumb. Touching
// or dragging along the track sets the value; each change is reported once.
#include <functional>

#include "engine/Node.h"

namespace eng {

class Sprite;
class TouchListener;

class Slider : public Node {
public:
    static Slider* create(Sprite* track, Sprite* fill, Sprite* thumb);
    bool initWithSprites(Sprite* track, Sprite* fill, Sprite* thumb);
    ~Slider() override;

    void setMinimumValue(float v);
    void setMaximumValue(float v);
    float getMinimumValue() const { return min_; }
    float getMaximumValue() const { return max_; }
    void setValue(float v);  // clamped; reports a change
    float getValue() const { return value_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Sprite* getThumb() const { return thumb_; }
    std::function<void(Slider*, float)> onValueChanged;

private:
    void place();
    float valueAt(const Vec2& world) const;

    Sprite* track_ = nullptr;
    Sprite* fill_ = nullptr;
    Sprite* thumb_ = nullptr;
    TouchListener* listener_ = nullptr;
    Rect fillRect_;  // the fill's whole picture
    float min_ = 0, max_ = 1, value_ = 0;
    bool enabled_ = true;
};

}  // namespace eng

/*
 * Maps a position along a track to a value in a range, and back. Touches pass through valueAt to
 * setValue, which clamps the value, has place move the thumb and cut the fill, and then reports a
 * difference through onValueChanged. The range setters also end in setValue, because the thumb's
 * place depends on the range even when the value stays the same.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Sprite.h"
#include "engine/widgets/WidgetUtil.h"

namespace eng {

Slider* Slider::create(Sprite* track, Sprite* fill, Sprite* thumb) {
    return widget::build<Slider>([&](Slider* s) { return s->initWithSprites(track, fill, thumb); });
}

bool Slider::initWithSprites(Sprite* track, Sprite* fill, Sprite* thumb) {
    if (!Node::init() || !track || !thumb) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    track_ = track;
    fill_ = fill;
    thumb_ = thumb;
    setContentSize(track->getContentSize());
    track->setAnchorPoint(Vec2(0, 0));
    track->setPosition(Vec2(0, 0));
    addChild(track, 0);
    if (fill) {
        // Saved before place first shrinks the sprite's texture rectangle, so later cuts start
        // from the whole picture.
        fillRect_ = fill->getTextureRect();
        fill->setAnchorPoint(Vec2(0, 0));
        fill->setPosition(Vec2(0, 0));
        addChild(fill, 1);
    }
    addChild(thumb, 2);
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](Touch* t) {
        if (!enabled_) return false;
        if (!widget::shownWithAncestors(this)) return false;
        Vec2 p = convertToNodeSpace(t->getLocation());
        const Size& cs = getContentSize();
        float slack = thumb_->getContentSize().height / 2;  // the thumb may stand above the track
        if (p.x < 0 || p.x > cs.width || p.y < -slack || p.y > cs.height + slack) return false;
        setValue(valueAt(t->getLocation()));
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t) { setValue(valueAt(t->getLocation())); };
    addEventListener(listener_);
    place();
    return true;
}

Slider::~Slider() {
    if (listener_) listener_->release();
}

void Slider::setMinimumValue(float v) {
    min_ = v;
    // The other bound follows to keep min_ <= max_, which std::clamp in setValue needs: minimum 5
    // on a range of 0..1 gives 5..5.
    max_ = std::max(max_, min_);
    setValue(value_);
}

void Slider::setMaximumValue(float v) {
    max_ = v;
    min_ = std::min(min_, max_);
    setValue(value_);
}

void Slider::setValue(float v) {
    v = std::clamp(v, min_, max_);
    if (v == value_) {
        place();
        return;
    }
    value_ = v;
    // The thumb is placed before the callback, so a handler sees the slider already in its new
    // state.
    place();
    if (onValueChanged) onValueChanged(this, value_);
}

float Slider::valueAt(const Vec2& world) const {
    float w = getContentSize().width;
    if (w <= 0) return min_;
    // Points past the ends give the end values. On a track 200 wide with range 10..20, x = 50
    // gives 0.25 and so 12.5.
    float f = std::clamp(convertToNodeSpace(world).x / w, 0.0f, 1.0f);
    return min_ + (max_ - min_) * f;
}

void Slider::place() {
    const Size& cs = getContentSize();
    // An empty range puts the thumb at the left end instead of dividing by zero.
    float f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    thumb_->setPosition(Vec2(cs.width * f, cs.height / 2));
    if (fill_) {
        // The fill shows its picture up to the thumb.
        const Rect& r = fillRect_;
        // Picture and size are cut by the same fraction, so the fill is cropped and not squeezed:
        // 200 wide at 0.25 shows its first 50.
        Rect part(r.origin.x, r.origin.y, r.size.width * f, r.size.height);
        fill_->setTextureRect(part, false, part.size);
        fill_->setContentSize(part.size);
    }
}

}  // namespace eng

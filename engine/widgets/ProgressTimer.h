#pragma once
// A picture shown in part: a bar growing from a midpoint, or a radial sweep clockwise from
// twelve o'clock about the midpoint. Percentage 0..100.
#include <vector>

#include "engine/Actions.h"
#include "engine/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    // Bar: where the bar grows from (0..1 each way); radial: the centre of the sweep.
    void setMidpoint(const Vec2& m);
    const Vec2& getMidpoint() const { return midpoint_; }
    // Bar: how much each axis follows the percentage (1, 0) = horizontal only.
    void setBarChangeRate(const Vec2& r) { rate_ = r; }
    const Vec2& getBarChangeRate() const { return rate_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* s);
    Sprite* getSprite() const { return sprite_; }

    // The filled area in the node's space, as a convex polygon (empty at 0 %).
    std::vector<Vec2> fillPolygon() const;
    void draw(Renderer& r, const Affine& nodeToWorld) override;

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percent_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
};

// Percentage actions for progress timers; on any other node they do nothing.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    bool init(float duration, float from, float to);
    void update(float t) override;

protected:
    float from_ = 0, to_ = 0;
};

class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float to);
    bool init(float duration, float to);
    void startWithTarget(Node* target) override;
};

}  // namespace eng

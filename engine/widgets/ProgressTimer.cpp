/*
 * Draws a sprite's picture cut down to the part a percentage covers, either a box or a fan around
 * the midpoint. fillPolygon turns the percentage into an outline in node space; draw splits that
 * outline into triangles, takes texture coordinates from the sprite's own quad and clips to its
 * bounds. The sprite is retained but not added as a child: it supplies texture and size, while the
 * node supplies colour and opacity. The actions at the end go through setPercentage, so its clamp
 * holds for them too.
 */
#include "engine/widgets/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"
#include "engine/widgets/Clip.h"
#include "engine/widgets/WidgetUtil.h"

namespace eng {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return widget::build<ProgressTimer>([&](ProgressTimer* p) { return p->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* s) {
    // Retaining the new sprite first means that setting the sprite already held cannot drop its
    // last reference.
    if (s) s->retain();
    if (sprite_) sprite_->release();
    sprite_ = s;
    setContentSize(s ? s->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) { percent_ = std::clamp(p, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = Vec2(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
}

std::vector<Vec2> ProgressTimer::fillPolygon() const {
    const Size cs = getContentSize();
    const float alpha = percent_ / 100.0f;
    std::vector<Vec2> unit;  // in 0..1 of the content
    if (alpha <= 0 || cs.width <= 0 || cs.height <= 0) return {};
    if (type_ == Type::Bar) {
        // Each axis spans alpha of its length about the midpoint, pushed back inside 0..1;
        // an axis with no change rate stays whole.
        float lo[2], hi[2];
        const float mid[2] = {midpoint_.x, midpoint_.y}, rate[2] = {rate_.x, rate_.y};
        for (int k = 0; k < 2; ++k) {
            // At 40 % a rate of 1 gives half = 0.2, so a midpoint of 0.5 spans 0.3 to 0.7; a rate
            // of 0 gives half = 0.5, the whole axis.
            float half = ((1 - rate[k]) + alpha * rate[k]) / 2;
            lo[k] = mid[k] - half;
            hi[k] = mid[k] + half;
            // Both ends shift together so the length is kept: midpoint 0 with half 0.2 turns
            // -0.2..0.2 into 0..0.4, a bar growing from the left.
            if (lo[k] < 0) { hi[k] -= lo[k]; lo[k] = 0; }
            if (hi[k] > 1) { lo[k] -= hi[k] - 1; hi[k] = 1; }
            lo[k] = std::max(lo[k], 0.0f);
        }
        unit = {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
    } else {
        // Clockwise from straight up (counter-clockwise when reversed), measured in the picture's
        // own proportions (0..1 each way), cut at its edges.
        const Vec2 c = midpoint_;
        const float sweep = alpha * kTwoPi;
        auto dirAt = [&](float a) { return reverse_ ? Vec2(-std::sin(a), std::cos(a)) : Vec2(std::sin(a), std::cos(a)); };
        // Follows a ray from the midpoint to the nearest side of the unit square. Only sides the
        // ray heads towards are tested, and the threshold keeps near-zero components out of the
        // division.
        auto edgeAt = [&](float a) {
            Vec2 d = dirAt(a);
            float t = 1e9f;
            if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
            if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
            if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
            if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
            return c + d * t;
        };
        // The outline must turn at each corner the sweep has passed, or a straight edge would cut
        // that corner off. A centred quarter sweep passes only (1, 1), giving (0.5, 0.5), (0.5,
        // 1), (1, 1), (1, 0.5).
        std::vector<std::pair<float, Vec2>> corners;
        for (Vec2 k : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
            Vec2 d = k - c;
            if (d.length() < 1e-6f) continue;
            float a = std::atan2(reverse_ ? -d.x : d.x, d.y);
            // atan2 answers in -pi..pi; the sweep counts from 0 to a full turn.
            if (a < 0) a += kTwoPi;
            // A corner exactly at either end of the sweep is left out because edgeAt already
            // yields that point.
            if (a > 0 && a < sweep) corners.emplace_back(a, k);
        }
        std::sort(corners.begin(), corners.end(), [](auto& x, auto& y) { return x.first < y.first; });
        unit.push_back(c);
        unit.push_back(edgeAt(0));
        for (auto& k : corners) unit.push_back(k.second);
        unit.push_back(edgeAt(std::min(sweep, kTwoPi)));
        // Clockwise fans are fine for drawing; keep the order as built.
    }
    std::vector<Vec2> out;
    for (Vec2 u : unit) out.emplace_back(u.x * cs.width, u.y * cs.height);
    return out;
}

void ProgressTimer::draw(Renderer& r, const Affine& nodeToWorld) {
    if (!sprite_) return;
    SpriteQuad q = captureSpriteQuad(sprite_);
    std::vector<Vec2> poly = fillPolygon();
    if (!q.ok || poly.size() < 3) return;
    const Color3B& c = getColor();
    Color4B col{c.r, c.g, c.b, getOpacity()};
    std::vector<Vertex> v;
    // Drawn through the picture's own quad, so the fill never leaves the picture.
    std::vector<Rect> keep{q.bounds()};
    // In a radial fill poly[0] is the midpoint, which sees the whole outline, so the triangle fan
    // holds even past half a turn.
    for (size_t k = 1; k + 1 < poly.size(); ++k)
        for (Vec2 p : {poly[0], poly[k], poly[k + 1]}) v.push_back(Vertex{nodeToWorld.apply(p), col, q.uvAt(p)});
    ClipRenderer clip(r, nodeToWorld.inverse(), keep);
    clip.drawTriangles(q.tex, v.data(), int(v.size()), nullptr, 0);
}

// ---- actions

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    return makeRef<ProgressFromTo>(duration, from, to);
}

bool ProgressFromTo::init(float duration, float from, float to) {
    from_ = from;
    to_ = to;
    return initWithDuration(duration);
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressTo* ProgressTo::create(float duration, float to) { return makeRef<ProgressTo>(duration, to); }

bool ProgressTo::init(float duration, float to) { return ProgressFromTo::init(duration, 0, to); }

// Reads the start value when the action starts, replacing the 0 from init: a timer at 30 sent to
// 80 stands at 55 halfway.
void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    if (auto* p = dynamic_cast<ProgressTimer*>(target)) from_ = p->getPercentage();
}

}  // namespace eng

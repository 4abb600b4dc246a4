/*
 * Draws a node's subtree through a clipping renderer, so that it shows only inside a stencil, or
 * only outside it when inverted. On each visit the stencil becomes rectangles in its own space: a
 * sprite gives its opaque area, any other node its content box. The stencil is retained but not
 * added as a child, so enter, exit and its transform are handled here by hand.
 */
#include "engine/widgets/ClippingNode.h"

#include <cmath>

#include "engine/Sprite.h"
#include "engine/widgets/Clip.h"

namespace eng {

namespace {

// Opaque texels of the quad as rectangles in local space: runs per row, merged downwards
// while a row repeats the one above.
std::vector<Rect> maskRects(const SpriteQuad& q, float threshold) {
    std::vector<Rect> out;
    Rect b = q.bounds();
    // The grid has about one cell per local unit, whatever the texture's resolution: a width of
    // 10.4 gives 10 cells of 1.04 each.
    int w = int(std::lround(b.size.width)), h = int(std::lround(b.size.height));
    if (w <= 0 || h <= 0 || !q.tex) return out;
    auto* tex = const_cast<Texture2D*>(q.tex);
    int tw = tex->getPixelsWide(), th = tex->getPixelsHigh();
    float sx = b.size.width / float(w), sy = b.size.height / float(h);
    std::vector<std::pair<int, int>> prev;
    std::vector<size_t> prevRect;
    for (int row = 0; row < h; ++row) {
        std::vector<std::pair<int, int>> runs;
        int start = -1;
        // Runs one column past the end, where on stays false, to close a run that touches the
        // right edge.
        for (int col = 0; col <= w; ++col) {
            bool on = false;
            if (col < w) {
                Vec2 uv = q.uvAt(Vec2(b.getMinX() + (col + 0.5f) * sx, b.getMinY() + (row + 0.5f) * sy));
                // The clamp keeps a uv of exactly 1 on the last texel instead of one past it.
                int px = std::min(tw - 1, std::max(0, int(uv.x * float(tw))));
                int py = std::min(th - 1, std::max(0, int(uv.y * float(th))));
                float a = float(tex->getPixel(px, py) & 0xffu) / 255.0f;
                // The comparison is strict: at threshold 0 a fully transparent texel is still left
                // out.
                on = a > threshold;
            }
            if (on && start < 0) start = col;
            if (!on && start >= 0) {
                runs.emplace_back(start, col);
                start = -1;
            }
        }
        std::vector<size_t> rects;
        if (runs == prev) {
            // A repeated row makes the rectangles above it taller instead of adding new ones, so
            // three equal rows with one run give one rectangle. They are held as indices because
            // out may reallocate as it grows.
            for (size_t i : prevRect) out[i].size.height += sy;
            rects = prevRect;
        } else {
            for (auto [s, e] : runs) {
                rects.push_back(out.size());
                out.emplace_back(b.getMinX() + float(s) * sx, b.getMinY() + float(row) * sy, float(e - s) * sx, sy);
            }
        }
        prev.swap(runs);
        prevRect.swap(rects);
    }
    return out;
}

// Everything but the given rectangles, which all lie inside frame.
std::vector<Rect> complement(const std::vector<Rect>& keep, const Rect& frame) {
    constexpr float kFar = 1e6f;
    // Four slabs surround the frame. The left and right ones are only as tall as the frame, so no
    // two slabs overlap and nothing is drawn twice.
    std::vector<Rect> out{Rect(-kFar, -kFar, 2 * kFar, frame.getMinY() + kFar),
                          Rect(-kFar, frame.getMaxY(), 2 * kFar, kFar - frame.getMaxY()),
                          Rect(-kFar, frame.getMinY(), frame.getMinX() + kFar, frame.size.height),
                          Rect(frame.getMaxX(), frame.getMinY(), kFar - frame.getMaxX(), frame.size.height)};
    // Inside the frame: per horizontal band of the kept rectangles, the gaps between them.
    std::vector<float> ys{frame.getMinY(), frame.getMaxY()};
    for (const Rect& r : keep) {
        ys.push_back(r.getMinY());
        ys.push_back(r.getMaxY());
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        // No kept rectangle starts or ends inside a band, so testing its middle decides for the
        // whole band.
        float y0 = ys[i], y1 = ys[i + 1], mid = (y0 + y1) / 2;
        // Bands outside the frame are already covered by the slabs.
        if (y1 <= frame.getMinY() || y0 >= frame.getMaxY()) continue;
        std::vector<std::pair<float, float>> spans;
        for (const Rect& r : keep)
            if (r.getMinY() <= mid && r.getMaxY() >= mid) spans.emplace_back(r.getMinX(), r.getMaxX());
        std::sort(spans.begin(), spans.end());
        // x is the right edge covered so far. In a frame from 0 to 10, spans 2..4 and 6..9 leave
        // the gaps 0..2, 4..6 and 9..10. The max keeps x from moving back when spans overlap.
        float x = frame.getMinX();
        for (auto [a, e] : spans) {
            if (a > x) out.emplace_back(x, y0, a - x, y1 - y0);
            x = std::max(x, e);
        }
        if (x < frame.getMaxX()) out.emplace_back(x, y0, frame.getMaxX() - x, y1 - y0);
    }
    return out;
}

}  // namespace

ClippingNode* ClippingNode::create() { return makeRef<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    if (c) c->setStencil(stencil);
    return c;
}

bool ClippingNode::init() { return Node::init(); }

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // Retained before the old stencil is released, in case the old one holds the last reference to
    // the new one.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (running_) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    // The cache is keyed by texture address, which a later texture could reuse, so a new stencil
    // starts with an empty key.
    cachedTex_ = nullptr;
    cachedThreshold_ = -1;
    if (stencil_ && running_) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    // Reverse order of onEnter: the stencil leaves before this node does.
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

std::vector<Rect> ClippingNode::keptRegion() {
    if (!stencil_) return {};
    auto* sprite = dynamic_cast<Sprite*>(stencil_);
    SpriteQuad q = sprite ? captureSpriteQuad(sprite) : SpriteQuad{};
    Rect frame;
    std::vector<Rect> mask;
    if (q.ok) {
        frame = q.bounds();
        // No alpha can exceed 1, so such a threshold means the whole quad and no texels are read.
        if (threshold_ >= 1) {
            mask = {frame};
        } else {
            // The scan samples every cell of the quad, so its result is kept while texture, bounds
            // and threshold stay the same.
            if (q.tex != cachedTex_ || !(frame == cachedBounds_) || threshold_ != cachedThreshold_) {
                cachedMask_ = maskRects(q, threshold_);
                cachedTex_ = q.tex;
                cachedBounds_ = frame;
                cachedThreshold_ = threshold_;
            }
            mask = cachedMask_;
        }
    } else if (!sprite) {
        // A sprite that drew nothing does not get here; its mask stays empty, which hides the
        // children unless inverted.
        const Size& cs = stencil_->getContentSize();
        frame = Rect(0, 0, cs.width, cs.height);
        mask = {frame};
    }
    return inverted_ ? complement(mask, frame) : mask;
}

void ClippingNode::visit(Renderer& r, const Affine& parentToWorld) {
    if (!isVisible()) return;
    if (!stencil_) {
        // Nothing to show through unless inverted.
        if (inverted_) Node::visit(r, parentToWorld);
        return;
    }
    // A stencil point passes through the stencil's transform, then this node's, then the parent's.
    // Without rotation or scale, a stencil at (10, 0) in a node at (100, 50) puts its origin at
    // (110, 50) in the parent.
    Affine stencilToWorld = parentToWorld.concat(getNodeToParentTransform()).concat(stencil_->getNodeToParentTransform());
    // The clip forwards to r, which may itself be the clip of an outer node, so nested regions
    // intersect. It lives only for this visit.
    ClipRenderer clip(r, stencilToWorld.inverse(), keptRegion());
    Node::visit(clip, parentToWorld);
}

}  // namespace eng

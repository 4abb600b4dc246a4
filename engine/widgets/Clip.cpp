/*
 * Cuts triangles on the CPU so that only the parts inside a set of rectangles reach another
 * renderer. Each triangle is mapped into the rectangles' space, trimmed edge by edge, split back
 * into triangles and mapped out again. The rest captures the quad a sprite draws, by handing its
 * draw call a renderer that only records, and then answers uv and bounds queries on it.
 */
#include "engine/widgets/Clip.h"

#include <algorithm>

#include "engine/Sprite.h"

namespace eng {

namespace {

// Position, colour and uv share one t, so a cut edge keeps its texture and tint in place.
Vertex lerp(const Vertex& a, const Vertex& b, float t) {
    auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(float(x) + (float(y) - float(x)) * t + 0.5f); };
    return Vertex{a.pos + (b.pos - a.pos) * t,
                  {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                   mix(a.color.a, b.color.a)},
                  a.uv + (b.uv - a.uv) * t};
}

// Sutherland-Hodgman against one edge: keep where side(p) >= 0.
template <class Side>
void clipEdge(std::vector<Vertex>& poly, Side side) {
    std::vector<Vertex> out;
    out.reserve(poly.size() + 2);
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % poly.size()];
        float sa = side(a.pos), sb = side(b.pos);
        if (sa >= 0) out.push_back(a);
        // Exactly one end is negative here, so sa - sb cannot be zero. With sa = 3 and sb = -1 the
        // cut lies at t = 0.75.
        if ((sa >= 0) != (sb >= 0)) out.push_back(lerp(a, b, sa / (sa - sb)));
    }
    poly.swap(out);
}

}  // namespace

ClipRenderer::ClipRenderer(Renderer& out, const Affine& worldToLocal, std::vector<Rect> keep)
    : out_(out), toLocal_(worldToLocal), toWorld_(worldToLocal.inverse()), keep_(std::move(keep)) {}

void ClipRenderer::drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int* indices, int ni) {
    int count = indices ? ni : nv;
    std::vector<Vertex> outV;
    for (int t = 0; t + 2 < count; t += 3) {
        Vertex tri[3];
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (int k = 0; k < 3; ++k) {
            tri[k] = v[indices ? indices[t + k] : t + k];
            tri[k].pos = toLocal_.apply(tri[k].pos);
            minX = std::min(minX, tri[k].pos.x);
            maxX = std::max(maxX, tri[k].pos.x);
            minY = std::min(minY, tri[k].pos.y);
            maxY = std::max(maxY, tri[k].pos.y);
        }
        for (const Rect& r : keep_) {
            if (maxX <= r.getMinX() || minX >= r.getMaxX() || maxY <= r.getMinY() || minY >= r.getMaxY()) continue;
            // Each rectangle starts again from the whole triangle, so overlapping rectangles would
            // draw their shared area twice.
            std::vector<Vertex> poly(tri, tri + 3);
            if (minX < r.getMinX()) clipEdge(poly, [&](Vec2 p) { return p.x - r.getMinX(); });
            if (maxX > r.getMaxX()) clipEdge(poly, [&](Vec2 p) { return r.getMaxX() - p.x; });
            if (minY < r.getMinY()) clipEdge(poly, [&](Vec2 p) { return p.y - r.getMinY(); });
            if (maxY > r.getMaxY()) clipEdge(poly, [&](Vec2 p) { return r.getMaxY() - p.y; });
            // Fans the convex remainder from corner 0: five corners give three triangles. A
            // polygon clipped away entirely gives none.
            for (size_t k = 1; k + 1 < poly.size(); ++k)
                for (const Vertex* p : {&poly[0], &poly[k], &poly[k + 1]}) {
                    Vertex w = *p;
                    w.pos = toWorld_.apply(w.pos);
                    outV.push_back(w);
                }
        }
    }
    if (!outV.empty()) out_.drawTriangles(tex, outV.data(), int(outV.size()), nullptr, 0);
}

namespace {

class QuadCapture : public Renderer {
public:
    void drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int*, int) override {
        // Only the first draw with four or more vertices counts, and its first four are taken as
        // the corners.
        if (quad.ok || nv < 4) return;
        quad.ok = true;
        quad.tex = tex;
        for (int i = 0; i < 4; ++i) quad.v[i] = v[i];
    }
    Size outputSize() const override { return {}; }
    SpriteQuad quad;
};

}  // namespace

SpriteQuad captureSpriteQuad(Sprite* s) {
    QuadCapture cap;
    // The identity transform keeps the captured corners in the sprite's own space.
    if (s) s->draw(cap, Affine{});
    return cap.quad;
}

Vec2 SpriteQuad::uvAt(Vec2 p) const {
    // Solves d = a * e1 + b * e2 by Cramer's rule. For e1 = (10, 0), e2 = (0, 20) and d = (5, 5),
    // a is 0.5 and b is 0.25. A collapsed quad has no solution and yields corner 0's uv.
    Vec2 e1 = v[1].pos - v[0].pos, e2 = v[3].pos - v[0].pos, d = p - v[0].pos;
    float det = e1.x * e2.y - e1.y * e2.x;
    if (det == 0) return v[0].uv;
    float a = (d.x * e2.y - d.y * e2.x) / det;
    float b = (e1.x * d.y - e1.y * d.x) / det;
    return v[0].uv + (v[1].uv - v[0].uv) * a + (v[3].uv - v[0].uv) * b;
}

Rect SpriteQuad::bounds() const {
    float x0 = v[0].pos.x, y0 = v[0].pos.y, x1 = x0, y1 = y0;
    for (const Vertex& q : v) {
        x0 = std::min(x0, q.pos.x);
        x1 = std::max(x1, q.pos.x);
        y0 = std::min(y0, q.pos.y);
        y1 = std::max(y1, q.pos.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace eng

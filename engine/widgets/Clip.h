#pragma once
// Clipping without a stencil buffer. SDL's renderers have none, and the software renderer
// refuses custom blend modes, so masking by blending is out. Instead the triangles a subtree
// draws are cut on the CPU against the region to keep, given as rectangles in some local space
// (a node's own space); only plain triangles reach the backend, so both backends agree.
#include <vector>

#include "engine/Renderer.h"

namespace eng {

class Sprite;

class ClipRenderer : public Renderer {
public:
    // keep: rectangles in the space that worldToLocal maps into.
    ClipRenderer(Renderer& out, const Affine& worldToLocal, std::vector<Rect> keep);
    void drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int* indices, int ni) override;
    Size outputSize() const override { return out_.outputSize(); }

private:
    Renderer& out_;
    Affine toLocal_, toWorld_;
    std::vector<Rect> keep_;
};

// What a sprite draws, in its own space: texture, the four corners (bl, br, tr, tl) with their
// uvs and the tint. ok is false when the sprite draws nothing.
struct SpriteQuad {
    bool ok = false;
    const Texture2D* tex = nullptr;
    Vertex v[4];
    Vec2 uvAt(Vec2 local) const;  // affine over the quad
    Rect bounds() const;
};
SpriteQuad captureSpriteQuad(Sprite* s);

}  // namespace eng

#pragma once
// What nodes draw with. One primitive: indexed, coloured, optionally textured triangles in
// world (GL) coordinates; the backend flips to screen space. Both backends implement it.
#include <string>

#include "engine/Types.h"

namespace eng {

class Texture2D;

struct Vertex {
    Vec2 pos;       // world coordinates, GL orientation
    Color4B color;  // tint and opacity
    Vec2 uv;        // 0..1 in the texture, v = 0 at the top row
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // tex may be null for solid colour. indices may be null (then vertices are a triangle list).
    virtual void drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int* indices, int ni) = 0;
    // Convenience: a quad given by its four corners (bl, br, tr, tl) and texture rectangle.
    void drawQuad(const Texture2D* tex, const Vec2 corners[4], const Vec2 uvs[4], Color4B color);
    virtual Size outputSize() const = 0;

    // Called as a Texture2D dies, so the backend that made device textures from it can drop them;
    // the backend installs it when it makes its first renderer.
    static void (*textureDying)(const Texture2D* t);
};

}  // namespace eng

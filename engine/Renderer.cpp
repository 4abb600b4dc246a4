/*
 * Turns a quad into two triangles sharing the first and third corners, so quads reach a backend
 * through drawTriangles() too.
 */
#include "engine/Renderer.h"

namespace eng {

void (*Renderer::textureDying)(const Texture2D* t) = nullptr;

void Renderer::drawQuad(const Texture2D* tex, const Vec2 corners[4], const Vec2 uvs[4], Color4B color) {
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], color, uvs[i]};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(tex, v, 4, kIndices, 6);
}

}  // namespace eng

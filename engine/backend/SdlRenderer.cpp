/*
 * Turns the engine's triangles into SDL_RenderGeometry calls, taking each picture's SDL texture
 * from a cache that every renderer keeps for itself. Renderers also register in one shared list,
 * through which the static forgetTexture purges a dying picture from all the caches. Neither list
 * nor caches are locked, so drawing, creating renderers and destroying textures must not overlap
 * across threads.
 */
#include "engine/backend/SdlRenderer.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {

std::vector<SdlRenderer*>& liveRenderers() {
    static std::vector<SdlRenderer*> v;
    return v;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r, const Size& size) : r_(r), size_(size) {
    liveRenderers().push_back(this);
    // Each renderer stores the same static function, so repeating this is harmless; with no
    // renderers left its loop does nothing.
    textureDying = &SdlRenderer::forgetTexture;
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    auto& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // SDL_DestroyRenderer frees its textures too, so the SDL_Renderer must outlive this object.
    for (auto& [tex, sdl] : textures_) SDL_DestroyTexture(sdl);
}

void SdlRenderer::forgetTexture(const Texture2D* t) {
    for (SdlRenderer* r : liveRenderers()) {
        auto it = r->textures_.find(t);
        if (it == r->textures_.end()) continue;
        SDL_DestroyTexture(it->second);
        // Keys are addresses: a stale entry would give a later Texture2D at the same address the
        // old picture.
        r->textures_.erase(it);
    }
}

SDL_Texture* SdlRenderer::textureFor(const Texture2D* t) {
    auto it = textures_.find(t);
    if (it != textures_.end()) return it->second;
    // A failure here or below is not cached, so the next draw tries again.
    SDL_Surface* s = TextureFactory::surface(t);
    if (!s) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, s);
    if (!tex) {
        SDL_Log("render: cannot make a texture: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    textures_[t] = tex;
    return tex;
}

void SdlRenderer::drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int* indices, int ni) {
    if (!v || nv <= 0) return;
    SDL_Texture* sdlTex = nullptr;
    if (tex) {
        sdlTex = textureFor(tex);
        if (!sdlTex) return;  // never draw a missing picture as a solid block
    }
    auto convert = [&](const Vertex& in) {
        // With a height of 600, y = 100 becomes 500.
        return SDL_Vertex{{in.pos.x, size_.height - in.pos.y},
                          {in.color.r, in.color.g, in.color.b, in.color.a},
                          {in.uv.x, in.uv.y}};
    };
    std::vector<SDL_Vertex> out;
    out.reserve(size_t(nv));
    for (int i = 0; i < nv; ++i) out.push_back(convert(v[i]));
    int count = indices ? ni : nv;
    if (indices) {
        // One bad index drops the whole call before anything is drawn.
        for (int i = 0; i < ni; ++i)
            if (indices[i] < 0 || indices[i] >= nv) return;
    }
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    bool ok = true;
    if (software_) {
        // SDL's software renderer turns two triangles that form a rectangle into a plain copy
        // of the texture rectangle, which loses a picture turned by 90°: one triangle per call
        // always takes the exact path.
        for (int t = 0; t + 2 < count; t += 3) {
            SDL_Vertex tri[3];
            for (int k = 0; k < 3; ++k) tri[k] = out[size_t(indices ? indices[t + k] : t + k)];
            // The call stands before `&& ok`, so one refused triangle does not stop the rest.
            ok = SDL_RenderGeometry(r_, sdlTex, tri, 3, nullptr, 0) == 0 && ok;
        }
    } else {
        ok = SDL_RenderGeometry(r_, sdlTex, out.data(), nv, indices, indices ? ni : 0) == 0;
    }
    if (!ok)
        SDL_Log("render: geometry refused: %s", SDL_GetError());
}

}  // namespace eng

#pragma once
// Engine-internal: the one renderer over SDL_Renderer that both backends draw with, and the
// bridge between a Texture2D's CPU picture and the GPU/software textures made from it.
#include <SDL2/SDL.h>  // the full path, so tests without SDL include flags can use this header

#include <string>
#include <unordered_map>

#include "engine/Renderer.h"

namespace eng {

class Texture2D;

struct TextureFactory {
    // Takes ownership of an RGBA32 surface; null (and the surface freed) when it is not one.
    static Texture2D* fromSurface(SDL_Surface* rgba32, const std::string& path);
    static SDL_Surface* surface(const Texture2D* t);
};

// Draws GL-coordinate triangles onto an SDL_Renderer whose output is `size` points high (y is
// flipped). Textures are made from a Texture2D on first use and kept until either dies.
class SdlRenderer : public Renderer {
public:
    SdlRenderer(SDL_Renderer* r, const Size& size);
    ~SdlRenderer() override;
    void drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int* indices, int ni) override;
    Size outputSize() const override { return size_; }
    void setOutputSize(const Size& s) { size_ = s; }
    size_t cachedTextures() const { return textures_.size(); }

    // Called as a Texture2D dies: every live renderer drops what it made from it.
    static void forgetTexture(const Texture2D* t);

private:
    SDL_Texture* textureFor(const Texture2D* t);
    SDL_Renderer* r_;
    Size size_;
    bool software_ = false;
    std::unordered_map<const Texture2D*, SDL_Texture*> textures_;
};

}  // namespace eng

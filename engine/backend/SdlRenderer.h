#pragma once
// Engine-internal: the one renderer over SDL_Renderer that both backends draw with; it makes the
// GPU/software textures from a Texture2D's CPU picture.
#include <SDL2/SDL.h>  // the full path, so tests without SDL include flags can use this header

#include <string>
#include <unordered_map>

#include "engine/Renderer.h"
#include "engine/TextureFactory.h"

namespace eng {

class Texture2D;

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

/*
 * The new texture keeps the SDL surface pointer itself, with no pixel copy, so surface() later
 * gives back the very picture that fromSurface was handed.
 */
#include "engine/TextureFactory.h"

#include <SDL.h>

#include "engine/Sprite.h"

namespace eng {

Texture2D* TextureFactory::fromSurface(SDL_Surface* s, const std::string& path) {
    if (!s) return nullptr;
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || s->w <= 0 || s->h <= 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->w_ = s->w;
    t->h_ = s->h;
    t->path_ = path;
    t->surface_ = s;
    return t;
}

SDL_Surface* TextureFactory::surface(const Texture2D* t) {
    return t ? static_cast<SDL_Surface*>(t->surface_) : nullptr;
}

}  // namespace eng

#pragma once
// Engine-internal: the bridge between a Texture2D and the SDL surface holding its CPU picture,
// for the engine's picture and text makers and the backends that upload it.
#include <string>

struct SDL_Surface;

namespace eng {

class Texture2D;

struct TextureFactory {
    // Takes ownership of an RGBA32 surface; null (and the surface freed) when it is not one.
    static Texture2D* fromSurface(SDL_Surface* rgba32, const std::string& path);
    static SDL_Surface* surface(const Texture2D* t);
};

}  // namespace eng

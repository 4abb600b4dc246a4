#pragma once
// Drawing a picture or an atlas frame by its kind, with cairo, into a region of a surface.
#include <cairo.h>

#include <string>

#include "Kind.h"

namespace artgen {

struct Canvas {
    cairo_t* cr = nullptr;  // origin at the region's top-left, clipped to it
    double w = 0, h = 0;    // the region's size in pixels
    Rgb colour;             // the entry's colour
    Kind kind;
    std::string label;      // text the game itself shows there (may be empty)
};

// Draws `c` by its kind; an unknown kind name is reported by knownKind beforehand.
void drawPicture(Canvas& c);
bool knownKind(const std::string& name);

}  // namespace artgen

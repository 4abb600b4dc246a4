// One drawer per kind. Shapes are antialiased cairo paths; sizes follow the region, so a part
// drawn at twice the size (a boss) keeps its look.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace artgen {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr const char* kFontFace = "WenQuanYi Micro Hei";

// Moves from a at t = 0 to b at t = 1, channel by channel. lighter and darker are the same step
// towards white and black.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb lighter(Rgb c, double t = 0.4) { return mix(c, {1, 1, 1}, t); }
Rgb darker(Rgb c, double t = 0.45) { return mix(c, {0, 0, 0}, t); }
// The weights add up to 1, so the result stays in 0 to 1 like the channels, and ink can compare it
// with one half.
double luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
// What sits on a face of colour `c`: white on dark faces, near-black on light ones.
Rgb ink(Rgb c) { return luma(c) < 0.5 ? Rgb{1, 1, 1} : Rgb{0.08, 0.08, 0.1}; }

void set(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held between zero and half the shorter side, so opposite corners cannot
    // overlap. A 10 by 4 box asked for radius 7 gets 2.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Starts a fresh subpath, otherwise cairo would join the previous point to the first arc with
    // a line. Callers rely on this to gather several shapes into one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// Paints the current path and uses it up. The outline is 0.3 more opaque than the face, up to 1: a
// face at 0.55 gets a line at 0.85. The width is in current units, so it grows with any scale in
// force.
void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width, double alpha = 1) {
    set(cr, fill, alpha);
    cairo_fill_preserve(cr);
    set(cr, line, std::min(1.0, alpha + 0.3));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds to the path without painting, so several circles can share one fill. The new subpath
// prevents a joining line between them.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Text centred at (x, y), `size` pixels high, outlined so it reads on any face.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb fill, Rgb outline) {
    if (s.empty()) return;
    cairo_save(cr);
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // The extents describe the inked box relative to the pen's start, so the bearings are taken
    // off too. With width 20, bearing 2 and x = 50 the pen starts at 38 and the ink runs from 40
    // to 60.
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s.c_str());
    set(cr, outline);
    cairo_set_line_width(cr, std::max(1.0, size / 8));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline goes down first and the fill covers its inner half, so the letters keep their
    // full weight. The path is preserved for that second pass.
    cairo_stroke_preserve(cr);
    set(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A small deterministic hash so frames and ids vary without a random source.
unsigned hashOf(const std::string& s) {
    // Unsigned arithmetic wraps in a defined way, so the same text gives the same value on every
    // run and the pictures do not change between runs.
    unsigned h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// ---------------------------------------------------------------- unit parts
// Every part of a unit is drawn bottom-aligned and centred in the unit's own frame, the way the
// battle stacks them; coordinates here are in that frame at the small unit's scale (60 wide,
// origin at the bottom centre, y up), scaled to the picture.
struct UnitFrame {
    // Moves the context's origin to the bottom centre and turns y upward. There is no destructor
    // to undo this; drawPicture restores the context after the drawer returns.
    cairo_t* cr;
    double s;  // picture pixels per frame unit: a boss's pictures are twice the size
    UnitFrame(Canvas& c, double) : cr(c.cr), s(c.kind.has("boss") ? 2 : 1) {
        cairo_translate(cr, c.w / 2, c.h);
        // The negative factor flips y. A point 26 units up lies 26 pixels above the bottom edge
        // for a small unit and 52 for a boss. Line widths double with it.
        cairo_scale(cr, s, -s);
    }
};

double partScale(const Canvas& c, double smallWidth) { return c.kind.has("boss") ? smallWidth * 2 : smallWidth; }

// The animation frame: the first whole number among the arguments, or 0 when there is none.
// Drawers reduce it modulo their own cycle, so larger numbers repeat the motion in most of them.
int phase(const Canvas& c) { return std::max(0, c.kind.number(0)); }

void drawTracks(Canvas& c) {
    UnitFrame f(c, partScale(c, 56) * 60 / 56);
    cairo_t* cr = f.cr;
    const std::string face = c.kind.facing();
    const Rgb track{0.17, 0.17, 0.19}, tread{0.42, 0.42, 0.44};
    const int ph = phase(c);
    // Left and right share one side view. Up, down and no facing at all get the two tracks seen
    // end on.
    if (face == "left" || face == "right") {
        roundRect(cr, -27, 1, 54, 16, 7);
        fillStroke(cr, track, {0, 0, 0}, 1.2);
        for (int i = 0; i < 5; ++i) {
            circle(cr, -20 + i * 10, 9, 4.2);
            fillStroke(cr, tread, track, 1);
        }
        set(cr, {0.55, 0.55, 0.58});
        for (int i = 0; i < 9; ++i) {
            // The cleats are 6 units apart and move 2 per frame, so after three frames each stands
            // where its neighbour was and the loop closes without a jump.
            double x = -25 + i * 6 + (ph % 3) * 2;
            cairo_rectangle(cr, x, 15, 2, 2);
        }
        cairo_fill(cr);
    } else {
        // Mirrors one track about the centre line: the boxes run from -27 to -15 and from 15 to
        // 27. The cleats alternate between two positions 2 units apart.
        for (int side : {-1, 1}) {
            roundRect(cr, side * 21 - 6, 0.5, 12, 18, 3);
            fillStroke(cr, track, {0, 0, 0}, 1.2);
            set(cr, tread);
            for (int i = 0; i < 4; ++i) cairo_rectangle(cr, side * 21 - 5, 2 + i * 4.2 + (ph % 2) * 2, 10, 1.6);
            cairo_fill(cr);
        }
    }
}

void drawHull(Canvas& c) {
    UnitFrame f(c, partScale(c, 60));
    cairo_t* cr = f.cr;
    const std::string face = c.kind.facing();
    // The body brightens by 0, 6 and 12 percent towards white over three frames, then starts
    // again. The outline comes from the entry's own colour and stays steady.
    const double pulse = (phase(c) % 3) * 0.06;
    Rgb body = lighter(c.colour, pulse);
    if (face == "left" || face == "right") {
        // Seen from the side the hull is a trapezoid, 58 units wide at height 12 and 50 wide at
        // height 30; from the front or back it is a narrower rounded box.
        cairo_move_to(cr, -29, 12);
        cairo_line_to(cr, 29, 12);
        cairo_line_to(cr, 25, 30);
        cairo_line_to(cr, -25, 30);
        cairo_close_path(cr);
    } else {
        roundRect(cr, -16, 6, 32, 28, 5);
    }
    fillStroke(cr, body, darker(c.colour, 0.6), 1.6);
    // a lit top edge gives the hull its volume
    set(cr, lighter(body, 0.45), 0.8);
    if (face == "left" || face == "right") cairo_rectangle(cr, -24, 26, 48, 3);
    else cairo_rectangle(cr, -13, 29, 26, 3);
    cairo_fill(cr);
}

// A band from 12 to 18 units up, overlapping the tops of the tracks, which end at 17 from the side
// and 18.5 from the front. It looks the same for every facing.
void drawSkirt(Canvas& c) {
    UnitFrame f(c, partScale(c, 50) * 60 / 50);
    cairo_t* cr = f.cr;
    roundRect(cr, -24, 12, 48, 6, 2);
    fillStroke(cr, darker(c.colour, 0.3), darker(c.colour, 0.7), 1);
}

// Set on the turret's top, inside the monster head's 36 units of height.
void drawCrownOrSpikes(cairo_t* cr, bool crown) {
    if (crown) {
        cairo_move_to(cr, -9, 29);
        cairo_line_to(cr, -11, 35.5);
        cairo_line_to(cr, -5, 32);
        cairo_line_to(cr, 0, 35.8);
        cairo_line_to(cr, 5, 32);
        cairo_line_to(cr, 11, 35.5);
        cairo_line_to(cr, 9, 29);
        cairo_close_path(cr);
        fillStroke(cr, {1, 0.82, 0.15}, {0.55, 0.35, 0}, 0.8);
        return;
    }
    // Five triangles centred at -10, -5, 0, 5 and 10 go into one path and are painted together.
    // Their tips stop at 35.8, under the 36 unit limit, though the outline adds a little.
    for (int i = 0; i < 5; ++i) {
        double x = -10 + i * 5;
        cairo_move_to(cr, x - 2.2, 30);
        cairo_line_to(cr, x, 35.8);
        cairo_line_to(cr, x + 2.2, 30);
        cairo_close_path(cr);
    }
    fillStroke(cr, {0.88, 0.88, 0.92}, {0.2, 0.2, 0.25}, 0.7);
}

void drawTurret(Canvas& c) {
    UnitFrame f(c, partScale(c, 60) * (c.w < 59 || (c.kind.has("boss") && c.w < 118) ? 60.0 / 56 : 1));
    cairo_t* cr = f.cr;
    const bool boss = c.kind.has("boss");
    // The squash applies only while the circle's path is built. Restoring before fillStroke keeps
    // the outline equally thick all round. The ellipse reaches from 16.25 to 35.75 units up.
    cairo_save(cr);
    cairo_translate(cr, 0, 26);
    cairo_scale(cr, 1, 0.75);
    circle(cr, 0, 0, 13);
    cairo_restore(cr);
    fillStroke(cr, lighter(c.colour, 0.25), darker(c.colour, 0.65), 1.6);
    circle(cr, -3, 29, 3.5);
    fillStroke(cr, lighter(c.colour, 0.6), darker(c.colour, 0.5), 0.8);
    // A boss gets the crown if the kind has that word and spikes otherwise. For a small unit the
    // word has no effect.
    if (boss) drawCrownOrSpikes(cr, c.kind.has("crown"));
}

void drawBarrel(Canvas& c) {
    UnitFrame f(c, partScale(c, 60) * (c.w < 59 || (c.kind.has("boss") && c.w < 118) ? 60.0 / 50 : 1));
    cairo_t* cr = f.cr;
    const std::string face = c.kind.facing();
    // Odd frames pull the barrel back by 2 units and even ones return it, so two frames make a
    // shot.
    const double recoil = (phase(c) % 2) * 2;
    const Rgb steel{0.3, 0.32, 0.36}, rim{0.05, 0.05, 0.07};
    if (face == "left" || face == "right") {
        double dir = face == "left" ? -1 : 1;
        // Mirrors the barrel with dir. Facing right it runs from 6 to 29, or to 27 in recoil;
        // facing left the ends are negative, which is why the rectangle starts at the smaller one.
        double x0 = dir * 6, x1 = dir * (29 - recoil);
        cairo_rectangle(cr, std::min(x0, x1), 21, std::fabs(x1 - x0), 6);
        fillStroke(cr, steel, rim, 1.2);
        // The muzzle block is 5 wide and must end exactly at x1, so facing right it starts 5 units
        // before that point and facing left it starts on it.
        cairo_rectangle(cr, x1 - (dir > 0 ? 5 : 0), 19.5, 5, 9);
        fillStroke(cr, steel, rim, 1.2);
    } else if (face == "up") {
        cairo_rectangle(cr, -3, 22, 6, 7.5 - recoil / 2);
        fillStroke(cr, steel, rim, 1.2);
    } else {
        // Pointing at the viewer, the whole barrel moves up by the recoil, and the flattened
        // circle below marks its open end at the same height.
        cairo_rectangle(cr, -3.5, 4 + recoil, 7, 18);
        fillStroke(cr, steel, rim, 1.2);
        cairo_save(cr);
        cairo_translate(cr, 0, 4 + recoil);
        cairo_scale(cr, 1, 0.6);
        circle(cr, 0, 0, 5);
        cairo_restore(cr);
        fillStroke(cr, steel, rim, 1.2);
    }
}

void drawVisor(Canvas& c) {  // the hero's face: a lit vision slit toward the facing
    UnitFrame f(c, 60 * c.w / 40 * (c.kind.has("boss") ? 0.5 : 1));
    cairo_t* cr = f.cr;
    const std::string face = c.kind.facing();
    double x = face == "left" ? -10 : face == "right" ? 10 : 0;
    // Seen from behind there is no face, so the picture stays as it was handed over.
    if (face == "up") return;
    roundRect(cr, x - 9, 13, 18, 6, 3);
    fillStroke(cr, {0.98, 0.92, 0.35}, {0.2, 0.15, 0}, 1.2);
    set(cr, {1, 1, 1}, 0.9);
    cairo_rectangle(cr, x - 6, 16.5, 5, 1.5);
    cairo_fill(cr);
}

void drawEyes(Canvas& c) {  // a monster's glowing eyes
    UnitFrame f(c, 60 * c.w / 30 * (c.kind.has("boss") ? 0.5 : 1) / 2);
    cairo_t* cr = f.cr;
    const std::string face = c.kind.facing();
    if (face == "up") return;
    double x = face == "left" ? -4 : face == "right" ? 4 : 0;
    for (int side : {-1, 1}) {
        // A side view shows one eye, the one on the facing side: x is -4 - 5 = -9 for left and 4 +
        // 5 = 9 for right.
        if ((face == "left" && side > 0) || (face == "right" && side < 0)) continue;
        circle(cr, x + side * 5, 8, 3.6);
        fillStroke(cr, {1, 0.25, 0.15}, {0.2, 0, 0}, 1);
        // The pupil moves one unit further towards the facing, so the eye looks that way; from the
        // front it stays centred.
        circle(cr, x + side * 5 + (face == "left" ? -1 : face == "right" ? 1 : 0), 8, 1.4);
        set(cr, {1, 1, 0.7});
        cairo_fill(cr);
    }
}

// Works in picture pixels with y down and sizes as fractions of the region, without UnitFrame. The
// word boss therefore changes nothing here.
void drawSheep(Canvas& c) {
    cairo_t* cr = c.cr;
    const std::string face = c.kind.facing();
    const double w = c.w, h = c.h, bob = (phase(c) % 2) * h * 0.03;
    set(cr, {0.15, 0.15, 0.15});
    for (int i = 0; i < 4; ++i) {
        // On odd frames neighbouring legs shift in opposite directions by the bob while body and
        // head rise by it. On even frames the bob is zero and the sheep stands straight.
        double lx = w * (0.3 + 0.13 * i) + ((i % 2) ? bob : -bob);
        cairo_rectangle(cr, lx, h * 0.68, w * 0.05, h * 0.24);
    }
    cairo_fill(cr);
    // Seven puffs on an ellipse and one larger circle in the middle form a single path. Overlaps
    // are filled too, because the circles all run the same way round.
    for (int i = 0; i < 7; ++i) {
        double a = 2 * kPi * i / 7;
        circle(cr, w * 0.5 + std::cos(a) * w * 0.2, h * 0.5 + std::sin(a) * h * 0.16 - bob, h * 0.17);
    }
    circle(cr, w * 0.5, h * 0.5 - bob, h * 0.22);
    fillStroke(cr, {0.97, 0.97, 0.95}, {0.45, 0.45, 0.45}, 1.2);
    // The head moves to the facing side, up for a sheep seen from behind and down for one seen
    // from the front. Without a facing it sits in the middle at the side view's height.
    double hx = face == "left" ? w * 0.2 : face == "right" ? w * 0.8 : w * 0.5;
    double hy = face == "up" ? h * 0.25 : face == "down" ? h * 0.62 : h * 0.42;
    cairo_save(cr);
    cairo_translate(cr, hx, hy - bob);
    cairo_scale(cr, 1, 1.25);
    circle(cr, 0, 0, h * 0.12);
    cairo_restore(cr);
    fillStroke(cr, {0.18, 0.16, 0.16}, {0, 0, 0}, 1);
    if (face != "up") {
        set(cr, {1, 1, 1});
        circle(cr, hx - h * 0.04, hy - bob - h * 0.02, h * 0.025);
        circle(cr, hx + h * 0.04, hy - bob - h * 0.02, h * 0.025);
        cairo_fill(cr);
    }
}

// The side's mark under a unit: a ring on the ground and a pennant that waves over the frames.
void drawFlag(Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    const int ph = phase(c);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.8);
    cairo_scale(cr, 1, 0.42);
    circle(cr, 0, 0, w * 0.44);
    // The scale is dropped before painting, so the flattened ring gets an even 3 pixel line.
    cairo_restore(cr);
    set(c.cr, c.colour, 0.35);
    cairo_fill_preserve(cr);
    set(cr, c.colour, 0.95);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    set(cr, {0.25, 0.2, 0.15});
    cairo_rectangle(cr, w * 0.12, h * 0.06, 2, h * 0.5);
    cairo_fill(cr);
    // Gives -4, 0 or +4 percent of the height over three frames. The two control points take it
    // with opposite signs, so the cloth bends while its corners stay fixed.
    double wave = (ph % 3 - 1) * h * 0.04;
    cairo_move_to(cr, w * 0.12 + 2, h * 0.06);
    cairo_curve_to(cr, w * 0.35, h * 0.02 + wave, w * 0.45, h * 0.14 - wave, w * 0.6, h * 0.12);
    cairo_line_to(cr, w * 0.12 + 2, h * 0.3);
    cairo_close_path(cr);
    fillStroke(cr, c.colour, darker(c.colour, 0.6), 1);
}

// ---------------------------------------------------------------- ground and blocks
// A block stands on its bottom square; a taller picture shows its top face above it.
struct BlockBox {
    double x, y, w, h, top;  // the front face and the height of the top face above it
};
// Splits a picture into a front face at the bottom and whatever height exceeds the width above it.
// A picture 76 wide and 100 high has a 76 by 76 face starting at y = 24; one no higher than wide
// has no top face.
BlockBox blockBox(const Canvas& c) {
    double top = c.h > c.w ? c.h - c.w : 0;
    return {0, top, c.w, c.h - top, top};
}

void topFace(cairo_t* cr, const BlockBox& b, Rgb colour) {
    if (b.top <= 0) return;
    // Reaches 3 pixels into the front face. Callers draw it first, so the front then covers that
    // strip and no gap shows at the seam.
    cairo_rectangle(cr, b.x + 1, 1, b.w - 2, b.top + 2);
    fillStroke(cr, lighter(colour, 0.35), darker(colour, 0.6), 1.5);
}

// Cracks that spread with the damage frame (0 = first crack).
void cracks(cairo_t* cr, const BlockBox& b, int level) {
    if (level < 0) return;
    set(cr, {0.05, 0.04, 0.03}, 0.9);
    cairo_set_line_width(cr, 2);
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // Both count and length grow with the level: level 0 has 3 arms of a quarter of the width,
    // level 2 has 7 arms of 45 percent.
    const int arms = 3 + 2 * level;
    for (int i = 0; i < arms; ++i) {
        double a = 2 * kPi * i / arms + 0.4;
        double len = b.w * (0.25 + 0.1 * level);
        cairo_move_to(cr, cx, cy);
        // The midpoint is pushed 3 pixels sideways, which puts a kink in each arm instead of a
        // straight ray.
        cairo_line_to(cr, cx + std::cos(a) * len * 0.5 + 3, cy + std::sin(a) * len * 0.5);
        cairo_line_to(cr, cx + std::cos(a) * len, cy + std::sin(a) * len);
    }
    cairo_stroke(cr);
}

// Without the word crack the result is -1, which cracks takes as undamaged. The word alone means
// level 0, and a number beside it picks a later level.
int damageLevel(const Canvas& c) { return c.kind.has("crack") ? c.kind.number(0) : -1; }

void drawFloor(Canvas& c) {
    cairo_t* cr = c.cr;
    set(cr, c.colour);
    cairo_paint(cr);
    const double cell = 76;
    for (double y = 0; y < c.h; y += cell)
        for (double x = 0; x < c.w; x += cell) {
            // The hash comes from the cell's corner, so a cell at the same place gets the same
            // shade and specks in every run and in floors of any size.
            unsigned hsh = hashOf(std::to_string(int(x)) + "," + std::to_string(int(y)));
            set(cr, hsh % 2 ? lighter(c.colour, 0.05) : darker(c.colour, 0.05));
            cairo_rectangle(cr, x, y, cell, cell);
            cairo_fill(cr);
            set(cr, darker(c.colour, 0.15), 0.6);
            for (int k = 0; k < 3; ++k) {
                // Different bits of the hash place the three specks. The offsets run from 6 to 69,
                // so a speck of radius 1.6 stays inside its 76 pixel cell.
                double px = x + (hsh >> (k * 5)) % 64 + 6, py = y + (hsh >> (k * 5 + 3)) % 64 + 6;
                circle(cr, px, py, 1.6);
            }
            cairo_fill(cr);
        }
    set(cr, darker(c.colour, 0.12), 0.5);
    cairo_set_line_width(cr, 1);
    // Starting at 0.5 puts a one pixel line on a single pixel column instead of blurring it over
    // two.
    for (double x = 0.5; x < c.w; x += cell) cairo_move_to(cr, x, 0), cairo_line_to(cr, x, c.h);
    for (double y = 0.5; y < c.h; y += cell) cairo_move_to(cr, 0, y), cairo_line_to(cr, c.w, y);
    cairo_stroke(cr);
}

void drawBrick(Canvas& c) {
    cairo_t* cr = c.cr;
    BlockBox b = blockBox(c);
    topFace(cr, b, c.colour);
    // The whole face is filled with mortar first; the joints are simply where no brick is painted
    // over it.
    const Rgb mortar = lighter(c.colour, 0.55);
    set(cr, mortar);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    const int rows = 4;
    const double rh = b.h / rows, bw = b.w / 2;
    for (int r = 0; r < rows; ++r)
        for (int i = -1; i < 3; ++i) {
            // Odd rows shift by half a brick, so the loop starts one brick early to fill the left
            // edge. On a 76 wide face that brick starts at -19 and is cut to run from 0 to 17.5.
            double x = b.x + i * bw + (r % 2 ? bw / 2 : 0);
            double x0 = std::max(b.x, x + 1.5), x1 = std::min(b.x + b.w, x + bw - 1.5);
            // A brick that falls wholly outside the face ends up with no width after clamping, and
            // is skipped.
            if (x1 <= x0) continue;
            roundRect(cr, x0, b.y + r * rh + 1.5, x1 - x0, rh - 3, 1.5);
            set(cr, (r + i) % 2 ? c.colour : darker(c.colour, 0.1));
            cairo_fill(cr);
        }
    cairo_rectangle(cr, b.x + 0.75, b.y + 0.75, b.w - 1.5, b.h - 1.5);
    set(cr, darker(c.colour, 0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cracks(cr, b, damageLevel(c));
}

void drawSteel(Canvas& c) {
    cairo_t* cr = c.cr;
    BlockBox b = blockBox(c);
    topFace(cr, b, c.colour);
    // The gradient runs from corner to corner, light at the top left and dark at the bottom right.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y, b.w, b.y + b.h);
    cairo_pattern_add_color_stop_rgb(g, 0, lighter(c.colour, 0.3).r, lighter(c.colour, 0.3).g, lighter(c.colour, 0.3).b);
    cairo_pattern_add_color_stop_rgb(g, 1, darker(c.colour, 0.3).r, darker(c.colour, 0.3).g, darker(c.colour, 0.3).b);
    roundRect(cr, b.x + 1, b.y + 1, b.w - 2, b.h - 2, 4);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this releases only the one taken at
    // creation. Each pattern in these drawers has to be released in this way.
    cairo_pattern_destroy(g);
    set(cr, darker(c.colour, 0.7));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundRect(cr, b.x + 8, b.y + 8, b.w - 16, b.h - 16, 3);
    set(cr, darker(c.colour, 0.4), 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Puts a rivet near each corner of the front face, never smaller than 2 pixels in radius.
    for (double fx : {0.12, 0.88})
        for (double fy : {0.12, 0.88}) {
            circle(cr, b.x + b.w * fx, b.y + b.h * fy, std::max(2.0, b.w * 0.045));
            fillStroke(cr, lighter(c.colour, 0.5), darker(c.colour, 0.7), 1);
        }
    cracks(cr, b, damageLevel(c));
}

void drawWater(Canvas& c) {  // water, or lava in a hot colour: waves that move with the frame
    cairo_t* cr = c.cr;
    BlockBox b = blockBox(c);
    topFace(cr, b, c.colour);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    set(cr, c.colour);
    cairo_fill(cr);
    // Each frame moves the waves by an eighth of the width, which is half a wave. On a 76 wide
    // face that is 9.5 pixels against a wave of 19.
    const double shift = phase(c) * b.w / 8;
    set(cr, lighter(c.colour, 0.55), 0.9);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int r = 0; r < 4; ++r) {
        double y = b.y + b.h * (0.18 + 0.22 * r);
        cairo_move_to(cr, b.x - b.w / 4 + shift + (r % 2) * 8, y);
        // Each pass adds one crest and one trough, together a quarter of the width, relative to
        // where the last curve ended.
        for (double x = -b.w / 4; x < b.w; x += b.w / 4)
            cairo_rel_curve_to(cr, b.w / 16, -5, b.w / 8, -5, b.w / 8, 0), cairo_rel_curve_to(cr, b.w / 16, 5, b.w / 8, 5, b.w / 8, 0);
        cairo_stroke(cr);
    }
}

void drawGrass(Canvas& c) {  // tufts, half transparent so a unit hidden in them still shows
    cairo_t* cr = c.cr;
    // Gives -2, 0 or 2 pixels over three frames. Only the blade tips use it, so the roots stay
    // still.
    const double sway = (phase(c) % 3 - 1) * 2;
    set(cr, darker(c.colour, 0.2), 0.35);
    roundRect(cr, 2, 2, c.w - 4, c.h - 4, 10);
    cairo_fill(cr);
    for (int i = 0; i < 9; ++i) {
        // Nine tufts in three rows and three columns, with each lower row moved 6 pixels right so
        // the columns do not line up. The integer division i / 3 is the row.
        double x = c.w * (0.12 + 0.38 * (i % 3)) + (i / 3) * 6, y = c.h * (0.3 + 0.28 * (i / 3));
        for (int blade = -2; blade <= 2; ++blade) {
            cairo_move_to(cr, x - 3 + blade * 2, y + 8);
            cairo_curve_to(cr, x + blade * 3, y, x + blade * 3, y, x + blade * 5 + sway, y - 12);
            cairo_curve_to(cr, x + blade * 3 + 1.5, y, x + blade * 3 + 1.5, y, x + 3 + blade * 2, y + 8);
            cairo_close_path(cr);
        }
    }
    set(cr, lighter(c.colour, 0.15), 0.6);
    // All 45 blades are one path, so the transparent colour is laid down once and crossing blades
    // do not darken each other.
    cairo_fill_preserve(cr);
    set(cr, darker(c.colour, 0.5), 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void drawCrate(Canvas& c) {
    cairo_t* cr = c.cr;
    BlockBox b = blockBox(c);
    topFace(cr, b, c.colour);
    const double m = b.w * 0.08;
    cairo_rectangle(cr, b.x + 1, b.y + 1, b.w - 2, b.h - 2);
    fillStroke(cr, c.colour, darker(c.colour, 0.65), 2);
    set(cr, darker(c.colour, 0.35));
    cairo_set_line_width(cr, 1.2);
    for (int i = 1; i < 4; ++i) cairo_move_to(cr, b.x + m, b.y + b.h * i / 4), cairo_line_to(cr, b.x + b.w - m, b.y + b.h * i / 4);
    cairo_stroke(cr);
    // The frame's line is m wide and runs m / 2 inside the edge, so it covers the outer strip
    // exactly. The diagonal board after it reuses the same colour and width.
    cairo_rectangle(cr, b.x + m / 2, b.y + m / 2, b.w - m, b.h - m);
    set(cr, lighter(c.colour, 0.2));
    cairo_set_line_width(cr, m);
    cairo_stroke(cr);
    cairo_move_to(cr, b.x + m, b.y + m);
    cairo_line_to(cr, b.x + b.w - m, b.y + b.h - m);
    cairo_stroke(cr);
    cracks(cr, b, damageLevel(c));
}

void drawTower(Canvas& c) {  // a turret or power tower: a base with a rotating head that glows
    cairo_t* cr = c.cr;
    BlockBox b = blockBox(c);
    topFace(cr, b, darker(c.colour, 0.2));
    // under a top face the base rises to meet it, so the face does not float above the tower
    const double baseTop = b.top > 0 ? b.y : b.y + b.h * 0.35;
    // The height is worked out from baseTop so that the base ends at 97 percent of the face
    // wherever it starts.
    roundRect(cr, b.x + 4, baseTop, b.w - 8, b.y + b.h * 0.97 - baseTop, 6);
    fillStroke(cr, darker(c.colour, 0.25), darker(c.colour, 0.7), 2);
    const double cx = b.w / 2, cy = b.y + b.h * 0.42, r = b.w * 0.3;
    const int ph = phase(c);
    // The barrel turns 45 degrees per frame, starting to the right and going clockwise because y
    // points down. Frame 2 points straight down and frame 8 repeats frame 0.
    const double a = ph * kPi / 4 + (c.kind.number(0) >= 0 ? 0 : kPi / 2);
    cairo_set_line_width(cr, r * 0.45);
    set(cr, {0.25, 0.27, 0.3});
    // Drawn before the head, whose circle then hides the barrel's inner end.
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a) * r * 1.5, cy + std::sin(a) * r * 1.5);
    cairo_stroke(cr);
    circle(cr, cx, cy, r);
    fillStroke(cr, c.colour, darker(c.colour, 0.7), 2);
    circle(cr, cx, cy, r * 0.4);
    set(cr, lighter(c.colour, 0.3 + 0.25 * (ph % 2)));
    cairo_fill(cr);
}

// Serves three kinds and tells them apart by the kind's name, which sets the glow behind the arch
// and the sign on it.
void drawDoor(Canvas& c) {  // doors: an arch; the trial door has a star, monster doors a skull-red glow
    cairo_t* cr = c.cr;
    const std::string which = c.kind.name;
    const double w = c.w, h = c.h;
    cairo_move_to(cr, w * 0.12, h * 0.95);
    cairo_line_to(cr, w * 0.12, h * 0.4);
    // The arc runs from the left over the top to the right. Its radius of 0.38 widths around the
    // middle meets the walls at 0.12 and 0.88, so the outline has no step; the inner arch fits in
    // the same way.
    cairo_arc(cr, w / 2, h * 0.4, w * 0.38, kPi, 2 * kPi);
    cairo_line_to(cr, w * 0.88, h * 0.95);
    cairo_close_path(cr);
    fillStroke(cr, darker(c.colour, 0.25), darker(c.colour, 0.75), std::max(2.0, w * 0.04));
    cairo_move_to(cr, w * 0.24, h * 0.95);
    cairo_line_to(cr, w * 0.24, h * 0.45);
    cairo_arc(cr, w / 2, h * 0.45, w * 0.26, kPi, 2 * kPi);
    cairo_line_to(cr, w * 0.76, h * 0.95);
    cairo_close_path(cr);
    Rgb inner = which == "monsterdoor" ? Rgb{0.55, 0.05, 0.1} : which == "trialdoor" ? Rgb{0.2, 0.35, 0.9} : Rgb{0.1, 0.08, 0.06};
    set(cr, lighter(inner, 0.1 * (phase(c) % 3)));
    cairo_fill(cr);
    if (which == "trialdoor") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h * 0.6);
        // Ten points 36 degrees apart alternate between the outer and inner radius, starting
        // straight up, and make a five-pointed star.
        for (int i = 0; i < 10; ++i) {
            double r = i % 2 ? w * 0.07 : w * 0.16, a = -kPi / 2 + i * kPi / 5;
            if (i == 0) cairo_move_to(cr, std::cos(a) * r, std::sin(a) * r);
            else cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r);
        }
        cairo_close_path(cr);
        fillStroke(cr, {1, 0.9, 0.3}, {0.5, 0.35, 0}, 1);
        cairo_restore(cr);
    } else if (which == "monsterdoor") {
        for (int s : {-1, 1}) {
            circle(cr, w / 2 + s * w * 0.08, h * 0.58, w * 0.05);
            set(cr, {1, 0.85, 0.2});
            cairo_fill(cr);
        }
    }
}

void drawRock(Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    // The outline is a fixed polygon in fractions of the picture, so a stretched region gives a
    // stretched rock. The lighter line after it suggests an edge between two faces.
    cairo_move_to(cr, w * 0.08, h * 0.95);
    cairo_line_to(cr, w * 0.15, h * 0.45);
    cairo_line_to(cr, w * 0.4, h * 0.2);
    cairo_line_to(cr, w * 0.7, h * 0.25);
    cairo_line_to(cr, w * 0.92, h * 0.55);
    cairo_line_to(cr, w * 0.94, h * 0.95);
    cairo_close_path(cr);
    fillStroke(cr, c.colour, darker(c.colour, 0.7), 2.5);
    set(cr, lighter(c.colour, 0.35), 0.8);
    cairo_move_to(cr, w * 0.4, h * 0.25);
    cairo_line_to(cr, w * 0.5, h * 0.55);
    cairo_line_to(cr, w * 0.8, h * 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void drawFlower(Canvas& c) {
    cairo_t* cr = c.cr;
    for (int i = 0; i < 3; ++i) {
        double x = c.w * (0.25 + 0.25 * i), y = c.h * (0.4 + 0.15 * (i % 2));
        // Five petals about 72 degrees apart share one path. Their distances are in pixels, so a
        // larger picture spreads the flowers out without enlarging them.
        for (int p = 0; p < 5; ++p) circle(cr, x + std::cos(p * 1.2566) * 6, y + std::sin(p * 1.2566) * 6, 4.5);
        fillStroke(cr, lighter(c.colour, 0.2), darker(c.colour, 0.5), 1);
        circle(cr, x, y, 3);
        set(cr, {1, 0.85, 0.2});
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------- shots and effects
// A shot: a bright outlined core in a soft halo. The battle turns shot pictures only for the
// side, not for the flight direction, so the picture has no tail that could point the wrong way.
void drawBullet(Canvas& c) {
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    // The core keeps a radius of at least 4.5 pixels so that a tiny shot can still be seen.
    const double r = std::max(4.5, std::min(h, w) * 0.32);
    const double cx = w / 2, cy = h / 2;
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, r * 0.8, cx, cy, std::min(w, h) / 2);
    Rgb t = lighter(c.colour, 0.3);
    cairo_pattern_add_color_stop_rgba(halo, 0, t.r, t.g, t.b, 0.7);
    cairo_pattern_add_color_stop_rgba(halo, 1, t.r, t.g, t.b, 0);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Stretches the halo's shape to the picture's full width but leaves the gradient round, since
    // the source is set after the restore. In a 40 by 20 picture the glow fades out 10 pixels from
    // the centre.
    cairo_scale(cr, w / std::min(w, h), 1);
    circle(cr, 0, 0, std::min(w, h) / 2);
    cairo_restore(cr);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    circle(cr, cx, cy, r);
    fillStroke(cr, c.colour, {0.05, 0.05, 0.05}, 2);
    circle(cr, cx - r * 0.25, cy - r * 0.25, r * 0.4);
    set(cr, {1, 1, 1}, 0.95);
    cairo_fill(cr);
}

// frame 0, 1, ... then the last frame is the one without a number (the animation ends on it).
double progress(const Canvas& c) {
    // Numbers 0, 1 and 2 give one third, two thirds and 1, and no number also gives 1. The ring,
    // burst, sparks and glow all take their stage from this.
    int n = c.kind.number(-1);
    return n < 0 ? 1.0 : (n + 1) / 3.0;
}

void drawRing(Canvas& c) {
    cairo_t* cr = c.cr;
    // The ring widens, fades and thins as it goes. In a 64 pixel picture the radius grows from
    // about 17.5 at frame 0 to about 29.4 at the end.
    const double p = progress(c), r = std::min(c.w, c.h) * (0.18 + 0.28 * p);
    circle(cr, c.w / 2, c.h / 2, r);
    set(cr, c.colour, 1.0 - 0.5 * p);
    cairo_set_line_width(cr, std::max(2.0, std::min(c.w, c.h) * 0.08 * (1.3 - p)));
    cairo_stroke_preserve(cr);
    set(cr, lighter(c.colour, 0.5), 0.25);
    cairo_fill(cr);
}

void drawBurst(Canvas& c) {
    cairo_t* cr = c.cr;
    const double p = progress(c), R = std::min(c.w, c.h) / 2;
    const double cx = c.w / 2, cy = c.h / 2;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R * (0.4 + 0.55 * p));
    Rgb core = lighter(c.colour, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 0, core.r, core.g, core.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.5, c.colour.r, c.colour.g, c.colour.b, 0.9 - 0.3 * p);
    cairo_pattern_add_color_stop_rgba(g, 1, c.colour.r, c.colour.g, c.colour.b, 0);
    const int spikes = 10;
    for (int i = 0; i < 2 * spikes; ++i) {
        // Long and short points alternate, and adding p turns the star a little with every frame.
        // Its size uses the same factor as the gradient, so the long tips reach to where the
        // colour has almost vanished.
        double a = i * kPi / spikes + p, rr = (i % 2 ? 0.5 : 0.95) * R * (0.4 + 0.55 * p);
        if (i == 0) cairo_move_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
        else cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void drawSparks(Canvas& c) {
    cairo_t* cr = c.cr;
    const double p = progress(c), R = std::min(c.w, c.h) / 2;
    const double cx = c.w / 2, cy = c.h / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The word argument sets a tilt between 0 and 0.6 radians, so differently named sparks do not
    // look identical while one name keeps its tilt over all frames.
    unsigned seed = hashOf(c.kind.word("sparks"));
    for (int i = 0; i < 12; ++i) {
        double a = 2 * kPi * i / 12 + (seed % 7) * 0.1;
        // The outer end travels faster than the inner one, so the streaks lengthen as they fly:
        // from 0.27 to 0.5 of R at frame 0, and from 0.6 to 0.9 at the end.
        double r0 = R * (0.1 + 0.5 * p), r1 = R * (0.3 + 0.6 * p);
        cairo_move_to(cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0);
        cairo_line_to(cr, cx + std::cos(a) * r1, cy + std::sin(a) * r1);
    }
    set(cr, darker(c.colour, 0.3), 0.8);
    cairo_set_line_width(cr, std::max(3.0, R * 0.1));
    // A wide dark line stays under the narrow light one, so the streaks show on bright and dark
    // ground. The path must survive the first stroke.
    cairo_stroke_preserve(cr);
    set(cr, lighter(c.colour, 0.6));
    cairo_set_line_width(cr, std::max(1.5, R * 0.05));
    cairo_stroke(cr);
}

void drawGlow(Canvas& c) {
    cairo_t* cr = c.cr;
    // The strength is about 0.95 for frames 0 and 1 and falls to 0.6 on the last, where the sine
    // reaches zero.
    const double p = 0.6 + 0.4 * std::sin(progress(c) * kPi);
    const double cx = c.w / 2, cy = c.h / 2, R = std::min(c.w, c.h) / 2;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R);
    cairo_pattern_add_color_stop_rgba(g, 0, c.colour.r, c.colour.g, c.colour.b, 0.8 * p);
    cairo_pattern_add_color_stop_rgba(g, 1, c.colour.r, c.colour.g, c.colour.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// ---------------------------------------------------------------- HUD
// A translucent white disc filling the picture, so the field shows through; returns its radius.
double translucentDisc(Canvas& c, double fill, double line, double width) {
    // The 2 pixel margin leaves room for the outer half of the outline, which is 1.5 pixels for
    // the widest one used here.
    const double R = std::min(c.w, c.h) / 2 - 2;
    circle(c.cr, c.w / 2, c.h / 2, R);
    set(c.cr, {1, 1, 1}, fill);
    cairo_fill_preserve(c.cr);
    set(c.cr, {1, 1, 1}, line);
    cairo_set_line_width(c.cr, width);
    cairo_stroke(c.cr);
    return R;
}

void drawStickBase(Canvas& c) {
    cairo_t* cr = c.cr;
    const double R = translucentDisc(c, 0.18, 0.55, 3);
    set(cr, {1, 1, 1}, 0.45);
    for (int i = 0; i < 4; ++i) {  // direction marks
        double a = i * kPi / 2;
        cairo_save(cr);
        cairo_translate(cr, c.w / 2 + std::cos(a) * R * 0.78, c.h / 2 + std::sin(a) * R * 0.78);
        // The triangle is drawn pointing right and turned by its own angle, so all four marks
        // point away from the centre.
        cairo_rotate(cr, a);
        cairo_move_to(cr, R * 0.1, 0);
        cairo_line_to(cr, -R * 0.06, -R * 0.09);
        cairo_line_to(cr, -R * 0.06, R * 0.09);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void drawStickKnob(Canvas& c) { translucentDisc(c, 0.45, 0.85, 2.5); }

// Only builds the path; the caller fills it. Restoring the context does not discard a path, so the
// turned triangle survives. Any facing other than left, up or down points right.
void drawArrow(cairo_t* cr, double cx, double cy, double size, const std::string& facing) {
    double a = facing == "left" ? kPi : facing == "up" ? -kPi / 2 : facing == "down" ? kPi / 2 : 0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    cairo_move_to(cr, size * 0.5, 0);
    cairo_line_to(cr, -size * 0.3, -size * 0.45);
    cairo_line_to(cr, -size * 0.3, size * 0.45);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// The glyph a round button or a small button carries, drawn in `fg` inside a box of size `s`.
void glyph(cairo_t* cr, const std::string& which, double cx, double cy, double s, Rgb fg) {
    // The caps, joins and colour set here stay on the context after the call. A name that matches
    // no branch below draws nothing, so an icon with an empty name just has a bare face.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set(cr, fg);
    if (which == "fire") {  // a crosshair
        circle(cr, cx, cy, s * 0.3);
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            double a = i * kPi / 2;
            // The hairs run from 0.18 to 0.45 of the size and so cross the ring at 0.3, leaving a
            // gap around the centre dot.
            cairo_move_to(cr, cx + std::cos(a) * s * 0.18, cy + std::sin(a) * s * 0.18);
            cairo_line_to(cr, cx + std::cos(a) * s * 0.45, cy + std::sin(a) * s * 0.45);
        }
        cairo_stroke(cr);
        circle(cr, cx, cy, s * 0.06);
        cairo_fill(cr);
    } else if (which == "item") {  // a grenade
        circle(cr, cx, cy + s * 0.06, s * 0.26);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - s * 0.08, cy - s * 0.32, s * 0.16, s * 0.12);
        cairo_fill(cr);
    } else if (which == "skill") {  // a lightning bolt
        cairo_move_to(cr, cx + s * 0.08, cy - s * 0.42);
        cairo_line_to(cr, cx - s * 0.22, cy + s * 0.05);
        cairo_line_to(cr, cx - s * 0.01, cy + s * 0.05);
        cairo_line_to(cr, cx - s * 0.1, cy + s * 0.42);
        cairo_line_to(cr, cx + s * 0.22, cy - s * 0.08);
        cairo_line_to(cr, cx + s * 0.02, cy - s * 0.08);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (which == "close" || which == "cancel") {
        cairo_set_line_width(cr, s * 0.14);
        cairo_move_to(cr, cx - s * 0.28, cy - s * 0.28);
        cairo_line_to(cr, cx + s * 0.28, cy + s * 0.28);
        cairo_move_to(cr, cx + s * 0.28, cy - s * 0.28);
        cairo_line_to(cr, cx - s * 0.28, cy + s * 0.28);
        cairo_stroke(cr);
    } else if (which == "ok") {
        cairo_set_line_width(cr, s * 0.14);
        cairo_move_to(cr, cx - s * 0.3, cy);
        cairo_line_to(cr, cx - s * 0.08, cy + s * 0.24);
        cairo_line_to(cr, cx + s * 0.32, cy - s * 0.26);
        cairo_stroke(cr);
    } else if (which == "plus" || which == "minus") {
        cairo_set_line_width(cr, s * 0.14);
        cairo_move_to(cr, cx - s * 0.3, cy);
        cairo_line_to(cr, cx + s * 0.3, cy);
        // A plus is the minus with one more line in the same path, so both have the same bar.
        if (which == "plus") cairo_move_to(cr, cx, cy - s * 0.3), cairo_line_to(cr, cx, cy + s * 0.3);
        cairo_stroke(cr);
    } else if (which == "play" || which == "left" || which == "right" || which == "up" || which == "down") {
        drawArrow(cr, cx, cy, s * 0.7, which == "play" ? "right" : which);
        cairo_fill(cr);
    } else if (which == "gear") {
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, i * kPi / 4);
            // The teeth reach from 0.2 to 0.4 out. The ring drawn next covers 0.2 to 0.32, which
            // joins them and leaves the middle open.
            cairo_rectangle(cr, -s * 0.07, -s * 0.4, s * 0.14, s * 0.2);
            cairo_restore(cr);
        }
        cairo_fill(cr);
        circle(cr, cx, cy, s * 0.26);
        cairo_set_line_width(cr, s * 0.12);
        cairo_stroke(cr);
    } else if (which == "search") {
        circle(cr, cx - s * 0.06, cy - s * 0.06, s * 0.22);
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
        // The handle starts about where the lens outline crosses the diagonal, so the two touch.
        cairo_move_to(cr, cx + s * 0.1, cy + s * 0.1);
        cairo_line_to(cr, cx + s * 0.32, cy + s * 0.32);
        cairo_stroke(cr);
    }
}

void drawRoundButton(Canvas& c) {
    cairo_t* cr = c.cr;
    const double R = std::min(c.w, c.h) / 2 - 2, cx = c.w / 2, cy = c.h / 2;
    // The bright spot sits up and left of the centre, which makes the flat disc look domed.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - R * 0.3, cy - R * 0.3, R * 0.1, cx, cy, R);
    Rgb hi = lighter(c.colour, 0.45), lo = darker(c.colour, 0.2);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, 0.92);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, 0.92);
    circle(cr, cx, cy, R);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, darker(c.colour, 0.65));
    cairo_set_line_width(cr, std::max(2.0, R * 0.06));
    cairo_stroke(cr);
    circle(cr, cx, cy, R * 0.86);
    set(cr, {1, 1, 1}, 0.35);
    cairo_set_line_width(cr, std::max(1.0, R * 0.03));
    cairo_stroke(cr);
    const Rgb fg = ink(c.colour);
    // A label replaces the glyph. Otherwise the first argument must be the glyph's name, because
    // that position is what gets looked up; with no arguments it is the crosshair.
    if (!c.label.empty()) text(cr, c.label, cx, cy, R * 0.9, fg, darker(c.colour, 0.7));
    else glyph(cr, c.kind.first("fire"), cx, cy, R * 1.3, fg);
    // a pressed face (a number argument 1..n) is darker
    if (c.kind.number(0) > 0 && c.kind.has("pressed")) {
        circle(cr, cx, cy, R);
        set(cr, {0, 0, 0}, 0.25);
        cairo_fill(cr);
    }
}

void drawCooldown(Canvas& c) {  // a dark translucent wedge over a round button
    cairo_t* cr = c.cr;
    const double R = std::min(c.w, c.h) / 2 - 2, cx = c.w / 2, cy = c.h / 2;
    int n = c.kind.number(-1);
    // Frames 0 to 3 cover a quarter, a half, three quarters and all of the disc, and no number
    // covers all of it. The clamp below stops higher numbers from passing a full turn.
    double part = n < 0 ? 1.0 : 0.25 * (n + 1);
    cairo_move_to(cr, cx, cy);
    // Starts at the top and grows clockwise, because y points down.
    cairo_arc(cr, cx, cy, R, -kPi / 2, -kPi / 2 + 2 * kPi * std::min(1.0, part));
    cairo_close_path(cr);
    set(cr, {0, 0, 0}, 0.55);
    cairo_fill(cr);
}

void drawRadar(Canvas& c) {
    cairo_t* cr = c.cr;
    roundRect(cr, 1.5, 1.5, c.w - 3, c.h - 3, std::min(c.w, c.h) * 0.08);
    set(cr, {0.05, 0.15, 0.12}, 0.55);
    cairo_fill_preserve(cr);
    set(cr, {0.5, 0.95, 0.7}, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    set(cr, {0.5, 0.95, 0.7}, 0.25);
    cairo_set_line_width(cr, 1);
    for (int i = 1; i < 4; ++i) {
        // The grid lines stop 3 pixels short of the edges so they do not run over the border.
        cairo_move_to(cr, c.w * i / 4, 3), cairo_line_to(cr, c.w * i / 4, c.h - 3);
        cairo_move_to(cr, 3, c.h * i / 4), cairo_line_to(cr, c.w - 3, c.h * i / 4);
    }
    cairo_stroke(cr);
}

void drawSweep(Canvas& c) {
    cairo_t* cr = c.cr;
    const double cx = c.w / 2, cy = c.h / 2, R = std::min(c.w, c.h) / 2;
    cairo_move_to(cr, cx, cy);
    // The wedge opens clockwise from straight up over 0.9 radians, about 52 degrees. It has its
    // tip at the picture's centre, so turning the picture about its middle sweeps it round.
    cairo_arc(cr, cx, cy, R, -kPi / 2, -kPi / 2 + 0.9);
    cairo_close_path(cr);
    set(cr, {0.5, 1, 0.7}, 0.35);
    cairo_fill(cr);
}

void drawDot(Canvas& c) {
    cairo_t* cr = c.cr;
    // The half pixel margin is smaller than half the outline, so on larger dots the edge of the
    // line is cut by the picture.
    circle(cr, c.w / 2, c.h / 2, std::min(c.w, c.h) / 2 - 0.5);
    fillStroke(cr, c.colour, darker(c.colour, 0.6), std::max(0.8, c.w * 0.12));
}

void drawBar(Canvas& c) {  // a bar's fill: a bright glossy strip
    cairo_t* cr = c.cr;
    roundRect(cr, 1.5, 1.5, c.w - 3, c.h - 3, c.h / 3);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
    Rgb hi = lighter(c.colour, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, c.colour.r, c.colour.g, c.colour.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void drawBarFrame(Canvas& c) {  // a bar's frame: a dark slot with a light border
    cairo_t* cr = c.cr;
    roundRect(cr, 1, 1, c.w - 2, c.h - 2, c.h / 3);
    // The slot is 0.7 opaque, and fillStroke raises the border to fully opaque.
    fillStroke(cr, {0.08, 0.08, 0.1}, {0.92, 0.92, 0.85}, std::max(1.5, c.h * 0.12), 0.7);
}

// ---------------------------------------------------------------- digits, buttons, panels, icons
void drawDigit(Canvas& c) {
    // A word wins over a number. The argument 7 is not a word and shows as 7, slash shows as /,
    // and a kind without arguments shows 0.
    const std::string ch = c.kind.word().empty() ? std::to_string(std::max(0, c.kind.number(0))) : c.kind.word();
    const std::string shown = ch == "slash" ? "/" : ch == "plus" ? "+" : ch == "minus" ? "-" : ch;
    text(c.cr, shown, c.w / 2, c.h / 2, c.h * 0.92, c.colour, darker(c.colour, 0.8));
}

void drawDigitSlot(Canvas& c) {
    roundRect(c.cr, 1, 1, c.w - 2, c.h - 2, std::min(c.w, c.h) * 0.2);
    fillStroke(c.cr, {0.1, 0.1, 0.12}, lighter(c.colour, 0.3), 1.2, 0.55);
}

void facePanel(Canvas& c, double radius, double border) {
    cairo_t* cr = c.cr;
    // The inset is half the border plus half a pixel, so the whole line lies inside the picture. A
    // border of 4 puts the path at 2.5 and the line's outer edge at 0.5.
    roundRect(cr, border / 2 + 0.5, border / 2 + 0.5, c.w - border - 1, c.h - border - 1, radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
    Rgb hi = lighter(c.colour, 0.25), lo = darker(c.colour, 0.15);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, darker(c.colour, 0.7));
    cairo_set_line_width(cr, border);
    cairo_stroke(cr);
}

void drawButton(Canvas& c) {
    const double m = std::min(c.w, c.h);
    facePanel(c, m * 0.3, std::max(2.0, m * 0.06));
    const Rgb fg = ink(c.colour);
    const std::string g = c.kind.first();
    if (!c.label.empty()) {
        // Divides the byte length by three to estimate the characters, since common Chinese
        // characters take three bytes in UTF-8. Nine bytes on a 60 by 40 button give min(20, 48 /
        // 3) = 16. The lower limit of one avoids dividing by zero for very short labels.
        double size = std::min(c.h * 0.5, c.w * 0.8 / std::max<size_t>(1, c.label.size() / 3));
        text(c.cr, c.label, c.w / 2, c.h / 2, size, fg, darker(c.colour, 0.75));
    } else if (!g.empty()) {
        glyph(c.cr, g, c.w / 2, c.h / 2, m * 0.75, fg);
    }
    if (c.kind.has("pressed")) {
        // The pressed look is a dark veil over the finished button, so it dims the label or glyph
        // along with the face.
        roundRect(c.cr, 1, 1, c.w - 2, c.h - 2, m * 0.3);
        set(c.cr, {0, 0, 0}, 0.22);
        cairo_fill(c.cr);
    }
}

void drawPanel(Canvas& c) {
    const double m = std::min(c.w, c.h);
    // Limits keep large panels from getting heavy edges and small ones from losing theirs. With a
    // shorter side of 400 the radius is 24 rather than 48 and the border 6 rather than 12; at 50
    // the border is raised from 1.5 to 2.
    facePanel(c, std::min(24.0, m * 0.12), std::max(2.0, std::min(6.0, m * 0.03)));
    cairo_t* cr = c.cr;
    const double inset = std::max(6.0, std::min(16.0, m * 0.06));
    roundRect(cr, inset, inset, c.w - 2 * inset, c.h - 2 * inset, std::min(16.0, m * 0.08));
    set(cr, lighter(c.colour, 0.5), 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (!c.label.empty()) text(cr, c.label, c.w / 2, c.h / 2, std::min(c.h * 0.3, 28.0), ink(c.colour), darker(c.colour, 0.7));
}

void drawBackground(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
    Rgb hi = lighter(c.colour, 0.2), lo = darker(c.colour, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    set(cr, {1, 1, 1}, 0.06);
    // Ten dots fit the shorter side unless that would put them closer than 24 pixels. A 640 pixel
    // side gives a step of 64.
    const double step = std::max(24.0, std::min(c.w, c.h) / 10);
    // Odd rows start half a step in. Both loops run one step past the edge, so dots cut by the
    // right and bottom borders are still drawn.
    for (double y = 0; y < c.h + step; y += step)
        for (double x = (int(y / step) % 2) * step / 2; x < c.w + step; x += step) circle(cr, x, y, step * 0.18);
    cairo_fill(cr);
    if (!c.label.empty()) text(cr, c.label, c.w / 2, c.h / 2, std::min(c.h * 0.25, 64.0), {1, 1, 1}, darker(c.colour, 0.8));
}

void drawIcon(Canvas& c) {  // a framed icon with the item's glyph or first character
    cairo_t* cr = c.cr;
    const double m = std::min(c.w, c.h);
    facePanel(c, m * 0.18, std::max(2.0, m * 0.06));
    roundRect(cr, m * 0.12, m * 0.12, c.w - m * 0.24, c.h - m * 0.24, m * 0.12);
    set(cr, lighter(c.colour, 0.55), 0.35);
    cairo_fill(cr);
    const Rgb fg = ink(c.colour);
    // Unlike the round button there is no fallback glyph, so an icon with neither label nor
    // arguments shows only its frame.
    if (!c.label.empty()) text(cr, c.label, c.w / 2, c.h / 2, m * 0.55, fg, darker(c.colour, 0.75));
    else glyph(cr, c.kind.first(), c.w / 2, c.h / 2, m * 0.7, fg);
}

void drawPortrait(Canvas& c) {  // a framed head and shoulders, with the character's first character
    cairo_t* cr = c.cr;
    const double m = std::min(c.w, c.h);
    facePanel(c, m * 0.15, std::max(2.0, m * 0.05));
    circle(cr, c.w / 2, c.h * 0.42, m * 0.2);
    fillStroke(cr, lighter(c.colour, 0.55), darker(c.colour, 0.6), 1.5);
    cairo_save(cr);
    cairo_translate(cr, c.w / 2, c.h * 0.92);
    cairo_scale(cr, 1, 0.6);
    // The upper half of a flattened circle makes the shoulders. The path is left open, so the fill
    // closes it but no line is drawn along the bottom.
    cairo_arc(cr, 0, 0, m * 0.34, kPi, 2 * kPi);
    cairo_restore(cr);
    fillStroke(cr, lighter(c.colour, 0.35), darker(c.colour, 0.6), 1.5);
    if (!c.label.empty()) text(cr, c.label, c.w * 0.2, c.h * 0.2, m * 0.22, ink(c.colour), darker(c.colour, 0.7));
}

void drawBuilding(Canvas& c) {  // a town building: walls, roof and a door
    cairo_t* cr = c.cr;
    const double w = c.w, h = c.h;
    cairo_rectangle(cr, w * 0.18, h * 0.45, w * 0.64, h * 0.48);
    fillStroke(cr, lighter(c.colour, 0.35), darker(c.colour, 0.7), 2);
    // The roof comes after the walls and reaches down to 0.48, just past their top at 0.45, so it
    // hides the upper edge of the wall.
    cairo_move_to(cr, w * 0.08, h * 0.48);
    cairo_line_to(cr, w * 0.5, h * 0.1);
    cairo_line_to(cr, w * 0.92, h * 0.48);
    cairo_close_path(cr);
    fillStroke(cr, darker(c.colour, 0.15), darker(c.colour, 0.7), 2);
    roundRect(cr, w * 0.42, h * 0.65, w * 0.16, h * 0.28, w * 0.05);
    fillStroke(cr, darker(c.colour, 0.5), darker(c.colour, 0.8), 1.5);
}

void drawLogo(Canvas& c) {  // an emblem: a flat face in its colour, framed, with a lit band at the top
    cairo_t* cr = c.cr;
    const double m = std::min(c.w, c.h);
    // The 4 pixel line is centred 2 pixels in, so it fills the picture's edge exactly without
    // being cut.
    roundRect(cr, 2, 2, c.w - 4, c.h - 4, m * 0.2);
    fillStroke(cr, c.colour, darker(c.colour, 0.7), 4);
    roundRect(cr, m * 0.12, m * 0.08, c.w - m * 0.24, m * 0.1, m * 0.05);
    set(cr, lighter(c.colour, 0.5), 0.8);
    cairo_fill(cr);
    circle(cr, m * 0.2, c.h / 2, m * 0.09);
    circle(cr, c.w - m * 0.2, c.h / 2, m * 0.09);
    fillStroke(cr, lighter(c.colour, 0.4), darker(c.colour, 0.6), 1.5);
}

// A guide mask: the shape of the hole, opaque on clear. The tutorial's veil is an inverted clipping
// node, so the screen stays dark wherever this picture is not.
void drawMask(Canvas& c) {
    cairo_t* cr = c.cr;
    set(cr, {0, 0, 0}, 1.0);
    // The word rect gives a box of 80 percent of each side; otherwise it is a circle across 90
    // percent of the shorter side. The entry's colour and label are not used.
    if (c.kind.has("rect")) roundRect(cr, c.w * 0.1, c.h * 0.1, c.w * 0.8, c.h * 0.8, 8);
    else circle(cr, c.w / 2, c.h / 2, std::min(c.w, c.h) * 0.45);
    cairo_fill(cr);
}

// Needs its own row in the table even though it draws nothing, because drawPicture gives unknown
// names the plain panel.
void drawBlank(Canvas&) {}

void drawOutline(Canvas& c) {  // a selection frame: a border in the entry's colour, clear inside
    cairo_t* cr = c.cr;
    const double width = std::max(2.0, std::min(c.w, c.h) * 0.06);
    // The path is half a line width inside the edge, so the border is not cut off. A 100 by 50
    // picture gets a 3 pixel line at 1.5.
    roundRect(cr, width / 2, width / 2, c.w - width, c.h - width, std::min(c.w, c.h) / 8);
    set(cr, c.colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void drawShadow(Canvas& c) {  // a soft shadow on the ground under a unit
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_translate(cr, c.w / 2, c.h * 0.8);
    cairo_scale(cr, 1, 0.35);
    circle(cr, 0, 0, c.w * 0.42);
    // Back to the plain scale before the fill; the flattened path stays as built.
    cairo_restore(cr);
    set(cr, {0, 0, 0}, 0.3);
    cairo_fill(cr);
}  // a picture the game shows as nothing (an empty placeholder)

// The plain panel: a flat face with a darker one-pixel border.
void drawPlain(Canvas& c) {
    cairo_t* cr = c.cr;
    // Halves on the 0 to 255 scale and rounds down, which matches the integer halving in
    // Painter::panel: 255 becomes 127.
    auto half = [](double v) { return std::floor(v * 255 / 2) / 255; };
    set(cr, {half(c.colour.r), half(c.colour.g), half(c.colour.b)});
    cairo_paint(cr);
    // With two pixels or fewer on a side there is no room inside the border, so the border colour
    // covers the picture.
    if (c.w > 2 && c.h > 2) {
        cairo_rectangle(cr, 1, 1, c.w - 2, c.h - 2);
        set(cr, c.colour);
        cairo_fill(cr);
    }
    if (!c.label.empty()) text(cr, c.label, c.w / 2, c.h / 2, std::min(c.h * 0.6, 20.0), ink(c.colour), darker(c.colour, 0.7));
}

// The single list of kinds, built on first use. A new drawer becomes known to knownKind and
// drawPicture by getting a row here. Several names may share a drawer, as the doors do, and the
// empty name is the plain panel.
const std::map<std::string, std::function<void(Canvas&)>>& drawers() {
    static const std::map<std::string, std::function<void(Canvas&)>> table = {
        {"", drawPlain},
        {"tracks", drawTracks},
        {"hull", drawHull},
        {"skirt", drawSkirt},
        {"turret", drawTurret},
        {"barrel", drawBarrel},
        {"visor", drawVisor},
        {"eyes", drawEyes},
        {"sheep", drawSheep},
        {"flag", drawFlag},
        {"floor", drawFloor},
        {"brick", drawBrick},
        {"steel", drawSteel},
        {"water", drawWater},
        {"grass", drawGrass},
        {"crate", drawCrate},
        {"tower", drawTower},
        {"door", drawDoor},
        {"trialdoor", drawDoor},
        {"monsterdoor", drawDoor},
        {"rock", drawRock},
        {"flower", drawFlower},
        {"bullet", drawBullet},
        {"ring", drawRing},
        {"burst", drawBurst},
        {"sparks", drawSparks},
        {"glow", drawGlow},
        {"stickbase", drawStickBase},
        {"stickknob", drawStickKnob},
        {"roundbutton", drawRoundButton},
        {"cooldown", drawCooldown},
        {"radar", drawRadar},
        {"sweep", drawSweep},
        {"dot", drawDot},
        {"bar", drawBar},
        {"barframe", drawBarFrame},
        {"digit", drawDigit},
        {"digitslot", drawDigitSlot},
        {"button", drawButton},
        {"panel", drawPanel},
        {"background", drawBackground},
        {"icon", drawIcon},
        {"portrait", drawPortrait},
        {"building", drawBuilding},
        {"mask", drawMask},
        {"logo", drawLogo},
        {"blank", drawBlank},
        {"outline", drawOutline},
        {"shadow", drawShadow},
    };
    return table;
}

}  // namespace

// Splits at commas, the first part being the name: hull,left,2 gives hull with the arguments left
// and 2. It does not check the name against the table; knownKind does that.
bool parseKind(const std::string& text, Kind& out) {
    // Clears whatever the caller passed in, so arguments of an earlier kind cannot remain. After a
    // false return, out may hold the parts read before the empty one.
    out = Kind{};
    size_t start = 0;
    bool first = true;
    // Equality is allowed so that a trailing comma is noticed: after hull, the start equals the
    // length, the part is empty and the text is refused.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (part.empty()) return false;
        if (first) out.name = part;
        else out.args.push_back(part);
        first = false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !out.name.empty();
}

// The empty name counts as known, since the plain panel is listed under it.
bool knownKind(const std::string& name) { return drawers().count(name) != 0; }

// Looks up the drawer by name and falls back to the plain panel. The save and restore around the
// call undo the transforms, line caps and colours that drawers leave behind. The current path is
// not part of that state, so a drawer has to use up its own.
void drawPicture(Canvas& c) {
    auto it = drawers().find(c.kind.name);
    cairo_save(c.cr);
    (it == drawers().end() ? drawPlain : it->second)(c);
    cairo_restore(c.cr);
}

}  // namespace artgen

// The steel look of the strategic frame's pages (the hierarchy, research, production,
// options, info and statistics screens; the big map's frame takes its rims and
// rivets), drawn in the title palette's grey and night ramps (picture_kit.h), which
// _SHARED1.PAL and _SHARED2.PAL take their entries from.
#pragma once
#include "datakit/tool/picture_kit.h"

#include <string>

namespace kit {

enum : uint8_t {
    STEEL_NIGHT = TITLE_DARK, // 15 shades
    STEEL_GREY = TITLE_GREY,  // 16 shades
};
// A page screen's own colours lie in 128-191 of its palette file: two ramps of 32
// shades, the low one at 128 and the high one at 160.
constexpr int STEEL_OWN_FIRST = 128, STEEL_OWN_COLOURS = 64, STEEL_OWN_RAMP = 32;
enum : uint8_t { STEEL_OWN_LOW = STEEL_OWN_FIRST, STEEL_OWN_HIGH = STEEL_OWN_FIRST + STEEL_OWN_RAMP };
// A ramp from its darkest colour to its lightest (0-255 a channel).
struct SteelRamp {
    int r0, g0, b0, r1, g1, b1;
};

// A fine grain in 0..1, repeating every two rows: brushed metal.
double steel_grain(int x, int y);
// An ordered-dither pick in the grey (16 shades) or the night ramp (15 shades).
uint8_t steel_grey(double t, int x, int y);
uint8_t steel_night(double t, int x, int y);

// Brushed steel over the rectangle, around the shade base.
void steel_fill(Canvas& c, int x0, int y0, int w, int h, double base);
// A well sunk into the steel: dark inside, darkening by depth from its top row to
// its bottom one, shade on the top and left, light below.
void steel_well(Canvas& c, int x, int y, int w, int h, double depth);
void steel_rivet(Canvas& c, int x, int y);

// The rims of a frame picture (575 x 480): a lit top and left edge, a shaded bottom
// one, seams above and below the content area at (content_x, 8) and one left of it,
// through the bands too or only beside the content (none with a content_x of 0).
void steel_frame_rims(Canvas& c, int content_x, bool seam_through_bands);
// The screen's frame picture (575 x 480): steel bands around the content area at
// (content_x, 8), a seam on its edges and rivets along the top and bottom; with a
// content_x of 0 there is no seam on the left. What lies inside is covered by the
// screen's own pictures.
Canvas steel_frame(double base, int content_x);
// A page's ground: plain steel with a dark last row.
Canvas steel_page(int w, int h);

// The screen's own colours, as its palette file holds them.
std::string steel_own_colours(const SteelRamp& low, const SteelRamp& high);

} // namespace kit

// The installer's pictures, drawn from code: the background, the slides, the pieces
// of its archive and the launcher's icon, in the installer's palette (the background's
// colours 166-255; each slide brings its own 0-165).
#pragma once
#include "datakit/tool/picture_kit.h"

#include <string>
#include <vector>

namespace kit {

// Colours of the background picture that the installer names.
enum : uint8_t {
    IC_PANEL = 166,
    IC_PRESSED = 167,
    IC_ACCENT = 168,
    IC_SELECTED = 169,
    IC_STEEL = 170,  // 170-201
    IC_BAR = 202,    // 202-233
    IC_BRONZE = 234, // 234-243
    IC_TOO_SMALL = 244,
    IC_FIELD = 245,
    IC_FIELD_EDGE = 246,
    IC_INSET = 247,
    IC_BLUE = 248, // 248-251
    IC_ROOM = 252,
    IC_TEXT = 253,
    IC_SHADOW = 254,
    IC_BOX_TEXT = 255,
    IC_FIRST_OWN = 166, // the background's own colours start here
};

Palette installer_palette();
Canvas installer_background(const Glyphs& g);
Canvas installer_bar();
Canvas installer_arrow(bool up, bool pressed);
Canvas installer_mask();
Canvas installer_cursor();
// The message box frame: corner 10 x 10, edge 76 x 10, side 10 x 69, texture 85 x 79.
Canvas installer_frame_corner();
Canvas installer_frame_edge();
Canvas installer_frame_side();
Canvas installer_frame_texture();
Canvas installer_icon();

struct Slide {
    std::string name; // DEFAULT.PCX, SLIDE1.PCX, ...
    Canvas picture;
    Palette palette;
};
std::vector<Slide> installer_slides(const Glyphs& g);

} // namespace kit

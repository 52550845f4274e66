// Drawing for the data kit's pictures: an 8-bit canvas of any size, shapes and
// dithered gradients over palette ramps, the bundled font's glyphs enlarged, and the
// PCX files of the installer (8-bit run-length with a 256-colour palette).
#pragma once
#include "datakit/tool/glyphs.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Canvas(int width, int height, uint8_t fill = 0)
        : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void fill(int x, int y, int rw, int rh, uint8_t c);
    // A bevelled rectangle: light on the top and left edges, dark on the others.
    void bevel(int x, int y, int rw, int rh, uint8_t light, uint8_t dark, int thickness = 1);
    std::string bytes() const { return std::string(px.begin(), px.end()); }
};

// 256 RGB entries, 8-bit components.
struct Palette {
    std::string rgb = std::string(768, '\0');
    void set(int i, int r, int g, int b);
    void ramp(int first, int count, int r0, int g0, int b0, int r1, int g1, int b1);
};

// The palette of the full-screen pictures (the logos, the credits and the menu): the
// interface colours of gfx/look.txt and the ramps the pictures draw with. The purple
// ramp gives up 107 and 119 to the label and text colours.
enum : uint8_t {
    TITLE_DARK = 1,  // 1-15 night blue
    TITLE_GREY = 16, // 16-31 black to white, the interface faces
    TITLE_SKY = 32,  // 32-95 night blue to pale cyan
    TITLE_DUSK = 96, // 96-127 dark purple to lilac
    TITLE_LABEL = 107,
    TITLE_TEXT = 119,
    TITLE_WARM = 128, // 128-191 dark red to yellow
    TITLE_LAND = 192, // 192-249 dark green to sand
    TITLE_SHADOW = 254,
};
Palette title_palette();

// An ordered-dither pick between entries first..first+count-1 for t in 0..1.
uint8_t dither(double t, uint8_t first, int count, int x, int y);

// The bundled font's glyphs (glyphs.h) drawn into a canvas in one colour.
void draw_text(Canvas& c, const Glyphs& g, const std::string& s, int x, int y, int scale, uint8_t colour);
// Centred in [x0, x0 + width), with a shadow one step down and right.
void draw_title(Canvas& c, const Glyphs& g, const std::string& s, int x0, int width, int y, int scale,
                uint8_t colour, uint8_t shadow);

// A PCX file of the picture: version 5, one 8-bit plane, run-length rows, the marker
// 12 and the palette at the end.
std::string pcx_encode(const Canvas& c, const Palette& p);
struct PcxPicture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string palette;
};
// Decodes a file written by pcx_encode (or any 8-bit PCX of that form); throws when broken.
PcxPicture pcx_decode(const std::string& file, const std::string& what);

// A Windows icon file holding one 32 x 32 picture in 32-bit colour (alpha from colour 0).
std::string ico_encode(const Canvas& c, const Palette& p);

} // namespace kit

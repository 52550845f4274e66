/*
 * Paints 8-bit canvases and palettes and converts them to and from picture files. Shapes, text and
 * gradients end in Canvas::put, which drops pixels outside the canvas, so drawing may overlap the
 * edges. Canvas pixels are palette indices, and colour comes in only when an encoder is given a
 * Palette, so a picture must be encoded with the palette it was drawn for. pcx_decode reverses
 * pcx_encode and checks the structure as it goes, while ico_encode looks the colours up and writes
 * them out directly.
 */
#include "datakit/tool/picture_kit.h"

#include "datakit/tool/kit.h"

#include <cmath>

namespace kit {

void Canvas::fill(int x, int y, int rw, int rh, uint8_t c) {
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) put(i, j, c);
}

// Draws one ring per step of thickness, each a pixel further in.
void Canvas::bevel(int x, int y, int rw, int rh, uint8_t light, uint8_t dark, int thickness) {
    for (int t = 0; t < thickness; ++t) {
        for (int i = x + t; i < x + rw - t; ++i) {
            put(i, y + t, light);
            put(i, y + rh - 1 - t, dark);
        }
        // The columns are drawn after the rows and so own the corners: bottom left ends up light
        // and top right dark.
        for (int j = y + t; j < y + rh - t; ++j) {
            put(x + t, j, light);
            put(x + rw - 1 - t, j, dark);
        }
    }
}

// The index must be 0 to 255 and is not checked; components are stored as single bytes.
void Palette::set(int i, int r, int g, int b) {
    rgb[size_t(i) * 3] = char(r);
    rgb[size_t(i) * 3 + 1] = char(g);
    rgb[size_t(i) * 3 + 2] = char(b);
}

// Both end colours are included. Fifteen entries from red 10 to red 40 put 25 at the eighth, where
// t is 0.5. A single entry takes the first colour, which also avoids dividing by zero.
void Palette::ramp(int first, int count, int r0, int g0, int b0, int r1, int g1, int b1) {
    for (int k = 0; k < count; ++k) {
        double t = count > 1 ? double(k) / (count - 1) : 0.0;
        set(first + k, int(std::lround(r0 + (r1 - r0) * t)), int(std::lround(g0 + (g1 - g0) * t)),
            int(std::lround(b0 + (b1 - b0) * t)));
    }
}

Palette title_palette() {
    Palette p;
    p.ramp(TITLE_DARK, 15, 10, 10, 30, 40, 40, 90);
    p.ramp(TITLE_GREY, 16, 0, 0, 0, 255, 255, 255);
    p.ramp(TITLE_SKY, 64, 4, 8, 40, 150, 220, 235);
    p.ramp(TITLE_DUSK, 32, 40, 20, 60, 200, 150, 220);
    // Lies inside the dusk ramp, as TITLE_TEXT does, so both must be set after that ramp or it
    // would paint over them.
    p.set(TITLE_LABEL, 230, 200, 80);
    p.set(TITLE_TEXT, 240, 240, 225);
    p.ramp(TITLE_WARM, 64, 40, 0, 0, 255, 230, 90);
    p.ramp(TITLE_LAND, 58, 10, 40, 10, 220, 200, 140);
    p.ramp(250, 6, 0, 0, 0, 255, 255, 255);
    // Replaces one entry of the grey ramp just above, so it has to come after it.
    p.set(TITLE_SHADOW, 8, 8, 8);
    return p;
}

// Compares the fraction between two entries with a 4 x 4 threshold pattern that repeats over the
// picture. With t 0.5 and 16 entries the position is 7.5: the fraction counts as 8 sixteenths, so
// the 8 pixels of each block with thresholds 0 to 7 take entry 8 and the rest entry 7.
uint8_t dither(double t, uint8_t first, int count, int x, int y) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    double v = t * (count - 1);
    int base = int(v);
    double frac = v - base;
    int k = base + (frac * 16 > bayer[y & 3][x & 3] && base < count - 1 ? 1 : 0);
    return uint8_t(first + k);
}

void draw_text(Canvas& c, const Glyphs& g, const std::string& s, int x, int y, int scale, uint8_t colour) {
    draw_text(g, s, x, y, scale, [&](int px, int py) { c.put(px, py, colour); });
}

void draw_title(Canvas& c, const Glyphs& g, const std::string& s, int x0, int width, int y, int scale,
                uint8_t colour, uint8_t shadow) {
    // Text wider than the span gives a negative margin and sticks out evenly on both sides.
    int x = x0 + (width - text_width(g, s, scale)) / 2;
    int off = scale > 2 ? scale / 2 : 1;
    // The shadow goes first so that the text covers it where they overlap; at scale 4 it is
    // shifted by 2 pixels, at scales 1 to 3 by 1.
    draw_text(c, g, s, x + off, y + off, scale, shadow);
    draw_text(c, g, s, x, y, scale, colour);
}

namespace {
// Overwrites two bytes in place, low byte first, so the string must already be long enough; put32
// appends instead.
void put16(std::string& s, size_t at, int v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
int get16(const std::string& s, size_t at) {
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8;
}
void put32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(char((v >> (8 * k)) & 0xFF));
}
} // namespace

std::string pcx_encode(const Canvas& c, const Palette& p) {
    std::string out(128, '\0');
    out[0] = 10; // manufacturer
    out[1] = 5;  // version with a 256-colour palette
    out[2] = 1;  // run-length
    out[3] = 8;
    // The header holds the last column and row, not the size: a width of 640 is stored as 639.
    put16(out, 8, c.w - 1);
    put16(out, 10, c.h - 1);
    put16(out, 12, 72);
    put16(out, 14, 72);
    out[65] = 1; // planes
    // Rows are padded to an even byte count; the extra pixel of an odd width is written as 0.
    int per_row = c.w + (c.w & 1);
    put16(out, 66, per_row);
    put16(out, 68, 1);
    for (int y = 0; y < c.h; ++y) {
        int x = 0;
        while (x < per_row) {
            uint8_t v = x < c.w ? c.at(x, y) : 0;
            int n = 1;
            while (x + n < per_row && n < 63 && (x + n < c.w ? c.at(x + n, y) : 0) == v) ++n;
            // Bytes from 0xC0 up mark a run with the length in the low six bits, hence the limit
            // of 63. Five pixels of 7 become C5 07, and a lone pixel of 0xC5 must be written as C1
            // C5 or it would read as a run.
            if (n > 1 || v >= 0xC0) out.push_back(char(0xC0 | n));
            out.push_back(char(v));
            x += n;
        }
    }
    out.push_back(12);
    out += p.rgb;
    return out;
}

PcxPicture pcx_decode(const std::string& file, const std::string& what) {
    if (file.size() < 128 + 769 || uint8_t(file[0]) != 10 || uint8_t(file[3]) != 8)
        throw Error(what + ": not an 8-bit PCX file");
    // The palette is found from the end of the file: one marker byte and 768 colour bytes.
    size_t marker = file.size() - 769;
    if (uint8_t(file[marker]) != 12) throw Error(what + ": no 256-colour palette");
    PcxPicture p;
    p.w = get16(file, 8) - get16(file, 4) + 1;
    p.h = get16(file, 10) - get16(file, 6) + 1;
    int per_row = get16(file, 66);
    if (p.w <= 0 || p.h <= 0 || per_row < p.w) throw Error(what + ": bad picture size");
    p.px.assign(size_t(p.w) * size_t(p.h), 0);
    size_t at = 128;
    for (int y = 0; y < p.h; ++y) {
        int x = 0;
        while (x < per_row) {
            if (at >= marker) throw Error(what + ": the pixel data ends early");
            int n = 1;
            uint8_t v = uint8_t(file[at++]);
            if (v >= 0xC0) {
                n = v & 0x3F;
                if (at >= marker) throw Error(what + ": the pixel data ends early");
                v = uint8_t(file[at++]);
            }
            // Runs must end with their row, as pcx_encode writes them.
            if (x + n > per_row) throw Error(what + ": a run crosses the end of a row");
            // Padding beyond the picture's width is counted but not stored.
            for (int k = 0; k < n; ++k, ++x)
                if (x < p.w) p.px[size_t(y) * size_t(p.w) + size_t(x)] = v;
        }
    }
    p.palette = file.substr(marker + 1);
    return p;
}

// Takes the top left 32 x 32 pixels; where the canvas is smaller the rest counts as colour 0 and
// is transparent.
std::string ico_encode(const Canvas& c, const Palette& p) {
    const int n = 32;
    std::string image;
    put32(image, 40);
    put32(image, n);
    put32(image, 2 * n); // the colour rows and the mask rows
    // The length is given because the text holds NUL bytes, which would otherwise end it early.
    image += std::string("\x01\x00\x20\x00", 4);
    put32(image, 0);
    put32(image, uint32_t(n * n * 4 + n * 4));
    for (int k = 0; k < 4; ++k) put32(image, 0);
    // Rows are stored bottom up and colours as blue, green, red, alpha.
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) {
            uint8_t v = x < c.w && y < c.h ? c.at(x, y) : 0;
            image.push_back(p.rgb[size_t(v) * 3 + 2]);
            image.push_back(p.rgb[size_t(v) * 3 + 1]);
            image.push_back(p.rgb[size_t(v) * 3]);
            image.push_back(char(v ? 0xFF : 0x00));
        }
    // The one-bit mask repeats the transparency: a set bit hides the pixel. The leftmost pixel is
    // the top bit, so the high byte is written first.
    for (int y = n - 1; y >= 0; --y) {
        uint32_t bits = 0;
        for (int x = 0; x < n; ++x)
            if (!(x < c.w && y < c.h && c.at(x, y))) bits |= 0x80000000u >> x;
        for (int k = 3; k >= 0; --k) image.push_back(char((bits >> (8 * k)) & 0xFF));
    }
    std::string out;
    out += std::string("\x00\x00\x01\x00\x01\x00", 6);
    out.push_back(char(n));
    out.push_back(char(n));
    out += std::string("\x00\x00\x01\x00\x20\x00", 6);
    put32(out, uint32_t(image.size()));
    // The picture starts after the 6-byte file header and its single 16-byte directory entry.
    put32(out, 22);
    return out + image;
}

} // namespace kit

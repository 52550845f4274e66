// "gen pictures": the full-screen pictures of the program's start and end (the
// three logos and the three credit pictures, 640 x 480, stored as .LZ entries)
// with their palettes. Shapes and gradients in one palette;
// the words are drawn with the bundled font's glyphs, enlarged.
#include "datakit/tool/command.h"
#include "datakit/tool/drawing_command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every picture is one flat W * H array of palette indices, row by row, so a finished entry comes
// to 640 * 480 = 307200 bytes before it is written.
constexpr int W = 640, H = 480;

// Interface colours (datakit/gfx/look.txt) and the ramps the pictures use.
enum : uint8_t {
    // C_SKY, C_WARM, C_GREY and C_LAND are used as the first index of a run, not as single
    // colours: the pictures reach 63 entries past C_SKY and C_WARM, 7 past C_GREY and 37 past
    // C_LAND. Moving one in the palette means moving its whole run.
    C_GREY = kit::TITLE_GREY,
    C_SKY = kit::TITLE_SKY,
    C_LABEL = kit::TITLE_LABEL,
    C_TEXT = kit::TITLE_TEXT,
    C_WARM = kit::TITLE_WARM,
    C_LAND = kit::TITLE_LAND,
    C_SHADOW = kit::TITLE_SHADOW,
};

std::string palette() {
    return kit::title_palette().rgb;
}

struct Canvas {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W * H), 0);
    void put(int x, int y, uint8_t c) {
        // Clipping here lets the shapes and text run over the edges, since their loops don't check
        // the canvas bounds themselves.
        if (x >= 0 && y >= 0 && x < W && y < H) px[size_t(y * W + x)] = c;
    }
    std::string bytes() const { return std::string(px.begin(), px.end()); }
};

void draw_text(Canvas& c, const kit::Glyphs& g, const std::string& s, int x, int y, int scale,
               uint8_t colour) {
    kit::draw_text(g, s, x, y, scale, [&](int px, int py) { c.put(px, py, colour); });
}

// Centred, with a drop shadow.
void title(Canvas& c, const kit::Glyphs& g, const std::string& s, int y, int scale, uint8_t colour) {
    int x = (W - kit::text_width(g, s, scale)) / 2;
    // The shadow offset grows with the letters: scale 8 gives 4 pixels, scale 5 gives 2, scales 3
    // and 2 give 1.
    int off = scale > 2 ? scale / 2 : 1;
    // The shadow goes first, so that the letters cover it where the two overlap.
    draw_text(c, g, s, x + off, y + off, scale, C_SHADOW);
    draw_text(c, g, s, x, y, scale, colour);
}

// A vertical gradient over a ramp, ordered-dithered between neighbouring entries.
void gradient(Canvas& c, uint8_t first, int count, bool reverse) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < H; ++y) {
        double t = double(y) / (H - 1);
        if (reverse) t = 1.0 - t;
        // Dividing by H - 1 makes v run exactly from 0 to count - 1, so both ends of the ramp are
        // reached.
        double v = t * (count - 1);
        for (int x = 0; x < W; ++x) {
            int base = int(v);
            double frac = v - base;
            // The fraction decides how many pixels of a 4 x 4 cell take the next entry. With 64
            // entries, row 100 has v = 13.15, and 0.15 * 16 = 2.4 beats thresholds 0 and 2 of its
            // row, so every other pixel is 14 and the rest 13. The count - 1 test keeps the index
            // inside the ramp.
            int k = base + (frac * 16 > bayer[y & 3][x & 3] && base < count - 1 ? 1 : 0);
            c.put(x, y, uint8_t(first + k));
        }
    }
}

void disc(Canvas& c, int cx, int cy, int radius, uint8_t first, int count) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            double d = std::hypot(x - cx, y - cy);
            if (d > radius) continue;
            // The centre gets the last entry of the ramp and the rim the first. With radius 170
            // and 64 entries, a pixel 85 away gets 0.5 * 63, cut to 31.
            c.put(x, y, uint8_t(first + int((1.0 - d / radius) * (count - 1))));
        }
}

void diamond(Canvas& c, int cx, int cy, int radius, uint8_t first, int count) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            int d = std::abs(x - cx) + std::abs(y - cy);
            if (d > radius) continue;
            // Integer arithmetic, multiplied before dividing to keep the steps: radius 150,
            // distance 75 and 64 entries give 75 * 63 / 150 = 31. The radius must be above 0.
            c.put(x, y, uint8_t(first + (radius - d) * (count - 1) / radius));
        }
}

void ring(Canvas& c, int cx, int cy, int r0, int r1, uint8_t colour) {
    for (int y = cy - r1; y <= cy + r1; ++y)
        for (int x = cx - r1; x <= cx + r1; ++x) {
            double d = std::hypot(x - cx, y - cy);
            if (d >= r0 && d <= r1) c.put(x, y, colour);
        }
}

// Hills along the bottom in the land ramp.
void hills(Canvas& c, int base, int amplitude, double phase, uint8_t colour) {
    for (int x = 0; x < W; ++x) {
        // The two weights add up to 1, so the ridge stays within amplitude of base: 400 and 30
        // keep it between rows 370 and 430.
        int top =
            base - int(amplitude * (0.6 * std::sin(x / 70.0 + phase) + 0.4 * std::sin(x / 23.0 + 2 * phase)));
        for (int y = top; y < H; ++y) c.put(x, y, colour);
    }
}

std::map<std::string, Canvas> pictures(const kit::Glyphs& g) {
    std::map<std::string, Canvas> out;
    {
        Canvas& c = out["VOR_LOGO"];
        gradient(c, C_SKY, 64, false);
        diamond(c, W / 2, 200, 150, C_WARM, 64);
        title(c, g, "VOR", 150, 8, C_TEXT);
        title(c, g, "presents", 380, 3, C_LABEL);
    }
    {
        Canvas& c = out["KEL_LOGO"];
        gradient(c, C_WARM, 40, true);
        disc(c, W / 2, 210, 170, C_SKY, 64);
        ring(c, W / 2, 210, 170, 178, C_LABEL);
        title(c, g, "KEL", 160, 8, C_TEXT);
        title(c, g, "workshop", 400, 3, C_TEXT);
    }
    {
        Canvas& c = out["FERROWYN"];
        gradient(c, C_GREY, 8, false);
        // Six separate bands 12 pixels wide, from r = 200 down to 50, with land entries 0, 7, 15,
        // 22, 30 and 37.
        for (int r = 200; r > 20; r -= 30) ring(c, W / 2, H / 2, r - 12, r, uint8_t(C_LAND + (200 - r) / 4));
        title(c, g, "FERROWYN", 200, 5, C_TEXT);
        title(c, g, "interactive", 300, 2, C_LABEL);
    }
    const char* const credit_lines[3][4] = {
        {"TARNVALE", "", "a turn-based strategy war game", ""},
        {"Made by", "the Tarnvale maintainers", "", "programming, rules and data kit"},
        {"Thank you for playing", "", "every picture, sound and text", "was made by the project's data kit"},
    };
    for (int k = 0; k < 3; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "CRED_%02d", k + 1);
        Canvas& c = out[name];
        gradient(c, C_SKY, 40, false);
        // The upper ridge is drawn first because each ridge is filled down to the bottom edge; in
        // the other order it would cover the lower one. The phase depends on k, so the three
        // skylines differ.
        hills(c, 400, 30, k * 1.7, uint8_t(C_LAND + 10));
        hills(c, 440, 20, k * 2.3 + 1.0, uint8_t(C_LAND + 25));
        const char* const* lines = credit_lines[k];
        title(c, g, lines[0], 90, k == 0 ? 7 : 4, k == 0 ? C_TEXT : C_LABEL);
        for (int i = 1; i < 4; ++i)
            if (*lines[i]) title(c, g, lines[i], 170 + i * 45, k == 1 && i == 1 ? 3 : 2, C_TEXT);
    }
    return out;
}

void draw_pictures(const kit::Glyphs& g, const kit::fs::path& out) {
    // All the pictures share one palette, yet each entry gets its own .PAL copy under the same
    // name.
    std::string pal = palette();
    for (const auto& [name, canvas] : pictures(g)) {
        kit::write_file_atomic(out / (name + ".LZ"), canvas.bytes());
        kit::write_file_atomic(out / (name + ".PAL"), pal);
    }
}

int gen_pictures(const TvkitArgs& args) {
    return drawing_command_run(args, "gen pictures", draw_pictures);
}

} // namespace

TVKIT_COMMAND("gen pictures", "OUTDIR FONT_SOURCE", gen_pictures);

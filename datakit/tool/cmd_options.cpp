// "gen options": the battle options dialog and the help screen's guides. MAP_OPT.LZ
// (436 x 355, colour 0 clear) and the slider knob OPT_BAR.LZ (10 x 12) are drawn in
// the war map's palette (the metal ramp, so every terrain set leaves them alone),
// with sunk wells where the game writes its lists, sliders, counter, objectives and
// buttons. HELP640.LZ0, HELP800.LZ0 and HELP1024.LZ0 are the screen-sized guides to
// the war map's keys and buttons, drawn in the bundled font and kept packed;
// HELP.PAL is their palette (the full-screen pictures' one; the game puts the
// cursor's colours over 250-255).
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"
#include "datakit/tool/war_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using kit::Canvas;

struct Metal {
    uint8_t m[16];
};
Metal metal_of(const kit::WarPalette& p) {
    Metal k{};
    const kit::Ramp& r = p.ramp("metal");
    for (int i = 0; i < 16; ++i) k.m[i] = uint8_t(r.first + std::min(i * r.count / 16, r.count - 1));
    return k;
}

void brushed(Canvas& c, const Metal& k, int x, int y, int w, int h, double base) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const double streak = 0.04 * std::sin(i * 0.29 + j * 1.3) + 0.03 * std::sin(i * 0.051 + j * 0.7);
            c.put(i, j, kit::dither(base + streak - 0.08 * double(j - y) / std::max(1, h), k.m[0], 16, i, j));
        }
}
// A well sunk into the plate: dark inside, shade above and left, light below and right.
void well(Canvas& c, const Metal& k, int x, int y, int w, int h, int depth = 1) {
    c.fill(x, y, w, h, k.m[depth]);
    c.bevel(x, y, w, h, k.m[0], k.m[10]);
}
void raised(Canvas& c, const Metal& k, int x, int y, int w, int h) {
    c.fill(x, y, w, h, k.m[7]);
    c.bevel(x, y, w, h, k.m[12], k.m[3]);
}
void rivet(Canvas& c, const Metal& k, int x, int y) {
    c.put(x, y, k.m[12]);
    c.put(x + 1, y, k.m[9]);
    c.put(x, y + 1, k.m[9]);
    c.put(x + 1, y + 1, k.m[3]);
}

// The dialog: a plate with cut corners (clear, so the darkened map shows), a
// framing bevel and the wells of what the game draws on it (places from the
// dialog's top-left).
Canvas options_dialog(const Metal& k) {
    enum { W = 436, H = 355, CUT = 6 };
    Canvas c(W, H, 0);
    brushed(c, k, 0, 0, W, H, 0.42);
    c.bevel(0, 0, W, H, k.m[13], k.m[1], 2);
    c.bevel(4, 4, W - 8, H - 8, k.m[3], k.m[11]);
    for (int y = 0; y < CUT; ++y)
        for (int x = 0; x < CUT - y; ++x) {
            c.put(x, y, 0);
            c.put(W - 1 - x, y, 0);
            c.put(x, H - 1 - y, 0);
            c.put(W - 1 - x, H - 1 - y, 0);
        }
    well(c, k, 12, 10, 178, 96, 2);   // the movement heading, titles and lists
    well(c, k, 190, 60, 224, 200, 2); // the objectives
    for (int y : {133, 182, 232}) {
        well(c, k, 26, y - 22, 144, 42, 2); // the slider's title and its row
        well(c, k, 48, y, 100, 16, 0);      // the track
        c.fill(52, y + 7, 92, 2, k.m[5]);   // its groove
        for (int x = 51; x <= 145; x += 21) c.put(x + 5, y + 14, k.m[8]);
        for (int x : {31, 147}) well(c, k, x, y - 1, 18, 18, 0); // the minus and plus sockets
    }
    well(c, k, 28, 258, 146, 56, 2); // the save and load captions and buttons
    well(c, k, 89, 288, 24, 17, 0);  // the counter
    for (int x : {33, 120}) well(c, k, x, 283, 49, 27, 0);
    well(c, k, 178, 268, 184, 84, 1); // the resolution list
    well(c, k, 366, 281, 56, 54, 2);  // the back caption and button
    well(c, k, 369, 306, 49, 27, 0);
    for (int x : {9, W - 11})
        for (int y : {9, H - 11}) rivet(c, k, x, y);
    return c;
}

// The knob: a raised block with a grip line.
Canvas slider_knob(const Metal& k) {
    Canvas c(10, 12, 0);
    raised(c, k, 0, 0, 10, 12);
    c.fill(4, 2, 2, 8, k.m[14]);
    c.fill(5, 2, 1, 8, k.m[4]);
    return c;
}

// ---- the guides ----

enum : uint8_t {
    GREY = kit::TITLE_GREY,
    SKY = kit::TITLE_SKY,
    LABEL = kit::TITLE_LABEL,
    TEXT = kit::TITLE_TEXT,
    SHADOW = kit::TITLE_SHADOW,
};

struct Line {
    const char* key;
    const char* what;
};
const Line KEYS[] = {
    {"Arrow keys", "scroll the war map (or the pointer at an edge)"},
    {"Tab", "the overview map"},
    {"O, F2, F3", "the battle options"},
    {"F1", "this help"},
    {"Enter", "end your turn"},
    {"C", "centre on the selected unit"},
    {"N, P", "the next and the previous unit"},
    {"H", "heal (Alt+H: every unit that may)"},
    {"I", "the status boxes on or off"},
    {"Space", "the next overlay"},
    {"A, M held", "where the unit may attack, move"},
    {"1 - 8", "select a group; Alt+A puts every unit in it"},
    {"PgUp, PgDn", "turn the unit (Shift: its turret)"},
    {"Esc", "cancel the group, or leave the battle"},
    {"F12", "save the screen as a picture"},
};
const Line BUTTONS[] = {
    {"Left click", "select a unit, move, attack"},         {"Right click", "cancel, or the action chooser"},
    {"The bar", "the unit's card, its orders, the radar"}, {"Go-to list", "every unit of your side"},
    {"Unit information", "the unit's type and history"},
};

Canvas guide(const kit::Glyphs& g, int w, int h) {
    Canvas c(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.put(x, y, kit::dither(0.05 + 0.35 * y / double(h), SKY, 40, x, y));
    const int scale = w >= 1024 ? 2 : 1;
    const int title_scale = scale + 1;
    kit::draw_title(c, g, "Battle keys and buttons", 0, w, h / 20, title_scale, LABEL, SHADOW);
    const int line_h = scale == 2 ? 29 : 18;
    const int left = w / 12, key_w = w / 4;
    int y = h / 20 + 20 * title_scale + 16;
    c.fill(left - 8, y - 6, w - 2 * left + 16, 1, GREY + 10);
    auto row = [&](const Line& l) {
        kit::draw_text(c, g, l.key, left + 1, y + 1, scale, SHADOW);
        kit::draw_text(c, g, l.key, left, y, scale, LABEL);
        kit::draw_text(c, g, l.what, left + key_w + 1, y + 1, scale, SHADOW);
        kit::draw_text(c, g, l.what, left + key_w, y, scale, TEXT);
        y += line_h;
    };
    for (const Line& l : KEYS) row(l);
    y += line_h / 2;
    c.fill(left - 8, y - 6, w - 2 * left + 16, 1, GREY + 10);
    for (const Line& l : BUTTONS) row(l);
    return c;
}

std::string arg(const TvkitArgs& a, const char* name) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == name) return a[i + 1];
    return "";
}

int gen_options(const TvkitArgs& a) {
    const std::string palette = arg(a, "--palette"), font = arg(a, "--font"), out = arg(a, "--out");
    if (palette.empty() || font.empty() || out.empty()) {
        std::fprintf(stderr, "gen options: --palette, --font and --out are required\n");
        return 2;
    }
    try {
        const Metal k = metal_of(kit::war_palette_read(palette));
        const kit::Glyphs g = kit::read_glyphs(font);
        kit::fs::create_directories(out);
        const kit::fs::path dir(out);
        kit::write_file_atomic(dir / "MAP_OPT.LZ", options_dialog(k).bytes());
        kit::write_file_atomic(dir / "OPT_BAR.LZ", slider_knob(k).bytes());
        const struct {
            const char* name;
            int w, h;
        } guides[] = {{"HELP640.LZ0", 640, 480}, {"HELP800.LZ0", 800, 600}, {"HELP1024.LZ0", 1024, 768}};
        for (const auto& m : guides)
            kit::write_file_atomic(dir / m.name, kit::lzw_pack_bytes(guide(g, m.w, m.h).bytes()));
        kit::write_file_atomic(dir / "HELP.PAL", kit::title_palette().rgb);
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "gen options: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen options", "--palette FILE --font FILE --out DIR", gen_options);

// "gen unit-info": the unit information screen's pictures and texts.
//
// INFO gets the screen palette PALETA.NRM (the screen's own colours 192-249: a steel
// ramp, a bronze ramp, the wells' darks and the column's text colours), its two remap
// tables PALETA.LGH and PALETA.DRK, the panel INFOPAN.LZ (640 x 480), the button
// row's plate INFOLSTA.LZ (433 x 64), the rename box NAMELSTA.LZ (200 x 80, colour 0
// clear), the wide screens' backgrounds IBG_600.LZ and IBG_768.LZ, and for every
// information name of the used unit types its picture (437 x 390) with its palette
// (colours 0-191: the unit colours of the war map at 2-113 and the picture's own sky,
// ground and hills at 114-191), its description and, for a type with more views, the
// word list of its alternative pictures. COMMON gets the row's button style IINFO_,
// the leave button IEXIT_ and the row's icons, all in the screen's own colours.
//
// The descriptions come from content-src/unit_info.txt: "[NAME]" opens a text,
// "views N" gives N more pictures from other sides, and the paragraphs (blank lines
// between them) are wrapped to the page's 376 pixels in the bundled font.
#include "datakit/tool/command.h"
#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"
#include "datakit/tool/unit_models.h"
#include "datakit/tool/war_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kit::Canvas;

enum {
    PIC_W = 437,
    PIC_H = 390,
    PAGE_W = 376, // a line of the page stretched to it, narrower than it
    TYPE_COLOURS = 192,
    UNIT_FIRST = 2, // the war map's unit colours 128-239 land at 2-113
    WAR_UNIT_FIRST = 128,
    WAR_UNIT_COUNT = 112,
    SKY = 114, // 32 colours
    GROUND = 146,
    HILLS = 178, // 14 colours
    HILLS_COUNT = 14,
    RAMP32 = 32,
    UNSTRETCHED_BLANK = 127,
};
// The screen's own colours.
enum : uint8_t {
    STEEL = 192,  // 32 colours, dark to light
    BRONZE = 224, // 12
    WELL = 236,   // 6 darks
    TITLE = 242,
    FACE_LIT = 243,
    VALUE_LINE = 247,
    LABEL = 248,
    VALUE = 249,
};

// ---- the screen palette ----

kit::Palette screen_palette() {
    kit::Palette p;
    p.ramp(0, TYPE_COLOURS, 0, 0, 0, 255, 255, 255); // shown only until a type's palette is loaded
    p.ramp(STEEL, 32, 10, 14, 22, 200, 212, 228);
    p.ramp(BRONZE, 12, 60, 36, 14, 250, 214, 140);
    p.ramp(WELL, 6, 2, 4, 8, 24, 30, 40);
    p.set(TITLE, 246, 210, 110);
    p.set(FACE_LIT, 120, 150, 190);
    p.set(244, 90, 200, 120);
    p.set(245, 220, 80, 60);
    p.set(246, 160, 170, 190);
    p.set(VALUE_LINE, 206, 210, 214);
    p.set(LABEL, 236, 222, 176);
    p.set(VALUE, 170, 236, 120);
    // 250-255: the cursor's, put over at run time; a dark default.
    for (int i = 250; i < 256; ++i) p.set(i, 20, 20, 20);
    return p;
}

// A remap table to the nearest colour of the screen's own range at a brightness factor.
std::string remap(const kit::Palette& p, double factor) {
    std::string t(256, '\0');
    auto rgb = [&](int i, int k) { return double(uint8_t(p.rgb[size_t(3 * i + k)])); };
    for (int i = 0; i < 256; ++i) {
        int best = i;
        double best_d = 1e18;
        for (int j = 1; j < 256; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k) {
                const double want = std::min(255.0, rgb(i, k) * factor);
                d += (rgb(j, k) - want) * (rgb(j, k) - want);
            }
            if (d < best_d) best_d = d, best = j;
        }
        t[size_t(i)] = char(i == 0 ? 0 : best);
    }
    return t;
}

// ---- the screen's chrome ----

void brushed(Canvas& c, int x, int y, int w, int h, double base, double spread = 0.06) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const double streak =
                spread * std::sin(i * 0.31 + j * 1.7) + 0.5 * spread * std::sin(i * 0.047 + j * 0.9);
            c.put(i, j, kit::dither(std::clamp(base + streak, 0.0, 1.0), STEEL, 32, i, j));
        }
}
void well(Canvas& c, int x, int y, int w, int h) {
    c.fill(x, y, w, h, WELL + 1);
    c.bevel(x, y, w, h, WELL, STEEL + 20);
}
void rivet(Canvas& c, int x, int y) {
    c.put(x, y, STEEL + 28);
    c.put(x + 1, y, STEEL + 18);
    c.put(x, y + 1, STEEL + 18);
    c.put(x + 1, y + 1, STEEL + 6);
}
void plate_edge(Canvas& c, int x, int y, int w, int h) {
    c.bevel(x, y, w, h, STEEL + 26, STEEL + 3, 2);
    c.bevel(x + 3, y + 3, w - 6, h - 6, BRONZE + 3, BRONZE + 9);
}

Canvas panel(const kit::Glyphs& g) {
    Canvas c(640, 480, 0);
    brushed(c, 0, 0, 640, 480, 0.36);
    plate_edge(c, 0, 0, 640, 480);
    well(c, 11, 9, 441, 394); // around the picture (13, 11) 437 x 390
    // The values column: a darker plate with ruled bands behind its groups.
    brushed(c, 452, 0, 188, 480, 0.22, 0.03);
    c.bevel(452, 0, 188, 480, STEEL + 14, STEEL + 2, 2);
    for (int y : {60, 126, 192, 304, 370}) c.fill(462, y, 168, 1, BRONZE + 2);
    for (int y : {6, 472})
        for (int x : {458, 630}) rivet(c, x, y);
    for (int x : {6, 440})
        for (int y : {6, 470}) rivet(c, x, y);
    (void)g;
    return c;
}

Canvas button_row() {
    Canvas c(433, 64, 0);
    brushed(c, 0, 0, 433, 64, 0.30);
    c.bevel(0, 0, 433, 64, STEEL + 22, STEEL + 4);
    const int xs[9] = {7, 52, 98, 143, 188, 233, 278, 323, 376};
    for (int x : xs) well(c, x - 1, 2, 44, 28);
    well(c, 6, 36, 421, 22); // the hovered button's caption
    return c;
}

Canvas rename_box(const kit::Glyphs& g) {
    Canvas c(200, 80, 0);
    brushed(c, 0, 0, 200, 80, 0.40);
    plate_edge(c, 0, 0, 200, 80);
    well(c, 20, 37, 158, 20); // the field (21, 38) 156 x 18
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4 - y; ++x) {
            c.put(x, y, 0);
            c.put(199 - x, y, 0);
            c.put(x, 79 - y, 0);
            c.put(199 - x, 79 - y, 0);
        }
    (void)g;
    return c;
}

// A wide screen's background: dark steel tiles with rivets.
Canvas background(int w, int h) {
    Canvas c(w, h, 0);
    brushed(c, 0, 0, w, h, 0.16, 0.03);
    for (int y = 0; y < h; y += 96)
        for (int x = 0; x < w; x += 128) {
            c.bevel(x, y, 128, 96, STEEL + 9, STEEL + 1);
            rivet(c, x + 5, y + 5);
            rivet(c, x + 121, y + 89);
        }
    return c;
}

// ---- the buttons ----

std::vector<uint8_t> face(int w, int h, uint8_t fill, bool sunk, bool left_lit, bool right_lit) {
    Canvas c(w, h, fill);
    c.fill(0, 0, w, h, WELL);
    c.fill(1, 1, w - 2, h - 2, fill);
    if (sunk)
        c.bevel(1, 1, w - 2, h - 2, STEEL + 4, STEEL + 20);
    else
        c.bevel(1, 1, w - 2, h - 2, STEEL + 27, STEEL + 6);
    if (left_lit) c.fill(0, 1, 2, h - 2, FACE_LIT);
    if (right_lit) c.fill(w - 2, 1, 2, h - 2, FACE_LIT);
    return gfx_encode_runs(c.px.data(), w, h);
}

// A symbol on a clear ground: ink with a dark edge below right.
struct Symbol {
    Canvas c{42, 26, 0};
    void dot(int x, int y) {
        c.put(x + 1, y + 1, WELL);
        if (c.at(std::clamp(x, 0, 41), std::clamp(y, 0, 25)) != LABEL) c.put(x, y, LABEL);
    }
    void ink(int x, int y) { c.put(x, y, LABEL); }
    // A filled triangle pointing in a direction, centred.
    void arrow(int dx, int dy, int cx = 21, int cy = 12) {
        for (int t = 0; t < 7; ++t)
            for (int s = -t; s <= t; ++s) {
                const int along = 3 - t; // the tip (t 0) toward the direction
                const int x = cx + (dx ? dx * along : s), y = cy + (dy ? dy * along : s);
                dot(x, y);
            }
    }
    void word(const kit::Glyphs& g, const std::string& s) {
        const int w = kit::text_width(g, s, 1);
        kit::draw_text(g, s, (42 - w) / 2 + 1, 8, 1, [&](int x, int y) { c.put(x, y, WELL); });
        kit::draw_text(g, s, (42 - w) / 2, 7, 1, [&](int x, int y) { c.put(x, y, LABEL); });
    }
    std::vector<uint8_t> bytes() const { return gfx_encode_runs(c.px.data(), 42, 26); }
};

std::map<std::string, std::vector<uint8_t>> buttons(const kit::Glyphs& g) {
    std::map<std::string, std::vector<uint8_t>> out;
    const int w = 42, h = 26;
    out["IINFO__N.BTN"] = face(w, h, STEEL + 14, false, false, false);
    out["IINFO__A.BTN"] = face(w, h, FACE_LIT, false, false, false);
    out["IINFO__D.BTN"] = face(w, h, STEEL + 7, false, false, false);
    out["IINFO__P.BTN"] = face(w, h, STEEL + 10, true, false, false);
    out["IINFO_LN.BTN"] = face(w, h, STEEL + 14, false, true, false);
    out["IINFO_RN.BTN"] = face(w, h, STEEL + 14, false, false, true);
    out["IINFO_LD.BTN"] = face(w, h, STEEL + 7, false, true, false);
    out["IINFO_RD.BTN"] = face(w, h, STEEL + 7, false, false, true);
    // The leave button carries its word.
    for (bool pressed : {false, true}) {
        Canvas c(w, h, 0);
        c.fill(0, 0, w, h, WELL);
        c.fill(1, 1, w - 2, h - 2, pressed ? BRONZE + 4 : BRONZE + 6);
        if (pressed)
            c.bevel(1, 1, w - 2, h - 2, BRONZE + 1, BRONZE + 9);
        else
            c.bevel(1, 1, w - 2, h - 2, BRONZE + 11, BRONZE + 2);
        const std::string s = "Back";
        const int tw = kit::text_width(g, s, 1), o = pressed ? 1 : 0;
        kit::draw_text(g, s, (w - tw) / 2 + 1 + o, 8 + o, 1, [&](int x, int y) { c.put(x, y, WELL); });
        kit::draw_text(g, s, (w - tw) / 2 + o, 7 + o, 1, [&](int x, int y) { c.put(x, y, LABEL); });
        out[pressed ? "IEXIT__P.BTN" : "IEXIT__N.BTN"] = gfx_encode_runs(c.px.data(), w, h);
    }
    auto sym = [&](const char* name, auto draw) {
        Symbol s;
        draw(s);
        out[std::string(name) + ".ICO"] = s.bytes();
    };
    sym("II_UP", [](Symbol& s) { s.arrow(0, -1); });
    sym("II_DOWN", [](Symbol& s) { s.arrow(0, 1); });
    sym("II_PREV", [](Symbol& s) {
        s.arrow(-1, 0, 17);
        s.arrow(-1, 0, 24);
    });
    sym("II_NEXT", [](Symbol& s) {
        s.arrow(1, 0, 18);
        s.arrow(1, 0, 25);
    });
    sym("II_VIEW", [&](Symbol& s) { s.word(g, "View"); });
    sym("II_NAME", [&](Symbol& s) { s.word(g, "Name"); });
    sym("II_PICK", [&](Symbol& s) { s.word(g, "Pick"); });
    sym("II_TEXT", [&](Symbol& s) { s.word(g, "Text"); });
    sym("II_PIC", [&](Symbol& s) { s.word(g, "Pic"); });
    return out;
}

// ---- the unit types ----

struct TypeRow {
    std::string name, info, graphics, turret;
    int class_bits = 0;
};

std::vector<TypeRow> used_types(const std::string& csv) {
    std::vector<TypeRow> out;
    for (kit::CsvRow& row : kit::read_csv_rows(csv)) {
        if (row["used"] != "1") continue;
        if (row["info"].empty()) throw kit::Error("type " + row["type"] + " has no info name");
        out.push_back({row["name"], row["info"], row["graphics"], row["turret_graphics"],
                       std::stoi(row["class_bits"])});
    }
    return out;
}

// ---- the descriptions ----

struct Description {
    int views = 0;
    std::vector<std::string> paragraphs;
};

std::map<std::string, Description> read_descriptions(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw kit::Error("cannot read " + path);
    std::map<std::string, Description> out;
    std::string line, current, paragraph;
    auto flush = [&]() {
        if (!current.empty() && !paragraph.empty()) out[current].paragraphs.push_back(paragraph);
        paragraph.clear();
    };
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == '[') {
            flush();
            current = line.substr(1, line.find(']') - 1);
            out[current];
            continue;
        }
        if (line.rfind("views ", 0) == 0 && paragraph.empty()) {
            out[current].views = std::stoi(line.substr(6));
            continue;
        }
        if (line.empty()) {
            flush();
            continue;
        }
        paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    flush();
    return out;
}

// Paragraphs wrapped to the page, lines ended by CR LF, a blank line between them.
std::string wrap(const kit::Glyphs& g, const std::string& what, const Description& d) {
    std::string out;
    for (size_t p = 0; p < d.paragraphs.size(); ++p) {
        if (p) out += "\r\n";
        std::istringstream words(d.paragraphs[p]);
        std::string word, line;
        while (words >> word) {
            const std::string longer = line.empty() ? word : line + " " + word;
            if (kit::game_text_width(g, longer) >= PAGE_W && !line.empty()) {
                out += line + "\r\n";
                line = word;
            } else {
                line = longer;
            }
            if (kit::game_text_width(g, line) >= PAGE_W)
                throw kit::Error(what + ": the word " + word + " is too long");
        }
        // The page stretches a line's spaces to its width: a paragraph's last line
        // takes the font's unstretched blank instead.
        for (char& ch : line)
            if (ch == ' ') ch = char(UNSTRETCHED_BLANK);
        if (!line.empty()) out += line + "\r\n";
    }
    return out;
}

// ---- the pictures ----

// The scene's colours: sky, ground and hills by the unit's kind and side.
struct Scenery {
    int sky0[3], sky1[3], ground0[3], ground1[3], hills0[3], hills1[3];
    double horizon; // 0..1 of the height
};

Scenery scenery_for(const kit::UnitModel& m) {
    Scenery s{};
    auto set = [](int* v, int r, int g, int b) { v[0] = r, v[1] = g, v[2] = b; };
    // The player's side under a morning sky, the other side under a red dusk,
    // the rest under grey cloud.
    if (m.side == 'D') {
        set(s.sky0, 40, 10, 22), set(s.sky1, 236, 132, 84);
    } else if (m.side == 'A' || m.side == 'L') {
        set(s.sky0, 18, 40, 92), set(s.sky1, 178, 210, 236);
    } else {
        set(s.sky0, 44, 46, 52), set(s.sky1, 196, 196, 188);
    }
    s.horizon = 0.56;
    if (m.kind == "figure") {
        set(s.ground0, 22, 44, 14), set(s.ground1, 128, 170, 70); // a meadow
    } else if (m.kind == "plane") {
        set(s.ground0, 40, 54, 40), set(s.ground1, 150, 166, 126); // fields far below
        s.horizon = 0.86;
    } else if (m.side == 'F') {
        set(s.ground0, 40, 36, 30), set(s.ground1, 160, 150, 128); // broken stone
    } else {
        set(s.ground0, 46, 34, 18), set(s.ground1, 178, 148, 96); // a dusty track
    }
    for (int k = 0; k < 3; ++k) {
        s.hills0[k] = s.ground0[k] / 2;
        s.hills1[k] = (s.sky0[k] + s.ground0[k]) / 2 + 20;
    }
    return s;
}

kit::Palette type_palette(const kit::WarPalette& war, const Scenery& s) {
    kit::Palette p;
    p.set(1, 0xA9, 0xC4, 0xA1);
    for (int i = 0; i < WAR_UNIT_COUNT; ++i)
        p.set(UNIT_FIRST + i, war.rgb[size_t(3 * (WAR_UNIT_FIRST + i))],
              war.rgb[size_t(3 * (WAR_UNIT_FIRST + i) + 1)], war.rgb[size_t(3 * (WAR_UNIT_FIRST + i) + 2)]);
    p.ramp(SKY, RAMP32, s.sky0[0], s.sky0[1], s.sky0[2], s.sky1[0], s.sky1[1], s.sky1[2]);
    p.ramp(GROUND, RAMP32, s.ground0[0], s.ground0[1], s.ground0[2], s.ground1[0], s.ground1[1],
           s.ground1[2]);
    p.ramp(HILLS, HILLS_COUNT, s.hills0[0], s.hills0[1], s.hills0[2], s.hills1[0], s.hills1[1], s.hills1[2]);
    return p;
}

// Sky, hills and ground: the sky lighter toward the horizon, the ground darker toward
// the viewer, far hills in a ragged line.
void draw_scenery(Canvas& c, const Scenery& s, unsigned seed) {
    const int horizon = int(double(PIC_H) * s.horizon);
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x) {
            if (y < horizon)
                c.put(x, y, kit::dither(0.15 + 0.8 * y / double(horizon), SKY, RAMP32, x, y));
            else
                c.put(x, y,
                      kit::dither(0.75 - 0.55 * (y - horizon) / double(PIC_H - horizon) +
                                      0.05 * std::sin(x * 0.09 + y * 0.4 + seed),
                                  GROUND, RAMP32, x, y));
        }
    for (int x = 0; x < PIC_W; ++x) {
        const double hill = 14 + 10 * std::sin(x * 0.021 + seed) + 6 * std::sin(x * 0.063 + seed * 2.0);
        for (int y = horizon - int(hill); y < horizon; ++y)
            c.put(x, y, kit::dither(0.3 + 0.5 * (horizon - y) / hill, HILLS, HILLS_COUNT, x, y));
    }
}

// The unit large, seen from a facing, scaled to fill the middle of the picture.
iso::Picture render_unit(const kit::WarPalette& pal, const kit::UnitModels& models, const kit::UnitModel& m,
                         const kit::UnitModel* turret, int facing, int figures) {
    const bool plane = m.kind == "plane", figure = m.kind == "figure";
    double scale = figure ? 7.5 : plane ? 8.0 : 7.0;
    const int ox = PIC_W / 2, oy = plane ? 200 : figure ? 300 : 250;
    for (int pass = 0; pass < 2; ++pass) {
        iso::Picture pic =
            kit::unit_portrait(pal, models, m, turret, facing, scale, PIC_W, PIC_H, ox, oy, figures);
        int x0 = PIC_W, x1 = -1, y0 = PIC_H, y1 = -1;
        for (int y = 0; y < PIC_H; ++y)
            for (int x = 0; x < PIC_W; ++x)
                if (pic.at(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (x1 < 0) return pic;
        const double fit = std::min(330.0 / (x1 - x0 + 1), 250.0 / (y1 - y0 + 1));
        if (pass == 1 || std::fabs(fit - 1) < 0.05) {
            // Moved so that its box sits in the middle, a little low.
            iso::Picture moved(PIC_W, PIC_H, 0, 0);
            const int dx = PIC_W / 2 - (x0 + x1) / 2, dy = (plane ? 170 : 215) - (y0 + y1) / 2;
            for (int y = 0; y < PIC_H; ++y)
                for (int x = 0; x < PIC_W; ++x) {
                    const int sx = x - dx, sy = y - dy;
                    if (sx >= 0 && sy >= 0 && sx < PIC_W && sy < PIC_H) moved.at(x, y) = pic.at(sx, sy);
                }
            return moved;
        }
        scale *= fit;
    }
    return kit::unit_portrait(pal, models, m, turret, facing, scale, PIC_W, PIC_H, ox, oy, figures);
}

Canvas info_picture(const kit::WarPalette& pal, const kit::UnitModels& models, const TypeRow& t,
                    const kit::Glyphs& g, int view, const Scenery& s) {
    Canvas c(PIC_W, PIC_H, 0);
    draw_scenery(c, s, unsigned(t.info.size() * 7 + unsigned(t.info.back()) + unsigned(view) * 3));
    const kit::UnitModel& m = models.models.at(t.graphics);
    const kit::UnitModel* turret = t.turret.empty() ? nullptr : &models.models.at(t.turret);
    static const int FACINGS[3] = {5, 11, 2};
    iso::Picture pic = render_unit(pal, models, m, turret, FACINGS[view % 3], m.kind == "figure" ? 3 : 1);
    // The shadow on the ground: the ground's colours darkened under the unit.
    int x0 = PIC_W, x1 = -1, y1 = -1;
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x)
            if (pic.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 >= 0 && m.kind != "plane") {
        const double cx = (x0 + x1) / 2.0, rx = (x1 - x0) / 2.0 + 6, ry = 14, cy = y1 - 16;
        for (int y = int(cy - ry); y <= int(cy + ry); ++y)
            for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
                const double d = ((x - cx) * (x - cx)) / (rx * rx) + ((y - cy) * (y - cy)) / (ry * ry);
                if (d <= 1 && x >= 0 && y >= 0 && x < PIC_W && y < PIC_H)
                    c.put(x, y, kit::dither(0.08 + 0.2 * d, GROUND, RAMP32, x, y));
            }
    }
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x) {
            const uint8_t v = pic.at(x, y);
            if (v >= WAR_UNIT_FIRST && v < WAR_UNIT_FIRST + WAR_UNIT_COUNT)
                c.put(x, y, uint8_t(v - WAR_UNIT_FIRST + UNIT_FIRST));
        }
    // The type's name on a dark band at the foot.
    for (int y = PIC_H - 26; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x) c.put(x, y, kit::dither(0.06, HILLS, HILLS_COUNT, x, y));
    const int w = kit::text_width(g, t.name, 1);
    kit::draw_text(g, t.name, (PIC_W - w) / 2 + 1, PIC_H - 19, 1, [&](int x, int y) { c.put(x, y, HILLS); });
    kit::draw_text(g, t.name, (PIC_W - w) / 2, PIC_H - 20, 1,
                   [&](int x, int y) { c.put(x, y, SKY + RAMP32 - 1); });
    return c;
}

std::string arg(const TvkitArgs& a, const char* name) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == name) return a[i + 1];
    return "";
}

int gen_unit_info(const TvkitArgs& a) {
    const std::string palette = arg(a, "--palette"), csv = arg(a, "--csv"), models_path = arg(a, "--models"),
                      font = arg(a, "--font"), texts = arg(a, "--texts"), info = arg(a, "--info"),
                      common = arg(a, "--common");
    if (palette.empty() || csv.empty() || models_path.empty() || font.empty() || texts.empty() ||
        info.empty() || common.empty()) {
        std::fprintf(stderr,
                     "gen unit-info: --palette, --csv, --models, --font, --texts, --info and --common "
                     "are required\n");
        return 2;
    }
    try {
        const kit::WarPalette war = kit::war_palette_read(palette);
        const kit::UnitModels models = kit::unit_models_read(models_path);
        const kit::Glyphs g = kit::read_glyphs(font);
        const std::map<std::string, Description> descriptions = read_descriptions(texts);
        kit::fs::create_directories(info);
        kit::fs::create_directories(common);
        const kit::fs::path in(info), co(common);
        const kit::Palette screen = screen_palette();
        kit::write_file_atomic(in / "PALETA.NRM", screen.rgb);
        kit::write_file_atomic(in / "PALETA.LGH", remap(screen, 1.25));
        kit::write_file_atomic(in / "PALETA.DRK", remap(screen, 0.6));
        kit::write_file_atomic(in / "INFOPAN.LZ", panel(g).bytes());
        kit::write_file_atomic(in / "INFOLSTA.LZ", button_row().bytes());
        kit::write_file_atomic(in / "NAMELSTA.LZ", rename_box(g).bytes());
        kit::write_file_atomic(in / "IBG_600.LZ", background(800, 600).bytes());
        kit::write_file_atomic(in / "IBG_768.LZ", background(1024, 768).bytes());
        for (const auto& [name, bytes] : buttons(g))
            kit::write_file_atomic(co / name, std::string(bytes.begin(), bytes.end()));
        auto text_of = [&](const std::string& name) -> const Description& {
            auto it = descriptions.find(name);
            if (it == descriptions.end() || it->second.paragraphs.empty())
                throw kit::Error(texts + " has no text for " + name);
            return it->second;
        };
        kit::write_file_atomic(in / "NO_INFO.ENG", wrap(g, "NO_INFO", text_of("NO_INFO")));
        std::set<std::string> done;
        for (const TypeRow& t : used_types(csv)) {
            if (!done.insert(t.info).second) continue;
            if (t.info.size() > 7) throw kit::Error("the info name " + t.info + " is longer than 7");
            const Description& d = text_of(t.info);
            const Scenery s = scenery_for(models.models.at(t.graphics));
            const std::string pal = type_palette(war, s).rgb.substr(0, 3 * TYPE_COLOURS);
            kit::write_file_atomic(in / (t.info + ".ENG"), wrap(g, t.info, d));
            std::string list;
            for (int v = 0; v <= d.views; ++v) {
                const std::string name = v == 0 ? t.info : t.info + char('A' + v);
                kit::write_file_atomic(in / (name + ".LZ"), info_picture(war, models, t, g, v, s).bytes());
                kit::write_file_atomic(in / (name + ".PAL"), pal);
                if (v > 0) list += (list.empty() ? "" : " ") + name;
            }
            if (!list.empty()) kit::write_file_atomic(in / (t.info + ".LST"), list + "\r\n");
        }
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "gen unit-info: %s\n", e.what());
        return 1;
    } catch (const std::out_of_range&) {
        std::fprintf(stderr, "gen unit-info: a unit type names a model that models.txt lacks\n");
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen unit-info",
              "--palette FILE --csv FILE --models FILE --font FILE --texts FILE --info DIR --common DIR",
              gen_unit_info);

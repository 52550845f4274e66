// "terrain build CATALOGUE OUTDIR": every picture of a terrain set, plain but of
// its true size and outline, into OUTDIR/<ARCHIVE>/ (tiles, objects, markers, flags,
// .ANM and .PNM animations) and the selection arrow into OUTDIR/COMMON/SIPKA.PNM.
#include "datakit/tool/command.h"
#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/kit.h"
#include "datakit/maps/terrain_catalogue.h"
#include "battleview/view_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

using Bytes = std::vector<uint8_t>;
using terrain::CELL_HEIGHT;
using terrain::CELL_WIDTH;
using terrain::LEVEL_ROWS;

// A picture being drawn: rows of CELL_WIDTH pixels, row 0 lying `top` rows from the anchor.
struct Canvas {
    int w, h, top;
    Bytes px;
    Canvas(int width, int rows, int first_row)
        : w(width), h(rows), top(first_row), px(size_t(width * rows), 0) {}
    void set(int x, int y, int colour) { // y from the anchor row
        int r = y - top;
        if (x >= 0 && x < w && r >= 0 && r < h) px[size_t(r * w + x)] = uint8_t(colour);
    }
    uint8_t get(int x, int y) const {
        int r = y - top;
        return x >= 0 && x < w && r >= 0 && r < h ? px[size_t(r * w + x)] : 0;
    }
    Bytes masked() const { return gfx_encode_masked_runs(px.data(), w, h, top); }
};

int shade(int colour, int delta) {
    return std::clamp(colour + delta, 1, 127);
}

struct Point {
    double x, y;
};

double edge(Point a, Point b, Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

void fill_triangle(Canvas& c, Point a, Point b, Point d, int colour) {
    int y0 = int(std::floor(std::min({a.y, b.y, d.y}))), y1 = int(std::ceil(std::max({a.y, b.y, d.y})));
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < c.w; ++x) {
            Point p{x + 0.5, y + 0.5};
            double e1 = edge(a, b, p), e2 = edge(b, d, p), e3 = edge(d, a, p);
            if ((e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0)) c.set(x, y, colour);
        }
}

// The four corners of a tile of the shape on screen, relative to the anchor row.
void tile_corners(int shape, Point out[4]) {
    const terrain::CornerRise& r = terrain::shape_corners(shape);
    out[0] = {40, 0.0 - LEVEL_ROWS * r.n};
    out[1] = {80, 24.0 - LEVEL_ROWS * r.e};
    out[2] = {40, 48.0 - LEVEL_ROWS * r.s};
    out[3] = {0, 24.0 - LEVEL_ROWS * r.w};
}

int tile_top(int shape) {
    Point p[4];
    tile_corners(shape, p);
    return int(std::min({p[0].y, p[1].y, p[2].y, p[3].y}));
}
int tile_rows(int shape) {
    Point p[4];
    tile_corners(shape, p);
    return int(std::max({p[0].y, p[1].y, p[2].y, p[3].y})) - tile_top(shape);
}

// Each row of a tile covers exactly the pixels that the view's picking gives its
// cell (the band's row of the same number): a pixel inside the row's span that
// the triangles left empty takes its nearest neighbour's colour in the row (the
// terrain's own colour when the row has none).
void fit_to_pick_band(Canvas& c, int shape, int colour) {
    for (int r = 0; r < c.h; ++r) {
        int first = 0, end = 0;
        pick_cell_span(shape, r, &first, &end);
        uint8_t* row = &c.px[size_t(r * c.w)];
        for (int x = 0; x < c.w; ++x) {
            if (x < first || x >= end) {
                row[x] = 0;
                continue;
            }
            for (int d = 1; row[x] == 0 && d < c.w; ++d) {
                if (x - d >= first && row[x - d] != 0)
                    row[x] = row[x - d];
                else if (x + d < end && row[x + d] != 0)
                    row[x] = row[x + d];
            }
            if (row[x] == 0) row[x] = uint8_t(colour); // a sliver the triangles missed
        }
    }
}

// The tile's two triangles, each shaded by where it faces (lit from the north-west).
Canvas tile_canvas(int shape, int colour) {
    Canvas c(CELL_WIDTH, tile_rows(shape), tile_top(shape));
    Point p[4];
    tile_corners(shape, p);
    const terrain::CornerRise& r = terrain::shape_corners(shape);
    // A corner that differs from the other three folds the tile along the other diagonal.
    bool fold_ns = r.e != r.w;
    auto tone = [&](int a, int b, int d) {
        double rise_nw = (p[a].y + p[b].y + p[d].y) / 3.0;
        return rise_nw < 24 - 2 ? 2 : rise_nw > 24 + 2 ? -2 : 0;
    };
    if (fold_ns) {
        fill_triangle(c, p[0], p[1], p[2], shade(colour, tone(0, 1, 2) - 1));
        fill_triangle(c, p[0], p[2], p[3], shade(colour, tone(0, 2, 3) + 1));
    } else {
        fill_triangle(c, p[0], p[1], p[3], shade(colour, tone(0, 1, 3)));
        fill_triangle(c, p[1], p[2], p[3], shade(colour, tone(1, 2, 3)));
    }
    fit_to_pick_band(c, shape, colour);
    return c;
}

// A flat tile drawn by its position in the cell: du along NE, dv along SE, each -0.5..0.5.
template <class Fn> Canvas flat_canvas(Fn&& colour_at) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT, 0);
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            double a = (x + 0.5 - 40) / 40, b = (24 - (y + 0.5)) / 24;
            double du = (a + b) / 2, dv = (b - a) / 2;
            if (std::fabs(du) <= 0.5 && std::fabs(dv) <= 0.5) c.set(x, y, colour_at(du, dv));
        }
    return c;
}

uint32_t hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    return h * 0x2C1B3C6Du;
}

Canvas bridge_canvas(const terrain::Catalogue& cat, const terrain::Bridge& b, char along, bool destroyed) {
    return flat_canvas([&](double du, double dv) {
        double across = along == 'U' ? dv : du;
        if (std::fabs(across) > 0.32) return cat.water_colour;
        if (std::fabs(across) > 0.26) return shade(b.colour, -3); // the railings
        if (!destroyed) return b.colour;
        return hash(uint32_t((du + 1) * 40), uint32_t((dv + 1) * 40)) % 5 == 0 ? shade(b.colour, -2)
                                                                               : cat.water_colour;
    });
}

// Objects stand on the middle of a flat cell; their picture rises above it.
const int OBJECT_BASE = 30;

Canvas object_canvas(int height) {
    return Canvas(CELL_WIDTH, height, OBJECT_BASE - height);
}

void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, int colour) {
    for (int y = int(cy - ry); y <= int(cy + ry); ++y)
        for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1) c.set(x, y, colour);
        }
}

void fill_box(Canvas& c, int x0, int y0, int x1, int y1, int colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) c.set(x, y, colour);
}

Canvas shaped_object(const std::string& shape, int w, int h, int colour) {
    Canvas c = object_canvas(h);
    int base = OBJECT_BASE, x0 = 40 - w / 2, x1 = 40 + w / 2;
    if (shape == "tree") {
        fill_box(c, 39, base - h / 3, 42, base, shade(colour, -8));
        fill_ellipse(c, 40, base - h + (h * 2 / 3) / 2.0, w / 2.0, h / 3.0, colour);
    } else if (shape == "house") {
        int roof = h / 3;
        fill_box(c, x0, base - (h - roof), x1, base, colour);
        for (int y = 0; y < roof; ++y) {
            int half = (w / 2) * (y + 1) / roof;
            fill_box(c, 40 - half, base - h + y, 40 + half, base - h + y + 1, shade(colour, -6));
        }
    } else if (shape == "rock") {
        fill_ellipse(c, 40, base - h / 2.0, w / 2.0, h / 2.0, colour);
    } else if (shape == "patch") {
        fill_ellipse(c, 40, base - h / 2.0, w / 2.0, h / 2.0, colour);
    } else { // post
        fill_box(c, 38, base - h, 42, base, colour);
    }
    return c;
}

// A wall piece through the middle of the cell between two edge midpoints.
Canvas wall_canvas(char orientation, int height, int colour, bool broken) {
    const Point NW{20, 12}, NE{60, 12}, SE{60, 36}, SW{20, 36}, MID{40, 24};
    std::vector<Point> line;
    switch (orientation) {
    case 'A': line = {NW, SE}; break;      // from the SE to the NW edge
    case 'B': line = {SW, NE}; break;      // from the SW to the NE edge
    case 'C': line = {NW, MID, NE}; break; // corner pieces join two edge midpoints
    case 'D': line = {NW, MID, SW}; break;
    case 'E': line = {SE, MID, SW}; break;
    default: line = {SE, MID, NE}; break;
    }
    int h = broken ? height / 2 : height;
    Canvas c(CELL_WIDTH, h + 40, -h);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        Point a = line[i], b = line[i + 1];
        int steps = int(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
        for (int s = 0; s <= steps; ++s) {
            double t = steps ? double(s) / steps : 0;
            int x = int(a.x + (b.x - a.x) * t), y = int(a.y + (b.y - a.y) * t);
            int top = broken && (x / 6) % 2 ? h / 2 : h;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = 0; dy < top; ++dy)
                    c.set(x + dx, y - dy, dy == top - 1 ? shade(colour, 4) : colour);
        }
    }
    return c;
}

// A ring on a flat cell: the start square marker, and the target marker's cross in it.
Canvas marker_canvas(int colour, bool cross) {
    return flat_canvas([&](double du, double dv) {
        double m = std::max(std::fabs(du), std::fabs(dv));
        bool ring = m > 0.36 && m < 0.44;
        bool bar = cross && (std::fabs(du) < 0.04 || std::fabs(dv) < 0.04) && m < 0.3;
        return ring || bar ? colour : 0;
    });
}

// A flag on its pole at the middle of a tile of the shape; the frame moves the cloth.
Canvas flag_canvas(int shape, int frame, int colour) {
    Point p[4];
    tile_corners(shape, p);
    int centre = int((p[0].y + p[1].y + p[2].y + p[3].y) / 4);
    int pole = 34, top = centre - pole;
    Canvas c(CELL_WIDTH, pole + 2, top);
    fill_box(c, 40, top, 42, centre + 2, 8);
    for (int x = 0; x < 16; ++x) {
        int wave = int(std::lround(2 * std::sin((x + frame * 2) * 0.6)));
        fill_box(c, 42 + x, top + 1 + wave, 43 + x, top + 9 + wave, colour);
    }
    return c;
}

// Frames of a cell animation at the flat tile's place.
Bytes cell_animation(const terrain::Animation& a) {
    std::vector<Bytes> frames;
    for (int f = 0; f < a.frames; ++f) {
        if (a.kind == "ripple") {
            frames.push_back(flat_canvas([&](double du, double dv) {
                                 double phase = std::sin((du * 9 + dv * 5) + f * 6.283 / a.frames);
                                 return phase > 0.9 ? a.colour : 0;
                             }).masked());
        } else { // flame
            Canvas c = object_canvas(40);
            for (int k = 0; k < 5; ++k) {
                double h = 14 + 10 * std::fabs(std::sin(f * 1.3 + k));
                fill_ellipse(c, 28 + 6 * k, OBJECT_BASE - h / 2, 3, h / 2, shade(a.colour, k % 2 ? 3 : 0));
            }
            frames.push_back(c.masked());
        }
    }
    Bytes out = {uint8_t(a.frames)};
    uint32_t off = 4 * uint32_t(a.frames);
    for (const Bytes& fr : frames) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(off >> (8 * i)));
        off += uint32_t(fr.size());
    }
    for (const Bytes& fr : frames) out.insert(out.end(), fr.begin(), fr.end());
    return out;
}

// A picture animation of run-length frames (.PNM), w x h pixels per frame.
Bytes picture_animation(const std::vector<Bytes>& pixels, int w, int h) {
    std::vector<Bytes> frames;
    for (const Bytes& p : pixels) frames.push_back(gfx_encode_runs(p.data(), w, h));
    Bytes out = {uint8_t(frames.size())};
    uint32_t off = 4 * uint32_t(frames.size());
    for (const Bytes& fr : frames) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(off >> (8 * i)));
        off += uint32_t(fr.size());
    }
    for (const Bytes& fr : frames) out.insert(out.end(), fr.begin(), fr.end());
    return out;
}

Bytes free_animation(const terrain::Animation& a) {
    const int w = 40, h = 60;
    std::vector<Bytes> frames;
    for (int f = 0; f < a.frames; ++f) {
        Canvas c(w, h, 0);
        if (a.kind == "smoke") {
            for (int k = 0; k < 3; ++k) {
                double rise = std::fmod(f * 6.0 + k * 20, 60);
                fill_ellipse(c, 20 + 4 * std::sin(rise / 9), h - 6 - rise, 4 + rise / 10, 3 + rise / 14,
                             shade(a.colour, -k));
            }
        } else { // banner
            fill_box(c, 10, 10, 12, h, 8);
            for (int x = 0; x < 20; ++x) {
                int wave = int(std::lround(3 * std::sin((x + f * 3) * 0.5)));
                fill_box(c, 12 + x, 11 + wave, 13 + x, 23 + wave, a.colour);
            }
        }
        frames.push_back(c.px);
    }
    return picture_animation(frames, w, h);
}

// The selection arrow: pointing down, bobbing over its frames.
Bytes selection_arrow(int frames, int colour) {
    const int w = 24, h = 32;
    std::vector<Bytes> pixels;
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h, 0);
        int bob = int(std::lround(3 + 3 * std::sin(f * 6.283 / frames)));
        fill_box(c, 9, bob, 15, bob + 12, colour);
        for (int y = 0; y < 10; ++y)
            fill_box(c, 2 + y, bob + 12 + y, 22 - y, bob + 13 + y, shade(colour, y < 2 ? 2 : 0));
        pixels.push_back(c.px);
    }
    return picture_animation(pixels, w, h);
}

std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Every entry of the terrain set's archive, by entry name.
std::map<std::string, std::string> terrain_entries(const terrain::Catalogue& cat) {
    std::map<std::string, std::string> out;
    auto add = [&](const std::string& name, const Bytes& b) { out[name] = str(b); };
    for (const terrain::Terrain& t : cat.terrains)
        for (int s = 1; s <= terrain::SHAPES; ++s)
            add(terrain::tile_name(t, s) + ".DTA", tile_canvas(s, t.colour).masked());
    for (const terrain::Bridge& b : cat.bridges)
        for (char along : {'U', 'V'})
            for (bool destroyed : {false, true})
                add(terrain::bridge_tile_name(b.kind, along, destroyed) + ".DTA",
                    bridge_canvas(cat, b, along, destroyed).masked());
    for (const terrain::Object& o : cat.objects)
        add(o.name + ".DTA", shaped_object(o.shape, o.width, o.height, o.colour).masked());
    for (const terrain::Special& s : cat.specials) {
        add(terrain::special_name(s.look, s.kind, false) + ".DTA",
            shaped_object("house", s.width, s.height, s.colour).masked());
        add(terrain::special_name(s.look, s.kind, true) + ".DTA",
            shaped_object("patch", s.width, 10, shade(s.colour, -10)).masked());
    }
    for (const terrain::Wall& w : cat.walls)
        for (char o = 'A'; o <= 'F'; ++o)
            for (bool broken : {false, true})
                add(terrain::wall_name(o, w.kind, broken) + ".DTA",
                    wall_canvas(o, w.height, w.colour, broken).masked());
    add("START.DTA", marker_canvas(cat.start_colour, false).masked());
    add("CIEL.DTA", marker_canvas(cat.target_colour, true).masked());
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 34; ++i) {
            int shape = i < 10 ? 1 : 2 + (i - 10) / 2, frame = i < 10 ? i : (i - 10) % 2;
            add(terrain::flag_name(i, side ? 'L' : 'K') + ".DTA",
                flag_canvas(shape, frame, cat.flag_colours[side]).masked());
        }
    for (const terrain::Animation& a : cat.cell_anims) add(a.name + ".ANM", cell_animation(a));
    for (const terrain::Animation& a : cat.free_anims) add(a.name + ".PNM", free_animation(a));
    return out;
}

int terrain_build(const TvkitArgs& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit terrain build CATALOGUE OUTDIR\n");
        return 2;
    }
    try {
        terrain::Catalogue cat = terrain::read_catalogue(args[0]);
        kit::fs::path dir = kit::fs::path(args[1]) / cat.archive;
        kit::fs::create_directories(dir);
        for (const auto& [name, bytes] : terrain_entries(cat)) kit::write_file_atomic(dir / name, bytes);
        kit::fs::create_directories(kit::fs::path(args[1]) / "COMMON");
        kit::write_file_atomic(kit::fs::path(args[1]) / "COMMON" / "SIPKA.PNM",
                               str(selection_arrow(cat.arrow_frames, cat.arrow_colour)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit terrain build: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("terrain build", "CATALOGUE OUTDIR", terrain_build);

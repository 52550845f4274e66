/*
 * Draws a complete set of terrain pictures from a catalogue and a palette and returns the encoded
 * files in two maps by name. Ground, bridges and markers are coloured pixel by pixel from a
 * position in the cell's square; trees, buildings, walls and flags are built as solids in an
 * iso::Scene, rendered, and copied into an Art. Both ways end in the frame encoders, where colour
 * 0 means an empty pixel. Rows are counted from an anchor, so pictures may start above row 0.
 * Variation comes from hashes of fixed seeds, so the same input gives the same pictures.
 */
#include "datakit/tool/terrain_art.h"

#include "battleview/view_pick.h"

#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/iso_render.h"
#include "datakit/tool/kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace terrain {

namespace {

using Bytes = std::vector<uint8_t>;
using iso::V3;
using kit::Ramp;
using kit::WarPalette;

constexpr double PI = 3.14159265358979323846;
constexpr double LEVEL_Z = iso::LEVEL_HEIGHT; // world units of a height level (18 rows)

struct P2 {
    double x, y;
};

// Twice the signed area of the triangle a, b, p. The sign tells on which side of the line a to b
// the point lies, and ratios of these areas serve as barycentric weights in tile_point.
double edge(P2 a, P2 b, P2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The corners N, E, S, W of a shape on the slot, in anchor rows of the flat slot.
void corners(int shape, P2 out[4]) {
    const CornerRise& r = shape_corners(shape);
    // Rows grow downward, so a raised corner moves up by LEVEL_ROWS for each level. On the flat
    // shape the corners lie at rows 0, 24, 48 and 24; a raised N corner gets a negative row.
    out[0] = {40, 0.0 - LEVEL_ROWS * r.n};
    out[1] = {80, 24.0 - LEVEL_ROWS * r.e};
    out[2] = {40, 48.0 - LEVEL_ROWS * r.s};
    out[3] = {0, 24.0 - LEVEL_ROWS * r.w};
}

// ---- noise that repeats with the cell ----

uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
    // Unsigned arithmetic wraps by definition, so the multiplications may overflow. Changing a
    // constant here changes every picture that takes its variation from the hash.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
double unit_hash(uint32_t a, uint32_t b, uint32_t c) {
    // Uses the low 24 bits over 2 to the 24th, so the result may be 0 but stays below 1.
    return (hash3(a, b, c) & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise over the cell's (u, v) square, `period` lattice steps a cell,
// wrapping at its edges so that neighbouring cells continue it: 0..1.
double cell_noise(double u, double v, int period, uint32_t seed) {
    double x = u * period, y = v * period;
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    double fx = x - ix, fy = y - iy;
    auto at = [&](int i, int j) {
        // The doubled remainder wraps negative indexes too: with a period of 3, index -1 becomes 2
        // and index 3 becomes 0. Hence the right edge of a cell reads the same lattice values as
        // the left edge of the next.
        return unit_hash(uint32_t(((i % period) + period) % period),
                         uint32_t(((j % period) + period) % period), seed);
    };
    // This curve is flat at both ends, so the slope does not jump where two lattice squares meet
    // and the lattice does not show as creases.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    double sx = smooth(fx), sy = smooth(fy);
    double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

double dither(int x, int y) {
    return iso::dither_at(x, y);
}

uint8_t pick(const Ramp& r, double level) {
    // Textures may push a level past either end, and the clamp holds it in the ramp. With 8
    // shades, 3.7 gives shade 3, -0.4 gives 0 and 9.2 gives 7.
    int k = std::clamp(int(std::floor(level)), 0, r.count - 1);
    return uint8_t(r.first + k);
}

// ---- pictures ----

std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// A masked-run frame of every row of the art (a tile keeps its empty last row: its
// rows are its shape's).
std::string masked_rows_all(const Art& a) {
    return str(gfx_encode_masked_runs(a.px.data(), a.w, a.h, a.top));
}

// A masked-run frame of the art, its empty rows at both ends left out.
std::string masked(const Art& a) {
    int first, last;
    // An art without pixels has no first row to cut at, so it becomes a frame of zero rows.
    // Otherwise bounds() answers in anchor rows, and subtracting top turns them into rows of the
    // pixel array.
    if (!a.bounds(&first, &last)) {
        Bytes empty = gfx_encode_masked_runs(a.px.data(), a.w, 0, 0);
        return str(empty);
    }
    int r0 = first - a.top;
    // The first used row goes along as the frame's top, so trimming the empty rows does not move
    // the picture: with top -150 and first -20, encoding starts at array row 130 and the frame
    // still says -20.
    return str(gfx_encode_masked_runs(a.px.data() + size_t(r0) * size_t(a.w), a.w, last - first + 1, first));
}

// A run-length frame: rows from the art's row 0, the anchor row being row 0.
std::string run_length(const Art& a) {
    return str(gfx_encode_runs(a.px.data(), a.w, a.h));
}

std::string animation_file(const std::vector<std::string>& frames) {
    // The frame count has a single byte, so a file holds at most 255 frames.
    std::string out(1, char(frames.size()));
    // Offsets are counted from the start of the table, after the count byte. Two frames of 100
    // bytes get the offsets 8 and 108, four bytes each with the lowest byte first, and lie at
    // bytes 9 and 109 of the file.
    uint32_t at = uint32_t(4 * frames.size());
    for (const std::string& f : frames) {
        for (int i = 0; i < 4; ++i) out += char(uint8_t(at >> (8 * i)));
        at += uint32_t(f.size());
    }
    for (const std::string& f : frames) out += f;
    return out;
}

// ---- tiles ----

struct TilePoint {
    double u, v;       // position in the cell's square: N (0, 0), E (1, 0), S (1, 1), W (0, 1)
    double brightness; // of the surface facet under the light
};

// The surface point of the tile under pixel (x, y): its facet (the shape's fold
// splits the quad into two flat triangles) and the barycentric (u, v).
TilePoint tile_point(int shape, int x, int y) {
    P2 c[4];
    corners(shape, c);
    const CornerRise& r = shape_corners(shape);
    const int rise[4] = {r.n, r.e, r.s, r.w};
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const V3 world[4] = {
        {0, 0, LEVEL_Z * r.n}, {40, 40, LEVEL_Z * r.e}, {0, 80, LEVEL_Z * r.s}, {-40, 40, LEVEL_Z * r.w}};
    // One corner up, or three up and one down, bends the quad so that one corner stands apart. For
    // a sum of 1 the loop finds the corner with rise 1, for a sum of 3 the one without it.
    int raised = rise[0] + rise[1] + rise[2] + rise[3];
    int odd = -1; // the corner that differs from the other three
    if (raised == 1 || raised == 3)
        for (int k = 0; k < 4; ++k)
            if ((rise[k] == 1) == (raised == 1)) odd = k;
    // Fold along the diagonal that leaves the odd corner its own triangle.
    bool fold_we = odd == 0 || odd == 2 || odd < 0;
    // Samples at the pixel's centre, so that pixels do not fall on the fold by their whole
    // coordinates.
    P2 p{x + 0.5, y + 0.5};
    int t[3];
    if (fold_we) {
        // A negative value means above the line from W to E, as rows grow downward. The two
        // triangles list corner indexes, so t picks matching entries from c, uv and world.
        bool north = edge(c[3], c[1], p) < 0;
        int a[3] = {0, 1, 3}, b[3] = {1, 2, 3};
        std::memcpy(t, north ? a : b, sizeof t);
    } else {
        bool east = edge(c[0], c[2], p) < 0;
        int a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
        std::memcpy(t, east ? a : b, sizeof t);
    }
    P2 A = c[t[0]], B = c[t[1]], C = c[t[2]];
    // Each weight is the area opposite its corner over the whole, so the sign of the winding
    // cancels out. The middle of a flat tile lies halfway between E (1, 0) and W (0, 1) and gets u
    // = v = 0.5.
    double area = edge(A, B, C);
    double wa = edge(B, C, p) / area, wb = edge(C, A, p) / area, wc = 1 - wa - wb;
    TilePoint out;
    out.u = wa * uv[t[0]][0] + wb * uv[t[1]][0] + wc * uv[t[2]][0];
    out.v = wa * uv[t[0]][1] + wb * uv[t[1]][1] + wc * uv[t[2]][1];
    V3 n = iso::cross(world[t[1]] - world[t[0]], world[t[2]] - world[t[0]]);
    // The triangles are not wound alike in the world, so the normal may point down; turning it up
    // gives both facets the same light rule.
    if (n.z < 0) n = n * -1.0;
    out.brightness = iso::brightness(n, 0.34);
    return out;
}

// Holds the palette and the ramp by reference, so both must outlive it.
struct Texturing {
    const WarPalette& pal;
    const Ramp& ramp;
    std::string texture;
};

// The colour of a terrain at a surface point: its ramp by the facet's light, moved
// by the texture.
uint8_t terrain_colour(const Texturing& t, const TilePoint& q, int x, int y) {
    const Ramp& r = t.ramp;
    // Levels are counted in shades of the ramp, so the offsets below are shades too and weigh more
    // on a ramp with few shades.
    double level = q.brightness * r.count;
    double d = dither(x, y) * 0.9;
    double u = q.u, v = q.v;
    // Seeded by the pixel's position in the slot and not by u and v. The speck is uniform in 0..1,
    // so a test such as speck < 0.07 picks about 7 pixels in 100.
    uint32_t px_seed = hash3(uint32_t(x + 7), uint32_t(y + 131), 5);
    double speck = (px_seed & 0xFFFF) / 65536.0;
    // Fine grain that has no pattern of its own, and broad shading that repeats with
    // the cell only faintly, so a field of one terrain shows no wallpaper.
    double grain = speck - 0.5;
    double broad = cell_noise(u, v, 3, 1) - 0.5;
    if (t.texture == "meadow") {
        level += 1.3 * grain + 0.7 * broad + 0.5 * (cell_noise(u, v, 11, 2) - 0.5);
        if (speck < 0.07) level -= 1.2; // tufts in shadow
        if (speck > 0.95) level += 0.9;
    } else if (t.texture == "furrows") {
        // Eight whole waves along v, bent by one whole wave along u. Whole numbers make the
        // furrows meet at the cell's edges; a fraction would show a seam between neighbours.
        double s = std::sin(2 * PI * 8 * v + 0.5 * std::sin(2 * PI * u));
        level += 1.3 * s + 0.9 * grain + 0.4 * broad;
        if (s < -0.8) {
            level -= 0.7;
        } else if (s > 0.75 && speck > 0.75) {
            return pick(t.pal.ramp("crop"), q.brightness * 4 + d);
        }
    } else if (t.texture == "track") {
        level += 1.0 * grain + 0.5 * broad;
        if (speck < 0.04) level -= 1.8; // stones
        if (speck > 0.97) level += 1.2;
    } else if (t.texture == "grain") {
        level += 0.45 * std::sin(2 * PI * (3 * u + 5 * v) + 2 * cell_noise(u, v, 4, 6)) + 0.9 * grain +
                 0.4 * broad;
        if (speck > 0.975) level += 1.1;
    } else if (t.texture == "marsh") {
        double wet = cell_noise(u, v, 3, 8);
        // Two steps of darkening by wetness: 0.8 shades above 0.55 and 1.6 above 0.62. Above 0.66
        // some pixels return early with a colour of the water ramp.
        level += 1.1 * grain + 0.5 * broad - (wet > 0.62 ? 1.6 : wet > 0.55 ? 0.8 : 0);
        if (wet > 0.66 && speck > 0.9) {
            const Ramp& w = t.pal.ramp("water");
            return pick(w, q.brightness * w.count * 0.7 + d); // a glint of standing water
        }
        if (speck < 0.06) level -= 1.5; // reed stalks
    } else if (t.texture == "water") {
        // Starts over from a lower base instead of adding to the level, which leaves room above
        // for the wave crests before the clamp in pick() flattens them.
        level = q.brightness * r.count * 0.72;
        level += 0.8 * std::sin(2 * PI * (4 * u + 2 * v) + 3 * cell_noise(u, v, 3, 10)) + 0.5 * grain;
        if (speck > 0.99) return pick(t.pal.ramp("foam"), 2 + d);
    } else if (t.texture == "stone") {
        level += 1.2 * grain + 0.9 * broad + 0.6 * (cell_noise(u, v, 7, 12) - 0.5);
        if (speck < 0.05) level -= 1.6;
        if (speck > 0.96) level += 1.1;
    }
    // A texture name that matches no branch ends here with plain facet light and dither.
    return pick(r, level + d);
}

Art draw_tile(int shape, const Texturing& t) {
    Art a(CELL_WIDTH, tile_rows(shape), tile_first_row(shape));
    for (int y = a.top; y < a.top + a.h; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x)
            if (tile_owns(shape, x, y)) a.set(x, y, terrain_colour(t, tile_point(shape, x, y), x, y));
    return a;
}

// ---- solids ----

// A scene of solids standing on a cell: the world's origin is the point of the
// surface above the cell's middle, `stand` world units above the cell's level.
struct Solids {
    const WarPalette& pal;
    iso::Scene scene;
    // Adds a paint to the scene and returns its number for the shapes that follow. The name is
    // looked up among the ramps first and among the single colours after that, so a ramp wins if
    // both have it.
    int paint(const std::string& ramp, double bias = 0, bool outline = true, bool shadow = true) {
        iso::Paint p;
        if (pal.ramps.count(ramp))
            p.ramp = pal.ramp(ramp);
        else
            p.fixed = pal.colour(ramp);
        p.bias = bias;
        p.outline = outline;
        p.casts_shadow = shadow;
        return scene.add_paint(p);
    }
};

iso::Pose pose_at(double x = 0, double y = 0, double z = 0, double facing = 0) {
    iso::Pose p;
    p.at = {x, y, z};
    p.facing_degrees = facing;
    return p;
}

// A prism along the ground from a to b: thickness across, from z0 up to z1 (the
// top narrower by `taper` on each side).
void add_prism(iso::Scene& s, P2 a, P2 b, double thick, double z0, double z1, int paint, double taper = 0) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Two ends in one place give no direction, and the division by len below would fail.
    if (len < 1e-6) return;
    // The taper is taken from the half thickness on both sides and stops at a sharp ridge. A
    // rampart 14 thick with a taper of 4.5 has a top 5 wide.
    double nx = -dy / len, ny = dx / len, h = thick / 2, t = std::max(0.0, h - taper);
    V3 lo[4] = {{a.x + nx * h, a.y + ny * h, z0},
                {b.x + nx * h, b.y + ny * h, z0},
                {b.x - nx * h, b.y - ny * h, z0},
                {a.x - nx * h, a.y - ny * h, z0}};
    V3 hi[4] = {{a.x + nx * t, a.y + ny * t, z1},
                {b.x + nx * t, b.y + ny * t, z1},
                {b.x - nx * t, b.y - ny * t, z1},
                {a.x - nx * t, a.y - ny * t, z1}};
    // The top and the four sides are added; the underside is left out, as the prisms rise from z0
    // with that face turned away from the view.
    s.quad(hi[0], hi[1], hi[2], hi[3], paint);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        s.quad(lo[i], lo[j], hi[j], hi[i], paint);
    }
}

// A house: walls of a box along the cell's edges, a gable roof over them.
void add_house(Solids& m, double length, double depth, double wall, double ridge, const std::string& walls,
               const std::string& roof, double x = 0, double y = 0) {
    // The cell's edges run diagonally in the world, so a turn of 45 degrees sets the walls along
    // them.
    iso::Pose p = pose_at(x, y, 0, 45);
    int w = m.paint(walls), r = m.paint(roof), dark = m.paint("charred", 0, false, false);
    double hl = length / 2, hd = depth / 2, o = 2;
    iso::add_box(m.scene, p, {-hl, -hd, 0}, {hl, hd, wall}, w);
    V3 e0 = p.apply({-hl - o, -hd - o, wall}), e1 = p.apply({hl + o, -hd - o, wall});
    V3 e2 = p.apply({hl + o, hd + o, wall}), e3 = p.apply({-hl - o, hd + o, wall});
    V3 r0 = p.apply({-hl - o, 0, ridge}), r1 = p.apply({hl + o, 0, ridge});
    m.scene.quad(e0, e1, r1, r0, r);
    m.scene.quad(e3, e2, r1, r0, r);
    // The gable ends stop 2 units under the ridge, which keeps their tips below the roof planes;
    // the roof overhangs the walls by the same amount.
    m.scene.triangle(p.apply({-hl, -hd, wall}), p.apply({-hl, hd, wall}), p.apply({-hl, 0, ridge - 2}), w);
    m.scene.triangle(p.apply({hl, -hd, wall}), p.apply({hl, hd, wall}), p.apply({hl, 0, ridge - 2}), w);
    // A door and windows on the two walls that face the viewer.
    auto pane = [&](double along, double z0, double z1, double half, bool side) {
        // The model's -y and -x walls face the viewer (south-east and south-west).
        double at = side ? -hd - 0.3 : -hl - 0.3;
        // The panes lie 0.3 outside the wall. In the wall's own plane they would compete with it
        // for the same depth.
        if (side) {
            V3 a = p.apply({along - half, at, z0}), b = p.apply({along + half, at, z0});
            m.scene.quad(a, b, p.apply({along + half, at, z1}), p.apply({along - half, at, z1}), dark);
        } else {
            V3 a = p.apply({at, along - half, z0}), b = p.apply({at, along + half, z0});
            m.scene.quad(a, b, p.apply({at, along + half, z1}), p.apply({at, along - half, z1}), dark);
        }
    };
    pane(0, 0, wall * 0.62, 2.2, true);
    // Short houses keep just the door on this side, as the windows would crowd it.
    if (length > 24)
        pane(-hl * 0.55, wall * 0.45, wall * 0.8, 2, true), pane(hl * 0.55, wall * 0.45, wall * 0.8, 2, true);
    pane(0, wall * 0.45, wall * 0.8, 2, false);
}

// Broken walls and a heap of rubble where a building stood.
void add_ruin(Solids& m, double length, double depth, double wall, const std::string& walls, uint32_t seed) {
    iso::Pose p = pose_at(0, 0, 0, 45);
    int w = m.paint(walls, -0.18), c = m.paint("charred"), r = m.paint("rock", -0.1);
    double hl = length / 2, hd = depth / 2;
    // The first corner is repeated at the end, so wall k runs from ring[k] to ring[k + 1] without
    // a wrap.
    const P2 ring[5] = {{-hl, -hd}, {hl, -hd}, {hl, hd}, {-hl, hd}, {-hl, -hd}};
    for (int k = 0; k < 4; ++k)
        for (int piece = 0; piece < 3; ++piece) {
            // Each wall has three pieces, and about three in ten are dropped. The hash takes the
            // wall and piece numbers, so a given seed gives the same ruin again.
            if (unit_hash(seed, uint32_t(k), uint32_t(piece)) < 0.3) continue;
            // Margins at both ends leave gaps between the pieces: the first spans 0.03 to about
            // 0.28 of the wall.
            double t0 = piece / 3.0 + 0.03, t1 = (piece + 1) / 3.0 - 0.05;
            P2 a{ring[k].x + (ring[k + 1].x - ring[k].x) * t0, ring[k].y + (ring[k + 1].y - ring[k].y) * t0};
            P2 b{ring[k].x + (ring[k + 1].x - ring[k].x) * t1, ring[k].y + (ring[k + 1].y - ring[k].y) * t1};
            double h = wall * (0.25 + 0.6 * unit_hash(seed, uint32_t(k), uint32_t(piece + 9)));
            // add_prism takes ground points in the world and no pose, so the ends are turned here
            // first.
            V3 wa = p.apply({a.x, a.y, 0}), wb = p.apply({b.x, b.y, 0});
            add_prism(m.scene, {wa.x, wa.y}, {wb.x, wb.y}, 2.5, 0, h, w);
        }
    for (int i = 0; i < 14; ++i) {
        double x = (unit_hash(seed, 40, uint32_t(i)) - 0.5) * length * 0.8;
        double y = (unit_hash(seed, 41, uint32_t(i)) - 0.5) * depth * 0.8;
        double s = 1.5 + 2.5 * unit_hash(seed, 42, uint32_t(i));
        iso::add_box(m.scene, pose_at(x, y, 0, 45 + 30 * i), {-s, -s, 0}, {s, s, s * 0.9}, i % 3 ? r : c);
    }
}

void add_tree(Solids& m, double w, double z, const std::string& leaves, const std::string& bark,
              uint32_t seed) {
    int t = m.paint(bark), f = m.paint(leaves), lit = m.paint(leaves, 0.08), deep = m.paint(leaves, -0.08);
    iso::Pose p = pose_at();
    double crown = w * 0.48;
    // The trunk ends 1.6 crowns below the top, inside the balls, so its upper end is hidden.
    iso::add_rod(m.scene, p, {0, 0, 0}, {0, 0, z - crown * 1.6}, w * 0.05 + 1, t, 6);
    // Balls of leaves: the top, a ring around it, lower ones at the sides.
    const double at[7][4] = {{0, 0, -0.95, 0.78},     {-0.5, 0.3, -1.35, 0.62},   {0.55, -0.1, -1.3, 0.6},
                             {0.1, 0.55, -1.5, 0.58}, {-0.25, -0.5, -1.25, 0.56}, {-0.62, 0.1, -1.85, 0.48},
                             {0.6, 0.35, -1.9, 0.46}};
    for (int i = 0; i < 7; ++i) {
        // Moves a ball up or down by at most 0.06 of the crown. The top ball reaches 0.17 crowns
        // below z before that, so the tree stays within its height.
        double jitter = 0.12 * (unit_hash(seed, uint32_t(i), 3) - 0.5);
        iso::add_ball(m.scene, p, {at[i][0] * crown, at[i][1] * crown, z + (at[i][2] + jitter) * crown},
                      crown * at[i][3],
                      i == 0   ? lit
                      : i >= 5 ? deep
                               : f);
    }
}

void add_pine(Solids& m, double w, double z, const std::string& leaves, const std::string& bark) {
    int t = m.paint(bark), f = m.paint(leaves, -0.05), lit = m.paint(leaves, 0.04);
    iso::Pose p = pose_at();
    iso::add_rod(m.scene, p, {0, 0, 0}, {0, 0, z * 0.25}, 1.6, t, 6);
    // Start height, tip height and foot radius of a tier, as parts of z, z and w. Each tier starts
    // below the tip of the one under it (0.4 against 0.62), so no trunk shows between them.
    const double tiers[3][3] = {{0.14, 0.62, 0.5}, {0.4, 0.84, 0.38}, {0.62, 1.0, 0.26}};
    for (int i = 0; i < 3; ++i)
        iso::add_cone(m.scene, p, {0, 0, z * tiers[i][0]}, {0, 0, z * tiers[i][1]}, w * tiers[i][2], 0.1,
                      i == 1 ? lit : f, 10);
}

void add_bush(Solids& m, double w, double z, const std::string& leaves, uint32_t seed) {
    int f = m.paint(leaves), lit = m.paint(leaves, 0.1);
    for (int i = 0; i < 6; ++i) {
        double a = 2 * PI * i / 6 + unit_hash(seed, uint32_t(i), 1);
        double r = w * (0.16 + 0.12 * unit_hash(seed, uint32_t(i), 2));
        // The first ball sits in the middle, the other five around it at roughly 60 degrees, each
        // shifted by up to a radian from the hash.
        double d = w * 0.2 * (i ? 1 : 0);
        iso::add_ball(m.scene, pose_at(), {d * std::cos(a), d * std::sin(a) * 0.8, r * 0.9 + z * 0.1}, r,
                      i % 2 ? f : lit);
    }
}

// The special objects: intact models by their model name.
void add_special(Solids& m, const Special& s, double z) {
    double w = s.width;
    const std::string& main = s.ramp;
    // The chain goes by model name, and its last branch takes every name not matched before, so a
    // new model needs a branch ahead of the windmill's.
    if (s.model == "dump") {
        int barrel = m.paint("iron"), band = m.paint("marker_red", 0, false), tank = m.paint("khaki");
        for (int i = 0; i < 7; ++i) {
            // Four barrels stand in the first row and three in the second, the odd ones pushed 2
            // units to stagger them. Number 3 gets the red paint.
            double x = (i % 4 - 1.5) * 7.5 + 4, y = (i / 4 - 0.5) * 8 + (i % 2) * 2 + 6;
            iso::add_rod(m.scene, pose_at(x, y), {0, 0, 0}, {0, 0, 11}, 3.2, i == 3 ? band : barrel, 8);
        }
        // A fuel tank on its cradle behind the barrels.
        iso::add_box(m.scene, pose_at(-6, -12, 0, 45), {-9, -3, 0}, {9, 3, 3}, barrel);
        iso::add_rod(m.scene, pose_at(-6, -12, 0, 45), {-10, 0, 8}, {10, 0, 8}, 6, tank, 10);
    } else if (s.model == "store") {
        int crate = m.paint(main), dark = m.paint(main, -0.2), tarp = m.paint("khaki");
        for (int i = 0; i < 6; ++i) {
            double x = (i % 3 - 1) * 9, y = (i / 3 - 0.5) * 9;
            double h = z * (i == 1 ? 0.9 : 0.5);
            iso::add_box(m.scene, pose_at(x, y, 0, 45), {-4, -4, 0}, {4, 4, h}, i % 2 ? crate : dark);
        }
        iso::add_box(m.scene, pose_at(-10, 10, 0, 45), {-6, -5, 0}, {6, 5, z * 0.35}, tarp);
    } else if (s.model == "farmhouse") {
        add_house(m, w * 0.62, w * 0.4, z * 0.5, z, main, "roof");
        add_house(m, w * 0.3, w * 0.3, z * 0.4, z * 0.75, main, "roof", 14, 10);
    } else if (s.model == "barn") {
        add_house(m, w * 0.78, w * 0.44, z * 0.45, z, main, "charred");
    } else if (s.model == "tower") {
        int leg = m.paint(main), deck = m.paint(main, -0.1), roof = m.paint("roof");
        double h = z * 0.72, r = w * 0.36;
        for (int i = 0; i < 4; ++i) {
            // The feet stand on a circle at 45, 135, 225 and 315 degrees, and the legs lean inward
            // to 0.6 of its radius at the deck.
            double a = PI / 4 + PI / 2 * i;
            iso::add_rod(m.scene, pose_at(), {r * std::cos(a), r * std::sin(a), 0},
                         {r * 0.6 * std::cos(a), r * 0.6 * std::sin(a), h}, 1.6, leg, 4);
        }
        for (double zz : {h * 0.35, h * 0.7}) // the braces between the legs
            for (int i = 0; i < 4; ++i) {
                // The factor k follows the lean of the legs, so the braces meet them: at 0.35 of
                // the height it is 0.86, and at the deck it would be 0.6.
                double a = PI / 4 + PI / 2 * i, b = a + PI / 2, k = 1 - 0.4 * zz / h;
                iso::add_rod(m.scene, pose_at(), {r * k * std::cos(a), r * k * std::sin(a), zz},
                             {r * k * std::cos(b), r * k * std::sin(b), zz}, 0.8, leg, 4);
            }
        iso::add_box(m.scene, pose_at(0, 0, 0, 45), {-r * 0.8, -r * 0.8, h}, {r * 0.8, r * 0.8, h + 4}, deck);
        iso::add_cone(m.scene, pose_at(), {0, 0, h + 9}, {0, 0, z}, r * 1.05, 0.1, roof, 4);
        for (int i = 0; i < 4; ++i) {
            double a = PI / 4 + PI / 2 * i;
            iso::add_rod(m.scene, pose_at(), {r * 0.7 * std::cos(a), r * 0.7 * std::sin(a), h + 4},
                         {r * 0.7 * std::cos(a), r * 0.7 * std::sin(a), h + 9}, 0.7, leg, 4);
        }
    } else if (s.model == "mast") {
        int steel = m.paint(main), light = m.paint("marker_red", 0.2, false), hut = m.paint("plaster");
        double r = 4.5;
        for (int i = 0; i < 3; ++i) {
            double a = 2 * PI * i / 3;
            iso::add_rod(m.scene, pose_at(), {r * std::cos(a), r * std::sin(a), 0},
                         {0.6 * std::cos(a), 0.6 * std::sin(a), z}, 1.0, steel, 4);
        }
        for (double zz : {z * 0.55, z * 0.85})
            iso::add_rod(m.scene, pose_at(), {-7, 0, zz}, {7, 0, zz}, 0.8, steel, 4); // the aerials' arms
        for (int k = 1; k < 8; ++k) {
            // The rings shrink with the legs and end a little outside them; at half height the
            // radius is 4.5 x 0.5 + 0.6 = 2.85.
            double zz = z * k / 8.0, rr = r * (1 - k / 8.0) + 0.6;
            for (int i = 0; i < 3; ++i) {
                double a = 2 * PI * i / 3, b = 2 * PI * (i + 1) / 3;
                iso::add_rod(m.scene, pose_at(), {rr * std::cos(a), rr * std::sin(a), zz},
                             {rr * std::cos(b), rr * std::sin(b), zz}, 0.35, steel, 3);
            }
        }
        iso::add_ball(m.scene, pose_at(), {0, 0, z + 1.5}, 1.6, light);
        iso::add_box(m.scene, pose_at(10, 8, 0, 45), {-6, -4, 0}, {6, 4, 9}, hut);
    } else if (s.model == "church") {
        add_house(m, w * 0.62, w * 0.34, z * 0.36, z * 0.56, main, "roof", 4, 4);
        int tower = m.paint(main, 0.02), spire = m.paint("iron");
        iso::add_box(m.scene, pose_at(-14, -14, 0, 45), {-6, -6, 0}, {6, 6, z * 0.62}, tower);
        iso::add_cone(m.scene, pose_at(-14, -14), {0, 0, z * 0.62}, {0, 0, z}, 8.2, 0.2, spire, 4);
    } else { // windmill
        int body = m.paint(main), cap = m.paint("roof"), sail = m.paint("wood", 0.05),
            frame = m.paint("wood", -0.2);
        double h = z * 0.66;
        iso::add_cone(m.scene, pose_at(), {0, 0, 0}, {0, 0, h}, w * 0.26, w * 0.16, body, 10);
        iso::add_cone(m.scene, pose_at(), {0, 0, h}, {0, 0, h + 7}, w * 0.18, 1, cap, 10);
        // The hub lies off the body's axis, with y toward the viewer, so the sails turn in front
        // of the mill and are not buried in it.
        V3 hub{6, 8, h - 2};
        for (int i = 0; i < 4; ++i) {
            double a = PI / 4 + PI / 2 * i;
            // The blades turn in an upright plane, narrowed to 0.6 across and tipped slightly
            // forward. The canvas is a strip along one side of the rod, from 0.12 z outward to the
            // tip.
            V3 dir{std::cos(a) * 0.6, 0.15, std::sin(a)};
            V3 tip = hub + dir * (z * 0.42);
            iso::add_rod(m.scene, pose_at(), hub, tip, 0.6, frame, 4);
            V3 side{std::sin(a) * 4, 0, -std::cos(a) * 4};
            V3 mid = hub + dir * (z * 0.12);
            m.scene.quad(mid, tip, tip + side * 1.0, mid + side * 1.0, sail);
        }
    }
}

// ---- rendering a scene into an art ----

enum { UP_ROOM = 150 }; // rows above the slot's top a picture may rise

// Renders the scene standing on the cell (world origin over the cell's middle, the
// tile's first row `first` rows from the flat slot's top, the surface `stand`
// rows above the flat middle); the cast shadow falls on the tile as every other
// pixel of a dark colour.
Art render(Solids& m, int first = 0, double stand = 0, double shadow = 0) {
    // The world's origin lands at column 40, the middle of the cell, 24 rows below the slot's top
    // and stand rows higher on raised ground. With stand 9 that is picture row 165 instead of 174.
    iso::Picture pic(CELL_WIDTH, UP_ROOM + 72, 40, UP_ROOM + 24 - int(std::lround(stand)));
    iso::RenderOptions o;
    // The renderer's own shadows are switched off because the loop below lays its own.
    o.shadows = false;
    iso::render(m.scene, pic, o);
    iso::finish(m.scene, pic, o);
    Art a(CELL_WIDTH, pic.h, -UP_ROOM);
    uint8_t shade = uint8_t(m.pal.ramp("charred").first);
    // The shadow under the solid: every other pixel of a dark colour in an ellipse a
    // little east of its foot (the light comes from the west), inside the cell, so
    // that it darkens any ground and no neighbour's tile cuts it off.
    double cx = 40 + shadow * 0.25, cy = 24 - stand + shadow * 0.08, rx = shadow, ry = shadow * 0.5;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            size_t i = size_t(y) * size_t(pic.w) + size_t(x);
            int ay = y - UP_ROOM; // anchor rows of the flat slot
            // The tiny addend keeps the division defined for a shadow of 0, where both radii are
            // 0.
            double dx = (x + 0.5 - cx) / (rx + 1e-9), dy = (ay + 0.5 - cy) / (ry + 1e-9);
            // A covered pixel goes first, so the shadow fills just the ground left free around the
            // solid. The checkerboard by x + y leaves every other pixel empty for the tile to show
            // through.
            if (pic.paint[i] >= 0)
                a.set(x, ay, pic.px[i]);
            else if (shadow > 0 && dx * dx + dy * dy <= 1 && ((x + y) & 1) == 0)
                a.set(x, ay, shade);
        }
    // From the flat slot's rows to the tile's: its first row is the anchor.
    Art out(a.w, a.h, a.top - first);
    // Same pixels, other numbering: a tile starting 18 rows above the flat slot changes the top
    // from -150 to -132, so slot row -18 becomes row 0.
    out.px = a.px;
    return out;
}

// ---- objects ----

std::string object_picture(const Object& o, const WarPalette& pal, uint32_t seed) {
    Solids m{pal, {}};
    // The catalogue gives heights in screen rows; dividing by the rows a world unit takes makes a
    // solid of height z come out that tall in the picture.
    double z = o.height / iso::SCREEN_Y_PER_Z; // world units up for the picture's height
    double w = o.width;
    if (o.model == "oak") {
        add_tree(m, w, z, o.ramp, o.second, seed);
    } else if (o.model == "pine") {
        add_pine(m, w, z, o.ramp, o.second);
    } else if (o.model == "bush") {
        add_bush(m, w, z, o.ramp, seed);
    } else if (o.model == "cottage") {
        add_house(m, w * 0.62, w * 0.42, z * 0.48, z, o.ramp, o.second);
    } else if (o.model == "hall") {
        add_house(m, w * 0.7, w * 0.44, z * 0.5, z, o.ramp, o.second);
        int chimney = m.paint("rock", -0.1);
        iso::add_box(m.scene, pose_at(6, -8, 0, 45), {-1.6, -1.6, z * 0.6}, {1.6, 1.6, z * 1.02}, chimney);
    } else if (o.model == "boulders") {
        int r = m.paint(o.ramp), lit = m.paint(o.ramp, 0.06);
        // Position on the ground, size as a part of the width, and whether the boulder takes the
        // lighter paint. The centres lie at 0.55 of the radius, so the lower part sinks below the
        // ground.
        const double at[4][4] = {{-6, 2, 0.42, 0}, {8, -3, 0.34, 1}, {2, 9, 0.26, 0}, {-10, -9, 0.2, 1}};
        for (const auto& b : at) {
            double rad = w * b[2] * 0.5 + 2;
            iso::add_ball(m.scene, pose_at(), {b[0], b[1], rad * 0.55}, rad, b[3] > 0 ? lit : r);
        }
    } else if (o.model == "haystacks") {
        int hay = m.paint(o.ramp), dark = m.paint(o.second, -0.1);
        const double at[3][2] = {{-12, 4}, {10, -6}, {6, 12}};
        for (int i = 0; i < 3; ++i)
            iso::add_cone(m.scene, pose_at(at[i][0], at[i][1]), {0, 0, 0}, {0, 0, z}, w * 0.14, 1.2,
                          i == 1 ? dark : hay, 8);
    } else if (o.model == "rubble") {
        int r = m.paint(o.ramp, -0.05), c = m.paint(o.second);
        for (int i = 0; i < 16; ++i) {
            double x = (unit_hash(seed, 1, uint32_t(i)) - 0.5) * w * 0.7;
            double y = (unit_hash(seed, 2, uint32_t(i)) - 0.5) * w * 0.6;
            double s = 1.5 + 3 * unit_hash(seed, 3, uint32_t(i));
            iso::add_box(m.scene, pose_at(x, y, 0, 17 * i), {-s, -s * 0.7, 0}, {s, s * 0.7, s * z / 8},
                         i % 3 ? r : c);
        }
    } else if (o.model == "reeds") {
        // The stalks are painted without outlines: at a radius of 0.45 an outline would swallow
        // their colour.
        int a = m.paint(o.ramp, 0.05, false), b = m.paint(o.second, -0.05, false), head = m.paint("bark");
        for (int i = 0; i < 34; ++i) {
            double x = (unit_hash(seed, 4, uint32_t(i)) - 0.5) * w * 0.8;
            double y = (unit_hash(seed, 5, uint32_t(i)) - 0.5) * w * 0.5;
            double h = z * (0.6 + 0.4 * unit_hash(seed, 6, uint32_t(i)));
            double lean = (unit_hash(seed, 7, uint32_t(i)) - 0.5) * 5;
            iso::add_rod(m.scene, pose_at(x, y), {0, 0, 0}, {lean, 0, h}, 0.45, i % 2 ? a : b, 3);
            // Every fifth stalk gets a thicker head on its upper fifth, 7 of the 34, following the
            // same lean.
            if (i % 5 == 0)
                iso::add_rod(m.scene, pose_at(x, y), {lean * 0.8, 0, h * 0.8}, {lean, 0, h}, 0.9, head, 4);
        }
    } else { // post
        iso::add_rod(m.scene, pose_at(), {0, 0, 0}, {0, 0, z}, 1.5, m.paint(o.ramp), 6);
    }
    // Low, spread-out models get no shadow ellipse; the others get one in proportion to their
    // width.
    bool low = o.model == "haystacks" || o.model == "rubble" || o.model == "reeds";
    return masked(render(m, 0, 0, low ? 0 : o.width * 0.42));
}

std::string special_picture(const Special& s, const WarPalette& pal, bool destroyed) {
    Solids m{pal, {}};
    double z = s.height / iso::SCREEN_Y_PER_Z;
    // Built from kind and look, so two objects sharing a ruin model still break differently.
    uint32_t seed = uint32_t(s.kind * 31 + s.look);
    if (!destroyed) {
        add_special(m, s, z);
    } else if (s.model == "dump" || s.model == "store") {
        add_ruin(m, s.width * 0.5, s.width * 0.4, z * 0.2, "charred", seed);
    } else if (s.model == "tower" || s.model == "mast" || s.model == "windmill") {
        add_ruin(m, s.width * 0.45, s.width * 0.45, z * 0.22, s.ramp, seed);
        // Tall models leave two long beams lying across their ruin, iron for the mast and wood for
        // the others.
        int beam = m.paint(s.model == "mast" ? "iron" : "wood", -0.15);
        iso::add_rod(m.scene, pose_at(), {-4, 2, 1}, {16, -10, 3}, 1.2, beam, 4);
        iso::add_rod(m.scene, pose_at(), {2, -6, 1}, {-12, 12, 2}, 1, beam, 4);
    } else {
        add_ruin(m, s.width * 0.62, s.width * 0.4, z * 0.45, s.ramp, seed);
    }
    return masked(render(m, 0, 0, destroyed ? 0 : s.width * 0.45));
}

// A wall piece from one edge's middle to another (through the cell's middle for the
// corner pieces), whole or broken.
std::string wall_picture(const Wall& w, char orientation, bool broken, const WarPalette& pal) {
    Solids m{pal, {}};
    // Edge middles in the world: the NW, NE, SE and SW edges of a cell 80 wide.
    const P2 NW{-20, -20}, NE{20, -20}, SE{20, 20}, SW{-20, 20}, MID{0, 0};
    // Each run ends at the middle of a cell edge, where the wall of the next cell starts. The
    // straight pieces A and B cross in one run; the corner pieces use two runs that meet in the
    // cell's middle.
    std::vector<std::pair<P2, P2>> runs;
    switch (orientation) {
    case 'A': runs = {{NW, SE}}; break;
    case 'B': runs = {{SW, NE}}; break;
    case 'C': runs = {{NW, MID}, {MID, NE}}; break;
    case 'D': runs = {{NW, MID}, {MID, SW}}; break;
    case 'E': runs = {{SE, MID}, {MID, SW}}; break;
    default: runs = {{SE, MID}, {MID, NE}}; break;
    }
    double z = w.height / iso::SCREEN_Y_PER_Z;
    double tone = w.model == "brick" ? -0.22 : 0; // bricks darker than the roofs of the same ramp
    int body = m.paint(w.ramp, tone), top = m.paint(w.ramp, tone + 0.08), rubble = m.paint("rock", -0.1);
    // Orientation and kind make the seed, so the six broken pieces of one wall differ from each
    // other.
    uint32_t seed = uint32_t(orientation) * 7 + uint32_t(w.kind);
    for (size_t k = 0; k < runs.size(); ++k) {
        P2 a = runs[k].first, b = runs[k].second;
        int pieces = broken ? 4 : 1;
        for (int i = 0; i < pieces; ++i) {
            double t0 = double(i) / pieces, t1 = double(i + 1) / pieces;
            double h = z;
            if (broken) {
                // A broken run is cut in four, and about a third of the pieces vanish. The rest
                // keep 30 to 75 percent of the height and end 0.06 early, which opens a gap before
                // the next.
                if (unit_hash(seed, uint32_t(k), uint32_t(i)) < 0.35) continue;
                h = z * (0.3 + 0.45 * unit_hash(seed, uint32_t(k), uint32_t(i + 5)));
                t1 -= 0.06;
            }
            P2 p{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0},
                q{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
            if (w.model == "fence") {
                double len = std::hypot(q.x - p.x, q.y - p.y);
                // Posts stand about 9 units apart, with one at both ends. A straight run of 56.6
                // units gives 6 spaces and 7 posts, half a run 3 spaces and 4 posts.
                int posts = std::max(1, int(len / 9));
                for (int j = 0; j <= posts; ++j) {
                    double t = double(j) / posts;
                    iso::add_rod(m.scene, pose_at(), {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, 0},
                                 {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, h}, 0.9, body, 4);
                }
                add_prism(m.scene, p, q, 1.0, h * 0.42, h * 0.55, top);
                add_prism(m.scene, p, q, 1.0, h * 0.82, h * 0.95, top);
            } else if (w.model == "rampart") {
                add_prism(m.scene, p, q, 14, 0, h, body, 4.5);
            } else {
                // Every other model is a plain upright wall under a coping 1.2 wider and 1.6 high,
                // and stone is thicker than the rest.
                double thick = w.model == "stone" ? 6 : 4;
                add_prism(m.scene, p, q, thick, 0, h, body);
                add_prism(m.scene, p, q, thick + 1.2, h, h + 1.6, top);
            }
        }
        if (broken)
            for (int i = 0; i < 6; ++i) {
                // The index is shifted by 7 for the second run, so its rubble does not lie at the
                // same places along it as in the first.
                double t = unit_hash(seed, 20, uint32_t(i + 7 * int(k)));
                double x = a.x + (b.x - a.x) * t + (unit_hash(seed, 21, uint32_t(i)) - 0.5) * 8;
                double y = a.y + (b.y - a.y) * t + (unit_hash(seed, 22, uint32_t(i)) - 0.5) * 8;
                iso::add_box(m.scene, pose_at(x, y, 0, 33 * i), {-2, -1.5, 0}, {2, 1.5, 2.2}, rubble);
            }
    }
    return masked(render(m));
}

// ---- flat pictures on a flat cell ----

// A flat cell's tile drawn by its (u, v) position.
Art flat_art(const std::function<uint8_t(double u, double v, int x, int y)>& colour_at) {
    Art a(CELL_WIDTH, tile_rows(1), 0);
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            // The callback is asked just for pixels the flat cell owns, and may answer 0 to leave
            // one empty. Shape 1 is the flat one.
            if (!tile_owns(1, x, y)) continue;
            TilePoint q = tile_point(1, x, y);
            a.set(x, y, colour_at(q.u, q.v, x, y));
        }
    return a;
}

std::string bridge_tile(const Bridge& b, char along, bool destroyed, const WarPalette& pal,
                        const Texturing& water) {
    const Ramp& deck = pal.ramp(b.ramp);
    const Ramp& dark = pal.ramp("charred");
    // Measured from the deck's middle line in parts of the cell, so planks cover 0.4 of it and the
    // other decks 0.6.
    double half = b.model == "planks" ? 0.2 : 0.3;
    return masked(flat_art([&](double u, double v, int x, int y) -> uint8_t {
        // Along U the deck runs from the SW edge to the NE edge (v), across in u.
        double run = along == 'U' ? v : u, across = (along == 'U' ? u : v) - 0.5;
        double d = dither(x, y) * 0.8;
        TilePoint q{u, v, tile_point(1, x, y).brightness};
        bool on_deck = std::fabs(across) <= half;
        // The break runs from 0.3 to 0.72 of the length, with an edge that wavers by 0.08. For
        // planks it reaches between 0.14 and 0.30 from the middle, so in places a strip of the
        // deck's edge survives.
        bool gap = destroyed && run > 0.3 && run < 0.72 &&
                   std::fabs(across) + 0.08 * std::sin(run * 40) < half * 1.1;
        // Whatever is not deck is drawn as water by the same function as the river's tiles, so the
        // picture fills the whole cell and needs no tile under it.
        if (!on_deck || gap) {
            // The water under the bridge, with a wreck's floating timber.
            if (destroyed && gap && unit_hash(uint32_t(x), uint32_t(y), 77) < 0.08) return pick(dark, 2 + d);
            return terrain_colour(water, q, x, y);
        }
        // The distance from the deck's edge: 0 at the side, half in the middle. The models compare
        // it with a small width to draw their rails, replacing the level of the deck.
        double rail = half - std::fabs(across);
        double level = 0.86 * deck.count;
        if (b.model == "iron") {
            level += 0.5 * std::sin(run * 2 * PI * 6);
            if (rail < 0.05) level = 1.5 + (int(run * 24) % 3 == 0 ? 1.5 : 0); // girders
        } else if (b.model == "stone") {
            // Numbers the stones by their course along the deck and their place across it. The
            // hash then gives a whole stone one tone, up to 0.6 shades from the middle.
            int block = int(run * 7) + int((across + 1) * 5) * 3;
            level += 1.2 * (unit_hash(uint32_t(block), 3, 9) - 0.5);
            if (std::fmod(run * 7, 1.0) < 0.1) level -= 1.5;
            if (rail < 0.06) level = deck.count * 0.55;
        } else {
            // The plank's number feeds the hash, so a plank has one tone from side to side. The
            // remainder of the same product marks the first 14 percent of each plank as the gap.
            int plank = int(run * (b.model == "planks" ? 16 : 12));
            level += 1.4 * (unit_hash(uint32_t(plank), uint32_t(b.kind), 4) - 0.5);
            if (std::fmod(run * (b.model == "planks" ? 16 : 12), 1.0) < 0.14) level -= 2.2; // the gaps
            if (rail < 0.04) level = 1; // the rails' shadow line
        }
        if (destroyed) {
            // Scorches the deck for 0.3 on both sides of the break's middle, wider than the break
            // itself; about 45 percent of the pixels there take the charred ramp.
            double burn = std::fabs(run - 0.51) < 0.3 ? 1 : 0;
            if (burn && unit_hash(uint32_t(x), uint32_t(y), 5) < 0.45) return pick(dark, 1 + 2 * d);
        }
        return pick(deck, level + d);
    }));
}

std::string marker_tile(const WarPalette& pal, const std::string& colour, bool cross) {
    // Unlike paint(), this looks among the single colours first and falls back to a ramp, taking
    // it near its light end.
    uint8_t c = uint8_t(pal.colours.count(colour) ? pal.colour(colour) : pal.ramp(colour).at(0.8));
    uint8_t rim = uint8_t(pal.ramp("grey").at(0.1));
    return masked(flat_art([&](double u, double v, int, int) -> uint8_t {
        // The larger of the two distances describes a square in cell coordinates, which shows as a
        // diamond on the screen. The band from 0.33 to 0.42 has the colour, with a thin rim on
        // either side.
        double du = u - 0.5, dv = v - 0.5, m = std::max(std::fabs(du), std::fabs(dv));
        if (m > 0.33 && m < 0.42) return c;
        if ((m > 0.31 && m <= 0.33) || (m >= 0.42 && m < 0.44)) return rim;
        // The coloured arms are tested before the wider dark ones, so the rim remains on their
        // outer sides.
        if (cross && m < 0.26 && (std::fabs(du) < 0.04 || std::fabs(dv) < 0.04)) return c;
        if (cross && m < 0.26 && (std::fabs(du) < 0.06 || std::fabs(dv) < 0.06)) return rim;
        return 0;
    }));
}

// A flag on its pole at the middle of a tile of the shape; the frame moves the cloth.
std::string flag_picture(int shape, int frame, int frames, const std::string& side, const WarPalette& pal) {
    const CornerRise& r = shape_corners(shape);
    // The middle of a tile lies at the mean of its corners: one raised corner lifts it by a
    // quarter of LEVEL_ROWS.
    double stand = LEVEL_ROWS * (r.n + r.e + r.s + r.w) / 4.0; // rows the middle lies above the flat one
    Solids m{pal, {}};
    int pole = m.paint("iron", 0.1), cloth = m.paint(side), trim = m.paint(side, 0.25);
    double z = 42;
    iso::add_rod(m.scene, pose_at(), {0, 0, 0}, {0, 0, z}, 1.2, pole, 6);
    iso::add_ball(m.scene, pose_at(), {0, 0, z + 0.8}, 1.2, trim);
    const int segs = 8;
    // The frames divide one full turn, so the last leads back into the first. Frames must not be
    // 0.
    double phase = 2 * PI * frame / frames;
    auto at = [&](int i, double dz) {
        double x = 1 + 2.3 * i;
        // The swing grows from nothing at the pole to 2.2 units at the free end, so the cloth
        // stays fastened.
        double wave = 2.2 * std::sin(i * 0.9 - phase) * (i / double(segs));
        return V3{x, wave, z - 1 - dz + 0.25 * i * std::sin(phase + i)};
    };
    for (int i = 0; i < segs; ++i) {
        m.scene.quad(at(i, 0), at(i + 1, 0), at(i + 1, 7), at(i, 7), cloth);
        m.scene.quad(at(i, 7), at(i + 1, 7), at(i + 1, 13), at(i, 13), i % 2 ? cloth : trim);
    }
    // Passes the tile's first row and the raised middle, so the picture is anchored to its tile
    // and the pole's foot stands on the slope's surface.
    return masked(render(m, tile_first_row(shape), stand, 5));
}

// ---- animations ----

std::string cell_animation(const Animation& a, const WarPalette& pal) {
    const Ramp& r = pal.ramp(a.ramp);
    std::vector<std::string> frames;
    for (int f = 0; f < a.frames; ++f) {
        double phase = 2 * PI * f / a.frames;
        if (a.kind == "ripple") {
            frames.push_back(masked(flat_art([&](double u, double v, int x, int y) -> uint8_t {
                // Three and two whole waves across the cell keep the ripples joined between
                // neighbours, and the phase moves them by one wave over the loop.
                double w = std::sin(2 * PI * (3 * u + 2 * v) + phase + 2.5 * cell_noise(u, v, 3, 31));
                double glint = cell_noise(u, v, 13, uint32_t(40 + f));
                // Only crests above 0.86 are drawn, and the small range from there to 1 is
                // stretched over the ramp. The noise seed changes with the frame, so the glints
                // flicker while the wave moves on.
                if (w > 0.86 && glint > 0.45) return pick(r, (w - 0.86) / 0.14 * r.count + dither(x, y));
                return 0;
            })));
        } else { // flame: tongues rising over the cell's middle
            Art art(CELL_WIDTH, 97, -56);
            for (int k = 0; k < 6; ++k) {
                double cx = 22 + 7 * k + 2 * std::sin(phase + k);
                double base = 26 + 3 * std::sin(k * 1.7);
                // Heights run from 16 to 30 rows. Every second tongue moves at double speed; being
                // a whole multiple of the phase, that still closes the loop.
                double h = 16 + 14 * (0.5 + 0.5 * std::sin(phase * (1 + k % 2) + k * 1.3));
                double wdt = 3.2 + 1.2 * (k % 3);
                for (int y = int(base - h); y <= int(base); ++y)
                    for (int x = int(cx - wdt - 1); x <= int(cx + wdt + 1); ++x) {
                        double t = (base - y) / h; // 0 at the base, 1 at the tip
                        // The width follows 1 - t squared, so a tongue is widest at its base and
                        // closes to a point at the tip.
                        double half = wdt * (1 - t * t) * (0.75 + 0.25 * std::sin(y * 0.7 + phase + k));
                        if (std::fabs(x + 0.5 - cx) > half) continue;
                        double heat = (1 - t) * 0.85 + 0.25 * (1 - std::fabs(x + 0.5 - cx) / (half + 0.01));
                        uint8_t c = pick(r, heat * r.count + dither(x, y));
                        // Where tongues overlap, the higher entry of the ramp stays, so the order
                        // of drawing does not cut a dark edge into a bright one.
                        if (c > art.get(x, y)) art.set(x, y, c);
                    }
            }
            frames.push_back(masked(art));
        }
    }
    return animation_file(frames);
}

std::string free_animation(const Animation& a, const WarPalette& pal) {
    const int w = 40, h = 64;
    const Ramp& r = pal.ramp(a.ramp);
    std::vector<std::string> frames;
    for (int f = 0; f < a.frames; ++f) {
        Art art(w, h, 0);
        double phase = double(f) / a.frames;
        if (a.kind == "smoke") {
            for (int k = 0; k < 4; ++k) {
                // Four puffs a quarter of the cycle apart. A puff past 1 starts again at the
                // source: phase 0.75 with k = 2 gives 1.25 and so 0.25. Over a cycle it climbs
                // from row 56 to row 8 and grows from radius 4 to 13.
                double rise = std::fmod((phase + k * 0.25), 1.0); // 0 at the source, 1 gone
                double cy = h - 8 - rise * (h - 16), cx = 20 + 5 * std::sin(rise * 5 + k) + rise * 6;
                double rad = 4 + rise * 9;
                double fade = 1 - rise;
                for (int y = int(cy - rad); y <= int(cy + rad); ++y)
                    for (int x = int(cx - rad); x <= int(cx + rad); ++x) {
                        double d = std::hypot(x + 0.5 - cx, (y + 0.5 - cy) * 1.15) / rad;
                        if (d > 1) continue;
                        double keep =
                            fade * (1.2 - d) + 0.2 * (unit_hash(uint32_t(x), uint32_t(y), uint32_t(f)) - 0.5);
                        // Smoke cannot be half transparent in a palette picture, so it thins by
                        // dropping pixels: the further the puff has risen and the closer to its
                        // rim, the fewer pass the dithered threshold.
                        if (keep < 0.35 + 0.3 * (dither(x, y) + 0.5)) continue;
                        art.set(x, y, pick(r, (1 - d * 0.6) * r.count * (0.5 + 0.5 * fade) + dither(x, y)));
                    }
            }
        } else { // banner: a pennant on its pole
            const Ramp& pole = pal.ramp("wood");
            for (int y = 6; y < h; ++y)
                art.set(10, y, uint8_t(pole.first + 2)), art.set(11, y, uint8_t(pole.first + 4));
            for (int x = 0; x < 24; ++x) {
                // The factor x / 24 holds the cloth still at the pole and lets the wave grow
                // outward. The lower edge also rises with x, which narrows the pennant from 14
                // rows to about 8.
                double wave = 2.5 * std::sin(x * 0.45 - 2 * PI * phase) * x / 24.0;
                int top = int(std::lround(8 + wave)), bottom = int(std::lround(22 - x * 0.25 + wave));
                double light = 0.62 + 0.3 * std::cos(x * 0.45 - 2 * PI * phase);
                for (int y = top; y <= bottom; ++y) {
                    bool stripe = y - top < 3;
                    uint8_t c = stripe ? uint8_t(pal.ramp("plaster").at(light))
                                       : pick(r, light * r.count + dither(x, y));
                    art.set(12 + x, y, c);
                }
            }
        }
        // The frames keep their full 40 x 64 size, so the picture does not shift between frames of
        // different content.
        frames.push_back(run_length(art));
    }
    return animation_file(frames);
}

// The selection arrow over a unit: pointing down, bobbing over its frames.
std::string selection_arrow(int frames, const std::string& colour, const WarPalette& pal) {
    const int w = 24, h = 34;
    uint8_t fill = uint8_t(pal.colours.count(colour) ? pal.colour(colour) : pal.ramp(colour).at(0.8));
    uint8_t dark = uint8_t(pal.ramp("grey").at(0.08)), light = uint8_t(pal.ramp("grey").at(0.95));
    std::vector<std::string> out;
    for (int f = 0; f < frames; ++f) {
        Art a(w, h, 0);
        // The bob goes from 0 to 6 rows; with the arrow's 24 rows that stays within the 34 of the
        // picture.
        int bob = int(std::lround(3 + 3 * std::sin(f * 2 * PI / frames)));
        auto inside = [&](int x, int y) {
            int yy = y - bob;
            if (yy >= 0 && yy < 12) return x >= 8 && x < 16;
            // The head loses a column on both sides in each row: 22 wide in its first row, 2 in
            // its eleventh and none in its twelfth.
            if (yy >= 12 && yy < 24) return x >= 1 + (yy - 12) && x < 23 - (yy - 12);
            return false;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (inside(x, y)) {
                    // A pixel is on the outline if one of its four neighbours lies outside. The
                    // test uses the shape and not the drawn pixels, so it does not depend on the
                    // order of the loops.
                    bool edge_px =
                        !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                    a.set(x, y, edge_px ? dark : (x < 11 && y - bob < 14 ? light : fill));
                }
            }
        out.push_back(run_length(a));
    }
    return animation_file(out);
}

// The hover highlight of a shape: the tile's outline, two pixels wide, its first row
// on the tile's.
std::string highlight_overlay(int shape, const WarPalette& pal) {
    uint8_t c = uint8_t(pal.colour("label")), soft = uint8_t(pal.ramp("sand").at(0.95));
    int first = tile_first_row(shape);
    Art a(CELL_WIDTH, tile_rows(shape), 0);
    for (int y = first; y < first + tile_rows(shape); ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            if (!tile_owns(shape, x, y)) continue;
            // The distance to the nearest pixel outside the tile, counting diagonals as one step,
            // and 3 when none lies within two. Ring 1 is drawn solid and ring 2 as a checkerboard
            // for a softer inner edge.
            int ring = 3;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (!tile_owns(shape, x + dx, y + dy))
                        ring = std::min(ring, std::max(std::abs(dx), std::abs(dy)));
            if (ring == 1) a.set(x, y - first, c);
            if (ring == 2 && ((x + y) & 1)) a.set(x, y - first, soft);
        }
    return masked(a);
}

// The map's upper edge at the lowest level: the ground cut away between the first
// row's tiles down to their upper edges. 80 pixels, drawn every 80 from 19 left of
// the window's first slot; its rows from the slot's top.
std::string top_border_piece(const WarPalette& pal) {
    const Ramp& soil = pal.ramp("road");
    const Ramp& turf = pal.ramp("grass");
    const int rows = 36 + 24 + 1;
    Art a(CELL_WIDTH, rows, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            // The first row's tiles at the lowest level have their top corners 36 rows
            // down; this piece's column 19 is a slot's edge.
            int lx = (x + 80 - 19) % 80;
            // The lower edge follows the tiles' top corners: row 36 in the middle of a slot and
            // row 60 at its sides. Everything below it stays empty for the tiles themselves.
            double edge_y = 36 + 24 * std::fabs(lx - 40) / 40.0;
            if (y + 0.5 > edge_y) continue;
            // Counted upward from that edge, so the turf is a thin line right above the tiles and
            // the soil fills the rest.
            double depth = edge_y - (y + 0.5);
            if (depth < 1.5) {
                a.set(x, y, pick(turf, 3 + dither(x, y)));
            } else {
                double layer = std::sin(y * 0.55 + 0.8 * std::sin(x * 0.13)) * 0.8;
                a.set(x, y,
                      pick(soil,
                           1.2 + layer + 0.8 * (cell_noise(x / 80.0, y / 61.0, 9, 50) - 0.5) + dither(x, y)));
            }
        }
    return run_length(a);
}

// The status box's digits 0-9: 4 columns each (3 drawn, 1 empty), 7 rows, no header.
std::string status_digits(const WarPalette& pal) {
    static const char* const GLYPHS[10][7] = {
        {"###", "#.#", "#.#", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"},
        {"###", "..#", "..#", "###", "#..", "#..", "###"}, {"###", "..#", "..#", ".##", "..#", "..#", "###"},
        {"#.#", "#.#", "#.#", "###", "..#", "..#", "..#"}, {"###", "#..", "#..", "###", "..#", "..#", "###"},
        {"###", "#..", "#..", "###", "#.#", "#.#", "###"}, {"###", "..#", "..#", ".#.", ".#.", ".#.", ".#."},
        {"###", "#.#", "#.#", "###", "#.#", "#.#", "###"}, {"###", "#.#", "#.#", "###", "..#", "..#", "###"},
    };
    uint8_t c = uint8_t(pal.colour("unit_white"));
    // One sheet of 40 by 7 bytes, row after row, with digit d starting at column 4d. Zero bytes
    // are the background, including the empty fourth column.
    std::string out(40 * 7, '\0');
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 3; ++x)
                if (GLYPHS[d][y][x] == '#') out[size_t(y * 40 + 4 * d + x)] = char(c);
    return out;
}

} // namespace

// ---- Art ----

uint8_t Art::get(int x, int y) const {
    int r = y - top;
    // Outside the art the answer is 0, the same as an empty pixel, so callers may read past its
    // edges.
    return x >= 0 && x < w && r >= 0 && r < h ? px[size_t(r * w + x)] : 0;
}
void Art::set(int x, int y, uint8_t c) {
    int r = y - top;
    // Pixels outside are dropped, which the flames and puffs rely on when they reach over the
    // border.
    if (x >= 0 && x < w && r >= 0 && r < h) px[size_t(r * w + x)] = c;
}
bool Art::bounds(int* first, int* last) const {
    *first = *last = 0;
    bool any = false;
    // Rows are scanned from the top, so the first hit fixes first and later hits move last along.
    // One pixel settles a row. An empty art returns false with both results at 0.
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            if (px[size_t(r * w + x)]) {
                if (!any) *first = r + top;
                *last = r + top;
                any = true;
                break;
            }
    return any;
}

bool tile_owns(int shape, int x, int y) {
    // A tile's pixels are those that picking gives its cell: the view's band of the
    // shape, row by row.
    int32_t first, end;
    // The span is counted from the tile's own first row and excludes end. Drawing by the picking
    // rule makes the visible tile and the clickable cell cover the same pixels.
    pick_cell_span(shape, y - tile_first_row(shape), &first, &end);
    return x >= first && x < end;
}

int tile_first_row(int shape) {
    // Shapes are numbered from 1, the table from 0.
    return pick_shape_y_adjust[size_t(shape - 1)];
}

int tile_rows(int shape) {
    // From the top corner to the bottom one, a last row of the band left empty.
    P2 c[4];
    corners(shape, c);
    double top = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
           bottom = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    // For the flat shape this is 48 - 0 = 48 rows; raising the N corner adds LEVEL_ROWS, raising
    // the S corner takes as many away while S stays the lowest.
    return int(bottom - top);
}

ArtFiles draw_terrain_set(const Catalogue& cat, const WarPalette& pal) {
    ArtFiles out;
    auto& fs = out.archive;
    for (const Terrain& t : cat.terrains) {
        Texturing tex{pal, pal.ramp(t.ramp), t.texture};
        // The tile files keep their empty rows through masked_rows_all, while the other masked
        // pictures are trimmed.
        for (int s = 1; s <= SHAPES; ++s) fs[tile_name(t, s) + ".DTA"] = masked_rows_all(draw_tile(s, tex));
    }
    Texturing water{pal, pal.ramp(cat.water_ramp), "water"};
    for (const Bridge& b : cat.bridges)
        for (char along : {'U', 'V'})
            for (bool destroyed : {false, true})
                fs[bridge_tile_name(b.kind, along, destroyed) + ".DTA"] =
                    bridge_tile(b, along, destroyed, pal, water);
    for (size_t i = 0; i < cat.objects.size(); ++i)
        fs[cat.objects[i].name + ".DTA"] = object_picture(cat.objects[i], pal, uint32_t(i * 97 + 13));
    for (const Special& s : cat.specials)
        for (bool destroyed : {false, true})
            fs[special_name(s.look, s.kind, destroyed) + ".DTA"] = special_picture(s, pal, destroyed);
    for (const Wall& w : cat.walls)
        for (char o = 'A'; o <= 'F'; ++o)
            for (bool broken : {false, true})
                fs[wall_name(o, w.kind, broken) + ".DTA"] = wall_picture(w, o, broken, pal);
    fs["START.DTA"] = marker_tile(pal, cat.start_colour, false);
    fs["CIEL.DTA"] = marker_tile(pal, cat.target_colour, true);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 34; ++i) {
            // Pictures 0 to 9 are ten frames on the flat shape. The other 24 are two frames each
            // for shapes 2 to 13: picture 10 is shape 2, frame 0, and picture 33 is shape 13,
            // frame 1.
            int shape = i < 10 ? 1 : 2 + (i - 10) / 2, frame = i < 10 ? i : (i - 10) % 2;
            fs[flag_name(i, side ? 'L' : 'K') + ".DTA"] =
                flag_picture(shape, frame, i < 10 ? 10 : 2, cat.flag_ramps[side], pal);
        }
    for (const Animation& a : cat.cell_anims) fs[a.name + ".ANM"] = cell_animation(a, pal);
    for (const Animation& a : cat.free_anims) fs[a.name + ".PNM"] = free_animation(a, pal);
    fs["MAP.PAL"] = kit::war_palette_file(pal, 0, 128);
    fs["CYCLE.PAL"] = kit::war_palette_file(pal, 240, 16);
    for (const auto& [name, table] : kit::war_palette_shade_tables(pal)) fs[name] = table;
    fs["MAPCOLOR.COL"] = kit::war_palette_map_colours(pal);

    auto& common = out.common;
    common["SIPKA.PNM"] = selection_arrow(cat.arrow_frames, cat.arrow_colour, pal);
    // Shape 1 becomes SELECT_A, shape 2 SELECT_B and so on. These overlays are packed after
    // encoding, unlike the other pictures here.
    for (int s = 1; s <= SHAPES; ++s)
        common[std::string("SELECT_") + char('A' + s - 1) + ".LZ0"] =
            kit::lzw_pack_bytes(highlight_overlay(s, pal));
    common["CLR_0.ICO"] = top_border_piece(pal);
    common["IL_CISLA.LZ"] = status_digits(pal);
    return out;
}

} // namespace terrain

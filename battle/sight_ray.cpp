// The ray test: does the straight line from the observer's eye to a point above a
// window cell pass every cell under it? Cells are unit squares at their height level,
// flat or tilted, some carrying a post, wall panels or a cross of panels. Single
// precision throughout, values kept in floats between steps.
#include "battle/sight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

struct Ray {
    int32_t dx, dy; // target centre relative to the observer (x towards NE, y towards NW)
    float eye;      // E
    float dz;       // T - E
    bool level;     // T == E
};

float ray_z(const Ray& r, float t) {
    return r.eye + r.dz * t;
}

bool inside(float p, float centre, float half) {
    return p >= centre - half && p <= centre + half;
}

// A meeting point in the observer's own step is ignored unless it lies strictly on the
// target's side.
bool guard_ignores(const Ray& r, float x, float y) {
    return (r.dx >= 0 && x <= 0.0f) || (r.dx < 0 && x > 0.0f) || (r.dy >= 0 && y <= 0.0f) ||
           (r.dy < 0 && y > 0.0f);
}

// The line meets a diagonal of the cell (x + y = u + v, or y - x = v - u) inside the
// square of half-size `half` at or below `top`.
bool diagonals_block(const Ray& r, int32_t u, int32_t v, float half, float top) {
    int32_t d1 = r.dx + r.dy;
    if (d1 != 0) {
        float t = static_cast<float>(u + v) / static_cast<float>(d1);
        float x = static_cast<float>(r.dx) * t, y = static_cast<float>(r.dy) * t;
        if (inside(x, static_cast<float>(u), half) && inside(y, static_cast<float>(v), half) &&
            ray_z(r, t) <= top)
            return true;
    }
    int32_t d2 = r.dy - r.dx;
    if (d2 != 0) {
        float t = static_cast<float>(v - u) / static_cast<float>(d2);
        float x = static_cast<float>(r.dx) * t, y = static_cast<float>(r.dy) * t;
        if (inside(x, static_cast<float>(u), half) && inside(y, static_cast<float>(v), half) &&
            ray_z(r, t) <= top)
            return true;
    }
    return false;
}

// The line reaches height `z` inside the square of half-size `half`.
bool level_blocks(const Ray& r, int32_t u, int32_t v, float half, float z, bool guard) {
    if (r.level) return false;
    float t = (z - r.eye) / r.dz;
    float x = static_cast<float>(r.dx) * t, y = static_cast<float>(r.dy) * t;
    if (!inside(x, static_cast<float>(u), half) || !inside(y, static_cast<float>(v), half)) return false;
    return !(guard && guard_ignores(r, x, y));
}

struct SlopePlane {
    float a, b;
    float x0, y0; // offsets from the cell centre
};

// z = H + a(x - x0) + b(y - y0) for shapes 2-13.
const SlopePlane SLOPE_PLANES[14] = {
    {0, 0, 0, 0},          {0, 0, 0, 0},          // 0, 1: not slopes
    {1, 1, 0.5f, -0.5f},   {1, 1, 0.5f, -0.5f},   // 2, 3
    {0, 1, 0, -0.5f},                             // 4
    {-1, 1, -0.5f, -0.5f}, {-1, 1, -0.5f, -0.5f}, // 5, 6
    {-1, 0, 0.5f, 0},                             // 7
    {-1, -1, 0.5f, -0.5f}, {-1, -1, 0.5f, -0.5f}, // 8, 9
    {0, -1, 0, 0.5f},                             // 10
    {1, -1, -0.5f, -0.5f}, {1, -1, -0.5f, -0.5f}, // 11, 12
    {1, 0, -0.5f, 0},                             // 13
};

bool slope_blocks(const Ray& r, int32_t u, int32_t v, float h, int32_t shape, bool guard) {
    const SlopePlane& p = SLOPE_PLANES[shape];
    float x0 = static_cast<float>(u) + p.x0, y0 = static_cast<float>(v) + p.y0;
    float coeff = r.dz - p.a * static_cast<float>(r.dx) - p.b * static_cast<float>(r.dy);
    if (coeff == 0.0f) return false; // the line runs parallel to the plane
    float rhs = h - p.a * x0 - p.b * y0 - r.eye;
    float t = rhs / coeff;
    float x = static_cast<float>(r.dx) * t, y = static_cast<float>(r.dy) * t;
    if (!inside(x, static_cast<float>(u), 0.5f) || !inside(y, static_cast<float>(v), 0.5f)) return false;
    return !(guard && guard_ignores(r, x, y));
}

struct Panels {
    bool has_x; // a panel in the plane x = u, from y = v + ylo to v + yhi
    float ylo, yhi;
    bool has_y;     // panel in the plane y = v
    float xlo, xhi; // from x = u + xlo to u + xhi
    float top;      // above H
    bool guarded;   // the first-step guard applies
};

bool panels_of(uint8_t code, Panels* p) {
    switch (code) {
    case 0x2E: *p = {true, -0.5f, 0.5f, false, 0, 0, 1.5f, true}; return true;
    case 0x2F: *p = {false, 0, 0, true, -0.5f, 0.5f, 1.5f, true}; return true;
    case 0x30: *p = {true, 0.0f, 0.5f, true, 0.0f, 0.5f, 1.5f, false}; return true;
    case 0x31: *p = {true, 0.0f, 0.5f, true, -0.5f, 0.0f, 1.5f, false}; return true;
    case 0x32: *p = {true, -0.5f, 0.0f, true, -0.5f, 0.0f, 1.5f, false}; return true;
    case 0x33: *p = {true, -0.5f, 0.0f, true, 0.0f, 0.5f, 1.5f, false}; return true;
    case 0x47: *p = {true, -0.5f, 0.5f, true, -0.5f, 0.5f, 2.0f, false}; return true;
    case 0x48: *p = {true, -0.5f, 0.5f, true, -0.5f, 0.5f, 3.0f, false}; return true;
    default: return false;
    }
}

bool panels_block(const Ray& r, int32_t u, int32_t v, float h, const Panels& p, bool guard) {
    float top = h + p.top;
    float fu = static_cast<float>(u), fv = static_cast<float>(v);
    if (p.has_x && r.dx != 0) {
        float t = fu / static_cast<float>(r.dx);
        float x = fu, y = static_cast<float>(r.dy) * t;
        if (y >= fv + p.ylo && y <= fv + p.yhi && ray_z(r, t) <= top && !(guard && guard_ignores(r, x, y)))
            return true;
    }
    if (p.has_y && r.dy != 0) {
        float t = fv / static_cast<float>(r.dy);
        float x = static_cast<float>(r.dx) * t, y = fv;
        if (x >= fu + p.xlo && x <= fu + p.xhi && ray_z(r, t) <= top && !(guard && guard_ignores(r, x, y)))
            return true;
    }
    return false;
}

// first: the walk's first step; side_of_y_walk: the side cell of a walk along y.
bool cell_blocks(const Ray& r, int32_t u, int32_t v, bool first, bool side_of_y_walk) {
    const SightCell& c = sight_window[WINDOW_CENTRE - v][u + WINDOW_CENTRE];
    float h = static_cast<float>(c.height);
    uint8_t code = c.shape_code;
    if (code == 0) return true;
    if (code == 1 || code == 0x46) {
        return diagonals_block(r, u, v, 0.5f, h) || level_blocks(r, u, v, 0.5f, h, false);
    }
    if (code >= 2 && code <= 13) return slope_blocks(r, u, v, h, code, first);
    if (code == 0x2C) {
        float top = h + 1.24f;
        return diagonals_block(r, u, v, 0.33f, top) ||
               level_blocks(r, u, v, 0.33f, top, first && side_of_y_walk);
    }
    Panels p;
    if (panels_of(code, &p)) return panels_block(r, u, v, h, p, first && p.guarded);
    return false;
}

// How far above its height level a cell of this code can stop a line: nothing for flat
// ground; one level for a slope (each plane rises from its cell's low edge or corner
// to one level at the opposite side, and the exact test meets it only inside the
// cell); a post's top; a panel's top. A code the exact test never blocks on stops
// nothing: below every line.
constexpr float reach_above(uint8_t code) {
    if (code == 1 || code == 0x46) return 0.0f;
    if (code >= 2 && code <= 13) return 1.0f;
    if (code == 0x2C) return 1.24f;
    if (code >= 0x2E && code <= 0x33) return 1.5f;
    if (code == 0x47) return 2.0f;
    if (code == 0x48) return 3.0f;
    return -std::numeric_limits<float>::infinity();
}

struct ReachTable {
    float above[256];
    constexpr ReachTable() : above{} {
        for (int c = 0; c < 256; c++) above[c] = reach_above(static_cast<uint8_t>(c));
    }
};
constexpr ReachTable REACH;

// The bound below is kept this far from the exact tests' rounding (heights under 256,
// distances under 30: errors near 1e-4 at worst).
constexpr float HIGH_MARGIN = 0.01f;

// The lowest the line runs where it crosses step n of a walk of `along` steps: its
// height at the ends of the parameter range that the step's slab (column or row),
// widened by the margin, allows: t from (n - 0.5 - margin) / along to (n + 0.5 +
// margin) / along. Those ends, in the walk's own signs, are the same numbers for all
// four quadrants (a sign flip of both factors), so the line's lowest there is
// eye + dz x the lower end where it rises, x the upper one where it falls.
struct LowestTable {
    float lower[WINDOW_CENTRE + 1][WINDOW_CENTRE]; // [along][n]
    float upper[WINDOW_CENTRE + 1][WINDOW_CENTRE];
    LowestTable() : lower{}, upper{} {
        for (int32_t along = 1; along <= WINDOW_CENTRE; along++) {
            const float inverse = 1.0f / static_cast<float>(along);
            for (int32_t n = 0; n < along; n++) {
                lower[along][n] = (static_cast<float>(n) - 0.5f - HIGH_MARGIN) * inverse;
                upper[along][n] = (static_cast<float>(n) + 0.5f + HIGH_MARGIN) * inverse;
            }
        }
    }
};
const LowestTable LOWEST;

// How high above its height level window cell (i, k) can stop a line, plus the
// margin: a line lower than that anywhere over the cell gets the exact test. A cell
// off the range (code 0) always stops a line: no line passes above it.
float ceiling_of(const SightCell& c) {
    if (c.shape_code == 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(c.height) + REACH.above[c.shape_code] + HIGH_MARGIN;
}

// The line from the eye to the point `lift` above the target cell's centre.
[[gnu::always_inline]] inline Ray ray_to(int32_t k, int32_t i, int32_t lift) {
    const SightCell& target = sight_window[i][k];
    const SightCell& own = sight_window[WINDOW_CENTRE][WINDOW_CENTRE];
    float eye = static_cast<float>(own.height) + los_eye_lift;
    if (own.shape_code >= 2 && own.shape_code <= 13) eye += 0.5f;
    float top = static_cast<float>(target.height) + 0.7f + static_cast<float>(lift);
    if (target.shape_code != 1) top += 0.5f;
    Ray r;
    r.dx = k - WINDOW_CENTRE;
    r.dy = WINDOW_CENTRE - i;
    r.eye = eye;
    r.dz = top - eye;
    r.level = top == eye;
    return r;
}

// The walk from the observer: one step a column along the longer axis (a row, when the
// line is steeper), and the side cell where the line crosses into the next row on the
// way. Its cells depend on the offsets alone, and mirroring an offset's sign mirrors
// them, so the walks of the quadrant dx, dy >= 0 serve all four. Every walk of the
// quadrant, one after another, each step as its offsets (u, v), whether it is the side
// cell and the step n along the walk.
struct WalkTable {
    static constexpr int32_t HALF = WINDOW_CENTRE + 1;
    static constexpr int32_t ROOM = HALF * HALF * 2 * WINDOW_CENTRE;
    uint16_t steps[ROOM];
    // Each step's window cell (WINDOW_CENTRE - v, u + WINDOW_CENTRE) as one index, for
    // the quadrants dx >= 0 and dy >= 0, dx < 0, dy < 0, both < 0.
    uint16_t cells[4][ROOM];
    uint16_t first[HALF][HALF]; // where the walk to (dx, dy) starts
    uint16_t count[HALF][HALF];

    static constexpr uint16_t pack(int32_t u, int32_t v, bool side, int32_t n) {
        return static_cast<uint16_t>(u | v << 5 | (side ? 1 << 10 : 0) | n << 11);
    }
    static int32_t u_of(uint16_t s) { return s & 31; }
    static int32_t v_of(uint16_t s) { return s >> 5 & 31; }
    static bool side_of(uint16_t s) { return (s & 1 << 10) != 0; }
    static int32_t n_of(uint16_t s) { return s >> 11; }

    // The same float steps as the walk of the exact test below.
    WalkTable() : steps{}, cells{}, first{}, count{} {
        int32_t used = 0;
        for (int32_t dx = 0; dx < HALF; dx++) {
            for (int32_t dy = 0; dy < HALF; dy++) {
                first[dx][dy] = static_cast<uint16_t>(used);
                if (dx == 0 && dy == 0) continue;
                const bool x_walk = dx >= dy;
                const int32_t along = x_walk ? dx : dy;
                const float m = x_walk ? static_cast<float>(dy) / static_cast<float>(dx)
                                       : static_cast<float>(dx) / static_cast<float>(dy);
                int32_t across = 0;
                float acc = 0.0f;
                for (int32_t n = 0; n < along; n++) {
                    steps[used++] = x_walk ? pack(n, across, false, n) : pack(across, n, false, n);
                    acc = acc + m;
                    if (std::fabs(acc) > 0.5f) {
                        across++;
                        acc = acc - 1.0f;
                        steps[used++] = x_walk ? pack(n, across, true, n) : pack(across, n, true, n);
                    }
                }
                count[dx][dy] = static_cast<uint16_t>(used - first[dx][dy]);
            }
        }
        for (int32_t q = 0; q < 4; q++) {
            const int32_t u_sign = q & 1 ? -1 : 1, v_sign = q & 2 ? -1 : 1;
            for (int32_t n = 0; n < used; n++)
                cells[q][n] = static_cast<uint16_t>((WINDOW_CENTRE - v_sign * v_of(steps[n])) * WINDOW_SIZE +
                                                    u_sign * u_of(steps[n]) + WINDOW_CENTRE);
        }
    }
};
const WalkTable WALKS;

// The walk cell by cell with its float steps, every cell tested exactly.
bool walk_blocks_every_cell(const Ray& r) {
    int32_t adx = std::abs(r.dx), ady = std::abs(r.dy);
    int32_t sx = r.dx >= 0 ? 1 : -1, sy = r.dy >= 0 ? 1 : -1;
    int32_t u = 0, v = 0;
    float acc = 0.0f;
    if (adx >= ady) {
        float m = static_cast<float>(r.dy) / static_cast<float>(r.dx);
        for (int32_t n = 0; n < adx; n++) {
            if (cell_blocks(r, u, v, n == 0, false)) return true;
            acc = acc + m;
            if (std::fabs(acc) > 0.5f) {
                v += sy;
                acc = m < 0.0f ? acc + 1.0f : acc - 1.0f;
                if (cell_blocks(r, u, v, n == 0, false)) return true;
            }
            u += sx;
        }
    } else {
        float m = static_cast<float>(r.dx) / static_cast<float>(r.dy);
        for (int32_t n = 0; n < ady; n++) {
            if (cell_blocks(r, u, v, n == 0, false)) return true;
            acc = acc + m;
            if (std::fabs(acc) > 0.5f) {
                u += sx;
                acc = m < 0.0f ? acc + 1.0f : acc - 1.0f;
                if (cell_blocks(r, u, v, n == 0, true)) return true;
            }
            v += sy;
        }
    }
    return false;
}

// The ceilings of the window cells, as ceiling_of gives them: read from the cells
// themselves, or from a table the running scan filled once for its square.
struct CeilingsOfCells {
    float operator()(int32_t at) const { return ceiling_of((&sight_window[0][0])[at]); }
};
float scan_ceilings[WINDOW_CELLS];
struct CeilingsOfScan {
    float operator()(int32_t at) const { return scan_ceilings[at]; }
};

// The same walk from the table, the cells the line runs high above passed over.
template <typename Ceilings>
[[gnu::always_inline]] inline bool walk_blocks(const Ray& r, Ceilings ceiling_at) {
    const int32_t adx = std::abs(r.dx), ady = std::abs(r.dy);
    const bool x_walk = adx >= ady;
    const float* ends = r.dz >= 0.0f ? LOWEST.lower[x_walk ? adx : ady] : LOWEST.upper[x_walk ? adx : ady];
    const int32_t from = WALKS.first[adx][ady], to = from + WALKS.count[adx][ady];
    const uint16_t* const cells = WALKS.cells[(r.dx < 0 ? 1 : 0) | (r.dy < 0 ? 2 : 0)];
    for (int32_t n = from; n < to; n++) {
        const uint16_t s = WALKS.steps[n];
        // The side cell lies in the same column as its step, so the line's lowest there is the same.
        const float lowest = r.eye + r.dz * ends[WalkTable::n_of(s)];
        if (lowest > ceiling_at(cells[n])) continue;
        const int32_t u = r.dx >= 0 ? WalkTable::u_of(s) : -WalkTable::u_of(s);
        const int32_t v = r.dy >= 0 ? WalkTable::v_of(s) : -WalkTable::v_of(s);
        if (cell_blocks(r, u, v, WalkTable::n_of(s) == 0, WalkTable::side_of(s) && !x_walk)) return true;
    }
    return false;
}

enum class Walk { EVERY_CELL, CEILINGS_OF_CELLS, CEILINGS_OF_SCAN };

template <Walk WALK> [[gnu::always_inline]] inline int32_t test_ray(int32_t k, int32_t i, int32_t lift) {
    if (k == WINDOW_CENTRE && i == WINDOW_CENTRE) return 1;
    const Ray r = ray_to(k, i, lift);
    bool blocked;
    if constexpr (WALK == Walk::EVERY_CELL)
        blocked = walk_blocks_every_cell(r);
    else if constexpr (WALK == Walk::CEILINGS_OF_CELLS)
        blocked = walk_blocks(r, CeilingsOfCells{});
    else
        blocked = walk_blocks(r, CeilingsOfScan{});
    SightCell& target = sight_window[i][k];
    if (blocked) {
        target.ground_seen = 0;
        return 0;
    }
    if (lift == 0)
        target.ground_seen = 1;
    else
        target.air_seen = 1;
    return 1;
}

} // namespace

int32_t los_test_ray(int32_t k, int32_t i, int32_t lift) {
    return test_ray<Walk::CEILINGS_OF_CELLS>(k, i, lift);
}

int32_t los_test_ray_every_cell(int32_t k, int32_t i, int32_t lift) {
    return test_ray<Walk::EVERY_CELL>(k, i, lift);
}

void los_test_rays(int32_t lo, int32_t hi) {
    for (int32_t i = lo; i <= hi; i++)
        for (int32_t k = lo; k <= hi; k++)
            scan_ceilings[i * WINDOW_SIZE + k] = ceiling_of(sight_window[i][k]);
    auto test_cell = [](int32_t i, int32_t k) {
        SightCell& rc = sight_window[i][k];
        rc.air_seen = 0;
        if (rc.ground_seen != 1) return;
        if (test_ray<Walk::CEILINGS_OF_SCAN>(k, i, 0)) return;
        const MapCell& mc = map_cells[rc.cell];
        if (mc.air_unit != 0 || mc.seen_player_units != 0) test_ray<Walk::CEILINGS_OF_SCAN>(k, i, 2);
    };
    auto test_row = [&](int32_t i) {
        for (int32_t k = WINDOW_CENTRE; k <= hi; k++) test_cell(i, k);
        for (int32_t k = WINDOW_CENTRE - 1; k >= lo; k--) test_cell(i, k);
    };
    for (int32_t i = WINDOW_CENTRE; i >= lo; i--) test_row(i);
    for (int32_t i = WINDOW_CENTRE + 1; i <= hi; i++) test_row(i);
}

#include "battleview/view_pick.h"

#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_state.h"

#include <array>

namespace {

constexpr std::array<uint8_t, PICK_SHAPES> BAND_ROWS = {48, 66, 66, 66, 48, 49, 30, 30, 30, 31, 48, 49, 66};

// Rows of a shape's east, south and west corners below its north corner, which is
// its band's first row; the west corner at x 0, north and south at 40, east at 80.
struct Corners {
    int32_t e, s, w;
};
constexpr Corners SHAPE_CORNERS[PICK_SHAPES] = {
    {24, 48, 24}, // 1 flat
    {24, 66, 24}, // 2 the south corner low
    {42, 66, 42}, // 3 the north corner up
    {42, 66, 24}, // 4 the north and west corners up
    {24, 48, 6},  // 5 the west corner up
    {42, 48, 24}, // 6 the east corner low
    {24, 30, 6},  // 7 the south and west corners up
    {24, 30, 24}, // 8 the south corner up
    {6, 30, 6},   // 9 the north corner low
    {6, 30, 24},  // 10 the east and south corners up
    {6, 48, 24},  // 11 the east corner up
    {24, 48, 42}, // 12 the west corner low
    {24, 66, 42}, // 13 the north and east corners up
};

// num / den rounded half up, den > 0.
constexpr int32_t round_div(int32_t num, int32_t den) {
    int32_t n = 2 * num + den, d = 2 * den;
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The tile's edges are sampled 0.6 rows below the top of each pixel row (tenths
// below), which gives the flat tile's rows as its fixed table has them; the row
// just above a side corner reaches the corner, the row just above the south corner
// is empty.
constexpr int32_t SAMPLE_TENTHS = 6;

constexpr int32_t left_edge(const Corners& c, int32_t r) {
    const int32_t y10 = 10 * r + SAMPLE_TENTHS;
    if (r < c.w - 1) return round_div(400 * c.w - 40 * y10, 10 * c.w);
    if (r == c.w - 1) return 0;
    if (r < c.s - 1) return round_div(40 * (y10 - 10 * c.w), 10 * (c.s - c.w));
    return 40;
}
constexpr int32_t right_edge(const Corners& c, int32_t r) {
    const int32_t y10 = 10 * r + SAMPLE_TENTHS;
    if (r < c.e - 1) return round_div(400 * c.e + 40 * y10, 10 * c.e);
    if (r == c.e - 1) return PICK_CELL_WIDTH;
    if (r < c.s - 1) return round_div(800 * (c.s - c.e) - 40 * (y10 - 10 * c.e), 10 * (c.s - c.e));
    return 40;
}

using RunTable =
    std::array<std::array<std::array<PickRun, PICK_RUNS_PER_ROW>, PICK_BAND_ROWS_MAX>, PICK_SHAPES>;

constexpr RunTable build_runs() {
    RunTable t{};
    for (int32_t s = 0; s < PICK_SHAPES; ++s) {
        const Corners& c = SHAPE_CORNERS[s];
        for (int32_t r = 0; r < BAND_ROWS[size_t(s)]; ++r) {
            int32_t first = left_edge(c, r), end = right_edge(c, r);
            if (end < first) end = first;
            t[s][r][0] = {uint8_t(r < c.w ? PICK_NW : PICK_SW), uint8_t(first)};
            t[s][r][1] = {PICK_CELL, uint8_t(end - first)};
            t[s][r][2] = {uint8_t(r < c.e ? PICK_NE : PICK_SE), uint8_t(PICK_CELL_WIDTH - end)};
        }
    }
    // The flat shape's rows as they are fixed: the widest row is the cell alone, the
    // first row below it gives its last two pixels to the south-west neighbour too
    // (81 pixels), the last row is the two lower neighbours only.
    t[0][23] = {{{PICK_CELL, 80}, {PICK_CELL, 0}, {PICK_CELL, 0}}};
    t[0][24] = {{{PICK_SW, 1}, {PICK_CELL, 78}, {PICK_SW, 2}}};
    t[0][47] = {{{PICK_SW, 40}, {PICK_SE, 40}, {PICK_CELL, 0}}};
    return t;
}

constexpr RunTable PICK_RUN_TABLE = build_runs();

} // namespace

const std::array<uint8_t, PICK_SHAPES> pick_shape_heights = BAND_ROWS;
const std::array<int8_t, PICK_SHAPES> pick_shape_y_adjust = {0, -18, -18, -18, 0,   -18, 0,
                                                             0, 0,   0,   0,   -18, -18};

namespace {

int32_t shape_index(int32_t shape) {
    // A shape outside 1-13 counts as the first slope, as the move animation does.
    return shape >= 1 && shape <= PICK_SHAPES ? shape - 1 : 1;
}

bool on_bar_picture(int32_t x, int32_t y) {
    const ViewGeometry& g = view_geometry;
    const int32_t bar_top = int32_t(g.view_height) - VIEW_BAR_OVERLAP;
    if (y < bar_top) return false;
    const int32_t left = int32_t(g.panel_x), right = int32_t(g.view_width) - int32_t(g.panel_x);
    if (x < left || x >= right || x - left >= BAR_WIDTH) return false;
    return bar_picture[(y - bar_top) * BAR_WIDTH + (x - left)] != 0;
}

} // namespace

const PickRun* pick_shape_runs(int32_t shape, int32_t row) {
    const int32_t s = shape_index(shape);
    if (row < 0 || row >= pick_shape_heights[s]) return nullptr;
    return PICK_RUN_TABLE[size_t(s)][size_t(row)].data();
}

void pick_cell_span(int32_t shape, int32_t row, int32_t* first, int32_t* end) {
    *first = *end = 0;
    const PickRun* runs = pick_shape_runs(shape, row);
    if (!runs) return;
    int32_t x = 0;
    for (int32_t i = 0; i < PICK_RUNS_PER_ROW; ++i) {
        if (runs[i].target == PICK_CELL && runs[i].width > 0) {
            *first = x;
            *end = x + runs[i].width;
            return;
        }
        x += runs[i].width;
    }
}

int32_t view_screen_to_cell(int32_t x, int32_t y, int32_t origin_cell) {
    const ViewGeometry& g = view_geometry;
    if (x < 0 || y < 0 || y >= int32_t(g.view_height)) return 0;
    if (on_bar_picture(x, y)) return 0;
    const int32_t cells = map_width * map_height;
    if (map_width <= 0 || cells > MAP_CELL_CAPACITY) return 0;
    // The window cell whose slot lies at the screen's top-left, then whole columns.
    int32_t cell = origin_cell + 2 * map_width + 1 + x / PICK_CELL_WIDTH;
    int32_t xr = x % PICK_CELL_WIDTH;
    if (cell < 0 || cell >= cells) return 0;

    int32_t acc = pick_shape_y_adjust[shape_index(map_cells[cell].shape)] -
                  (int32_t(map_cells[cell].height) - VIEW_HEIGHT_MIDDLE) * VIEW_LEVEL_ROWS;
    // Up while the band starts below the point; the map's first rows end the walk.
    while (acc > 0 && cell - 2 * map_width >= 0) {
        cell -= 2 * map_width;
        acc -= pick_shape_heights[shape_index(map_cells[cell].shape)];
    }
    // Down until the point lies above the band's end; past the map's last rows
    // nothing is picked.
    int32_t height = pick_shape_heights[shape_index(map_cells[cell].shape)];
    acc += height;
    while (y >= acc) {
        if (cell + 2 * map_width >= cells) return 0;
        cell += 2 * map_width;
        height = pick_shape_heights[shape_index(map_cells[cell].shape)];
        acc += height;
    }
    int32_t r = y - (acc - height);
    if (r < 0) r = 0; // above the first row's band: its top row
    const PickRun* runs = pick_shape_runs(map_cells[cell].shape, r);
    int32_t i = 0;
    while (i < PICK_RUNS_PER_ROW - 1 && runs[i].width <= xr) xr -= runs[i++].width;
    int32_t picked = cell;
    switch (runs[i].target) {
    case PICK_NW: picked = cell - map_width; break;
    case PICK_NE: picked = cell - map_width + 1; break;
    case PICK_SW: picked = cell + map_width; break;
    case PICK_SE: picked = cell + map_width + 1; break;
    default: break;
    }
    return picked < 0 || picked >= cells ? 0 : picked;
}

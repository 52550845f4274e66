#include "battleview/overview_map.h"

#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"

#include <algorithm>
#include <array>
#include <cstring>

uint8_t map_colours[OVERVIEW_COLOURS];
int32_t overview_fog_discovered = 1;

namespace {

enum : uint8_t {
    RIDGE = 254,      // ridge pixels, the outline of the map area, hidden and fogged pixels
    VIEW_FRAME = 255, // the view's rectangle; an undiscovered target square's cross
    ESCAPE_CROSS = 253,
    LOW = 111,  // a pattern's low shade, before its colours are put in
    HIGH = 222, // its high shade
};
enum {
    PATTERN_BYTES = OVERVIEW_CELL_W * OVERVIEW_CELL_H, // 30
    PATTERN_WORDS = 4,                                 // 30 bytes in four 64-bit words
    SHAPES = 13,
    HEIGHT_LEVELS = 5,
    HEIGHT_BASE = 126,
    // MAPCOLOR.COL's bytes
    COLOUR_PASS_A = 5,
    COLOUR_PASS_B = 6,
    COLOUR_OTHER_SIDE = 7,
    COLOUR_OWN_SIDE = 8,
    COLOUR_WALL = 9,
    COLOUR_OBJECT = 10,
    KEY_ESC = 27,
    KEY_TAB = 9,
    KEY_SPACE = 32,
    RIGHT_BUTTON = 1,
    PICK_MARGIN_COLUMNS = 4, // the last columns and rows a click may pick
    PICK_MARGIN_ROWS = 8,
};

// A cell's 5 x 6 pixels row by row, padded to whole words so that a mask paints it
// with a few word operations.
struct Pattern {
    uint64_t w[PATTERN_WORDS];
};
using Rows = std::array<const char*, OVERVIEW_CELL_H>;

// A pattern from rows of characters: L low shade, H high shade, R ridge, X paint (a
// mask's 0xFF), anything else 0.
Pattern from_rows(const Rows& rows) {
    uint8_t b[PATTERN_WORDS * 8] = {};
    for (int r = 0; r < OVERVIEW_CELL_H; ++r)
        for (int c = 0; c < OVERVIEW_CELL_W; ++c) {
            const char ch = rows[size_t(r)][c];
            b[r * OVERVIEW_CELL_W + c] = ch == 'L'   ? LOW
                                         : ch == 'H' ? HIGH
                                         : ch == 'R' ? RIDGE
                                         : ch == 'X' ? 0xFF
                                                     : 0;
        }
    Pattern p;
    std::memcpy(p.w, b, sizeof p.w);
    return p;
}

// One diamond per shape class (1 flat, 2-13 slopes), divided into low, high and
// ridge pixels by the direction of the slope.
const Rows SHAPE_ROWS[SHAPES] = {
    {"..L..", ".LLL.", "LLLLL", "LLLLL", ".LLL.", "..L.."}, // 1
    {"..H..", ".HHH.", "HHHHH", "HHHHH", ".HHH.", "..R.."}, // 2
    {"..H..", ".HHH.", "RHHHR", "LRRRL", ".LLL.", "..L.."}, // 3
    {"..H..", ".HHH.", "HHHRR", "HHRLL", ".RLL.", "..L.."}, // 4
    {"..L..", ".HRL.", "HHHRL", "HHHRL", ".HRL.", "..L.."}, // 5
    {"..H..", ".HHH.", "HHHHR", "HHHHR", ".HHH.", "..H.."}, // 6
    {"..L..", ".RLL.", "HHRLL", "HHHRR", ".HHH.", "..H.."}, // 7
    {"..L..", ".LLL.", "LRRRL", "RHHHR", ".HHH.", "..H.."}, // 8
    {"..R..", ".HHH.", "HHHHH", "HHHHH", ".HHH.", "..H.."}, // 9
    {"..L..", ".LLR.", "LLRHH", "RRHHH", ".HHH.", "..H.."}, // 10
    {"..L..", ".LRH.", "LRHHH", "LRHHH", ".LRH.", "..L.."}, // 11
    {"..H..", ".HHH.", "RHHHH", "RHHHH", ".HHH.", "..H.."}, // 12
    {"..H..", ".HHH.", "RRHHH", "LLRHH", ".LLR.", "..L.."}, // 13
};

// Paint masks: X paints, . keeps.
const Rows DIAMOND = {"..X..", ".XXX.", "XXXXX", "XXXXX", ".XXX.", "..X.."};
const Rows PASS_A_MASK = {".....", "..X..", ".XXX.", ".XXX.", "..X..", "....."};
const Rows WALL_MASKS[6] = {
    {".....", ".X...", ".XX..", "..XX.", "...X.", "....."}, // 0xA000
    {".....", "...X.", "..XX.", ".XX..", ".X...", "....."}, // 0xB000
    {".....", ".X.X.", ".XXX.", "..X..", ".....", "....."}, // 0xC000
    {".....", ".X...", ".XX..", ".XX..", ".X...", "....."}, // 0xD000
    {".....", ".....", "..X..", ".XXX.", ".X.X.", "....."}, // 0xE000
    {".....", "...X.", "..XX.", "..XX.", "...X.", "....."}, // 0xF000
};
const Rows GROUND_UNIT_MASK = {".....", ".....", ".....", ".XXX.", ".XXX.", "..X.."};
const Rows AIR_UNIT_MASK = {"..X..", ".XXX.", ".XXX.", ".....", ".....", "....."};
const Rows CROSS_MASK = {".....", ".X.X.", "..X..", "..X..", ".X.X.", "....."};
// Visibility masks: X keeps the pixel, . turns it to the ridge colour.
const Rows SEEN_ROWS = {"XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"};
const Rows FOGGED_ROWS = {"XX.XX", "X.X.X", ".X.X.", "X.X.X", "XX.XX", "XXXXX"};
const Rows HIDDEN_ROWS = {"XX.XX", "X...X", ".....", ".....", "X...X", "XX.XX"};

// Where a click within its 6 x 6 block moves the pick: 0 stays, 1 the row above,
// 2 the row above one column right, 3 the row below, 4 the row below one column right.
const uint8_t PICK_TABLE[6][6] = {{1, 1, 0, 2, 2, 2}, {1, 0, 0, 0, 2, 2}, {0, 0, 0, 0, 0, 2},
                                  {0, 0, 0, 0, 0, 4}, {3, 0, 0, 0, 4, 4}, {3, 3, 0, 4, 4, 4}};

struct Masks {
    Pattern diamond, pass_a, walls[6], ground, air, cross, seen, fogged, hidden;
};
const Masks& masks() {
    static const Masks m = [] {
        Masks k{};
        k.diamond = from_rows(DIAMOND);
        k.pass_a = from_rows(PASS_A_MASK);
        for (int i = 0; i < 6; ++i) k.walls[i] = from_rows(WALL_MASKS[i]);
        k.ground = from_rows(GROUND_UNIT_MASK);
        k.air = from_rows(AIR_UNIT_MASK);
        k.cross = from_rows(CROSS_MASK);
        k.seen = from_rows(SEEN_ROWS);
        k.fogged = from_rows(FOGGED_ROWS);
        k.hidden = from_rows(HIDDEN_ROWS);
        return k;
    }();
    return m;
}

constexpr uint64_t broadcast(uint8_t colour) {
    return uint64_t(colour) * 0x0101010101010101ull;
}
// The mask's pixels take the colour.
void paint(Pattern& p, const Pattern& mask, uint8_t colour) {
    const uint64_t c = broadcast(colour);
    for (int i = 0; i < PATTERN_WORDS; ++i) p.w[i] = (p.w[i] & ~mask.w[i]) | (c & mask.w[i]);
}
// The pixels the visibility mask does not keep become the ridge colour.
void apply_visibility(Pattern& p, const Pattern& keep) {
    const uint64_t c = broadcast(RIDGE);
    for (int i = 0; i < PATTERN_WORDS; ++i) p.w[i] = (p.w[i] & keep.w[i]) | (c & ~keep.w[i]);
}

// The 13 shapes at the 5 height levels in the map's colours.
struct Shades {
    Pattern shape[SHAPES][HEIGHT_LEVELS];
};
void build_shades(Shades& s) {
    for (int sh = 0; sh < SHAPES; ++sh) {
        const Pattern base = from_rows(SHAPE_ROWS[sh]);
        uint8_t b[PATTERN_WORDS * 8];
        std::memcpy(b, base.w, sizeof b);
        for (int h = 0; h < HEIGHT_LEVELS; ++h) {
            uint8_t out[PATTERN_WORDS * 8];
            for (size_t i = 0; i < sizeof out; ++i)
                out[i] = b[i] == LOW ? map_colours[h] : b[i] == HIGH ? map_colours[h + 1] : b[i];
            std::memcpy(s.shape[sh][h].w, out, sizeof out);
        }
    }
}

// The object's mark on the cell.
void paint_object(Pattern& p, const MapCell& c, const Masks& m) {
    const uint16_t cls = c.object & OBJECT_CLASS_MASK;
    if (c.object == 0 && c.cost_class == 0) {
        paint(p, m.diamond, RIDGE);
        return;
    }
    if (cls == OBJECT_NONE) return;
    if (cls == OBJECT_PASS_B)
        paint(p, m.diamond, map_colours[COLOUR_PASS_B]);
    else if (cls == OBJECT_PASS_A)
        paint(p, m.pass_a, map_colours[COLOUR_PASS_A]);
    else if (cls >= OBJECT_WALL_FIRST && (cls & 0x0800) == 0)
        paint(p, m.walls[(cls - OBJECT_WALL_FIRST) >> 12], map_colours[COLOUR_WALL]);
    else
        paint(p, m.diamond, map_colours[COLOUR_OBJECT]);
}

// A unit's mark (level byte: slot + 1, 0 none); the other side's only when the
// player sees it or every unit is shown, and then a hidden cell is shown as
// discovered. False for a slot outside the table (a damaged cell names no unit).
void paint_unit(Pattern& p, uint8_t level, const Pattern& mask, const Pattern*& visibility, const Masks& m,
                const Pattern& discovered) {
    if (level == 0 || level > BATTLE_UNIT_SLOTS) return;
    const int slot = level - 1;
    if (slot < BATTLE_SIDE_SPLIT) {
        paint(p, mask, map_colours[COLOUR_OWN_SIDE]);
        return;
    }
    if (!(battle_units[slot].flags & UNIT_VISIBLE) && !show_all_units) return;
    paint(p, mask, map_colours[COLOUR_OTHER_SIDE]);
    if (show_all_units && visibility == &m.hidden) visibility = &discovered;
}

Pattern cell_pattern(const MapCell& c, const Shades& s, const Masks& m) {
    // Heights and shapes outside the tables are drawn as the nearest they hold: an
    // index past them would read another table's bytes.
    const int h = std::clamp(int(c.height) - HEIGHT_BASE, 0, HEIGHT_LEVELS - 1);
    const int shape = c.shape >= 1 && c.shape <= SHAPES ? c.shape : 1;
    Pattern p = s.shape[shape - 1][h];
    const Pattern& discovered = overview_fog_discovered ? m.fogged : m.seen;
    const Pattern* visibility = c.seen_player > 0           ? &m.seen
                                : (c.marks & CELL_EXPLORED) ? &discovered
                                                            : &m.hidden;
    if (visibility != &m.hidden || show_all_units) {
        paint_object(p, c, m);
        paint_unit(p, c.air_unit, m.air, visibility, m, discovered);
        paint_unit(p, c.ground_unit, m.ground, visibility, m, discovered);
    }
    apply_visibility(p, *visibility);
    if ((c.target_flags & 1) && !(c.marks & CELL_EXPLORED)) paint(p, m.cross, VIEW_FRAME);
    if (c.cell_flags & CELL_OBJECTIVE) paint(p, m.cross, ESCAPE_CROSS);
    return p;
}

// Transparent pixels (0) leave what the image holds: the rows overlap.
void put_pattern(uint8_t* at, int32_t pitch, const Pattern& p) {
    uint8_t b[PATTERN_WORDS * 8];
    std::memcpy(b, p.w, sizeof b);
    for (int r = 0; r < OVERVIEW_CELL_H; ++r, at += pitch)
        for (int c = 0; c < OVERVIEW_CELL_W; ++c)
            if (uint8_t v = b[r * OVERVIEW_CELL_W + c]) at[c] = v;
}

// The outline of a rectangle, its parts outside the image left out.
void outline_in_image(int32_t pitch, int32_t rows, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint8_t colour) {
    if (w <= 0 || h <= 0) return;
    auto put = [&](int32_t px, int32_t py) {
        if (px >= 0 && px < pitch && py >= 0 && py < rows)
            work_buffer[size_t(py) * size_t(pitch) + size_t(px)] = colour;
    };
    for (int32_t i = 0; i < w; ++i) put(x + i, y), put(x + i, y + h - 1);
    for (int32_t j = 1; j < h - 1; ++j) put(x, y + j), put(x + w - 1, y + j);
}

// The message box's frame pieces around a picture of w x h at (x, y) on the screen,
// 10 px outside it; the screen's blitters cut what lies off the screen.
void draw_frame(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t corner = FRAME_CORNER_SIZE;
    for (int32_t cy : {y - corner, y + h})
        for (int32_t cx : {x - corner, x + w}) screen_put_rect(cx, cy, corner, corner, frame_corner, corner);
    for (int32_t i = 0; i < w; i += FRAME_EDGE_H_W) {
        const int32_t n = std::min(int32_t(FRAME_EDGE_H_W), w - i);
        screen_put_rect(x + i, y - corner, n, FRAME_EDGE_H_H, frame_edge_h, FRAME_EDGE_H_W);
        screen_put_rect(x + i, y + h, n, FRAME_EDGE_H_H, frame_edge_h, FRAME_EDGE_H_W);
    }
    for (int32_t j = 0; j < h; j += FRAME_EDGE_V_H) {
        const int32_t n = std::min(int32_t(FRAME_EDGE_V_H), h - j);
        screen_put_rect(x - corner, y + j, FRAME_EDGE_V_W, n, frame_edge_v, FRAME_EDGE_V_W);
        screen_put_rect(x + w, y + j, FRAME_EDGE_V_W, n, frame_edge_v, FRAME_EDGE_V_W);
    }
}

// The picture of C columns and R rows: 6C - 24 by 6k - 11, k = (R - 6) div 2.
void picture_size(int32_t columns, int32_t rows, int32_t* w, int32_t* h) {
    *w = std::max(6 * columns - 24, 0);
    *h = std::max(6 * ((rows - 6) / 2) - 11, 0);
}

OverviewGeometry current_geometry() {
    return overview_geometry(map_width, map_height, int32_t(view_geometry.view_width),
                             int32_t(view_geometry.view_height));
}

} // namespace

bool view_load_map_colours(const char* terrain_archive) {
    uint8_t bytes[256];
    const int32_t n = archive_load_entry(terrain_archive, "MAPCOLOR.COL", bytes, sizeof bytes);
    if (n < 0) {
        log_errorf("Error opening file MAPCOLOR.COL !!!!");
        return false;
    }
    // A short file gives fewer colours; the rest are 0 (the overview's transparent).
    std::memset(map_colours, 0, sizeof map_colours);
    std::memcpy(map_colours, bytes, size_t(std::min(n, int32_t(OVERVIEW_COLOURS))));
    return true;
}

OverviewGeometry overview_geometry(int32_t map_w, int32_t map_h, int32_t view_w, int32_t view_h) {
    OverviewGeometry g{};
    g.columns = std::max(map_w, 0);
    g.rows = map_h < 6 ? std::max(map_h, 0) : map_h - 6;
    g.k = (g.rows - 6) / 2;
    picture_size(g.columns, g.rows, &g.width, &g.height);
    // The picture's place, never left of or above the screen.
    g.x0 = std::max((view_w - (6 * g.columns - 21)) / 2, 0);
    g.y0 = std::max((view_h - (6 * g.k - 12)) / 2, 0);
    // A picture larger than the view is cut at the view's edges.
    g.shown_w = std::clamp(view_w - g.x0, 0, g.width);
    g.shown_h = std::clamp(view_h - g.y0, 0, g.height);
    g.pitch = 6 * g.columns + 3;
    g.image_rows = 3 * g.rows + 3;
    return g;
}

void overview_view_frame_size(const ViewGeometry& g, int32_t* w, int32_t* h) {
    *w = (int32_t(g.view_cols) - 3) * 6;
    *h = 6 * (int32_t(g.view_rows) / 2 - 5) - 11;
}

void overview_cell_pixels(const MapCell& cell, uint8_t out[OVERVIEW_CELL_W * OVERVIEW_CELL_H]) {
    static Shades shades;
    build_shades(shades);
    const Pattern p = cell_pattern(cell, shades, masks());
    std::memcpy(out, p.w, PATTERN_BYTES);
}

bool overview_compose(int32_t first_cell, int32_t columns, int32_t rows, int32_t origin_col,
                      int32_t origin_row) {
    const int32_t pitch = 6 * columns + 3, image_rows = 3 * rows + 3;
    if (columns <= 0 || rows <= 0 || first_cell < 0) return false;
    // Cells past the map, or an image past the view buffer, would be read or written
    // outside their tables.
    const int64_t last_cell = int64_t(first_cell) + int64_t(rows - 1) * map_width + columns - 1;
    if (columns > map_width || last_cell >= int64_t(map_width) * map_height || last_cell >= MAP_CELL_CAPACITY)
        return false;
    if (int64_t(pitch) * image_rows > WORK_BUFFER_SIZE) return false;

    const Masks& m = masks();
    static Shades shades;
    build_shades(shades);
    std::memset(work_buffer, 0, size_t(pitch) * size_t(image_rows));
    for (int32_t i = 0; i < rows; ++i) {
        const MapCell* row = map_cells + first_cell + int64_t(i) * map_width;
        uint8_t* at = work_buffer + size_t(OVERVIEW_ROW_STEP * i) * size_t(pitch) + (i % 2 == 0 ? 3 : 0);
        for (int32_t j = 0; j < columns; ++j, at += OVERVIEW_COLUMN_STEP)
            put_pattern(at, pitch, cell_pattern(row[j], shades, m));
    }
    int32_t map_w, map_h;
    picture_size(columns, rows, &map_w, &map_h);
    outline_in_image(pitch, image_rows, OVERVIEW_MAP_X, OVERVIEW_MAP_Y, map_w, map_h, RIDGE);
    int32_t vw, vh;
    overview_view_frame_size(view_geometry, &vw, &vh);
    outline_in_image(pitch, image_rows, OVERVIEW_MAP_X + 6 * origin_col,
                     OVERVIEW_MAP_Y + 6 * (origin_row / 2), vw, vh, VIEW_FRAME);
    return true;
}

void overview_draw(int32_t first_cell, int32_t columns, int32_t rows, int32_t origin_col,
                   int32_t origin_row) {
    if (!overview_compose(first_cell, columns, rows, origin_col, origin_row)) return;
    const OverviewGeometry g = current_geometry();
    const int32_t pitch = 6 * columns + 3;
    // The picture shows at most what the image holds.
    const int32_t w = std::min(g.shown_w, pitch - OVERVIEW_MAP_X),
                  h = std::min(g.shown_h, 3 * rows + 3 - OVERVIEW_MAP_Y);
    if (w <= 0 || h <= 0) return;
    screen_put_rect(g.x0, g.y0, w, h, work_buffer + size_t(OVERVIEW_MAP_Y) * size_t(pitch) + OVERVIEW_MAP_X,
                    pitch);
    draw_frame(g.x0, g.y0, w, h);
}

int32_t overview_pick(const OverviewGeometry& g, int32_t x, int32_t y, int32_t* col, int32_t* row) {
    const int32_t dx = x - g.x0, dy = y - g.y0;
    if (dx < 0 || dy < 0) return 0;
    int32_t c = dx / 6 + 1, r = 2 * (dy / 6 + 1);
    if (c > g.columns - PICK_MARGIN_COLUMNS || r > g.rows - PICK_MARGIN_ROWS) return 0;
    switch (PICK_TABLE[dy % 6][dx % 6]) {
    case 1: r -= 1; break;
    case 2: r -= 1, c += 1; break;
    case 3: r += 1; break;
    case 4: r += 1, c += 1; break;
    default: break;
    }
    *col = c;
    *row = r;
    return 1;
}

int32_t overview_run(int32_t* origin_x, int32_t* origin_y) {
    if (!origin_x || !origin_y) return 0;
    overview_fog_discovered = 1;
    const OverviewGeometry g = current_geometry();
    auto draw = [&] { overview_draw(0, g.columns, g.rows, *origin_x, *origin_y); };
    draw();
    for (;;) {
        host_yield();
        if (host_quit_requested()) return 0;
        if (key_queue_count() > 0) {
            const KeyCode key = key_read_code();
            key_queue_clear();
            if (key == KEY_ESC || key == KEY_TAB) return 0;
            if (key == KEY_SPACE) {
                overview_fog_discovered = !overview_fog_discovered;
                draw();
            }
        }
        ui_poll_screenshot_keys(true);
        if (pointer_buttons[RIGHT_BUTTON]) return 0;
        if (left_click.latched) {
            left_click.latched = 0;
            int32_t col, row;
            if (!overview_pick(g, left_click.x, left_click.y, &col, &row)) return 0;
            *origin_x = col;
            *origin_y = row;
            return 1;
        }
    }
}

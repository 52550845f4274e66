/*
 * Loads, checks and reads the run-length territory map of a level. Loading fills the global map,
 * lets territory_map_check go through its structure, and empties it again on failure. Drawing and
 * measuring share walk_runs, which decodes the runs in order and hands each one to a lambda with
 * its column and row, while the hit test jumps straight to a row through the offset table. These
 * readers do not test for the end of the data, so a map must pass the check first. A zeroed map
 * also works, since its height of 0 gives no rows to walk.
 */
#include "campaign/territory_map.h"

#include "gamedata/scripts/level.h"
#include "platform/archive.h"
#include "platform/log.h"

#include <cstdio>
#include <cstring>

uint8_t territory_map[CLK_MAP_BYTES_MAX];

namespace {

constexpr uint32_t HEADER_BYTES = 4;
constexpr int32_t HATCH_PERIOD = 4;

// Built from single bytes, so p needs no alignment; the bytes 3, 1 give 3 + 256 = 259.
uint16_t read_u16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint16_t map_height(const uint8_t* map) {
    return read_u16(map);
}
uint16_t map_width(const uint8_t* map) {
    return read_u16(map + 2);
}
// With 259 rows the runs begin at byte 4 + 518 = 522.
const uint8_t* first_run(const uint8_t* map) {
    return map + HEADER_BYTES + 2u * map_height(map);
}

struct Run {
    int32_t length;
    int32_t territory;
    bool border;
};

// The bytes 0x05, 0x83 give a run of 5 pixels on the border of territory 3.
Run decode(const uint8_t* p) {
    return {p[0], p[1] & CLK_TERRITORY_MASK, (p[1] & CLK_BORDER_RUN) != 0};
}

// Calls visit(run, x, row) for every run, rows in order; the runs lie back to back.
template <typename Visit> void walk_runs(const uint8_t* map, Visit visit) {
    const uint16_t h = map_height(map), w = map_width(map);
    const uint8_t* p = first_run(map);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; p += 2) {
            Run r = decode(p);
            visit(r, x, row);
            // A checked map brings x to exactly w at the end of a row; a run of length 0 would
            // keep the loop from ending.
            x += r.length;
        }
}

// Copies a run from src with one pixel in four taking the hatch colour: in row r,
// column x is hatched when x - r - W is divisible by 4 (diagonal lines).
void hatch_run(const uint8_t* src, uint8_t* dst, int32_t x, int32_t row, int32_t width, int32_t length,
               uint8_t colour) {
    std::memcpy(dst, src, size_t(length));
    // The offset of the first hatched pixel, counted from map columns so that the lines continue
    // across neighbouring runs. With width 379, row 0 and x 0 it is 379 % 4 = 3, and 3 - 0 - 379 =
    // -376 is divisible by 4. A run no longer than this offset gets no hatch.
    int32_t first = ((width + row - x) % HATCH_PERIOD + HATCH_PERIOD) % HATCH_PERIOD;
    for (int32_t i = first; i < length; i += HATCH_PERIOD) dst[i] = colour;
}

// The limits are inclusive, and any tells an empty box from one at column 0, row 0.
struct BorderBox {
    bool any = false;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    void widen(int32_t x, int32_t y) {
        if (!any) {
            min_x = max_x = x;
            min_y = max_y = y;
            any = true;
            return;
        }
        if (x < min_x) min_x = x;
        if (x > max_x) max_x = x;
        if (y < min_y) min_y = y;
        if (y > max_y) max_y = y;
    }
};

// One pixel around the run starts, kept inside the map: a border in row or column 0
// would otherwise give 0xFFFF, and the screen copy of the box does not clip.
TerritoryBox clamped_box(const BorderBox& b, int32_t width, int32_t height) {
    if (!b.any) return {0, 0, 0, 0};
    int32_t x0 = b.min_x - 1 < 0 ? 0 : b.min_x - 1;
    int32_t y0 = b.min_y - 1 < 0 ? 0 : b.min_y - 1;
    // x1 and y1 are exclusive ends: run starts from column 10 to 20 give x 9 and width 12.
    int32_t x1 = b.max_x + 1 > width ? width : b.max_x + 1;
    int32_t y1 = b.max_y + 1 > height ? height : b.max_y + 1;
    return {uint16_t(x0), uint16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0)};
}

} // namespace

// The order of the tests matters: the header is read only when 4 bytes are there, and the offsets
// only when their table fits. The position runs on from row to row, so a gap between rows is
// refused, while bytes after the last row are accepted.
const char* territory_map_check(const uint8_t* map, uint32_t size, uint16_t width, uint16_t height) {
    if (size > CLK_MAP_BYTES_MAX) return "larger than 24000 bytes";
    if (size < HEADER_BYTES) return "shorter than its header";
    if (map_width(map) != width || map_height(map) != height) return "not the size of the level picture";
    uint32_t at = HEADER_BYTES + 2u * height;
    if (at > size) return "row offsets past the end";
    for (uint32_t row = 0; row < height; ++row) {
        if (read_u16(map + HEADER_BYTES + 2 * row) != at) return "a row offset not where its row starts";
        for (uint32_t x = 0; x < width; at += 2) {
            if (at + 2 > size) return "a row past the end";
            Run r = decode(map + at);
            if (r.length == 0) return "a run of length 0";
            if (r.territory >= CLK_TERRITORY_LIMIT) return "a territory above 31";
            x += uint32_t(r.length);
            // A row must end exactly at the width: for 379, runs of 255 and 124 pass, but 255 and
            // 125 reach 380.
            if (x > width) return "a row longer than the picture";
        }
    }
    return nullptr;
}

void territory_map_clear() {
    std::memset(territory_map, 0, sizeof territory_map);
}

bool territory_map_load(int32_t level) {
    char name[16];
    std::snprintf(name, sizeof name, "LEVEL_%02d.CLK", int(level));
    territory_map_clear();
    int32_t n = archive_load_common(name, territory_map, sizeof territory_map);
    // Tested before n is cast to unsigned, where a negative count would pass for an oversized
    // file.
    if (n < 0) {
        log_errorf("%s: missing or larger than %d bytes; the big map has no territories", name,
                   int(CLK_MAP_BYTES_MAX));
        territory_map_clear();
        return false;
    }
    if (const char* why = territory_map_check(territory_map, uint32_t(n), CLK_MAP_WIDTH, CLK_MAP_HEIGHT)) {
        log_errorf("%s refused: %s; the big map has no territories", name, why);
        // The refused bytes already lie in the global map, and the drawing routines would walk
        // them.
        territory_map_clear();
        return false;
    }
    return true;
}

void territory_draw_hatched(const uint8_t* flags, const uint8_t* src, const uint8_t* map, uint8_t* dst,
                            int32_t selected) {
    const int32_t w = map_width(map);
    walk_runs(map, [&](const Run& r, int32_t x, int32_t row) {
        if (r.territory == 0 || r.border) return;
        uint8_t f = flags[r.territory];
        if (!(f & TERRITORY_VISIBLE)) return; // seen only, or never seen
        size_t at = size_t(row) * size_t(w) + size_t(x);
        // Tested before the held state, so a held territory is hatched too while it is selected. A
        // selected territory that is not visible has already been skipped.
        if (selected != 0 && r.territory == selected) {
            hatch_run(src + at, dst + at, x, row, w, r.length, CLK_HATCH_COLOUR);
        } else if (f & TERRITORY_HELD) {
            std::memcpy(dst + at, src + at, size_t(r.length));
        } else {
            uint8_t colour = selected != 0 ? CLK_HATCH_OTHER_COLOUR : CLK_HATCH_COLOUR;
            hatch_run(src + at, dst + at, x, row, w, r.length, colour);
        }
    });
}

void territory_copy_held(const uint8_t* flags, const uint8_t* src, const uint8_t* map, uint8_t* dst) {
    const int32_t w = map_width(map);
    walk_runs(map, [&](const Run& r, int32_t x, int32_t row) {
        if (r.territory == 0 || r.border) return;
        uint8_t f = flags[r.territory];
        // Both bits are needed; a territory that is held but not visible leaves dst as it was.
        if ((f & (TERRITORY_VISIBLE | TERRITORY_HELD)) != (TERRITORY_VISIBLE | TERRITORY_HELD)) return;
        size_t at = size_t(row) * size_t(w) + size_t(x);
        std::memcpy(dst + at, src + at, size_t(r.length));
    });
}

int32_t territory_at_point(int32_t x, int32_t y, const uint8_t* map) {
    // Also catches the empty map, whose height of 0 puts every point outside.
    if (y < 0 || y >= map_height(map) || x < 0 || x >= map_width(map)) return 0;
    const uint8_t* p = map + read_u16(map + HEADER_BYTES + 2 * y);
    // Needs no end test: x is below the width and the row's lengths add up to it. With runs of
    // 100, 200 and 79, x 250 becomes 150 and falls in the second.
    for (;; p += 2) {
        Run r = decode(p);
        if (x < r.length) return r.territory;
        x -= r.length;
    }
}

void territory_pair_bounds(int32_t a, int32_t b, const uint8_t* map, uint8_t* dst, TerritoryBox* box_a,
                           TerritoryBox* box_b) {
    const int32_t w = map_width(map), h = map_height(map);
    BorderBox ba, bb;
    walk_runs(map, [&](const Run& r, int32_t x, int32_t row) {
        if (!r.border) return;
        if (r.territory == a) ba.widen(x, row);
        // Not an else branch: when a and b are the same territory, both boxes are filled. The box
        // takes only the run's start column, while the paint covers its full length.
        if (r.territory == b) {
            bb.widen(x, row);
            std::memset(dst + size_t(row) * size_t(w) + size_t(x), CLK_OUTLINE_COLOUR, size_t(r.length));
        }
    });
    *box_a = clamped_box(ba, w, h);
    *box_b = clamped_box(bb, w, h);
}

// Takes the middle of the box widened by one pixel, without clamping: starts from 10 to 20 give 9
// + 12 / 2 = 15. A box at column 0 cannot go negative, because half the widened width is at least
// 1 and makes up for the pixel taken off.
void territory_bounds(int32_t territory, const uint8_t* map, int32_t* centre_x, int32_t* centre_y) {
    BorderBox box;
    walk_runs(map, [&](const Run& r, int32_t x, int32_t row) {
        if (r.border && r.territory == territory) box.widen(x, row);
    });
    if (!box.any) {
        *centre_x = *centre_y = 0;
        return;
    }
    // 16-bit unsigned arithmetic, as the labels were always placed.
    uint16_t x = uint16_t(box.min_x - 1 + uint16_t(box.max_x - box.min_x + 2) / 2);
    uint16_t y = uint16_t(box.min_y - 1 + uint16_t(box.max_y - box.min_y + 2) / 2);
    *centre_x = x;
    *centre_y = y;
}

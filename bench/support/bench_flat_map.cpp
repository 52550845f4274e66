/*
 * Writes a small battle straight into the game's global tables, without a map file. The screen
 * comes first, then the cells, then the units. The last two cannot be swapped: laying the map
 * resets each cell and would erase the ground_unit links that placing the units writes.
 */
#include "bench/support/bench_flat_map.h"

#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Low byte first: 48 becomes the bytes 48, 0.
void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// A flat tile: 48 rows of 80 opaque pixels in masked-run form.
std::string flat_tile() {
    std::string f;
    put16(f, 48);
    f += char(0);
    f += char(80);
    f += std::string(4, '\0');
    for (int y = 0; y < 48; ++y) {
        put16(f, 0);
        f += char(20);
        f += char(0);
        // Pixel values run from 1 to 90, so no pixel is 0.
        for (int x = 0; x < 80; ++x) f += char(1 + (x + y) % 90);
    }
    return f;
}

void start_screen() {
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    std::string error;
    if (!host_start(o, error)) std::abort();
    screen_reset_state();
    if (screen_detect_vesa() != 0 || !screen_set_mode(SCREEN_MODE_1024)) std::abort();
    screen_set_resolution(SCREEN_MODE_1024, screen_vbe_total_memory());
    war_map_resolution = SCREEN_MODE_1024;
    view_geometry_compute(&view_geometry, BENCH_SCREEN_W, BENCH_SCREEN_H, WORK_BUFFER_SIZE);
}

void lay_flat_map() {
    // Static because tile_frames[0] keeps a pointer into the string after this function returns.
    static const std::string tile = flat_tile();
    map_width = BENCH_MAP_W;
    map_height = BENCH_MAP_H;
    map_row_stride = BENCH_MAP_W * MAP_CELL_SIZE;
    tile_frames[0] = reinterpret_cast<const uint8_t*>(tile.data());
    tile_frame_count = 1;
    for (int i = 0; i < BENCH_MAP_W * BENCH_MAP_H; ++i) {
        MapCell& c = map_cells[i];
        c = MapCell{};
        c.shape = 1;
        c.height = VIEW_HEIGHT_MIDDLE;
        c.marks = CELL_EXPLORED;
        c.seen_player = 1;
    }
    for (AnimationSlot& s : anim_slots) s.frame = SLOT_FREE;
}

void place_units() {
    for (int s = 0; s < BENCH_UNITS; ++s) {
        BattleUnit& u = battle_units[s];
        u = BattleUnit{};
        // Slot ids are the index plus one.
        u.slot_id = uint8_t(s + 1);
        // Unit 7 gets column 3 + 2 * 2 = 7 and row 10 + 1 * 4 = 14, hence cell 14 * 40 + 7 = 567.
        u.col = uint16_t(3 + (s % 5) * 2);
        u.row = uint16_t(10 + (s / 5) * 4);
        u.cell = uint16_t(u.row * BENCH_MAP_W + u.col);
        u.strength_max = u.strength = 1;
        map_cells[u.cell].ground_unit = u.slot_id;
    }
}

} // namespace

void bench_set_up_flat_map() {
    start_screen();
    lay_flat_map();
    place_units();
}

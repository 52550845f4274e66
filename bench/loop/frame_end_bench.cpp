// The frame end of a pass at 1024 x 768 on a flat 40 x 100 map with twenty units:
// a scroll by one column and by one row pair (the buffer moved, only the uncovered
// strips drawn) against the frame end's full redraw of the same window, measured in
// the same run.
#include "battle/loop/frame_end.h"
#include "battle/loop/loop_state.h"
#include "battle/state/bar_link.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/render_core.h"
#include "battleview/view_redraw.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int W = 1024, H = 768, MAP_W = 40, MAP_H = 100;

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
        for (int x = 0; x < 80; ++x) f += char(1 + (x + y) % 90);
    }
    return f;
}

void set_up() {
    static bool done = false;
    static std::string tile = flat_tile();
    if (done) return;
    done = true;
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    std::string error;
    if (!host_start(o, error)) std::abort();
    screen_reset_state();
    if (screen_detect_vesa() != 0 || !screen_set_mode(SCREEN_MODE_1024)) std::abort();
    screen_set_resolution(SCREEN_MODE_1024, screen_vbe_total_memory());
    war_map_resolution = SCREEN_MODE_1024;
    view_geometry_compute(&view_geometry, W, H, WORK_BUFFER_SIZE);
    map_width = MAP_W;
    map_height = MAP_H;
    map_row_stride = MAP_W * MAP_CELL_SIZE;
    tile_frames[0] = reinterpret_cast<const uint8_t*>(tile.data());
    tile_frame_count = 1;
    for (int i = 0; i < MAP_W * MAP_H; ++i) {
        MapCell& c = map_cells[i];
        c = MapCell{};
        c.shape = 1;
        c.height = VIEW_HEIGHT_MIDDLE;
        c.marks = CELL_EXPLORED;
        c.seen_player = 1;
    }
    for (AnimationSlot& s : anim_slots) s.frame = SLOT_FREE;
    for (int s = 0; s < 20; ++s) {
        BattleUnit& u = battle_units[s];
        u = BattleUnit{};
        u.slot_id = uint8_t(s + 1);
        u.col = uint16_t(3 + (s % 5) * 2);
        u.row = uint16_t(10 + (s / 5) * 4);
        u.cell = uint16_t(u.row * MAP_W + u.col);
        u.strength_max = u.strength = 1;
        u.flags = UNIT_MAY_ACT;
        map_cells[u.cell].ground_unit = u.slot_id;
    }
    battle_stage = STAGE_ORDERS;
    selected_unit = 0;
    view_origin_col = 2;
    view_origin_row = 4;
    view_redraw_full(view_origin_col, view_origin_row);
}

// One frame end for the scroll that moves the origin by (dc, dr).
void frame_end_after(int32_t dc, int32_t dr, uint8_t kind) {
    view_origin_col += dc;
    view_origin_row += dr;
    redraw_kind = kind;
    frame_end_run(nullptr);
    dirty_rect_count = 0;
}

} // namespace

static void BM_Reference_FullRedrawFrameEnd(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        frame_end_after(0, 0, REDRAW_FULL);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_FullRedrawFrameEnd);

// Right and back left: two column scrolls an iteration.
static void BM_ColumnScrollFrameEnd(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        frame_end_after(1, 0, REDRAW_SCROLL_RIGHT);
        frame_end_after(-1, 0, REDRAW_SCROLL_LEFT);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_ColumnScrollFrameEnd);

// Down and back up: two row-pair scrolls an iteration.
static void BM_RowPairScrollFrameEnd(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        frame_end_after(0, 2, REDRAW_SCROLL_DOWN);
        frame_end_after(0, -2, REDRAW_SCROLL_UP);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_RowPairScrollFrameEnd);

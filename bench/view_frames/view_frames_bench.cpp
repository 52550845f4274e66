// A battle frame's cost at 1024 x 768: the full presentation (the view with the
// bar's marked parts, page flip included) and one slide frame of the move animation
// (the redraw of the units near the mover), against a memcpy of a frame and a full
// redraw of the view window as the references measured in the same run.
#include "battle/move_step.h"
#include "battle/state/bar_link.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_present.h"
#include "battleview/bar_state.h"
#include "battleview/move_anim.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/view_redraw.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// A unit picture of 40 x 40 pixels standing on its anchor.
void give_picture(BattleUnit& u) {
    std::string f;
    put16(f, 40);
    f += char(127 - 40);
    f += '\0';
    for (int y = 0; y < 40; ++y) {
        put16(f, 20);
        f += char(10);
        f += char(0);
        f += std::string(40, char(140 + y % 20));
    }
    std::memcpy(u.sprite, f.data(), f.size());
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
    screen_set_page(0);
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
    // Twenty units over the window, the mover among them.
    for (int s = 0; s < 20; ++s) {
        BattleUnit& u = battle_units[s];
        u = BattleUnit{};
        u.slot_id = uint8_t(s + 1);
        u.col = uint16_t(3 + (s % 5) * 2);
        u.row = uint16_t(10 + (s / 5) * 4);
        u.cell = uint16_t(u.row * MAP_W + u.col);
        u.strength_max = u.strength = 1;
        u.facing = 4;
        give_picture(u);
        map_cells[u.cell].ground_unit = u.slot_id;
    }
    for (int i = 0; i < BAR_SIZE; ++i) bar_picture[i] = uint8_t(i % 7 == 0 ? 0 : 180 + i % 11);
    view_redraw_full(0, 0);
}

} // namespace

static void BM_Reference_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(size_t(W) * H, 7), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_MemcpyFrame);

static void BM_Reference_FullWindowRedraw(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        view_redraw_full(0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_FullWindowRedraw);

static void BM_FullPresent1024(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        bar_marks = BAR_MARK_ALL;
        bar_redraw_count = 1;
        panel_present_frame(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullPresent1024);

// One frame of a unit's slide east: the units near it erased, the mover's picture
// offset, their backgrounds saved and the draw list drawn.
static void BM_SlideFrame(benchmark::State& state) {
    set_up();
    BattleUnit& u = battle_units[7];
    const int from = u.cell, to = u.cell + 1;
    movement_type_current = 0;
    move_anim_skip = 2;
    for (auto _ : state) {
        move_anim_state = MOVE_SLIDE;
        move_frame = 5; // the slide's sixth frame: inside the first half
        move_sprite_delay = 1;
        benchmark::DoNotOptimize(anim_step_move(7, from, to, 0, 0, 0));
        dirty_rect_count = 0;
    }
}
BENCHMARK(BM_SlideFrame);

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
#include "bench/support/bench_flat_map.h"
#include "bench/support/bench_reference.h"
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

void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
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
    if (done) return;
    done = true;
    bench_set_up_flat_map();
    screen_set_page(0);
    // Twenty units over the window, the mover among them.
    for (int s = 0; s < BENCH_UNITS; ++s) {
        BattleUnit& u = battle_units[s];
        u.facing = 4;
        give_picture(u);
    }
    for (int i = 0; i < BAR_SIZE; ++i) bar_picture[i] = uint8_t(i % 7 == 0 ? 0 : 180 + i % 11);
    view_redraw_full(0, 0);
}

} // namespace

static void BM_Reference_MemcpyFrame(benchmark::State& state) {
    bench_copy_frame(state, size_t(BENCH_SCREEN_W) * BENCH_SCREEN_H);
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

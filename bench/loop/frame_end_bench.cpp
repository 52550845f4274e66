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
#include "bench/support/bench_flat_map.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    bench_set_up_flat_map();
    for (int s = 0; s < BENCH_UNITS; ++s) battle_units[s].flags = UNIT_MAY_ACT;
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

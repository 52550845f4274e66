// Composing the overview of the largest bundled map (HARROW, 100 x 148) from the
// built CD, every cell discovered and half of them seen, against a memcpy of a
// 1024 x 768 frame as the in-run reference.
#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/overview_map.h"
#include "bench/support/bench_cd_map.h"
#include "bench/support/bench_reference.h"
#include "platform/archive.h"
#include "platform/buffers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool set_up() {
    static int done = 0;
    if (done) return done > 0;
    done = -1;
    if (!bench_load_cd_map("HARROW.DTA", nullptr)) return false;
    if (!view_load_map_colours(map_graphics_archive)) return false;
    for (int i = 0; i < map_width * map_height; ++i) {
        map_cells[i].marks |= CELL_EXPLORED;
        map_cells[i].seen_player = i % map_width < map_width / 2;
    }
    done = 1;
    return true;
}

void BM_Reference_Memcpy1024x768(benchmark::State& state) {
    bench_copy_frame(state, 1024 * 768);
}
BENCHMARK(BM_Reference_Memcpy1024x768);

void BM_OverviewCompose_LargestBundledMap(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("the built CD's map could not be loaded");
        return;
    }
    const OverviewGeometry g = overview_geometry(map_width, map_height, 1024, 688);
    for (auto _ : state) {
        overview_compose(0, g.columns, g.rows, 8, 12);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverviewCompose_LargestBundledMap);

} // namespace

// One full redraw of the war map at 1024 x 768 (the window's cells, then the units'
// and slots' tail) on a bundled map from the built CD, unshaded and with every cell
// in the fog of war (each pixel mapped through a shade table), against a memcpy of a
// 1024 x 768 frame as the in-run reference.
#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/render_core.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_redraw.h"
#include "battleview/view_setup.h"
#include "bench/support/bench_cd_map.h"
#include "bench/support/bench_reference.h"
#include "platform/archive.h"
#include "platform/buffers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int ORIGIN_COL = 8, ORIGIN_ROW = 12;

// ASHFORD at 1024 x 768 with a unit of each of a dozen types in the window, loaded
// by the game's own loaders over the built CD (drive C: a temporary directory).
bool set_up() {
    static int done = 0;
    if (done) return done > 0;
    done = -1;
    if (!bench_load_cd_map("ASHFORD.DTA", "UNITS.FSU")) return false;
    view_load_palette(map_graphics_archive);
    view_load_shade_tables(map_graphics_archive);
    archive_open_unit_library();
    const int types[12] = {0, 3, 4, 5, 10, 13, 15, 17, 18, 19, 24, 27};
    for (int k = 0; k < 12; ++k) {
        int slot = k < 6 ? k : 50 + k;
        BattleUnit& u = battle_units[slot];
        u.slot_id = uint8_t(slot + 1);
        u.type = uint16_t(types[k]);
        u.col = uint16_t(ORIGIN_COL + 3 + 2 * (k % 6));
        u.row = uint16_t(ORIGIN_ROW + 10 + 6 * (k / 6));
        u.cell = uint16_t(u.row * map_width + u.col);
        const UnitType& t = battle_unit_type(u);
        u.class_bits = t.class_bits;
        u.figures = t.figures;
        u.strength = u.strength_max = t.strength_max;
        MapCell& c = map_cells[u.cell];
        (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
        unitgfx_load(slot, 0);
    }
    show_all_units = 1;
    status_boxes_shown = 1;
    for (int i = 0; i < map_width * map_height; ++i) map_cells[i].marks |= CELL_EXPLORED;
    done = 1;
    return true;
}

void redraw(benchmark::State& state, uint8_t overlay, uint8_t light) {
    if (!set_up()) {
        state.SkipWithError("the built CD's map could not be loaded");
        return;
    }
    view_overlay_mode = overlay;
    for (int i = 0; i < map_width * map_height; ++i) map_cells[i].seen_player = light;
    for (auto _ : state) {
        view_redraw_full(ORIGIN_COL, ORIGIN_ROW);
        dirty_rect_count = 0;
        benchmark::ClobberMemory();
    }
}

void BM_Reference_Memcpy1024x768(benchmark::State& state) {
    bench_copy_frame(state, 1024 * 768);
}
BENCHMARK(BM_Reference_Memcpy1024x768);

void BM_FullRedraw1024x768_Unshaded(benchmark::State& state) {
    redraw(state, 3, 1);
}
BENCHMARK(BM_FullRedraw1024x768_Unshaded);

void BM_FullRedraw1024x768_Shaded(benchmark::State& state) {
    redraw(state, 0, 0); // every cell explored, none seen: the fog's shade table throughout
}
BENCHMARK(BM_FullRedraw1024x768_Shaded);

} // namespace

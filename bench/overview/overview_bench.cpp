// Composing the overview of the largest bundled map (HARROW, 100 x 148) from the
// built CD, every cell discovered and half of them seen, against a memcpy of a
// 1024 x 768 frame as the in-run reference.
#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/overview_map.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool set_up() {
    static int done = 0;
    if (done) return done > 0;
    done = -1;
    static std::string dir;
    char tmpl[] = "/tmp/tvbench-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    if (!p) return false;
    dir = p;
    std::atexit([] {
        std::error_code gone;
        std::filesystem::remove_all(dir, gone);
    });
    std::filesystem::create_directories(dir + "/DATA");
    const std::string cd = std::string(TV_BINARY_DIR) + "/cd";
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', dir});
    o.drives.push_back({o.cd_letter, cd});
    std::string error;
    if (!host_start(o, error)) return false;
    archive_set_cd_letter(o.cd_letter);
    load_unit_types();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
    view_geometry_compute(&view_geometry, 1024, 768, WORK_BUFFER_SIZE);
    if (map_load("HARROW.DTA", "") != MAP_LOAD_OK) return false;
    if (!view_load_map_colours(map_graphics_archive)) return false;
    for (int i = 0; i < map_width * map_height; ++i) {
        map_cells[i].marks |= CELL_EXPLORED;
        map_cells[i].seen_player = i % map_width < map_width / 2;
    }
    done = 1;
    return true;
}

void BM_Reference_Memcpy1024x768(benchmark::State& state) {
    std::vector<uint8_t> a(1024 * 768, 1), b(1024 * 768);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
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

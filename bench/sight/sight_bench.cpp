// One full sight scan, one movement range and one whole-map route on a 100 x 150 map
// of mixed terrain, each per call, against a pass over the map's cells as the in-run
// reference. A 60 Hz frame has 16.7 ms.
#include "battle/movement.h"
#include "battle/sight.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>

namespace {

constexpr int W = 100, H = 150, COL = 50, ROW = 75;

// Heights, slopes, cost classes and scattered walls, posts and bridges, from a fixed
// sequence so that every run measures the same map.
void build_map() {
    std::memset(map_cells, 0, sizeof map_cells);
    std::memset(battle_units, 0, sizeof battle_units);
    map_width = W;
    map_height = H;
    map_row_stride = W * MAP_CELL_SIZE;
    uint32_t s = 12345;
    auto next = [&s](uint32_t bound) {
        s = s * 1103515245u + 12345u;
        return (s >> 16) % bound;
    };
    for (int n = 0; n < W * H; n++) {
        MapCell& c = map_cells[n];
        int x = n % W, y = n / W;
        c.height = static_cast<uint8_t>(126 + ((x / 12 + y / 20) % 3));
        c.shape = next(8) == 0 ? static_cast<uint8_t>(2 + next(12)) : 1;
        c.cost_class = static_cast<uint8_t>(next(4));
        uint32_t o = next(40);
        if (o == 0)
            c.object = 0xA001;
        else if (o == 1)
            c.object = 0x9001;
        else if (o == 2)
            c.object = 0x7001;
        else if (o == 3)
            c.object = 0x1001;
        if (y < 8 || y >= H - 14) c.marks |= CELL_BORDER;
    }
    UnitType& t = unit_types[1];
    t = UnitType{};
    t.class_bits = CLASS_TARGET_0;
    BattleUnit& u = battle_units[0];
    u.type = 1;
    u.slot_id = 1;
    u.flags = UNIT_VISIBLE | UNIT_MAY_ACT;
    u.col = COL;
    u.row = ROW;
    u.cell = static_cast<uint16_t>(ROW * W + COL);
    u.sight = 20;
    u.ap = 40;
    u.ap_step = 2;
    u.ap_attack = 4;
    u.weapon_range = 6;
    MapCell& own = map_cells[u.cell];
    own.ground_unit = 1;
    own.object = 0;
    own.shape = 1;
}

void BM_Reference_PassOverCells(benchmark::State& state) {
    build_map();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int n = 0; n < W * H; n++) sum += map_cells[n].height;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Reference_PassOverCells);

void BM_SightScanFull(benchmark::State& state) {
    build_map();
    for (auto _ : state) {
        benchmark::DoNotOptimize(los_scan_window(0, 20, 1, SCAN_SIGHT));
        state.PauseTiming();
        los_scan_window(0, 20, -1, SCAN_SIGHT);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SightScanFull)->Unit(benchmark::kMicrosecond);

void BM_MovementRange(benchmark::State& state) {
    build_map();
    for (auto _ : state) {
        path_clear_range_marks();
        path_compute_range(0);
        benchmark::DoNotOptimize(range_cell_count);
    }
}
BENCHMARK(BM_MovementRange)->Unit(benchmark::kMicrosecond);

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One sight scan and one movement range with the reference pass just before them in
// every iteration, so that all three meet the same load on a busy machine; each timed
// by the thread's CPU clock. Counters: of_60hz_frame, the scan and the range as a part
// of a 60 Hz frame; of_reference, over the pass.
void BM_SightScanAndMovementRange(benchmark::State& state) {
    build_map();
    constexpr double FRAME_SECONDS = 1.0 / 60.0;
    double passes = 0, work = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        uint32_t sum = 0;
        for (int c = 0; c < W * H; c++) sum += map_cells[c].height;
        benchmark::DoNotOptimize(sum);
        const double t1 = thread_seconds();
        benchmark::DoNotOptimize(los_scan_window(0, 20, 1, SCAN_SIGHT));
        path_clear_range_marks();
        path_compute_range(0);
        benchmark::DoNotOptimize(range_cell_count);
        const double t2 = thread_seconds();
        passes += t1 - t0;
        work += t2 - t1;
        n++;
        state.SetIterationTime(t2 - t1);
        los_scan_window(0, 20, -1, SCAN_SIGHT);
    }
    if (n > 0 && passes > 0) {
        state.counters["of_60hz_frame"] = work / double(n) / FRAME_SECONDS;
        state.counters["of_reference"] = work / passes;
    }
}
BENCHMARK(BM_SightScanAndMovementRange)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WholeMapRoute(benchmark::State& state) {
    build_map();
    // From the unit to the far corner of the playable area.
    int target = (H - 16) * W + (W - 5);
    map_cells[target].object = 0;
    if (path_find_route_to_target(0, target, 4, nullptr, 0) < 0) state.SkipWithError("no route");
    for (auto _ : state) benchmark::DoNotOptimize(path_find_route_to_target(0, target, 4, nullptr, 0));
}
BENCHMARK(BM_WholeMapRoute)->Unit(benchmark::kMicrosecond);

} // namespace

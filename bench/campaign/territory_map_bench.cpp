// Drawing the level's territories by state over the whole 379 x 259 map (runs of
// all kinds, every state), against a plain copy of the same 98161 bytes as the
// in-run reference.
#include "campaign/territory_map.h"
#include "gamedata/scripts/level.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int W = CLK_MAP_WIDTH, H = CLK_MAP_HEIGHT;

// Each row: nine territories in runs of 30 to 52, border runs of 2 between them.
std::vector<uint8_t> level_like_map() {
    std::vector<uint16_t> runs;
    std::vector<uint16_t> offsets;
    for (int row = 0; row < H; ++row) {
        // Byte position of the row's first run, counted from the start of the map: 4 header bytes,
        // H two-byte offsets, then the runs so far. Row 0 starts at 4 + 518 = 522.
        offsets.push_back(uint16_t(4 + 2 * H + 2 * runs.size()));
        int x = 0;
        for (int k = 0; x < W; ++k) {
            // Even k makes a territory run, odd k a border run. The numbers shift by one every 40
            // rows, so territories also change down the map.
            int t = 1 + (k + row / 40) % 9;
            int len = (k % 2) ? 2 : 30 + (row + 7 * k) % 23;
            // Cuts the last run so that each row covers exactly W pixels.
            if (x + len > W) len = W - x;
            // Length in the low byte, territory and border flag in the high byte. Row 5, k = 2
            // gives territory 3 and length 49, stored as 0x0331.
            runs.push_back(uint16_t(len | ((t | ((k % 2) ? CLK_BORDER_RUN : 0)) << 8)));
            x += len;
        }
    }
    std::vector<uint8_t> m(4 + 2 * H + 2 * runs.size());
    // Height comes before width, each low byte first: 259 is stored as 3, 1.
    m[0] = uint8_t(H), m[1] = uint8_t(H >> 8), m[2] = uint8_t(W), m[3] = uint8_t(W >> 8);
    std::memcpy(m.data() + 4, offsets.data(), 2 * offsets.size());
    std::memcpy(m.data() + 4 + 2 * H, runs.data(), 2 * runs.size());
    return m;
}

void BM_Reference_Memcpy98161(benchmark::State& state) {
    std::vector<uint8_t> src(size_t(W) * H, 3), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_Reference_Memcpy98161);

void BM_TerritoryDrawHatched(benchmark::State& state) {
    std::vector<uint8_t> map = level_like_map();
    // A null result means the map was accepted; checking here keeps it out of the timing.
    if (territory_map_check(map.data(), uint32_t(map.size()), W, H) != nullptr) {
        state.SkipWithError("the benchmark's map is not a sound map");
        return;
    }
    std::vector<uint8_t> src(size_t(W) * H, 3), dst(src.size());
    uint8_t flags[CLK_TERRITORY_LIMIT] = {};
    // Territories 3, 6 and 9 are held as well as visible; entry 0 stays clear.
    for (int t = 1; t <= 9; ++t) flags[t] = uint8_t(TERRITORY_VISIBLE | (t % 3 == 0 ? TERRITORY_HELD : 0));
    for (auto _ : state) {
        territory_draw_hatched(flags, src.data(), map.data(), dst.data(), 0);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_TerritoryDrawHatched);

} // namespace

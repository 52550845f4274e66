// A headless 1024 x 768 war map for benchmarks that need no built data: a flat
// 40 x 100 map of one tile, every cell explored and seen, and twenty units over the
// window's first cells.
#pragma once

constexpr int BENCH_SCREEN_W = 1024, BENCH_SCREEN_H = 768, BENCH_MAP_W = 40, BENCH_MAP_H = 100;
constexpr int BENCH_UNITS = 20; // battle_units[0..19], slots 1 to 20

// The host (headless, virtual clock), the screen in the 1024 x 768 mode, the view's
// geometry, the map and the free animation slots; the units stand in five columns
// two cells apart from (3, 10), four cells between rows, strength 1 of 1. Aborts
// when the host or the mode cannot be started.
void bench_set_up_flat_map();

// The tick routine and the random generator, against an empty loop body as the
// in-run reference.
#include "platform/rng.h"
#include "platform/tick.h"

#include <benchmark/benchmark.h>

static void BM_Reference_Increment(benchmark::State& state) {
    volatile uint32_t x = 0;
    for (auto _ : state) x = x + 1;
}
BENCHMARK(BM_Reference_Increment);

static void BM_TickCallback(benchmark::State& state) {
    tick_reset();
    for (auto _ : state) {
        slow_countdowns[0] = 1000;
        fast_countdowns[0] = 1000;
        tick_callback(0);
    }
}
BENCHMARK(BM_TickCallback);

static void BM_RngBelow(benchmark::State& state) {
    rng_set_state(1);
    for (auto _ : state) benchmark::DoNotOptimize(rng_below(100));
}
BENCHMARK(BM_RngBelow);

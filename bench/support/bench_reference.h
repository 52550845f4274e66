// The in-run reference of the benchmarks measured against a frame copy.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

// A memcpy of a frame of bytes an iteration.
void bench_copy_frame(benchmark::State& state, size_t bytes);

/*
 * Times a memcpy between two buffers allocated before the loop; ClobberMemory keeps the unread
 * copies from being optimised away.
 */
#include "bench/support/bench_reference.h"

#include <cstdint>
#include <cstring>
#include <vector>

void bench_copy_frame(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

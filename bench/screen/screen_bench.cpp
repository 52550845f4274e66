// Presenting a 1024 x 768 frame (the present routine into the hidden page, the
// flip, and the host's conversion to the window's 32-bit pixels) against a plain
// copy of the same 786432 bytes as the in-run reference.
#include "host/host.h"
#include "host/vesa.h"
#include "host/video.h"
#include "host/video_frame.h"
#include "platform/screen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 1024, H = 768;

void start_host() {
    static bool started = false;
    if (started) return;
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    std::string error;
    if (!host_start(o, error)) std::abort();
    screen_reset_state();
    if (screen_detect_vesa() != 0 || !screen_set_mode(SCREEN_MODE_1024)) std::abort();
    screen_set_resolution(SCREEN_MODE_1024, screen_vbe_total_memory());
    screen_set_page(0);
    started = true;
}

std::vector<uint8_t> frame() {
    std::vector<uint8_t> f(size_t(W) * H);
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(i * 31 + (i >> 10));
    return f;
}

} // namespace

static void BM_Reference_Memcpy786432(benchmark::State& state) {
    std::vector<uint8_t> src = frame(), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_Reference_Memcpy786432);

static void BM_Present1024(benchmark::State& state) {
    start_host();
    std::vector<uint8_t> src = frame();
    std::vector<uint32_t> window(size_t(W) * H);
    for (auto _ : state) {
        screen_present_1024(src.data(), W, H, W);
        host_video_convert_argb(window.data(), W);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_Present1024);

static void BM_HostConversion1024(benchmark::State& state) {
    start_host();
    std::vector<uint32_t> window(size_t(W) * H);
    for (auto _ : state) {
        host_video_convert_argb(window.data(), W);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_HostConversion1024);

// What the window does at a retrace: the kept page compared and, where it changed,
// converted. A whole new frame each time, then the same frame again and again.
static void BM_WindowFrameChanged1024(benchmark::State& state) {
    std::vector<uint8_t> a = frame(), b = frame();
    for (uint8_t& v : b) v = uint8_t(v + 1);
    uint8_t dac[HOST_DAC_BYTES] = {};
    std::vector<uint32_t> window(size_t(W) * H);
    HostFrameKeeper kept;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        HostFrameRows rows = host_frame_take_changes(kept, (odd ? a : b).data(), W, H, dac);
        host_frame_convert_rows(kept, rows, window.data() + size_t(rows.first) * W, W);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_WindowFrameChanged1024);

static void BM_WindowFrameUnchanged1024(benchmark::State& state) {
    std::vector<uint8_t> a = frame();
    uint8_t dac[HOST_DAC_BYTES] = {};
    HostFrameKeeper kept;
    host_frame_take_changes(kept, a.data(), W, H, dac);
    for (auto _ : state) {
        HostFrameRows rows = host_frame_take_changes(kept, a.data(), W, H, dac);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_WindowFrameUnchanged1024);

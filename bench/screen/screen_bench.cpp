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
#include <ctime>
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

// What the window does at a retrace: the page compared with what it kept and, where it
// changed, converted while it is kept. A whole new frame each time.
static void BM_WindowFrameChanged1024(benchmark::State& state) {
    std::vector<uint8_t> a = frame(), b = frame();
    for (uint8_t& v : b) v = uint8_t(v + 1);
    uint8_t dac[HOST_DAC_BYTES] = {};
    std::vector<uint32_t> window(size_t(W) * H);
    HostFrameKeeper kept;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        const uint8_t* page = (odd ? a : b).data();
        HostFrameRows rows = host_frame_find_changes(kept, page, W, H, dac, nullptr);
        host_frame_keep_rows(kept, page, W, H, dac, rows, window.data() + size_t(rows.first) * W, W);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_WindowFrameChanged1024);

namespace {

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

// The same changed frame with the reference copy of another frame's bytes just before
// it in every iteration, so that both meet the same load on a busy machine; each timed
// by the thread's CPU clock. Its counter of_memcpy: the frames' time over the copies'.
static void BM_WindowFrameChangedOverMemcpy1024(benchmark::State& state) {
    std::vector<uint8_t> a = frame(), b = frame(), from = frame(), to(from.size());
    for (uint8_t& v : b) v = uint8_t(v + 1);
    uint8_t dac[HOST_DAC_BYTES] = {};
    std::vector<uint32_t> window(size_t(W) * H);
    HostFrameKeeper kept;
    bool odd = false;
    double copies = 0, frames = 0;
    for (auto _ : state) {
        odd = !odd;
        const uint8_t* page = (odd ? a : b).data();
        const double t0 = thread_seconds();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const double t1 = thread_seconds();
        HostFrameRows rows = host_frame_find_changes(kept, page, W, H, dac, nullptr);
        host_frame_keep_rows(kept, page, W, H, dac, rows, window.data() + size_t(rows.first) * W, W);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
        const double t2 = thread_seconds();
        copies += t1 - t0;
        frames += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    if (copies > 0) state.counters["of_memcpy"] = frames / copies;
}
BENCHMARK(BM_WindowFrameChangedOverMemcpy1024)->UseManualTime();

// A retrace with nothing drawn since the last one, on the card after a present: the
// blocks the card says may have been written (those its windows still show), their
// rows of the displayed page compared.
static void BM_WindowFrameUnchanged1024(benchmark::State& state) {
    start_host();
    std::vector<uint8_t> src = frame();
    screen_present_1024(src.data(), W, H, W);
    HostFrameKeeper kept;
    std::vector<uint8_t> written(static_cast<size_t>(host_vesa_block_count())), suspect(H);
    auto look = [&] {
        host_vesa_take_written_blocks(written.data());
        host_frame_rows_in_blocks(written.data(), int(written.size()), HOST_VESA_BLOCK,
                                  host_vesa_display_offset(), W, H, suspect.data());
        const uint8_t* page = host_vesa_memory() + host_vesa_display_offset();
        HostFrameRows rows = host_frame_find_changes(kept, page, W, H, host_vesa_dac(), suspect.data());
        host_frame_keep_rows(kept, page, W, H, host_vesa_dac(), rows, nullptr, 0);
        return rows;
    };
    look();
    for (auto _ : state) {
        HostFrameRows rows = look();
        if (rows.count != 0) state.SkipWithError("the page changed");
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_WindowFrameUnchanged1024);

// The same frame again with every row compared: a retrace after the card was written
// all over with the same pixels.
static void BM_WindowFrameFullCompare1024(benchmark::State& state) {
    std::vector<uint8_t> a = frame();
    uint8_t dac[HOST_DAC_BYTES] = {};
    HostFrameKeeper kept;
    host_frame_take_changes(kept, a.data(), W, H, dac);
    for (auto _ : state) {
        HostFrameRows rows = host_frame_find_changes(kept, a.data(), W, H, dac, nullptr);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_WindowFrameFullCompare1024);

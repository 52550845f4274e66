// Mixing one second of 14 voices at 44100 Hz. The counter "of_one_second" is the
// time one second of sound takes to mix, as a fraction of one second; the copy
// of one second of output is the in-run reference for the machine's speed.
#include "host/audio.h"
#include "host/host.h"
#include "tests/support/test_host.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
enum { RATE = 44100, VOICES = 14 };

// Growing data moves the inner vectors, but their byte buffers stay at the same addresses, so
// pointers already handed to host_sample_set_address remain good.
struct Setup {
    tvtest::TempDir dir;
    std::vector<std::vector<uint8_t>> data;
    Setup() {
        // DIG.INI has to exist before the digital driver is installed from its folder. Its rate
        // equals RATE, so RATE frames are one second of sound.
        dir.write("DRIVERS/DIG.INI", "driver=silent\nrate=44100\n");
        tvtest::start_headless(dir.path());
        host_audio_set_driver_dir("C:\\DRIVERS");
        host_audio_set_preferences(VOICES, true, true, 11025);
        host_audio_install_digital();
        for (int v = 0; v < VOICES; ++v) {
            // Formats cycle through 0 to 3, so voice 4 starts again at format 0. Lengths run from
            // 20000 to 33000 bytes.
            int format = v % 4;
            std::vector<uint8_t> d(20000 + size_t(v) * 1000);
            for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t((i * (v + 3)) ^ (i >> 5));
            data.push_back(std::move(d));
            int h = host_sample_allocate();
            host_sample_init(h);
            host_sample_set_address(h, data.back().data(), uint32_t(data.back().size()));
            host_sample_set_type(h, format);
            // Voices 0, 3, 6, 9 and 12 play at 12025 and the others at 11025.
            host_sample_set_rate(h, v % 3 ? 11025 : 12025);
            host_sample_set_volume(h, 40 + v * 6);
            host_sample_set_pan(h, v * 9);
            host_sample_set_loop_count(h, 0);
            host_sample_set_loop_block(h, 1000, -1);
            host_sample_start(h);
        }
    }
};
} // namespace

static void BM_Reference_CopyOneSecondOfOutput(benchmark::State& state) {
    std::vector<int16_t> a(RATE * 2, 1), b(RATE * 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_CopyOneSecondOfOutput);

static void BM_MixOneSecond14Voices(benchmark::State& state) {
    // The library may enter this function several times while it settles the iteration count;
    // static keeps the 14 voices from being allocated again.
    static Setup setup;
    std::vector<int16_t> out(RATE * 2);
    for (auto _ : state) {
        host_audio_render(out.data(), RATE);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is iterations per second and kInvert turns it into seconds per iteration: 10 ms for
    // a mix shows as 0.01.
    state.counters["of_one_second"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecond14Voices)->Unit(benchmark::kMillisecond);

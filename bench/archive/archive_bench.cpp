// LZW pack and unpack throughput on the kit's picture and text corpus, against
// zlib's deflate and inflate on the same bytes in the same run.
#include "platform/lzw.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One corpus file with both packed forms made in advance, so that the unpacking benchmarks time no
// packing. The packed strings are cut to the length really produced, which lets their size() serve
// as the packed size.
struct Sample {
    std::string plain, lzw, deflated;
};

// Reads and packs the files on the first call and returns the same list afterwards. Each benchmark
// calls total() to make an argument for run(), so this work is over before its timed loop starts.
const std::vector<Sample>& corpus() {
    static std::vector<Sample> samples = [] {
        std::vector<Sample> out;
        // With an error code, a directory that cannot be opened gives an empty list instead of an
        // exception, and run() then reports the missing corpus.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(TV_BENCH_CORPUS, ec)) {
            if (e.path().filename().string()[0] == '.') continue;
            std::ifstream f(e.path(), std::ios::binary);
            Sample s;
            s.plain.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            s.lzw.resize(lzw_pack_bound(uint32_t(s.plain.size())));
            // The buffer is first sized for the worst case, then shrunk to the count that lzw_pack
            // returns.
            s.lzw.resize(size_t(
                lzw_pack(s.plain.data(), s.lzw.data(), uint32_t(s.plain.size()), uint32_t(s.lzw.size()))));
            // zlib reads n as the room available and writes back the length used, so the second
            // resize trims the string.
            uLongf n = compressBound(uLong(s.plain.size()));
            s.deflated.resize(n);
            compress2(reinterpret_cast<Bytef*>(s.deflated.data()), &n,
                      reinterpret_cast<const Bytef*>(s.plain.data()), uLong(s.plain.size()),
                      Z_DEFAULT_COMPRESSION);
            s.deflated.resize(n);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return samples;
}

size_t plain_bytes() {
    size_t n = 0;
    for (const Sample& s : corpus()) n += s.plain.size();
    return n;
}

// One iteration passes the whole corpus through each. Throughput counts plain bytes in both
// directions, so packing and unpacking rates compare directly. A size_ratio of 0.4 would mean that
// 1000 plain bytes pack into 400. The early return for an empty corpus also avoids dividing by
// zero plain bytes.
template <typename F> void run(benchmark::State& state, F each, double packed_bytes) {
    if (corpus().empty()) {
        state.SkipWithError("no corpus: build the datakit_bench_corpus target");
        return;
    }
    for (auto _ : state)
        for (const Sample& s : corpus()) each(s);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain_bytes()));
    state.counters["size_ratio"] = packed_bytes / double(plain_bytes());
}

// The member pointer picks which form to add up, so one function serves both packers.
double total(std::string Sample::*field) {
    double n = 0;
    for (const Sample& s : corpus()) n += double((s.*field).size());
    return n;
}

std::string out_buffer(size_t n) {
    return std::string(n, '\0');
}

void BM_ZlibDeflate(benchmark::State& state) {
    std::string out = out_buffer(compressBound(uLong(1) << 20) * 2);
    run(
        state,
        [&](const Sample& s) {
            // Set afresh for each sample, because compress2 replaces it with the packed length;
            // carried over, it would understate the room for the next sample.
            uLongf n = uLongf(out.size());
            compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                      reinterpret_cast<const Bytef*>(s.plain.data()), uLong(s.plain.size()),
                      Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(n);
        },
        total(&Sample::deflated));
}

void BM_LzwPack(benchmark::State& state) {
    std::string out = out_buffer(lzw_pack_bound(1u << 21));
    run(
        state,
        [&](const Sample& s) {
            benchmark::DoNotOptimize(
                lzw_pack(s.plain.data(), out.data(), uint32_t(s.plain.size()), uint32_t(out.size())));
        },
        total(&Sample::lzw));
}

void BM_ZlibInflate(benchmark::State& state) {
    // Allocated once, outside the timing. Its 2 MiB (2097152 bytes) must hold the largest plain
    // sample, not the sum, since each sample overwrites the one before.
    std::string out = out_buffer(1u << 21);
    run(
        state,
        [&](const Sample& s) {
            uLongf n = uLongf(out.size());
            uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                       reinterpret_cast<const Bytef*>(s.deflated.data()), uLong(s.deflated.size()));
            benchmark::DoNotOptimize(n);
        },
        total(&Sample::deflated));
}

void BM_LzwUnpack(benchmark::State& state) {
    std::string out = out_buffer(1u << 21);
    run(
        state,
        [&](const Sample& s) {
            benchmark::DoNotOptimize(
                lzw_unpack(s.lzw.data(), uint32_t(s.lzw.size()), out.data(), uint32_t(out.size())));
        },
        total(&Sample::lzw));
}

} // namespace

BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwUnpack)->Unit(benchmark::kMillisecond);

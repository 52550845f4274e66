#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-15}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_FUZZ=ON \
    -DTV_TESTS=OFF -DTV_BENCH=OFF > /dev/null
cmake --build build/fuzz -j "${TV_JOBS:-$(nproc)}"
shopt -s nullglob
targets=(build/fuzz/fuzz/*/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets"
    exit 0
fi
for t in "${targets[@]}"; do
    [ -x "$t" ] || continue
    name=$(basename "$t")
    corpus="build/fuzz/corpus/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    seeds=(fuzz/*/seeds/"$name")
    echo "-- $name (${secs}s)"
    # A fixed seed and run count make the run repeat; the time limit only caps it.
    "$t" -seed=1 -artifact_prefix=build/fuzz/ -runs="${TV_FUZZ_RUNS:-200000}" -max_total_time="$secs" -rss_limit_mb=2048 \
        -print_final_stats=0 "$corpus" "${seeds[@]}" \
        > "build/fuzz/$name.log" 2>&1 || { tail -50 "build/fuzz/$name.log"; exit 1; }
done
echo "fuzzing: no findings"

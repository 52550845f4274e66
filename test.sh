#!/usr/bin/env bash
# Builds everything and runs every test headless: a normal build, a build with
# the address and undefined-behaviour sanitizers, and short fuzzing runs.
# TV_QUICK=1 runs the normal build only; TV_JOBS sets how many jobs build and
# test at once (the machine's cores unless set).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tv_install_packages "${TV_BUILD_PACKAGES[@]}" "${TV_TEST_PACKAGES[@]}"

jobs=${TV_JOBS:-$(nproc)}
export TV_JOBS=$jobs
# Headless runs open no window; the window tests run their own X server (xvfb-run).
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Everything the tests use is installed above, so a missing tool is a fault:
# under CI a test fails when a tool is missing instead of skipping itself.
export CI=${CI:-true}

# Each stage says how long the run has taken so far (the whole run's goal: 12
# minutes from a clean clone on 15 cores).
stage() { echo "== $1 (at ${SECONDS}s)"; }

stage "checks"
python3 scripts/check_levels.py
scripts/check_format.sh

stage "normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

if [ "${TV_QUICK:-0}" = 1 ]; then
    stage "done"
    exit 0
fi

stage "sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTV_SANITIZE=ON -DTV_BENCH=OFF > /dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

stage "fuzzing"
scripts/fuzz.sh "${TV_FUZZ_SECONDS:-15}"
stage "done"

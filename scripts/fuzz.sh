#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, at
# most TV_JOBS at once (the machine's cores unless set). Each target starts from
# its committed seeds (fuzz/<group>/seeds/<target>) and the seeds the build makes
# from the bundled data (build/fuzz/seeds/<target>), prints its coverage and what
# it reports, and must leave its temporary folder empty.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-15}
jobs=${TV_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_FUZZ=ON \
    -DTV_TESTS=OFF -DTV_BENCH=OFF > /dev/null
cmake --build build/fuzz --target fuzz_all -j "$jobs"

shopt -s nullglob
targets=()
for t in build/fuzz/fuzz/*/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets"
    exit 1
fi

# One target: its log in build/fuzz/<name>.log, its own TMPDIR; prints one block.
run_target() {
    local t=$1 secs=$2 name root corpus tmp log rc=0 report
    name=$(basename "$t")
    root=$(pwd)/build/fuzz
    corpus=$root/corpus/$name
    tmp=$root/tmp/$name
    log=$root/$name.log
    rm -rf "$corpus" "$tmp"
    mkdir -p "$corpus" "$tmp"
    local seeds=() d
    for d in fuzz/*/seeds/"$name" "$root/seeds/$name"; do
        [ -d "$d" ] && seeds+=("$d")
    done
    # A fixed seed and run count make the run repeat; the time limit only caps it.
    TMPDIR=$tmp "$t" -seed=1 -artifact_prefix="$root/$name-" -runs="${TV_FUZZ_RUNS:-200000}" \
        -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" "${seeds[@]}" \
        > "$log" 2>&1 || rc=$?
    report="-- $name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | sed -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+/\1 runs, /; s/ +lim:.*//')"
    local extra
    extra=$(grep '^fuzz report: ' "$log" | sed 's/^fuzz report: /   /')
    [ -z "$extra" ] || report+=$'\n'"$extra"
    if [ $rc -ne 0 ]; then
        # The finding itself, not the progress lines before it: from the first
        # sanitizer or fuzzer error on, else the log's end.
        local finding
        finding=$(grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|^[[:space:]]+NEW_FUNC' "$log" |
            sed -n '/runtime error\|==ERROR\|ERROR: libFuzzer\|deadly signal\|SUMMARY:/,$p' | head -60)
        [ -n "$finding" ] || finding=$(tail -50 "$log")
        printf '%s\n   FAILED (exit %d); what it found:\n%s\n' "$report" "$rc" "$finding"
        ls "$root/$name"-* 2>/dev/null | sed 's/^/   input kept: /' || true
        return 1
    fi
    local left
    left=$(ls -A "$tmp")
    if [ -n "$left" ]; then
        printf '%s\n   FAILED: left in its temporary folder: %s\n' "$report" "$left"
        return 1
    fi
    rmdir "$tmp"
    printf '%s\n' "$report"
}
export -f run_target

echo "== fuzzing ${#targets[@]} targets for ${secs}s each, $jobs at once"
if printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1" "$2"' _ {} "$secs"; then
    echo "fuzzing: no findings"
else
    echo "fuzzing: a target failed (see above)"
    exit 1
fi

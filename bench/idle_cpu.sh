#!/usr/bin/env bash
# Starts the game in a window under Xvfb, lets it reach the main menu, then
# reports the CPU time it takes over ten seconds of waiting there against the
# wall time. Usage: bench/idle_cpu.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-build/release}")
settle=${TV_IDLE_SETTLE:-25} # the logos and the intro movie of a first start
span=10
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

XDG_DATA_HOME="$tmp" TARNVALE_SKIP_BUILD=1 TARNVALE_BUILD_DIR="$build_dir" SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x1024x24" ./play.sh > "$tmp/game.log" 2>&1 &
runner=$!
game=""
for _ in $(seq 100); do
    game=$(pgrep -n -f "^$build_dir/tarnvale " || true)
    [ -n "$game" ] && break
    sleep 0.1
done
[ -n "$game" ] || { echo "idle_cpu: the game did not start" >&2; cat "$tmp/game.log" >&2; exit 1; }
sleep "$settle"
hz=$(getconf CLK_TCK)
t0=$(cpu_ticks "$game")
w0=$(date +%s.%N)
sleep "$span"
t1=$(cpu_ticks "$game")
w1=$(date +%s.%N)
kill "$game" 2> /dev/null || true
wait "$runner" 2> /dev/null || true
awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" \
    'BEGIN { cpu = t / hz; wall = w1 - w0; printf "idle at the menu: %.2f s of CPU in %.2f s: %.1f %% of one core\n", cpu, wall, 100 * cpu / wall }'

#!/usr/bin/env bash
# Builds the game, its installer and the bundled CD tree, and starts the CD
# launcher over that CD in its own window: install, sound set-up, run, uninstall.
# Its options follow (build/release/autorun --help).
set -euo pipefail
cd "$(dirname "$0")"
# The launcher is a window: without a display, say how to use it instead of
# building something nobody can see.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ] && [[ " $* " != *" --headless "* && " $* " != *" --video-driver "* ]]; then
    echo "launcher.sh: no display: run it in a desktop session, or over ssh -X from one" >&2
    exit 1
fi
# TARNVALE_SKIP_BUILD=1 starts what is built in TARNVALE_BUILD_DIR (build/release unless set).
build_dir=${TARNVALE_BUILD_DIR:-$PWD/build/release}
if [ "${TARNVALE_SKIP_BUILD:-0}" != 1 ]; then
    . scripts/deps.sh
    tv_install_packages "${TV_BUILD_PACKAGES[@]}"
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build "$build_dir" -j "${TV_JOBS:-$(nproc)}"
fi
exec "$build_dir/autorun" --cd-dir "$build_dir/cd" "$@"

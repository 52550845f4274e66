#!/usr/bin/env bash
# Builds the game and its bundled CD and runs the installer in a window.
# Usage: ./install.sh [DIR] [host options]
# Drive C: is DIR (default: the per-user directory ${XDG_DATA_HOME:-~/.local/share}/tarnvale),
# D: is the bundled CD (build/release/cd); --drive X=DIR maps further drives.
set -euo pipefail
cd "$(dirname "$0")"
# A window needs a display to show it (a named SDL video driver or --headless is
# the user's own choice).
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ] && [[ " $* " != *" --headless "* && " $* " != *" --video-driver "* ]]; then
    echo "install.sh: no display: run it in a desktop session, or over ssh -X from one" >&2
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

disk=${XDG_DATA_HOME:-$HOME/.local/share}/tarnvale
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    disk=$1
    shift
fi
mkdir -p "$disk"
exec "$build_dir/installer/install" --window --game-dir "$disk" --cd-dir "$build_dir/cd" --cd-letter D "$@"

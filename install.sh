#!/usr/bin/env bash
# Builds the game and its bundled CD and runs the installer in a window.
# Usage: ./install.sh [DIR] [host options]
# Drive C: is DIR (default: the per-user directory ${XDG_DATA_HOME:-~/.local/share}/tarnvale),
# D: is the bundled CD (build/release/cd); --drive X=DIR maps further drives.
set -euo pipefail
cd "$(dirname "$0")"
# TARNVALE_SKIP_BUILD=1 starts what is built.
if [ "${TARNVALE_SKIP_BUILD:-0}" != 1 ]; then
    . scripts/deps.sh
    tv_install_packages "${TV_BUILD_PACKAGES[@]}"
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build build/release -j "$(nproc)"
fi

disk=${XDG_DATA_HOME:-$HOME/.local/share}/tarnvale
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    disk=$1
    shift
fi
mkdir -p "$disk"
exec build/release/installer/install --window --game-dir "$disk" --cd-dir "$PWD/build/release/cd" --cd-letter D "$@"

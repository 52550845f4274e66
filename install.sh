#!/usr/bin/env bash
# Builds the game and its bundled CD and runs the installer in a window.
# Usage: ./install.sh [DIR] [host options]
# Drive C: is DIR (default: the per-user directory ${XDG_DATA_HOME:-~/.local/share}/tarnvale),
# D: is the bundled CD (build/release/cd); --drive X=DIR maps further drives.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/window_start.sh
tv_require_display "install.sh: no display: run it in a desktop session, or over ssh -X from one" "$@"
tv_build_release

disk=${XDG_DATA_HOME:-$HOME/.local/share}/tarnvale
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    disk=$1
    shift
fi
mkdir -p "$disk"
exec "$build_dir/installer/install" --window --game-dir "$disk" --cd-dir "$build_dir/cd" --cd-letter D "$@"

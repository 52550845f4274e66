#!/usr/bin/env bash
# Builds the game, its installer and the bundled CD tree, and starts the CD
# launcher over that CD in its own window: install, sound set-up, run, uninstall.
# Its options follow (build/release/autorun --help).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/window_start.sh
tv_require_display "launcher.sh: no display: run it in a desktop session, or over ssh -X from one" "$@"
tv_build_release
exec "$build_dir/autorun" --cd-dir "$build_dir/cd" "$@"

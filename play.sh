#!/usr/bin/env bash
# Builds the game and the bundled data, prepares a game directory on the first
# run and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tv_install_packages "${TV_BUILD_PACKAGES[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "$(nproc)"

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
game_dir="$data_home/tarnvale"
cd_dir="$PWD/build/release/cd"
mkdir -p "$game_dir"
# The game finds its data archives on the CD drive named here (the host's drive D:);
# COMMON is read before that, so it is kept in the game directory too.
[ -f "$game_dir/TARNVALE.CD" ] || printf 'D' > "$game_dir/TARNVALE.CD"
if [ -f "$cd_dir/DATA/COMMON.FS" ]; then
    mkdir -p "$game_dir/DATA"
    cp -u "$cd_dir/DATA/COMMON.FS" "$game_dir/DATA/COMMON.FS"
fi
[ -d "$cd_dir" ] || mkdir -p "$cd_dir"
exec build/release/gamedata/tarnvale --game-dir "$game_dir" --cd-dir "$cd_dir" --window "$@"

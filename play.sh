#!/usr/bin/env bash
# Builds the game and the bundled data, prepares a game directory on the first
# run (as the installer does) and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/window_start.sh
tv_require_display "play.sh: no display: play in a desktop session, or over ssh -X from one" "$@"
tv_build_release

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
game_dir="$data_home/tarnvale"
cd_dir="$build_dir/cd"
cd_letter=D

# The hard-disk part of the CD tree: the data archives, the unit library and the
# sound drivers' settings. The CD audio tracks stay on the CD. The settings file,
# the saves and the logs in the game directory are never touched; the data files
# are brought up to date when the build made newer ones.
mkdir -p "$game_dir/DATA" "$game_dir/DRIVERS"
cp -u "$cd_dir"/DATA/*.FS "$cd_dir"/DATA/*.FSU "$game_dir/DATA/"
for ini in "$cd_dir"/DRIVERS/*.INI; do
    [ -e "$game_dir/DRIVERS/$(basename "$ini")" ] || cp "$ini" "$game_dir/DRIVERS/"
done
[ -e "$game_dir/DRIVERS/DIG.INI" ] || printf 'driver=sdl\n' > "$game_dir/DRIVERS/DIG.INI"
printf '%s' "$cd_letter" > "$game_dir/TARNVALE.CD"

cd "$game_dir"
exec "$build_dir/tarnvale" --game-dir "$game_dir" --cd-dir "$cd_dir" \
    --cd-letter "$cd_letter" --window "$@"

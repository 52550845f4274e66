# Shared by the scripts that start a program in a window (play.sh, install.sh,
# launcher.sh); sourced, with the script's own arguments.

# A window needs a display to show it: without one, say how to use the program
# instead of building something nobody can see. A named SDL video driver or
# --headless is the user's own choice. Usage: tv_require_display MESSAGE "$@"
tv_require_display() {
    local message=$1
    shift
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ] && [[ " $* " != *" --headless "* && " $* " != *" --video-driver "* ]]; then
        echo "$message" >&2
        exit 1
    fi
}

# Builds the release tree into build_dir (TARNVALE_BUILD_DIR, build/release unless
# set); TARNVALE_SKIP_BUILD=1 takes what is built there.
tv_build_release() {
    build_dir=${TARNVALE_BUILD_DIR:-$PWD/build/release}
    if [ "${TARNVALE_SKIP_BUILD:-0}" != 1 ]; then
        . scripts/deps.sh
        tv_install_packages "${TV_BUILD_PACKAGES[@]}"
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
        cmake --build "$build_dir" -j "${TV_JOBS:-$(nproc)}"
    fi
}

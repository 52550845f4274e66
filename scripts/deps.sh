# Installs the Debian packages the build needs, only those that are missing.
# Sourced by play.sh and test.sh.
tv_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# espeak-ng speaks the bundled speech: the data kit needs it, so the bundled data
# is the same on every machine.
TV_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev zlib1g-dev libavformat-dev libavcodec-dev
    libavutil-dev libgtest-dev libgmock-dev libbenchmark-dev espeak-ng)
# What the checks and the tests run: clang and its fuzzer runtime, clang-format,
# an X server for the window tests, Python with Pillow and ImageMagick to read
# pictures of the screen.
TV_TEST_PACKAGES=(clang libclang-rt-14-dev clang-format xvfb xauth python3 python3-pil imagemagick)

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

TV_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev zlib1g-dev libavformat-dev libavcodec-dev libavutil-dev
    libgtest-dev libgmock-dev
    libbenchmark-dev)
TV_TEST_PACKAGES=(clang libclang-rt-14-dev xvfb xauth python3 python3-pil imagemagick)

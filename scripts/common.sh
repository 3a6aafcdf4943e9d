# Shared by the build scripts: where things go, and the Debian packages.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${UZORGRAD_BUILD_DIR:-$ROOT/build}

# Installs the named Debian packages that are missing: with apt-get as root,
# otherwise by printing the command to run and stopping.
require_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# What building the viewer needs, and what running it on a virtual display needs.
# Qt's lrelease and lupdate (qt6-l10n-tools) compile and check the
# translations; qt6-tools-dev has CMake's Qt6LinguistTools that runs them; Qt's
# own translations (qt6-translations-l10n) put its dialogs in the window's language.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
                libxcb1-dev libgl-dev libegl-dev libgl1-mesa-dri libpng-dev
                libgif-dev libwebp-dev zlib1g-dev pkg-config)
VIRTUAL_DISPLAY_PACKAGES=(xvfb xdotool imagemagick)
# The window tests on Wayland: a weston compositor (on a virtual X display),
# Qt's Wayland platform and Mesa's EGL for Wayland clients.
WAYLAND_PACKAGES=(weston qt6-wayland libegl-mesa0 libwayland-egl1)
# The install tests: desktop-file-validate, appstreamcli for the metainfo,
# dpkg-shlibdeps for the package's dependencies, xprop to read the window
# icon, lintian to check the package, man (and groff, which it runs) to read
# the manual pages; xclip reads the clipboard as another program would;
# webpmux and dwebp (webp) read animated WebP files back, ImageMagick the GIFs;
# xdg-open (xdg-utils) opens a uzorgrad: link as a desktop does.
TEST_PACKAGES=(libgtest-dev desktop-file-utils appstream dpkg-dev x11-utils lintian man-db groff-base
               xclip webp xdg-utils "${WAYLAND_PACKAGES[@]}")
# Coverage-guided fuzzing (scripts/fuzz.sh): clang with libFuzzer and the
# sanitizers' runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The check that the C++ files are formatted as .clang-format says.
FORMAT_PACKAGES=(clang-format)

configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}

# screenshot_without_display VIEWER OUTPUT.png: what ./build-and-run.sh does
# where there is no display: the viewer on a virtual X display, a screenshot
# of its window with the Koch curve, and where it went. The README's first
# command runs this, and tests/readme_run_test.sh runs it against the built
# viewer, so that a newcomer's first command keeps working.
screenshot_without_display() {
    "$ROOT/scripts/with-virtual-display.sh" "$ROOT/scripts/screenshot.sh" "$1" "$2" || return
    echo "No display here: ran Uzorgrad on a virtual one and saved a screenshot of its window to $2"
}

# The benchmarks' Release build, in $UZORGRAD_BENCH_BUILD_DIR (by default
# build-bench/ in the source tree).
BENCH_BUILD_DIR=${UZORGRAD_BENCH_BUILD_DIR:-$ROOT/build-bench}

# build_bench SOURCE-DIR BUILD-DIR TARGET...: those targets of that source
# tree, built for the benchmarks (Release); cmake's build output on stderr.
build_bench() {
    local source=$1 dir=$2
    shift 2
    cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUZORGRAD_BUILD_BENCH=ON >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" --target "$@" >&2
}

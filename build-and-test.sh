#!/usr/bin/env bash
# Builds Uzorgrad with its tests and runs every one of them; then builds the
# renderer, the window, the viewer's command line and the exporter again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs their tests that
# way, and the tests of the saves in the background and of the gallery once
# more with ThreadSanitizer (a build of their own, $BUILD_DIR-threads). First it checks
# that the C++ files are formatted as .clang-format says.
# The window tests start their own virtual X display, and for Wayland
# their own weston compositor on one. Last, the fuzz targets are built with
# clang and libFuzzer and run for a minute each from their committed corpus.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
    "${FUZZ_PACKAGES[@]}" "${FORMAT_PACKAGES[@]}"

echo "== The C++ files formatted as .clang-format says"
"$ROOT/scripts/check-format.sh"

echo "== Building and running every test"
# The benchmark's programs are built too, not run: they use the window's and
# the exporter's parts, and a change to those must not leave them behind.
configure_and_build -DUZORGRAD_BUILD_TESTS=ON -DUZORGRAD_BUILD_BENCH=ON
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

echo "== The renderer, window, command-line and exporter tests again, with the sanitizers"
BUILD_DIR=$BUILD_DIR-sanitize configure_and_build -DUZORGRAD_BUILD_TESTS=ON -DUZORGRAD_SANITIZE=ON
ctest --test-dir "$BUILD_DIR-sanitize" --output-on-failure --parallel "$(nproc)" -L 'renderer|window|command-line|export'

echo "== The background saves', the gallery's and the variants' tests again, with ThreadSanitizer: a race fails them"
# A build of its own, of the test programs alone (their libraries with them).
cmake -S "$ROOT" -B "$BUILD_DIR-threads" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUZORGRAD_BUILD_TESTS=ON -DUZORGRAD_TSAN=ON >/dev/null
cmake --build "$BUILD_DIR-threads" --parallel "$(nproc)" --target test_background_saves test_gallery \
    test_gallery_window test_variations_window test_picture_worker
ctest --test-dir "$BUILD_DIR-threads" --output-on-failure --parallel "$(nproc)" -L threads

echo "== The fuzz targets, a minute each from their corpus; any crash fails"
"$ROOT/scripts/fuzz.sh" --check 60

#!/usr/bin/env bash
# Builds the benchmark (Release) and runs it on a virtual X display of its own;
# then runs it once more as a native Wayland client of a weston compositor of
# its own, shown on another virtual X display (what needs an X server is left
# out there). Prints its tables. Arguments go to the benchmark, both times:
# --runs N (default 7), --quick (one run of each, for a first look),
# --kinds 1,9,14, --parts drawing,input,startup,instructions.
# The build goes to $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/ in the
# source tree.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" "${WAYLAND_PACKAGES[@]}" \
    libx11-dev valgrind
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad_bench

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
echo "==== X11 (xcb on Xvfb)"
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime_dir \
    "$ROOT/scripts/with-virtual-display.sh" "$BENCH_BUILD_DIR/bench/uzorgrad_bench" "$@"
echo
echo "==== Wayland (weston on Xvfb)"
"$ROOT/scripts/with-wayland-display.sh" "$BENCH_BUILD_DIR/bench/uzorgrad_bench" "$@"

#!/usr/bin/env bash
# Builds the animation benchmark (Release) and runs it on a virtual X display
# of its own; prints its two tables. The build goes to
# $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/ in the source tree.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad_animation_bench

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
uptime
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime_dir \
    "$ROOT/scripts/with-virtual-display.sh" "$BENCH_BUILD_DIR/bench/uzorgrad_animation_bench"

#!/usr/bin/env bash
# Builds the endless zoom benchmark (Release) and runs it on a virtual X
# display of its own. Arguments go to it: --runs N (default 5).
# The build goes to $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad_endless_zoom_bench

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime_dir \
    "$ROOT/scripts/with-virtual-display.sh" "$BENCH_BUILD_DIR/bench/uzorgrad_endless_zoom_bench" "$@"

#!/usr/bin/env bash
# Builds the editor's benchmark (Release) and runs it on 2 cores
# (taskset -c 0,1), on a virtual X display of its own, with settings and a
# data folder of its own (the editor's recovery copy).
# The build goes to $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad_editor_bench

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
uptime
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime_dir \
    XDG_CONFIG_HOME=$runtime_dir/config XDG_DATA_HOME=$runtime_dir/data \
    "$ROOT/scripts/with-virtual-display.sh" \
    taskset -c 0,1 "$BENCH_BUILD_DIR/bench/uzorgrad_editor_bench" "$@"
uptime

#!/usr/bin/env bash
# Builds the sheet of variants' benchmark (Release) and runs it on 2 cores
# (taskset -c 0,1), on a virtual X display of its own. Arguments go to it:
# --runs N (default 5), --shot FILE.png (the sheet at the end).
# The build goes to $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad_variants_bench

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
uptime
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime_dir \
    "$ROOT/scripts/with-virtual-display.sh" \
    taskset -c 0,1 "$BENCH_BUILD_DIR/bench/uzorgrad_variants_bench" "$@"
uptime

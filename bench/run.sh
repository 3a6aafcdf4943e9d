#!/usr/bin/env bash
# Builds the benchmark (Release) and runs it on a virtual X display of its own;
# prints its tables. Arguments go to the benchmark: --runs N (default 7),
# --quick (one run of each, for a first look).
# The build goes to $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/ in the
# source tree.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
BENCH_BUILD_DIR=${UZORGRAD_BENCH_BUILD_DIR:-$ROOT/build-bench}

require_packages "${BUILD_PACKAGES[@]}" xvfb libx11-dev
cmake -S "$ROOT" -B "$BENCH_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DUZORGRAD_BUILD_BENCH=ON >/dev/null
cmake --build "$BENCH_BUILD_DIR" --parallel "$(nproc)" --target uzorgrad_bench >&2

runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$runtime_dir
"$ROOT/scripts/with-virtual-display.sh" "$BENCH_BUILD_DIR/bench/uzorgrad_bench" "$@"

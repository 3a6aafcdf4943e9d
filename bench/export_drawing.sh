#!/usr/bin/env bash
# The deep drawings against the probe (bench/probe_drawing.h), in one run, on
# 2 cores (taskset -c 0,1) and on all of them: the exporter's Koch 1 at depth
# 10 and Koch 3 at depth 6, each less the same at depth 1
# (uzorgrad_export_drawing_bench, through EGL), then the window's paint of
# the same (uzorgrad_bench --parts drawing --kinds 1,3: the deep drawings
# below its table 2), and the 16384 x 16384 poster of Koch 1 at depth 10 as
# uzorgrad-render draws it (best of the runs). `uptime` before and after each.
#
# Usage: bench/export_drawing.sh [--runs N]   (default 7)
# The build goes to $UZORGRAD_BENCH_BUILD_DIR, by default build-bench/.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

runs=7
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" libx11-dev
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad_export_drawing_bench uzorgrad_bench uzorgrad-render
bench=$BENCH_BUILD_DIR/bench
render=$BENCH_BUILD_DIR/export/cli/uzorgrad-render

work=$(mktemp -d)
runtime_dir=$(mktemp -d)
trap 'rm -rf "$work" "$runtime_dir"' EXIT

for cores in "0,1" "all"; do
    pin=()
    [ "$cores" = all ] || pin=(taskset -c "$cores")
    echo "== cores: $cores"
    uptime
    "${pin[@]}" "$bench/uzorgrad_export_drawing_bench" --runs "$runs"
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime_dir "${pin[@]}" \
        "$ROOT/scripts/with-virtual-display.sh" "$bench/uzorgrad_bench" --parts drawing \
        --kinds 1,3 --runs "$runs" | sed -n '/Deep drawings/,/^$/p'
    best=
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e' -o "$work/time" "${pin[@]}" "$render" --kind koch1 --depth 10 \
            --size 16384x16384 --out "$work/poster.png" >/dev/null 2>&1
        t=$(cat "$work/time")
        if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
    done
    echo "   16384 x 16384 poster of Koch 1 at depth 10: best of $runs $best s"
    uptime
done

#!/usr/bin/env bash
# PNG posters: uzorgrad-render's time and peak memory at growing sizes, run as
# a user runs it (/usr/bin/time), side by side with a build of an earlier
# commit (by default 1e2da99, the whole picture in memory), and whether the
# two give the same pixels (decoded and compared row by row).
#
# Usage: bench/posters.sh [--runs N] [--before COMMIT] [--sizes "4096 8192 16384"]
#                         [--large "32768 65536"] [--kind K --depth D]
# --runs: timed runs of each build at each size, interleaved (default 3; the
# best is shown); --large: sizes for this build alone. The builds go to
# build-bench/ and build-bench-COMMIT/ (or under $UZORGRAD_BENCH_BUILD_DIR).
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

runs=3
before=1e2da99
sizes="4096 8192 16384"
large="32768 65536"
kind=koch1
depth=8
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --large) large=$2; shift 2 ;;
    --kind) kind=$2; shift 2 ;;
    --depth) depth=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

require_packages "${BUILD_PACKAGES[@]}" xvfb libx11-dev
build_bench "$ROOT" "$BENCH_BUILD_DIR" uzorgrad-render uzorgrad_png_compare
now=$BENCH_BUILD_DIR/export/cli/uzorgrad-render
compare=$BENCH_BUILD_DIR/bench/uzorgrad_png_compare

before_source=$(dirname "$BENCH_BUILD_DIR")/build-bench-$before-source
before_dir=$(dirname "$BENCH_BUILD_DIR")/build-bench-$before
if [ ! -d "$before_source" ]; then
    mkdir -p "$before_source"
    git -C "$ROOT" archive "$before" | tar -x -C "$before_source"
fi
build_bench "$before_source" "$before_dir" uzorgrad-render
# Earlier builds put the program in export/, before its command line had a folder of its own.
then_=$before_dir/export/cli/uzorgrad-render
[ -x "$then_" ] || then_=$before_dir/export/uzorgrad-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One run: prints "seconds kilobytes" and leaves the picture in $work/NAME.png.
timed() { # binary name size
    /usr/bin/time -f '%e %M' -o "$work/time" "$1" --kind "$kind" --depth "$depth" \
        --size "$3x$3" --out "$work/$2.png" 2>/dev/null >/dev/null
    cat "$work/time"
}
best() { sort -n | head -1; }

echo "uzorgrad-render --kind $kind --depth $depth --size NxN, best of $runs (time), peak RSS"
echo "before: commit $before; now: $(git -C "$ROOT" rev-parse --short HEAD)"
printf '%-7s | %9s %10s | %9s %10s | %6s | %10s %10s | %s\n' size "before s" "before KB" "now s" \
    "now KB" ratio "before B" "now B" "pixels"
for size in $sizes; do
    : >"$work/then.txt"
    : >"$work/now.txt"
    for _ in $(seq "$runs"); do
        timed "$then_" then "$size" >>"$work/then.txt"
        timed "$now" now "$size" >>"$work/now.txt"
    done
    then_s=$(cut -d' ' -f1 "$work/then.txt" | best)
    now_s=$(cut -d' ' -f1 "$work/now.txt" | best)
    then_kb=$(cut -d' ' -f2 "$work/then.txt" | sort -n | tail -1)
    now_kb=$(cut -d' ' -f2 "$work/now.txt" | sort -n | tail -1)
    pixels=$("$compare" "$work/then.png" "$work/now.png" || true)
    printf '%-7s | %9s %10s | %9s %10s | %6.3f | %10s %10s | %s\n' "$size" "$then_s" "$then_kb" \
        "$now_s" "$now_kb" "$(awk -v a="$now_s" -v b="$then_s" 'BEGIN { print a / b }')" "$(stat -c %s "$work/then.png")" \
        "$(stat -c %s "$work/now.png")" "$pixels"
done
for size in $large; do
    : >"$work/now.txt"
    for _ in $(seq "$runs"); do
        timed "$now" now "$size" >>"$work/now.txt"
    done
    printf '%-7s | %9s %10s | %9s %10s | %6s | %10s %10s | %s\n' "$size" - - \
        "$(cut -d' ' -f1 "$work/now.txt" | best)" "$(cut -d' ' -f2 "$work/now.txt" | sort -n | tail -1)" \
        - - "$(stat -c %s "$work/now.png")" "(the earlier build refuses this size)"
    rm -f "$work/now.png"
done

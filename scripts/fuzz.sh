#!/usr/bin/env bash
# Coverage-guided fuzzing of the `.l` reader, the L-system drawing and the
# exporter's command line, with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang). Builds the fuzz targets in a build of
# their own, then:
#
#   scripts/fuzz.sh SECONDS [TARGET...]
#       runs the targets side by side for SECONDS each, from the corpus under
#       tests/fuzz/corpus/; merges what covers new code into the corpus,
#       minimised (-merge=1); minimises each crash into
#       tests/fuzz/regressions/TARGET/, which test_fuzz_replay replays.
#   scripts/fuzz.sh --check SECONDS [TARGET...]
#       the same runs, but the tree is left as it is: what the test command
#       does. A crash is shown and the exit status is 1.
#
# The targets: lsystem_file, lsystem_drawing, export_options, share_link (all
# by default).
# Logs and crashes go to the build directory ($UZORGRAD_FUZZ_BUILD_DIR, by
# default the ordinary build's with -fuzz after it).
set -euo pipefail
source "$(dirname "$0")/common.sh"

check=false
if [ "${1:-}" = --check ]; then
    check=true
    shift
fi
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [--check] SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lsystem_file lsystem_drawing export_options share_link)

require_packages "${FUZZ_PACKAGES[@]}"
FUZZ_DIR=${UZORGRAD_FUZZ_BUILD_DIR:-$BUILD_DIR-fuzz}
cmake -S "$ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DUZORGRAD_FUZZ=ON >/dev/null
cmake --build "$FUZZ_DIR" --parallel "$(nproc)" \
    --target "${targets[@]/#/fuzz_}" >/dev/null

dictionary() {
    case $1 in
    export_options) echo options.dict ;;
    share_link) echo link.dict ;;
    *) echo lsystem.dict ;;
    esac
}

run_dir=$FUZZ_DIR/runs/$(date +%Y%m%d-%H%M%S)
mkdir -p "$run_dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Each target writes what it finds into a directory of its own, and reads
# the committed corpus besides. A check stops at the first crash; a long run
# starts the target again after one, for the time that is left, and gives
# an input longer before it counts as hanging: it may share a busy machine.
timeout=30
$check || timeout=120
# Inputs are at most this long: a file of a few systems, a command line with
# a short one. It keeps the corpus small.
max_len=512
fuzz() {
    local t=$1 deadline=$((SECONDS + seconds)) left
    mkdir -p "$run_dir/$t/new" "$run_dir/$t/crashes"
    while left=$((deadline - SECONDS)); [ $left -gt 0 ]; do
        if "$FUZZ_DIR/tests/fuzz/fuzz_$t" "$run_dir/$t/new" "$ROOT/tests/fuzz/corpus/$t" \
            -dict="$ROOT/tests/fuzz/$(dictionary "$t")" -max_total_time=$left \
            -timeout=$timeout -rss_limit_mb=2048 -max_len=$max_len -print_final_stats=1 \
            -artifact_prefix="$run_dir/$t/crashes/" >>"$run_dir/$t/log" 2>&1; then
            return 0
        fi
        $check && return 1
        sleep 1
    done
}
pids=()
for t in "${targets[@]}"; do
    fuzz "$t" &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
done

failed=false
for t in "${targets[@]}"; do
    log=$run_dir/$t/log
    start=$(grep -m1 -E '^#[0-9]+\s+INITED' "$log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    end=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    rate=$(grep -oE 'exec/s: [0-9]+' "$log" | tail -1 || true)
    echo "$t: at start ${start:-?}; at the end ${end:-?}; ${rate:-?}; log $log"
    shopt -s nullglob
    crashes=("$run_dir/$t/crashes/"{crash,leak,timeout,oom}-*) # not the slow-unit- ones
    shopt -u nullglob
    if [ ${#crashes[@]} -eq 0 ]; then
        continue
    fi
    failed=true
    for crash in "${crashes[@]}"; do
        echo "$t: FAILED on $crash" >&2
        grep -m5 -E 'ERROR|invariant failed|runtime error|SUMMARY' "$log" >&2 || true
        if ! $check; then
            mkdir -p "$ROOT/tests/fuzz/regressions/$t"
            minimal=$ROOT/tests/fuzz/regressions/$t/$(basename "$crash")
            "$FUZZ_DIR/tests/fuzz/fuzz_$t" -minimize_crash=1 -max_total_time=60 -timeout=30 \
                -exact_artifact_path="$minimal" "$crash" >"$crash.minimize.log" 2>&1 || true
            [ -s "$minimal" ] || cp "$crash" "$minimal"
            echo "$t: minimised into $minimal" >&2
        fi
    done
done

# New coverage into the committed corpus: the whole of it minimised.
if ! $check; then
    for t in "${targets[@]}"; do
        merged=$run_dir/$t/merged
        mkdir -p "$merged"
        "$FUZZ_DIR/tests/fuzz/fuzz_$t" -merge=1 -timeout=30 -rss_limit_mb=2048 -max_len=$max_len "$merged" \
            "$ROOT/tests/fuzz/corpus/$t" "$run_dir/$t/new" >"$run_dir/$t/merge.log" 2>&1
        rm -rf "$ROOT/tests/fuzz/corpus/$t"
        cp -r "$merged" "$ROOT/tests/fuzz/corpus/$t"
        echo "$t: corpus $(ls "$merged" | wc -l) inputs, $(du -sb "$merged" | cut -f1) bytes"
    done
fi

if $failed || [ $status -ne 0 ]; then
    exit 1
fi

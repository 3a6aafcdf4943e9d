#!/usr/bin/env bash
# The README's first command where there is no display, against the built
# viewer: ./build-and-run.sh's own step (screenshot_without_display in
# scripts/common.sh) must end with status 0, say where the screenshot is, and
# the screenshot must show the window with the framed panel and Koch curve 1
# at depth 1: its blue pixels in one short, low bump, centred on the panel.
# Usage: readme_run_test.sh VIEWER 'LOCALE VARIABLES'
set -euo pipefail
viewer=$1
locale=$2
source "$(dirname "$0")/../scripts/common.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$scratch/out" ] && sed 's/^/  run: /' "$scratch/out" >&2
    exit 1
}

shot=$scratch/uzorgrad-screenshot.png
status=0
# shellcheck disable=SC2086 # the locale variables are words of their own
env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE -u LC_ALL -u LANG $locale \
    bash -c 'source "$1/scripts/common.sh"; screenshot_without_display "$2" "$3"' _ "$ROOT" "$viewer" "$shot" \
    >"$scratch/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the run ended with status $status"
grep -qF "saved a screenshot of its window to $shot" "$scratch/out" || fail "the run did not say where the screenshot is"
[ -s "$shot" ] || fail "no screenshot at $shot"

# Pixels of a colour, and the box around them: "count width height left top".
measure() {
    local mask=(convert "$shot" -fill black +opaque "$1" -fill white -opaque "$1")
    echo "$("${mask[@]}" -format '%[fx:round(mean*w*h)]' info:) $("${mask[@]}" -trim -format '%w %h %X %Y' info:)"
}
window_width=$(identify -format '%w' "$shot")
read -r panel _ <<<"$(measure '#F2F2F2')"
read -r blue width height left _ <<<"$(measure '#0000FF')"
left=${left#+}
echo "screenshot: ${window_width} px wide, panel $panel px, curve $blue px in a box of ${width}x${height} from x=$left"
[ "$panel" -ge 60000 ] || fail "the panel does not show ($panel pixels of it)"
[ "$blue" -ge 250 ] || fail "no Koch curve ($blue blue pixels)"
# Depth 1 of the first Koch curve: half the panel wide, a bump a sixth of that high.
[ "$width" -ge 135 ] && [ "$width" -le 145 ] || fail "the curve is $width px wide, not about 140"
[ "$height" -ge 36 ] && [ "$height" -le 46 ] || fail "the curve is $height px high, not about 41"
centre_twice=$((2 * left + width))
[ $((centre_twice - window_width)) -ge -4 ] && [ $((centre_twice - window_width)) -le 4 ] ||
    fail "the curve is not centred on the panel (its middle at x=$((centre_twice / 2)))"

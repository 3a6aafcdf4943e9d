#!/usr/bin/env bash
# The viewer as a user starts it on a Wayland desktop that also runs XWayland,
# inside scripts/with-wayland-display.sh (its X display stands in for
# XWayland's):
# - Natively: the window shows on the compositor's screen with the panel and
#   the Koch curve from the start, Enter draws it deeper, Escape ends the
#   program with status 0; nothing turns to the X display.
# - Where OpenGL does not reach Wayland windows (here Mesa's EGL hidden from
#   it): the viewer says so, starts again on the X display, shows the same
#   picture there and ends on Escape with status 0.
# Usage: wayland_program_test.sh VIEWER
set -euo pipefail
viewer=$1
x_display=${UZORGRAD_COMPOSITOR_DISPLAY:?run this inside with-wayland-display.sh}
scratch=$(mktemp -d)
viewer_pid=""
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
source "$(dirname "$0")/../scripts/viewer_window.sh"
fail() {
    echo "FAIL: $*" >&2
    [ -s "$scratch/stderr" ] && sed 's/^/  viewer: /' "$scratch/stderr" >&2
    exit 1
}

readonly panel='#F2F2F2' blue='#0000FF'
# A framed panel of 280x231 with a curve on it, and the curve's length in pixels.
readonly panel_pixels=60000 curve_pixels=250

# Pixels of the colour in a picture of the X window (the root: the compositor's screen).
count() {
    DISPLAY=$x_display import -window "$1" "$scratch/shot.png" 2>/dev/null || { echo 0; return; }
    convert "$scratch/shot.png" -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:round(mean*w*h)]' info:
}
# Waits until the window shows at least this many pixels of the colour; prints the count.
await_count() {
    local n=0
    for _ in $(seq 60); do
        n=$(count "$1" "$2")
        [ "$n" -ge "$3" ] && break
        sleep 0.25
    done
    echo "$n"
}
# Waits for the viewer to end, and sets `status` to its exit status.
await_exit() {
    for _ in $(seq 100); do
        kill -0 "$viewer_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$viewer_pid" 2>/dev/null; then
        status="still running"
        return
    fi
    status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=""
}
key() { DISPLAY=$x_display xdotool key "$1"; }

# ---- Natively on Wayland --------------------------------------------------------
DISPLAY=$x_display "$viewer" 2>"$scratch/stderr" &
viewer_pid=$!
panel_seen=$(await_count root "$panel" "$panel_pixels")
[ "$panel_seen" -ge "$panel_pixels" ] || fail "Wayland: the panel does not show ($panel_seen pixels)"
depth1=$(await_count root "$blue" "$curve_pixels")
[ "$depth1" -ge "$curve_pixels" ] || fail "Wayland: no curve at the start ($depth1 blue pixels)"
key Return
depth2=$(await_count root "$blue" $((depth1 * 5 / 4)))
[ "$depth2" -ge $((depth1 * 5 / 4)) ] || fail "Wayland: Enter did not draw deeper ($depth1, then $depth2 blue pixels)"
if DISPLAY=$x_display xdotool search --name '^Узорград$' >/dev/null 2>&1; then
    fail "Wayland: a window of the viewer on the X display"
fi
key Escape
await_exit
[ "$status" = 0 ] || fail "Wayland: Escape ended the viewer with '$status'"
grep -q "XWayland" "$scratch/stderr" && fail "Wayland: the viewer turned to XWayland"
echo "Wayland: panel $panel_seen pixels, curve $depth1 then $depth2 blue pixels, exit 0"

# ---- No OpenGL for Wayland windows: through XWayland --------------------------------
DISPLAY=$x_display __EGL_VENDOR_LIBRARY_FILENAMES=$scratch/no-vendor.json "$viewer" \
    2>"$scratch/stderr" &
viewer_pid=$!
window=$(DISPLAY=$x_display viewer_window "$viewer_pid") || fail "fallback: no window on the X display"
grep -q "starting again through XWayland" "$scratch/stderr" ||
    fail "fallback: the viewer did not say why it turned to XWayland"
panel_seen=$(await_count "$window" "$panel" "$panel_pixels")
[ "$panel_seen" -ge "$panel_pixels" ] || fail "fallback: the panel does not show ($panel_seen pixels)"
depth1=$(await_count "$window" "$blue" "$curve_pixels")
[ "$depth1" -ge "$curve_pixels" ] || fail "fallback: no curve at the start ($depth1 blue pixels)"
DISPLAY=$x_display xdotool windowfocus --sync "$window"
key Escape
await_exit
[ "$status" = 0 ] || fail "fallback: Escape ended the viewer with '$status'"
echo "through XWayland: panel $panel_seen pixels, curve $depth1 blue pixels, exit 0"

#!/usr/bin/env bash
# Runs a command as a native Wayland client of a weston compositor of its own.
# Weston draws its one output into a window on a virtual X display (Xvfb), so
# what the compositor shows can be read back from that display's root window;
# the display is named to the command in UZORGRAD_COMPOSITOR_DISPLAY, and keys
# sent there through XTest (xdotool key) reach the compositor as a keyboard's.
# Usage: with-wayland-display.sh [--scale N] COMMAND [ARGUMENTS...]
#   --scale N   the output's scale, as on a high-density screen (default 1)
# The command sees WAYLAND_DISPLAY, its own XDG_RUNTIME_DIR, QT_QPA_PLATFORM
# set to wayland and no DISPLAY. The output is 1024x768 logical pixels with a
# plain magenta desktop (0xff00ff), no panel and no animations; the pointer
# rests in its bottom right corner. Any number of these can run at once.
set -euo pipefail

scale=1
if [ "${1:-}" = --scale ]; then
    scale=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--scale N] COMMAND [ARGUMENTS...]" >&2; exit 2; }

readonly output_width=1024 output_height=768
readonly background=0xffff00ff
width=$((output_width * scale))
height=$((output_height * scale))

scratch=$(mktemp -d)
chmod 700 "$scratch"
server=""
compositor=""
client=""
# Ends a process of ours: politely, then, if it is still there after 5 s, for good.
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
# Whatever way this script ends (the command done, a failure, or ctest's
# timeout ending it), the command, weston and Xvfb end with it.
cleanup() {
    stop "$client"
    stop "$compositor"
    stop "$server"
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
fail() {
    echo "with-wayland-display: $*" >&2
    [ -s "$scratch/weston.log" ] && tail -n 30 "$scratch/weston.log" >&2
    exit 1
}

# The X display, a free number picked by Xvfb itself.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
server=$!
# The waits below are generous: on a loaded machine weston may take seconds.
for _ in $(seq 600); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.05
done
[ -s "$scratch/display" ] || fail "Xvfb did not report its display"
x_display=":$(head -n 1 "$scratch/display")"

cat >"$scratch/weston.ini" <<EOF
[core]
idle-time=0

[shell]
background-color=$background
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF

socket=wayland-uzorgrad
mkdir "$scratch/runtime"
chmod 700 "$scratch/runtime"
XDG_RUNTIME_DIR=$scratch/runtime DISPLAY=$x_display \
    weston --config="$scratch/weston.ini" --backend=x11-backend.so --use-pixman \
    --socket="$socket" --width="$output_width" --height="$output_height" --scale="$scale" \
    >"$scratch/weston.log" 2>&1 &
compositor=$!

# Ready when its socket is there and the desktop shell has painted the
# background, looked at a quarter of the way across and down: weston draws
# its pointer at the origin or in the middle until the pointer moves.
desktop_shown() {
    local pixel
    pixel=$(DISPLAY=$x_display import -window root -crop "1x1+$((width / 4))+$((height / 4))" \
        -depth 8 txt:- 2>/dev/null | tail -n 1) || return 1
    [[ $pixel == *"#FF00FF"* ]]
}
for _ in $(seq 1200); do
    kill -0 "$compositor" 2>/dev/null || fail "weston ended at start"
    [ -S "$scratch/runtime/$socket" ] && break
    sleep 0.05
done
[ -S "$scratch/runtime/$socket" ] || fail "weston did not open its socket"
shown=false
for _ in $(seq 600); do
    kill -0 "$compositor" 2>/dev/null || fail "weston ended at start"
    desktop_shown && { shown=true; break; }
    sleep 0.1
done
$shown || fail "weston did not show its desktop"

# The pointer out of the way, in the lower right corner, over the
# compositor's window (whose keyboard focus follows the pointer, so keys sent
# to the display reach it). Weston moves its own pointer by the X pointer's
# motion, from where it put it at start: so the X pointer goes to the upper
# left and then all the way across, which leaves weston's in the corner too,
# wherever both were. Until it is there, the desktop shows it elsewhere.
pointer_in_corner() {
    local box
    box=$(DISPLAY=$x_display import -window root png:- 2>/dev/null |
        convert - -fill none -fuzz 1% -opaque '#FF00FF' -trim info:- 2>/dev/null) || return 1
    [[ $box =~ \+([0-9]+)\+([0-9]+) ]] || return 1
    ((BASH_REMATCH[1] >= width - 64 && BASH_REMATCH[2] >= height - 64))
}
for _ in $(seq 20); do
    DISPLAY=$x_display xdotool mousemove 0 0
    sleep 0.05
    DISPLAY=$x_display xdotool mousemove $((width - 1)) $((height - 1))
    sleep 0.1
    pointer_in_corner && break
done

# In the background, so that a signal to this script ends it at once. The
# settings the programs keep (the save folder, smoothing, the window's place)
# go to a folder of the run's own, never the user's.
mkdir "$scratch/config"
env -u DISPLAY XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" \
    WAYLAND_DISPLAY="$socket" \
    QT_QPA_PLATFORM=wayland UZORGRAD_COMPOSITOR_DISPLAY="$x_display" "$@" &
client=$!
status=0
wait "$client" || status=$?
client=""
exit "$status"

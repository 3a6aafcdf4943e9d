#!/usr/bin/env bash
# Runs the viewer on a virtual X display, saves a screenshot of its window
# with the Koch curve, then closes it with Escape.
# Usage: screenshot.sh VIEWER OUTPUT.png
set -euo pipefail
viewer=$1
output=$2

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=$display
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

"$viewer" &
viewer_pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Узорград$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the viewer's window did not appear" >&2; kill $viewer_pid; exit 1; }
sleep 0.5
# The first paint shows the empty panel; Backspace at depth 1 paints the curve.
xdotool windowfocus --sync "$window"
xdotool key BackSpace
sleep 0.5
import -window "$window" "$output"
xdotool key Escape
wait $viewer_pid
echo "No display here: ran the viewer on a virtual one and saved a screenshot of its window to $output"

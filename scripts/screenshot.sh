#!/usr/bin/env bash
# Runs the viewer on the current X display, saves a screenshot of its window
# with the Koch curve, then closes it with Escape.
# Usage: screenshot.sh VIEWER OUTPUT.png
set -euo pipefail
viewer=$1
output=$2
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
source "$(dirname "$0")/viewer_window.sh"

"$viewer" &
viewer_pid=$!
window=$(viewer_window "$viewer_pid") || {
    echo "the viewer's window did not appear" >&2
    kill "$viewer_pid" 2>/dev/null || true
    exit 1
}
sleep 0.5
# Backspace at depth 1 repaints: the Koch curve, whatever the window system painted before.
xdotool windowfocus --sync "$window"
xdotool key BackSpace
sleep 0.5
import -window "$window" "$output"
xdotool key Escape
wait "$viewer_pid"

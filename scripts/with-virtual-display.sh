#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, which it starts and ends.
# Usage: with-virtual-display.sh COMMAND [ARGUMENTS...]
# Xvfb picks a free display number itself (-displayfd), so any number of these
# can start at the same time. Without -noreset the server resets whenever its
# last client leaves, and a client that connects during the reset is refused:
# a test that starts one program after another would then find no display.
set -euo pipefail

number_file=$(mktemp)
server_log=$(mktemp)
# The settings the programs keep (the save folder, smoothing, the window's
# place) go to a folder of the run's own, never the user's.
config_home=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" 2>"$server_log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$number_file" "$server_log"
    rm -rf "$config_home"
}
trap cleanup EXIT

for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[ -s "$number_file" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number_file")"
export XDG_CONFIG_HOME="$config_home"

status=0
"$@" || status=$?
# A failed command on a display that has gone away says so, with the server's last words.
if [ "$status" -ne 0 ] && ! kill -0 "$server" 2>/dev/null; then
    echo "with-virtual-display: the X server of $DISPLAY ended during the command" >&2
    tail -n 20 "$server_log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# A uzorgrad: link opened from the desktop: the build installed into a scratch
# DESTDIR, its desktop entry in a private XDG_DATA_HOME (and nothing of the
# machine's), the scheme's handlers listed by update-desktop-database, and
# `xdg-open LINK` as a browser or a chat runs it. xdg-open must start the
# installed viewer through the entry's Exec, on the link's picture: the main
# window titled as at start, its panel the pixels the exporter draws for the
# same link. Escape then closes it, and xdg-open ends with status 0.
# Usage: link_desktop_test.sh BUILD_DIR (on an X display)
set -euo pipefail
build=$1
scratch=$(mktemp -d)
opener_pid=""
cleanup() {
    [ -n "$opener_pid" ] && kill "$opener_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$scratch/opener.log" ] && sed 's/^/  xdg-open: /' "$scratch/opener.log" >&2
    exit 1
}
source "$(dirname "$0")/../scripts/viewer_window.sh"

DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install"; }
root=$scratch/root
data=$scratch/data
mkdir -p "$data/applications" "$scratch/config" "$scratch/none"
cp "$root/usr/share/applications/uzorgrad.desktop" "$data/applications/"
update-desktop-database "$data/applications"
grep -q '^x-scheme-handler/uzorgrad=uzorgrad.desktop;$' "$data/applications/mimeinfo.cache" ||
    fail "update-desktop-database did not list the entry for uzorgrad: links"

# A desktop of no known kind (xdg-open's generic way, from the entry itself),
# the installed programs first on the PATH, settings of this run's own.
export XDG_DATA_HOME=$data XDG_DATA_DIRS=$scratch/none XDG_CONFIG_HOME=$scratch/config
export HOME=$scratch PATH=$root/usr/bin:$PATH
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
[ "$(xdg-mime query default x-scheme-handler/uzorgrad)" = uzorgrad.desktop ] ||
    fail "xdg-mime does not name the entry as the handler of uzorgrad: links"

# Koch's fourth curve bent and moved, at depth 5.
link='uzorgrad:1?k=4&d=5&a=-12&b=168&w=-1.5,1.25,1.75'
xdg-open "$link" >"$scratch/opener.log" 2>&1 &
opener_pid=$!

# The viewer xdg-open started: its child.
viewer_pid=""
for _ in $(seq 200); do
    viewer_pid=$(ps -o pid= -o comm= --ppid "$opener_pid" 2>/dev/null | awk '$2 == "uzorgrad" { print $1 }') || true
    [ -n "$viewer_pid" ] && break
    kill -0 "$opener_pid" 2>/dev/null || fail "xdg-open ended without starting the viewer"
    sleep 0.1
done
[ -n "$viewer_pid" ] || fail "xdg-open started no viewer"
[ "$(readlink -f "/proc/$viewer_pid/exe")" = "$(readlink -f "$root/usr/bin/uzorgrad")" ] ||
    fail "xdg-open started $(readlink -f "/proc/$viewer_pid/exe"), not the installed viewer"
main=$(viewer_window "$viewer_pid") || fail "the main window did not appear"
title=$(LC_ALL=C.UTF-8 xdotool getwindowname "$main")
[ "$title" = Узорград ] || fail "the window is titled '$title'"

# The panel inside its frame, against the exporter's picture of the link (at
# the viewer's panel size, 280 by 231); the panel lies 10 pixels in from the
# client area's left and 40 down, below the menu bar. Taken again until the
# picture has settled.
"$root/usr/bin/uzorgrad-render" --link "$link" --out "$scratch/link.png" >/dev/null ||
    fail "uzorgrad-render --link"
differing=""
for _ in $(seq 30); do
    sleep 0.3
    import -window "$main" "$scratch/window.png"
    height=$(identify -format '%h' "$scratch/window.png")
    menu=$((height - 281))
    convert "$scratch/window.png" -crop "280x231+10+$((menu + 40))" +repage -shave 2x2 "$scratch/panel.png"
    convert "$scratch/link.png" -background '#F2F2F2' -flatten -shave 2x2 "$scratch/expected.png"
    differing=$(compare -metric AE "$scratch/panel.png" "$scratch/expected.png" null: 2>&1) || true
    [ "$differing" = 0 ] && break
done
[ "$differing" = 0 ] || fail "the panel is not the link's picture: $differing pixels differ"

xdotool windowfocus --sync "$main" key Escape
for _ in $(seq 100); do
    kill -0 "$opener_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$opener_pid" 2>/dev/null && fail "the viewer did not close on Escape"
status=0
wait "$opener_pid" || status=$?
opener_pid=""
[ "$status" -eq 0 ] || fail "xdg-open ended with status $status"
echo "desktop link: xdg-open started the installed viewer on the link's picture"

#!/usr/bin/env bash
# Runs the viewer on the X display of the environment and reads, as a window
# manager does, the icon of its main window and of its About box
# (_NET_WM_ICON): every size of the program's icon, the 16-pixel one the very
# picture of the hicolor PNG; the About box shows the same icon. The window
# class is the one the desktop entry gives as StartupWMClass.
# Usage: window_icon_test.sh VIEWER HICOLOR_DIR
set -euo pipefail
viewer=$1
hicolor=$2
scratch=$(mktemp -d)
viewer_pid=""
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../scripts/viewer_window.sh"

# The first shown window of the viewer whose name matches, waited for.
find_window() {
    local w
    for _ in $(seq 100); do
        w=$(xdotool search --all --onlyvisible --pid "$viewer_pid" --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# The window's _NET_WM_ICON as one number a line: width, height, then the
# pixels as ARGB, for each size in turn.
read_icon() {
    xprop -len 1000000 -id "$1" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
        sed 's/^_NET_WM_ICON = //' | tr ',' '\n' | tr -d ' ' | grep -v '^$'
}

# "WxH" of each picture in the icon.
icon_sizes() {
    awk 'BEGIN { skip = 0 }
         skip > 0 { skip--; next }
         w == "" { w = $1; next }
         { print w "x" $1; skip = w * $1; w = "" }' "$1" | sort -n | paste -sd' '
}

# The pixels of the picture of the given width, as ARGB with fully
# transparent pixels 0.
icon_pixels() {
    awk -v want="$2" 'BEGIN { skip = 0 }
         skip > 0 { skip--; if (take) print ($1 < 16777216 ? 0 : $1); next }
         w == "" { w = $1; next }
         { skip = w * $1; take = (w == want); w = "" }' "$1"
}
png_pixels() {
    convert "$1" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk '{ printf "%.0f\n", ($4 == 0 ? 0 : $4 * 16777216 + $1 * 65536 + $2 * 256 + $3) }'
}

"$viewer" &
viewer_pid=$!
main=$(viewer_window "$viewer_pid") || fail "the main window did not appear"
sleep 0.5

read_icon "$main" >"$scratch/main"
sizes=$(icon_sizes "$scratch/main")
[ "$sizes" = "16x16 32x32 48x48 64x64 128x128 256x256" ] ||
    fail "the main window's icon has the sizes '$sizes'"
png_pixels "$hicolor/16x16/apps/uzorgrad.png" >"$scratch/png16"
icon_pixels "$scratch/main" 16 >"$scratch/icon16"
[ "$(wc -l <"$scratch/icon16")" -eq 256 ] || fail "no 16-pixel picture in the icon"
cmp -s "$scratch/png16" "$scratch/icon16" || fail "the 16-pixel icon is not the hicolor PNG"

class=$(xprop -id "$main" -notype WM_CLASS)
[ "$class" = 'WM_CLASS = "uzorgrad", "uzorgrad"' ] || fail "window class: $class"

# The About box, from its menu item: "О программе" on the menu bar, right of
# "Вид", the last title.
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 250 9 click 1
about=$(find_window '^About$') || fail "the About box did not open from the menu bar"
sleep 0.3
read_icon "$about" >"$scratch/about"
cmp -s "$scratch/main" "$scratch/about" || fail "the About box's icon is not the program's"

echo "window icon: $sizes on the main window and the About box"

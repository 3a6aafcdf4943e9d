#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with the prefix /usr and checks
# what a desktop user gets: exactly the programs, the desktop entry and the
# hicolor icons; programs that find their libraries without the build tree;
# a desktop entry that desktop-file-validate accepts, that starts the viewer
# with no arguments and names the installed icon; icons of their nominal size.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install"; }
root=$scratch/root

# ---- The files -----------------------------------------------------------------
sizes=(16 32 48 64 128 256)
expected=(usr/bin/uzorgrad usr/share/applications/uzorgrad.desktop
          usr/share/icons/hicolor/scalable/apps/uzorgrad.svg)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/uzorgrad.png"); done
# The command-line renderer is installed beside the viewer once it is built.
optional=(usr/bin/uzorgrad-render)
[ -e "$root/${optional[0]}" ] && expected+=("${optional[@]}")

installed=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
if ! diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$installed") >"$scratch/files.diff"; then
    cat "$scratch/files.diff" >&2
    fail "the installed files are not the expected ones (< expected, > installed)"
fi

# ---- The programs --------------------------------------------------------------
for program in "$root"/usr/bin/*; do
    [ -x "$program" ] || fail "$program is not executable"
    if readelf -d "$program" | grep -qE 'R(UN)?PATH'; then
        fail "$program keeps a library search path: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
    fi
    if ldd "$program" | grep -q 'not found'; then
        fail "$program misses libraries: $(ldd "$program" | grep 'not found')"
    fi
done

# ---- The desktop entry ---------------------------------------------------------
entry=$root/usr/share/applications/uzorgrad.desktop
report=$(desktop-file-validate "$entry") || fail "desktop-file-validate: $report"
# Hints (such as the two main categories, Graphics and Education) are allowed.
if grep -E '(error|warning):' <<<"$report"; then fail "desktop-file-validate complains"; fi

value() { sed -n "s/^$1=//p" "$entry"; }
check_value() {
    [ "$(value "$1")" = "$2" ] || fail "desktop entry: $1 is '$(value "$1")', not '$2'"
}
check_value Type Application
check_value Name Узорград
check_value Exec uzorgrad # no arguments: the viewer takes none
check_value Icon uzorgrad
check_value Terminal false
[ -n "$(value GenericName)" ] || fail "desktop entry: no GenericName"
[ -n "$(value Comment)" ] || fail "desktop entry: no Comment"
for category in Graphics Education Math; do
    [[ ";$(value Categories)" == *";$category;"* ]] || fail "desktop entry: not in category $category"
done
[ -x "$root/usr/bin/$(value Exec)" ] || fail "desktop entry: Exec names no installed program"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(value Icon).svg" ] ||
    fail "desktop entry: Icon names no installed icon"

# ---- The icons -----------------------------------------------------------------
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    local b
    read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for s in "${sizes[@]}"; do
    png=$root/usr/share/icons/hicolor/${s}x${s}/apps/uzorgrad.png
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    [ "$(png_size "$png")" = "${s}x${s}" ] || fail "$png is $(png_size "$png"), not ${s}x${s}"
done
svg=$root/usr/share/icons/hicolor/scalable/apps/uzorgrad.svg
grep -q '<svg xmlns="http://www.w3.org/2000/svg"[^>]* viewBox="0 0 [0-9]* [0-9]*"' "$svg" ||
    fail "$svg is no square SVG with a view box"

echo "install rule: ${#expected[@]} files, all as expected"

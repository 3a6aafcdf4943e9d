#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with the prefix /usr and checks
# what a desktop user gets: exactly the programs, their manual pages, the
# desktop entry, the AppStream metainfo, the hicolor icons, the L-system
# collection, the copyright file and the changelog;
# programs that find their libraries without the build tree; manual pages
# that `man -l` reads without a complaint; a desktop entry that
# desktop-file-validate accepts without even a hint, in one main menu
# category, that starts the viewer with no arguments and names the installed
# icon; metainfo that appstreamcli accepts and that launches that entry; icons
# of their nominal size.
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
          usr/share/metainfo/org.example.uzorgrad.metainfo.xml
          usr/share/icons/hicolor/scalable/apps/uzorgrad.svg
          usr/share/man/man1/uzorgrad.1.gz usr/share/man/man1/uzorgrad-render.1.gz
          usr/share/doc/uzorgrad/copyright usr/share/doc/uzorgrad/changelog.Debian.gz
          usr/share/lintian/overrides/uzorgrad usr/share/uzorgrad/uzorgrad.l)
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

# ---- The manual pages ----------------------------------------------------------
# Compressed as Debian keeps them (gzip, no file name stored), and read by
# man-db without a warning from it or from groff, as lintian reads them.
for page in uzorgrad uzorgrad-render; do
    file=$root/usr/share/man/man1/$page.1.gz
    gzip -t "$file" || fail "$file is no gzip file"
    # The flags byte of a gzip header: bit 3 set when a file name is stored.
    flags=$(od -An -tu1 -j3 -N1 "$file" | tr -d ' ')
    [ $((flags & 8)) -eq 0 ] || fail "$file keeps the file's name (gzip without -n)"
    LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" >/dev/null 2>"$scratch/man.log" ||
        { cat "$scratch/man.log" >&2; fail "man -l $file"; }
    [ ! -s "$scratch/man.log" ] || { cat "$scratch/man.log" >&2; fail "man -l $file complains"; }
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file")
    grep -q "^NAME" <<<"$text" && grep -q "^ *$page - " <<<"$text" ||
        fail "$page(1) has no NAME section for $page"
    for section in SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
        grep -q "^$section" <<<"$text" || fail "$page(1) has no $section section"
    done
done

# ---- The desktop entry ---------------------------------------------------------
entry=$root/usr/share/applications/uzorgrad.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
# Not even a hint: two main categories, for one, would show the viewer twice
# in a menu.
[ -z "$report" ] || fail "desktop-file-validate: $report"

# The key may carry a locale: Name[ru].
value() { local key=${1//[/\\[}; sed -n "s/^${key//]/\\]}=//p" "$entry"; }
check_value() {
    [ "$(value "$1")" = "$2" ] || fail "desktop entry: $1 is '$(value "$1")', not '$2'"
}
check_value Type Application
# In English and in Russian, the program's own language.
check_value Name Uzorgrad
check_value "Name[ru]" Узорград
# The one argument a desktop passes: a uzorgrad: link clicked elsewhere, for
# which the entry is the scheme's handler.
check_value Exec "uzorgrad %u"
check_value MimeType "x-scheme-handler/uzorgrad;"
check_value Icon uzorgrad
check_value Terminal false
[ -n "$(value GenericName)" ] || fail "desktop entry: no GenericName"
[ -n "$(value Comment)" ] || fail "desktop entry: no Comment"
for key in GenericName Comment Keywords; do
    [ -n "$(value "$key[ru]")" ] || fail "desktop entry: no $key[ru]"
done
# One main category, Graphics, with the additional category Viewer.
check_value Categories "Graphics;Viewer;"
[ -x "$root/usr/bin/$(value Exec | cut -d' ' -f1)" ] || fail "desktop entry: Exec names no installed program"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(value Icon).svg" ] ||
    fail "desktop entry: Icon names no installed icon"

# ---- The AppStream metainfo ----------------------------------------------------
# A software centre shows the program from it: valid without looking anything
# up on the network, its id the file's name, launching the installed entry.
metainfo=$root/usr/share/metainfo/org.example.uzorgrad.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q '<id>org.example.uzorgrad</id>' "$metainfo" || fail "metainfo: the id is not the file's name"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$(basename "$entry")" ] ||
    fail "metainfo: launchable '$launchable' is not the installed desktop entry"
for element in summary description screenshot content_rating release; do
    grep -q "<$element[ >/]" "$metainfo" || fail "metainfo: no <$element>"
done
# The name, the summary and the description's paragraphs in English and in Russian.
grep -q '<name>Uzorgrad</name>' "$metainfo" || fail "metainfo: no English name"
grep -q '<name xml:lang="ru">Узорград</name>' "$metainfo" || fail "metainfo: no Russian name"
grep -q '<summary xml:lang="ru">' "$metainfo" || fail "metainfo: no Russian summary"
english=$(grep -c '^ *<p>$' "$metainfo")
russian=$(grep -c '^ *<p xml:lang="ru">$' "$metainfo")
# (the release's note is in English only)
[ "$russian" -eq $((english - 1)) ] ||
    fail "metainfo: $((english - 1)) paragraphs of description in English, $russian in Russian"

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

#!/usr/bin/env bash
# Every text the window shows is translated: lupdate, run over app/ into a
# copy of each translation, finds no text that is new (unfinished) or gone,
# and no translation is empty. The .ts files themselves are left as they are.
# Usage: translation_test.sh LUPDATE APP_SOURCE_DIR TS_FILE... -- LUPDATE_OPTION...
set -euo pipefail
lupdate=$1 app=$2
shift 2
ts_files=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do ts_files+=("$1"); shift; done
[ $# -gt 0 ] && shift
options=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The source texts of the messages whose translation has the given mark
# ("unfinished", "vanished", "obsolete"), or is empty.
marked() {
    awk -v mark="$1" '
        /<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
        /<translation/ {
            if (mark == "empty" ? $0 ~ /<translation>[ \t]*<\/translation>/ : $0 ~ "type=\"" mark "\"")
                print "  " source
        }' "$2"
}
messages() { grep -c '<message' "$1" || true; }

for ts in "${ts_files[@]}"; do
    name=$(basename "$ts")
    cp "$ts" "$scratch/$name"
    "$lupdate" "${options[@]}" "$app" -ts "$scratch/$name" >"$scratch/lupdate.log" 2>&1 ||
        { cat "$scratch/lupdate.log" >&2; fail "lupdate failed on $name"; }
    # A class that calls tr() without Q_OBJECT would look its texts up under
    # another name than lupdate files them under.
    ! grep -i 'warning\|lacks Q_OBJECT' "$scratch/lupdate.log" >&2 || fail "lupdate warns about $name"
    untranslated=$(marked unfinished "$scratch/$name")
    [ -z "$untranslated" ] ||
        fail "$name does not translate these texts of the window (update it: docs/translations.md):
$untranslated"
    [ "$(messages "$scratch/$name")" -eq "$(messages "$ts")" ] ||
        fail "$name holds texts the window no longer shows: $(messages "$ts") texts, $(messages "$scratch/$name") shown"
    for mark in vanished obsolete empty; do
        found=$(marked "$mark" "$ts")
        [ -z "$found" ] || fail "$name has $mark translations:
$found"
    done
    echo "$name: $(messages "$ts") texts, all translated"
done

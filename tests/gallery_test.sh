#!/usr/bin/env bash
# The README's gallery against scripts/gallery.sh: every picture the README
# names is there and is a PNG, the script draws each of the 21 fractals that
# uzorgrad-render lists, and the README shows everything the script draws.
# Usage: gallery_test.sh SOURCE_DIR UZORGRAD_RENDER
set -euo pipefail
source_dir=$1 render=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

readme=$source_dir/README.md
mapfile -t shown < <(grep -oE '\]\(docs/gallery/[^)]+\)' "$readme" | sed -E 's/^\]\(//; s/\)$//')
[ ${#shown[@]} -gt 0 ] || fail "the README shows no gallery"
for picture in "${shown[@]}"; do
    file=$source_dir/$picture
    [ -f "$file" ] || fail "the README names $picture, which is not there"
    [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "$picture is no PNG"
done

listed=$(bash "$source_dir/scripts/gallery.sh" --list)
kinds=$(env -i PATH="$PATH" "$render" --list | tail -n +2 | awk '{ print $2 }' | sort)
[ "$(wc -l <<<"$kinds")" -eq 21 ] || fail "uzorgrad-render --list gives $(wc -l <<<"$kinds") fractals"
diff <(echo "$kinds") <(awk '$1 == "fractal" { print $2 }' <<<"$listed" | sort) >&2 ||
    fail "scripts/gallery.sh does not draw exactly the 21 fractals (< --list, > the script)"

# The README's table is the script's: each drawing is in it.
while read -r what name; do
    if [ "$what" = fractal ]; then
        picture=docs/gallery/$name.png
    else
        picture=docs/gallery/lsystem-${name,,}.png
    fi
    # Not a pipe: grep -q stops at the first match, and printf, cut off, would
    # fail the pipeline under pipefail.
    grep -qxF "$picture" < <(printf '%s\n' "${shown[@]}") ||
        fail "the README does not show $picture; run scripts/gallery.sh"
done <<<"$listed"
echo "gallery: ${#shown[@]} pictures, the 21 fractals among them"

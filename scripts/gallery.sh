#!/usr/bin/env bash
# Draws the gallery that the README shows: each of the 21 fractals, at a depth
# where it shows its character, and a dozen systems of the L-system
# collection, as small PNGs in docs/gallery/, with uzorgrad-render; then
# writes the README's gallery table, between its two gallery marks, from them.
# The pictures are checked in; run this again when the drawings change.
# Usage: gallery.sh [UZORGRAD_RENDER]   (default: build/export/uzorgrad-render)
#        gallery.sh --list              the fractals and systems it draws
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The 21 by the names --kind takes: name, depth and, where it helps, the
# angle of the bar.
fractals=(
    "koch1 5"
    "koch2 5"
    "koch3 4"
    "koch4 4"
    "h-fractal 8"
    "tree 9"
    "binary-tree 8"
    "snowflake 4"
    "snowflake2 5"
    "cantor-dust 3"
    "kremlin 5"
    "sierpinski 6"
    "heighway-dragon 9"
    "dragon-out 10"
    "dragon-in 10"
    "star-of-david 4"
    "fern 8"
    "spiral 8"
    "solar1 5"
    "solar2 5"
    "solar3 5"
)
# Systems of assets/lsystems/uzorgrad.l: name, depth.
systems=(
    "Hilbert 5"
    "Moore 4"
    "Peano 3"
    "Gosper 4"
    "Arrowhead 6"
    "Levy-C 10"
    "Terdragon 6"
    "Minkowski 3"
    "Islands-and-lakes 2"
    "Penrose 4"
    "Plant 5"
    "Colour-tree 7"
)
# Small pictures, of the panel's proportions (280 by 231).
size=200x165
columns=4

if [ "${1:-}" = --list ]; then
    for entry in "${fractals[@]}"; do echo "fractal ${entry%% *}"; done
    for entry in "${systems[@]}"; do echo "lsystem ${entry%% *}"; done
    exit 0
fi

render=${1:-$root/build/export/uzorgrad-render}
[ -x "$render" ] || { echo "gallery.sh: no uzorgrad-render at $render; build it first" >&2; exit 1; }
collection=$root/assets/lsystems/uzorgrad.l
gallery=$root/docs/gallery
readme=$root/README.md
begin='<!-- gallery: begin (written by scripts/gallery.sh) -->'
end='<!-- gallery: end -->'
grep -qxF "$begin" "$readme" && grep -qxF "$end" "$readme" ||
    { echo "gallery.sh: README.md has no gallery marks" >&2; exit 1; }

mkdir -p "$gallery"
rm -f "$gallery"/*.png
cells=()
# The captions in English and in Russian, as --list gives them: the columns
# are separated by two spaces or more.
captions=$("$render" --list | tail -n +2 | sed -E 's/^ +//; s/  +/\t/g')
# The view that frames a fractal: it is drawn once over a wide view (-4 to 4,
# 100 pixels a unit), the box of its pixels is measured, and the view is that
# box with a margin, in the gallery's proportions.
probe=$(mktemp --suffix=.png)
trap 'rm -f "$probe"' EXIT
framing_view() {
    "$render" --kind "$1" --depth "$2" --angle "$3" --view -4,4,4 --size 800x660 \
        --out "$probe" >/dev/null 2>&1
    convert "$probe" -format '%@' info: |
        awk -F'[x+]' -v size="$size" '{
            split(size, s, "x")
            left = -4 + $3 / 100; right = -4 + ($3 + $1) / 100
            top = 4 - $4 / 100; bottom = 4 - ($4 + $2) / 100
            width = right - left; height = (top - bottom) * s[1] / s[2]
            if (height > width) width = height
            width *= 1.12
            cx = (left + right) / 2; cy = (top + bottom) / 2
            printf "%.4f,%.4f,%.4f\n", cx - width / 2, cx + width / 2, cy + width * s[2] / s[1] / 2
        }'
}
for entry in "${fractals[@]}"; do
    read -r name depth angle <<<"$entry"
    angle=${angle:-0}
    "$render" --kind "$name" --depth "$depth" --angle "$angle" --size "$size" \
        --view "$(framing_view "$name" "$depth" "$angle")" --out "$gallery/$name.png"
    IFS=$'\t' read -r _ _ _ _ _ english russian < <(awk -F'\t' -v n="$name" '$2 == n' <<<"$captions")
    [ -n "$english" ] || { echo "gallery.sh: --list has no fractal $name" >&2; exit 1; }
    cells+=("![$english](docs/gallery/$name.png)<br>$english<br>«$russian», depth $depth$([ "$angle" = 0 ] || echo ", angle $angle°")")
done
for entry in "${systems[@]}"; do
    read -r name depth <<<"$entry"
    file=lsystem-$(tr '[:upper:]' '[:lower:]' <<<"$name").png
    "$render" --lsystem "$collection" --name "$name" --depth "$depth" --size "$size" \
        --out "$gallery/$file"
    cells+=("![$name](docs/gallery/$file)<br>L-system $name, depth $depth")
done

# The table: a header row of empty cells, as a Markdown table needs one.
table=$(
    header="|" rule="|"
    for ((c = 0; c < columns; c++)); do header+=" |" rule+="---|"; done
    echo "$header"
    echo "$rule"
    for ((i = 0; i < ${#cells[@]}; i += columns)); do
        row="|"
        for ((c = 0; c < columns; c++)); do row+=" ${cells[i + c]:-} |"; done
        echo "$row"
    done
)
TABLE=$table awk -v begin="$begin" -v end="$end" '
    $0 == begin { print; print ENVIRON["TABLE"]; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$readme" >"$readme.new"
mv "$readme.new" "$readme"
echo "gallery.sh: ${#cells[@]} pictures in docs/gallery, the table in README.md"

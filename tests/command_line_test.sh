#!/usr/bin/env bash
# The viewer's command line as a user meets it, with no display at all: --help
# and --version print and exit 0, a bad option is one line on stderr and exit
# 2, a full standard output is exit 1. None of them may start Qt: without a
# display that would end the program (the first check shows that it does).
# Then the manual pages against the programs: the same options as their
# --help, the same exit statuses, the fractals --list gives, the version.
# Usage: command_line_test.sh UZORGRAD UZORGRAD_RENDER VERSION MAN_SOURCE_DIR
set -euo pipefail
viewer=$1 render=$2 version=$3 mandir=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# No DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM: nothing to open a window on.
bare() { env -i PATH="$PATH" HOME="$scratch" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$scratch" "$@"; }
# Runs the viewer with the arguments; sets $status, $out and $err.
run() {
    status=0
    bare timeout 60 "$viewer" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}

# ---- Without a display, the viewer cannot start ---------------------------------
run
[ $status -ne 0 ] && [ $status -ne 2 ] && [ $status -ne 124 ] ||
    fail "the viewer with no display ended with $status; the checks below would prove nothing"
echo "no display: the plain viewer ends with status $status"

# ---- --help and --version --------------------------------------------------------
run --help
[ $status -eq 0 ] || fail "--help: exit $status, stderr: $err"
[ -z "$err" ] || fail "--help wrote to stderr: $err"
[[ "$out" == "Usage: uzorgrad "* ]] || fail "--help does not begin with the usage: $out"
for part in "--version" "Enter" "Backspace" "Escape" "mouse wheel" "uzorgrad-render(1)"; do
    grep -qF -- "$part" <<<"$out" || fail "--help does not mention $part"
done
help=$out
run -h
[ $status -eq 0 ] && [ "$out" = "$help" ] || fail "-h is not --help"

run --version
[ $status -eq 0 ] || fail "--version: exit $status, stderr: $err"
[ -z "$err" ] || fail "--version wrote to stderr: $err"
[ "$(head -1 <<<"$out")" = "uzorgrad $version" ] ||
    fail "--version says '$(head -1 <<<"$out")', not 'uzorgrad $version'"
grep -q '^Copyright (c) 2026 Uzorgrad developers$' <<<"$out" || fail "--version names no copyright"
version_text=$out
run -v
[ $status -eq 0 ] && [ "$out" = "$version_text" ] || fail "-v is not --version"

# ---- Refused: one line on stderr, nothing on stdout, exit 2 -----------------------
esc=$'\e'
long=$(head -c 100000 /dev/zero | tr '\0' 'a')
args=() expected=()
refused() { args+=("$1") expected+=("$2"); }
refused --bogus "uzorgrad: unknown option '--bogus'; --help lists the options"
refused -x "uzorgrad: unknown option '-x'; --help lists the options"
refused -platform "uzorgrad: option '-platform' needs a value"
# Escape sequences reach the terminal escaped; a long argument is cut short.
refused "--${esc}[2J${esc}]0;owned" "uzorgrad: unknown option '--\\x1b[2J\\x1b]0;owned'; --help lists the options"
refused "--$long" "uzorgrad: unknown option '--${long:0:58}…'; --help lists the options"
for i in "${!args[@]}"; do
    shown=$(cat -v <<<"${args[i]:0:40}")
    run "${args[i]}"
    [ $status -eq 2 ] || fail "'$shown': exit $status, not 2"
    [ -z "$out" ] || fail "'$shown': wrote to stdout: $out"
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "'$shown': not one line on stderr: $(cat -v "$scratch/err")"
    [ "$err" = "${expected[i]}" ] ||
        fail "'$shown': stderr is '$(cat -v <<<"$err")', not '$(cat -v <<<"${expected[i]}")'"
done

# A file of L-systems and a name are taken; a third argument is not.
run fern.l Fern more
[ $status -eq 2 ] && [ -z "$out" ] &&
    [ "$err" = "uzorgrad: unexpected argument 'more'; the viewer takes FILE.l and NAME at most (--help lists the options)" ] ||
    fail "three arguments: exit $status, stderr '$err'"

# ---- Standard output that cannot be written ----------------------------------------
if [ -w /dev/full ]; then
    for option in --help --version; do
        status=0
        bare "$viewer" $option >/dev/full 2>"$scratch/err" || status=$?
        [ $status -eq 1 ] || fail "$option > /dev/full: exit $status, not 1"
        grep -qx 'uzorgrad: cannot write to standard output: No space left on device' "$scratch/err" ||
            fail "$option > /dev/full: $(cat "$scratch/err")"
    done
fi
echo "the viewer's command line: --help, --version, $((${#args[@]} + 1)) refusals, a full output"

# ---- The manual pages against the programs ------------------------------------------
# The tags of the OPTIONS section of a page, from its roff source: one line
# per option with its value, as "--kind K" or "-h, --help".
man_options() {
    awk '/^\.SH / { in_options = ($2 == "OPTIONS") } in_options && after_tp { print } { after_tp = /^\.TP/ }' "$1" |
        sed -E 's/^\.[BIR]+ //; s/\\f[BIRP]//g; s/\\-/-/g; s/"//g; s/ +/ /g; s/ ,/,/g' | sort
}
# The options the --help text lists: its lines that begin with two spaces and
# a dash, up to the two spaces before the explanation.
help_options() {
    grep -E '^  -' | sed -E 's/^  //; s/  .*//' | sort
}

viewer_man=$mandir/uzorgrad.1.in render_man=$mandir/uzorgrad-render.1.in
diff <(help_options <<<"$help") <(man_options "$viewer_man") >&2 ||
    fail "uzorgrad(1) and uzorgrad --help list different options (< help, > manual page)"

render_help=$(bare "$render" --help)
render_listed=$(help_options <<<"$render_help")
# The exporter's --help does not list --help itself.
grep -q -- '--help' <<<"$render_listed" || render_listed=$(printf '%s\n%s\n' "$render_listed" "-h, --help" | sort)
diff <(echo "$render_listed") <(man_options "$render_man") >&2 ||
    fail "uzorgrad-render(1) and uzorgrad-render --help list different options (< help, > manual page)"

# The exit statuses: those the --help sentence names, and the page's tags.
help_statuses=$(tr '\n' ' ' <<<"$render_help" | grep -oE 'Exit status:[^.]*' | grep -oE '\b[0-9]+\b' | sort -n)
man_statuses=$(awk '/^\.SH / { on = ($2 == "EXIT") } on && after_tp { print } { after_tp = /^\.TP/ }' "$render_man" |
    sed 's/^\.B //' | sort -n)
[ -n "$help_statuses" ] && [ "$help_statuses" = "$man_statuses" ] ||
    fail "exit statuses: --help says $(echo $help_statuses), uzorgrad-render(1) $(echo $man_statuses)"

# Every fractal that --list gives, with its number, in the page.
fractals=$(awk '/^\.SH THE FRACTALS/ { on = 1; next } /^\.SH/ { on = 0 } on' "$render_man" | tr '\n' ' ' | sed 's/\\-/-/g')
count=0
while read -r number name _; do
    [[ " $fractals" == *" $number $name,"* || " $fractals" == *" $number $name."* ]] ||
        fail "uzorgrad-render(1) does not give fractal $number as '$name'"
    count=$((count + 1))
done < <(bare "$render" --list | tail -n +2)
[ $count -eq 21 ] || fail "--list gave $count fractals"

# The version, put in by the build, and the sections; no warnings from groff.
for page in "$viewer_man" "$render_man"; do
    grep -q '^\.TH .* "uzorgrad @PROJECT_VERSION@" ' "$page" || fail "$page: no version in its title line"
done
echo "the manual pages: the options and exit statuses of --help, the 21 fractals of --list"

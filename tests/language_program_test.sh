#!/usr/bin/env bash
# The viewer's language as its start chooses it, read from the title of its
# window on the X display of the environment: --lang over the locale, and
# without it the locale's language, Russian for C.
# Usage: language_program_test.sh VIEWER
set -euo pipefail
viewer=$1
viewer_pid=""
cleanup() { [ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the viewer with the locale variables and the arguments given and
# prints the title of its main window.
title_of() {
    local locale=$1 w name=""
    shift
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $locale "$viewer" "$@" 2>/dev/null &
    viewer_pid=$!
    # The viewer's windows by its process, and among them the one with a title.
    for _ in $(seq 150); do
        for w in $(xdotool search --pid "$viewer_pid" 2>/dev/null); do
            case $(xdotool getwindowname "$w" 2>/dev/null) in
                Uzorgrad | Узорград) name=$(xdotool getwindowname "$w") ;;
            esac
        done
        [ -n "$name" ] && break
        sleep 0.1
    done
    kill "$viewer_pid" 2>/dev/null || true
    wait "$viewer_pid" 2>/dev/null || true
    viewer_pid=""
    echo "$name"
}

check() {
    local expected=$1 locale=$2
    shift 2
    local shown
    shown=$(title_of "$locale" "$@")
    [ "$shown" = "$expected" ] || fail "'$locale' $*: the title is '$shown', not '$expected'"
}

check Uzorgrad "LANG=en_US.UTF-8"
check Узорград "LANG=ru_RU.UTF-8"
check Узорград "LANG=C"
check Uzorgrad "LANG=de_DE.UTF-8 LANGUAGE=de:en:ru"
check Узорград "LANG=en_US.UTF-8" --lang ru
check Uzorgrad "LANG=ru_RU.UTF-8" --lang=en
echo "language: --lang and the locale choose the window's language"

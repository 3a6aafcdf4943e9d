#!/usr/bin/env bash
# The viewer's language as its start chooses it, read from the title of its
# window on the X display of the environment: --lang over the locale, and
# without it the locale's language, Russian for C.
# Usage: language_program_test.sh VIEWER EXPECTED_TITLE 'LOCALE VARIABLES' [ARGUMENTS...]
set -euo pipefail
viewer=$1
shift
viewer_pid=""
cleanup() { [ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null || true; }
errors=$(mktemp)
trap 'cleanup; rm -f "$errors"' EXIT
# What the last viewer said on its standard error goes with a failure.
fail() {
    echo "FAIL: $*" >&2
    cat "$errors" >&2
    exit 1
}

# Starts the viewer with the locale variables and the arguments given and
# prints the title of its main window.
title_of() {
    local locale=$1 w name=""
    shift
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $locale "$viewer" "$@" 2>"$errors" &
    viewer_pid=$!
    # The viewer's windows by its process, and among them the one with a title;
    # a minute at most, for a machine busy with other tests.
    for _ in $(seq 600); do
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

expected=$1
shift
shown=$(title_of "$@")
[ "$shown" = "$expected" ] || fail "'$*': the title is '$shown', not '$expected'"
echo "language: '$*' shows '$shown'"

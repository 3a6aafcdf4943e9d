# Sourced by the scripts that drive the viewer on an X display.
#
# viewer_window PID [SECONDS]: waits until the viewer of that process shows its
# main window, mapped and viewable, and prints the window's id; fails when none
# shows within the time (20 s unless given) or the process ends.
#
# Not a search by name alone: xdotool matches names regardless of case, and
# Qt gives every program a hidden client-leader window named after it
# ("uzorgrad"), which is never mapped and cannot take the focus; the drawing
# surface inside the main window bears that name too. So the search takes the
# visible windows of the viewer's process and among them the one titled
# exactly as the main window is, in either language. The title is read in
# C.UTF-8 whatever the user's locale: a C locale has no Cyrillic.
viewer_window() {
    local pid=$1 seconds=${2:-20} w
    for _ in $(seq $((seconds * 10))); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            case $(LC_ALL=C.UTF-8 xdotool getwindowname "$w" 2>/dev/null) in
                Узорград | Uzorgrad) echo "$w"; return 0 ;;
            esac
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

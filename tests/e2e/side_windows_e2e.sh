#!/usr/bin/env bash
# The classroom window and the trends window beside the main window, in a real X server (Xvfb,
# with openbox managing the windows; E2E_SCREEN sets its size), checked on the frames the window
# manager gives them:
#   1. mirl005 --classroom 127.0.0.1:0 --trends: once the market runs, each of the two stands
#      within the screen, its title bar showing, over neither the main window's title bar nor its
#      controls, and the two do not cover each other;
#   2. a click in the main window leaves both above it;
#   3. F3 and F2 hide them, F2 and F3 show them again, each where it was;
#   4. Alt+F4 on the main window ends the program with status 0.
#
# Usage: side_windows_e2e.sh <mirl005> <picture.bmp> <artefact folder>
#   Screenshots and the program's output are left in the artefact folder on failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

readonly kTrends="Mirl Trends" kClassroom="Mirl Classroom"
# The controls' right edge in the main window's client area at zoom 1: the edits end at
# 112 + 49, the captions left of them.
readonly kControlsRight=161
# A point of the main window's client area with nothing on it at zoom 1, from its bottom left.
readonly kEmptyX=300 kEmptyYFromBottom=60
# How long any one thing may take to show, s.
readonly kSignLimit=20

app=${1:?usage: side_windows_e2e.sh <mirl005> <picture.bmp> <artefact folder>}
picture=${2:?missing picture}
e2e_begin "${3:?missing artefact folder}" import convert compare
e2e_inputs picture app
main="" trends="" classroom=""

# frame_of <window>: "left top right bottom" of its frame on the screen, right and bottom
# exclusive.
frame_of() {
    local e
    read_client_geometry "$1"
    read -r -a e <<<"$(extents "$1")"
    echo "$((client_x - e[0])) $((client_y - e[2])) $((client_x + client_w + e[1]))" \
        "$((client_y + client_h + e[3]))"
}

# frames: both windows' frames, one line.
frames() { echo "$(frame_of "$trends") $(frame_of "$classroom")"; }

# settled_frames: two readings in a row agree; the last is in `placed`.
placed=""
settled_frames() {
    local before=$placed
    placed=$(frames)
    [[ $placed == "$before" ]]
}

# status_shot <name>: the main window's status line.
status_shot() {
    read_client_geometry "$main"
    import -window root -crop \
        "${kStatusWidth}x${kStatusHeight}+$client_x+$((client_y + client_h - kStatusTopFromBottom))" \
        +repage "$work/$1.png" || fail "import cannot take a screenshot"
}

# check_beside <title> <left> <top> <right> <bottom>: the frame is within the screen, below the
# main window's title bar and right of its controls.
check_beside() {
    local title=$1 left=$2 top=$3 right=$4 bottom=$5
    note "\"$title\": frame $((right - left))x$((bottom - top))+$left+$top"
    ((left >= 0 && top >= 0 && right <= screen_width && bottom <= screen_height)) ||
        flunk "\"$title\" is not within the screen"
    ((top >= main_y)) ||
        flunk "\"$title\" (top $top) covers the main window's title bar (its client starts at $main_y)"
    ((left >= main_x + kControlsRight)) || flunk "\"$title\" (left $left) covers the main" \
        "window's controls (they end at $((main_x + kControlsRight)))"
}

# stacked_above <window>: the window manager stacks the window above the main window.
stacked_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ',')
    local position=0 main_at=-1 window_at=-1 id
    for id in $order; do
        ((id == main)) && main_at=$position
        ((id == $1)) && window_at=$position
        ((++position))
    done
    ((main_at >= 0 && window_at > main_at))
}

mkdir -p "$work/run" && cp "$picture" "$work/run/Mirl004a.bmp"
launch "$work/run" --classroom 127.0.0.1:0 --trends

echo "1. Both windows beside the main window, clear of it and of each other"
await_window Mirl005 main
await_window "$kTrends" trends
await_window "$kClassroom" classroom
wait_for "$kSignLimit" "frame around the trends window" framed "$trends"
wait_for "$kSignLimit" "frame around the classroom window" framed "$classroom"
# The market runs once both are placed: the status line moves.
status_shot status
within "$kSignLimit" changed_from status status_shot ||
    flunk "the status line did not move within $kSignLimit s"
wait_for "$kSignLimit" "settled frames" settled_frames
read_client_geometry "$main"
main_x=$client_x main_y=$client_y
note "the main window's client area starts at $main_x,$main_y (screen ${screen_width}x$screen_height)"
read -r t_left t_top t_right t_bottom c_left c_top c_right c_bottom <<<"$placed"
check_beside "$kTrends" "$t_left" "$t_top" "$t_right" "$t_bottom"
check_beside "$kClassroom" "$c_left" "$c_top" "$c_right" "$c_bottom"
((t_right <= c_left || c_right <= t_left || t_bottom <= c_top || c_bottom <= t_top)) ||
    flunk "the trends window and the classroom window cover each other"

echo "2. A click in the main window leaves both above it"
read_client_geometry "$main"
xdotool mousemove --window "$main" "$kEmptyX" "$((client_h - kEmptyYFromBottom))" click 1
wait_for "$kSignLimit" "input focus in the main window" has_focus "$main"
for side in "$trends" "$classroom"; do
    stacked_above "$side" || flunk "window $side is stacked below the main window after a click"
done
note "both stacked above the main window, which has the focus"

echo "3. F3 and F2 hide them; F2 and F3 show them again where they were"
xdotool key F3
await_gone "$kClassroom" "$kSignLimit"
focus "$main"
xdotool key F2
await_gone "$kTrends" "$kSignLimit"
focus "$main"
xdotool key F2
await_window "$kTrends" trends
focus "$main"
xdotool key F3
await_window "$kClassroom" classroom
before=$placed
placed=""
wait_for "$kSignLimit" "settled frames" settled_frames
[[ $placed == "$before" ]] || flunk "shown again, the windows stand at $placed, not at $before"
note "shown again where they were"

echo "4. Alt+F4 ends the program"
window=$main
close_window
e2e_end

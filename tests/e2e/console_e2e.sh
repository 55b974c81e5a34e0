#!/usr/bin/env bash
# The trends window as the teacher's console, in a real X server (Xvfb, with openbox managing the
# windows), driven by real keys and checked on screenshots and on the recordings it leaves:
#   1. mirl005 --trends --record: the console stands beside the main window, within the screen,
#      its title bar showing, over neither the main window's title bar nor its controls; its
#      recording line is there, and stays above the main window and counts a change made there;
#   2. Reset (Alt+R) starts again: the first file ends, the second begins;
#   3. Step (Alt+S), three times from a paused start: the status line shows each step at once;
#   4. Open scenario (Alt+O), a file typed into its dialog: the paused session's file ends after
#      exactly the three steps, the next begins with the opened scenario's title and texts;
#   5. a change, then Alt+F4: status 0, and every file, replayed by mirl-sim --check-end, ends
#      identical to its [end].
#
# Usage: console_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>
#   Screenshots, recordings and the program's output are left in the artefact folder on failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

# The controls' right edge in the main window's client area at zoom 1: the edits end at
# 112 + 49, the captions left of them.
readonly kControlsRight=161
# The console's recording line, the bottom of its client area.
readonly kLineHeight=18
# How long any one thing may take to show, s.
readonly kSignLimit=20

app=${1:?usage: console_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>}
sim=${2:?missing mirl-sim}
picture=${3:?missing picture}
e2e_begin "${4:?missing artefact folder}" import convert compare
e2e_inputs picture app sim
main="" trends="" dialog="" run="$work/run"

e2e_keep() { cp "$run"/*.toml "$artefacts"/ 2>/dev/null; }

# status_shot <name>: the main window's status line.
status_shot() {
    read_client_geometry "$main"
    import -window "$main" -crop \
        "${kStatusWidth}x${kStatusHeight}+0+$((client_h - kStatusTopFromBottom))" +repage \
        "$work/$1.png" || fail "import cannot take a screenshot"
}

# line_shot <name>: the console's recording line.
line_shot() {
    read_client_geometry "$trends"
    import -window "$trends" -crop "300x${kLineHeight}+0+$((client_h - kLineHeight))" +repage \
        "$work/$1.png" || fail "import cannot take a screenshot"
}

# inked <name>: the image holds dark pixels, such as a text's.
inked() {
    local darkest
    darkest=$(convert "$work/$1.png" -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null)
    awk -v v="${darkest:-1}" 'BEGIN { exit !(v < 0.3) }'
}

has_end() { grep -q '^\[end\]$' "$1" 2>/dev/null; }
end_ticks() { awk '/^\[end\]$/ { end = 1 } end && $1 == "ticks" { print $3 }' "$1"; }
has_changes() { (($(grep -c '^\[\[change\]\]$' "$1" 2>/dev/null) >= $2)); }

# check_replay <file>: mirl-sim replays the recording and finds its end identical.
check_replay() {
    local out status=0
    out=$("$sim" --scenario "$1" --check-end 2>&1) || status=$?
    if ((status == 0)); then
        note "$(basename "$1"): $out"
    else
        flunk "mirl-sim --scenario $(basename "$1") --check-end exits $status: $out"
    fi
}

mkdir -p "$run" && cp "$picture" "$run/Mirl004a.bmp"
cat >"$run/lesson.toml" <<'EOF'
title = "A lesson opened in class"
description = "The plant aims at a larger inventory"

[controls]
SrefVm = "900"
EOF
launch "$run" --trends --record class.toml

echo "1. The console beside the main window; its recording line counts a change"
await_window Mirl005 main
await_window "$kTrendsTitle" trends
wait_for "$kSignLimit" "frame around the console" framed "$trends"
read_client_geometry "$main"
main_x=$client_x main_y=$client_y
read_client_geometry "$trends"
read -r -a e <<<"$(extents "$trends")"
frame_left=$((client_x - e[0])) frame_top=$((client_y - e[2]))
frame_right=$((client_x + client_w + e[1])) frame_bottom=$((client_y + client_h + e[3]))
note "the main window's client area starts at $main_x,$main_y; the console's frame is" \
    "$((frame_right - frame_left))x$((frame_bottom - frame_top))+$frame_left+$frame_top"
((frame_left >= 0 && frame_top >= 0 && frame_right <= screen_width &&
    frame_bottom <= screen_height)) || flunk "the console is not within the screen"
((frame_top >= main_y)) || flunk "the console's frame (top $frame_top) covers the main window's" \
    "title bar (its client area starts at $main_y)"
((frame_left >= main_x + kControlsRight)) || flunk "the console's frame (left $frame_left)" \
    "covers the main window's controls (they end at $((main_x + kControlsRight)))"

line_shot line
inked line || flunk "the console shows no recording line"
focus "$main"
xdotool key Up # Sw, the control with the focus: one change
within "$kSignLimit" changed_from line line_shot ||
    flunk "the recording line did not count the change within $kSignLimit s"
wait_for "$kSignLimit" "change in class.toml" has_changes "$run/class.toml" 1
inked line-now || flunk "with the main window active the console's recording line is hidden"
note "the recording line counted the change, the main window active beneath it"

echo "2. Reset starts the session again in a second file"
focus "$trends"
xdotool key alt+r
wait_for "$kSignLimit" "[end] in class.toml" has_end "$run/class.toml"
wait_for "$kSignLimit" "class-2.toml" test -s "$run/class-2.toml"
note "class.toml ended after $(end_ticks "$run/class.toml") ticks; class-2.toml began"

echo "3. Step shows every step at once"
# Paused, then started again at tick 0: the steps are the whole of the third session.
xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1
focus "$trends"
xdotool key alt+r
wait_for "$kSignLimit" "class-3.toml" test -s "$run/class-3.toml"
status_shot step
for step in 1 2 3; do
    focus "$trends"
    xdotool key alt+s
    within "$kSignLimit" changed_from step status_shot ||
        flunk "the status line did not show step $step within $kSignLimit s"
    mv "$work/step-now.png" "$work/step.png"
    note "step $step shown"
done

echo "4. Open scenario, from its dialog"
focus "$trends"
xdotool key alt+o
await_window "Open scenario" dialog
focus "$dialog"
xdotool type --delay 20 "$run/lesson.toml"
xdotool key Return
wait_for "$kSignLimit" "[end] in class-3.toml" has_end "$run/class-3.toml"
ticks=$(end_ticks "$run/class-3.toml")
((ticks == 3)) || flunk "the paused session ended after $ticks ticks, not the 3 steps"
wait_for "$kSignLimit" "class-4.toml" test -s "$run/class-4.toml"
grep -q '^title = "A lesson opened in class"$' "$run/class-4.toml" ||
    flunk "class-4.toml does not start with the opened scenario's title"
grep -q '^SrefVm *= "900"$' "$run/class-4.toml" ||
    flunk "class-4.toml does not hold the opened scenario's texts"
note "the opened scenario starts class-4.toml"

echo "5. A change, Alt+F4, and every file replays to its end"
xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1 # resume
focus "$main"
xdotool key Up
wait_for "$kSignLimit" "change in class-4.toml" has_changes "$run/class-4.toml" 1
window=$main
close_window
for file in class.toml class-2.toml class-3.toml class-4.toml; do
    has_end "$run/$file" || flunk "$file has no [end]"
    check_replay "$run/$file"
done
e2e_end

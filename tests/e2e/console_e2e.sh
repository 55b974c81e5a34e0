#!/usr/bin/env bash
# The trends window as the teacher's console, in a real X server (Xvfb, with openbox managing the
# windows), driven by real keys and checked on screenshots and on the recordings it leaves:
#   1. mirl005 --trends --record: the console stands beside the main window, within the screen,
#      its title bar showing, over neither the main window's title bar nor its controls; its
#      recording line is there, and stays above the main window and counts a change made there;
#   2. Reset (Alt+R) pauses nothing and starts again: the first file ends, the second begins;
#   3. Step (Alt+S), three times from a paused start: the status line shows each step at once;
#   4. Open scenario (Alt+O), a file typed into its dialog: the second file ends after exactly the
#      three steps, the third begins with the opened scenario's title;
#   5. a change, then Alt+F4: status 0, and every file, replayed by mirl-sim --check-end, ends
#      identical to its [end].
#
# Usage: console_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>
#   Screenshots, recordings and the program's output are left in the artefact folder on failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=../../tools/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/virtual_display.sh"

readonly kSkip=77
readonly kTitle="Mirl Trends"
# The screen, and the controls' right edge in the main window's client area (the last caption
# ends left of it, the edits end at 112 + 49) at zoom 1.
readonly kScreenWidth=1280 kScreenHeight=1024 kControlsRight=161
# The status line, in client coordinates from the bottom, and the console's recording line, the
# bottom of its client area.
readonly kStatusWidth=150 kStatusTopFromBottom=25 kStatusHeight=20 kLineHeight=18
# How long any one thing may take to show, ms.
readonly kPatience=20000

app=${1:?usage: console_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>}
sim=${2:?missing mirl-sim}
picture=${3:?missing picture}
artefacts=${4:?missing artefact folder}

for tool in Xvfb openbox xdotool xwininfo xprop import compare convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/install-deps.sh --tests installs it)"
        exit "$kSkip"
    fi
done
for file in "$app" "$sim"; do
    [[ -x $file ]] || { echo "FAIL: $file is not an executable"; exit 1; }
done
[[ -f $picture ]] || { echo "FAIL: no picture at $picture"; exit 1; }
app=$(realpath "$app") sim=$(realpath "$sim") picture=$(realpath "$picture")

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-console-e2e.XXXXXX") || exit 1
rm -rf "$artefacts" && mkdir -p "$artefacts" || exit 1
app_pid="" main="" trends="" failures=0

keep_artefacts() {
    if [[ -n ${DISPLAY:-} ]] && import -window root "$artefacts/at-failure.png" 2>/dev/null; then
        echo "  screenshot: $artefacts/at-failure.png"
    fi
    cp "$work"/*.png "$work"/*.log "$work"/run/*.toml "$artefacts"/ 2>/dev/null
}

cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

note() { echo "  $*"; }

# fail: a fault after which the test cannot go on.
fail() {
    echo "FAIL: $*"
    keep_artefacts
    echo "  artefacts in $artefacts"
    exit 1
}

# flunk: a check that failed; the test goes on and fails at the end. Returns 1.
flunk() {
    echo "FAIL: $*"
    if ((++failures == 1)); then keep_artefacts; fi
    return 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

app_running() {
    [[ -e /proc/$app_pid && $(awk '{print $3}' "/proc/$app_pid/stat" 2>/dev/null) != Z ]]
}

# await <what> <command...>: runs the command every 0.05 s until it succeeds, for kPatience at
# most; fails the test with "<what>" otherwise.
await() {
    local what=$1 limit=$(($(now_ms) + kPatience))
    shift
    until "$@"; do
        app_running || fail "mirl005 ended while waiting for $what"
        (($(now_ms) < limit)) || fail "$what: not within $((kPatience / 1000)) s"
        sleep 0.05
    done
}

# visible_window <title>: the program's visible window with exactly that title, if any.
visible_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# activate <window>
activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# client <window>: "x y width height" of its client area on the screen.
client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                             /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# extents <window>: "left right top bottom" of the frame the window manager put around it.
extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','
}

# framed <window>: the window manager has told the window its frame.
framed() { [[ -n $(extents "$1") ]]; }

# shot <name> <window> <x> <y> <width> <height>: a part of a window's client area as an image.
shot() {
    import -window "$2" -crop "${5}x${6}+${3}+${4}" +repage "$work/$1.png" ||
        fail "import cannot take a screenshot"
}

# status_shot <name>: the main window's status line.
status_shot() {
    local geometry
    read -r -a geometry <<<"$(client "$main")"
    shot "$1" "$main" 0 $((geometry[3] - kStatusTopFromBottom)) "$kStatusWidth" "$kStatusHeight"
}

# line_shot <name>: the console's recording line.
line_shot() {
    local geometry
    read -r -a geometry <<<"$(client "$trends")"
    shot "$1" "$trends" 0 $((geometry[3] - kLineHeight)) 300 "$kLineHeight"
}

# differing <a> <b>: how many pixels of two images of one size differ.
differing() {
    compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | awk '{print int($1)}'
}

# inked <name>: the image holds dark pixels, such as a text's.
inked() {
    local darkest
    darkest=$(convert "$work/$1.png" -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null)
    awk -v v="${darkest:-1}" 'BEGIN { exit !(v < 0.3) }'
}

# changed_from <shooter> <name> <before>: takes the shot again until it differs from <before>.
changed_from() {
    "$1" "$2"
    (($(differing "$3" "$2") > 0))
}

has_end() { grep -q '^\[end\]$' "$1" 2>/dev/null; }
end_ticks() { awk '/^\[end\]$/ { end = 1 } end && $1 == "ticks" { print $3 }' "$1"; }
changes_in() { grep -c '^\[\[change\]\]$' "$1"; }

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

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$work/run" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$picture" "$work/run/Mirl004a.bmp"
cat >"$work/run/lesson.toml" <<'EOF'
title = "A lesson opened in class"
description = "The plant aims at a larger inventory"

[controls]
SrefVm = "900"
EOF
start_virtual_display "$work" "$kScreenWidth" "$kScreenHeight" 2>"$work/x-start.log" ||
    fail "no X server: $(cat "$work/x-start.log")"
note "X server $DISPLAY with openbox"

(
    cd "$work/run" &&
        exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
            -u QT_AUTO_SCREEN_SCALE_FACTOR QT_QPA_PLATFORM=xcb "$app" --trends \
            --record class.toml
) >"$work/mirl005.log" 2>&1 &
app_pid=$!

echo "1. The console beside the main window; its recording line counts a change"
await "the main window" visible_window Mirl005 >/dev/null
await "the console" visible_window "$kTitle" >/dev/null
main=$(visible_window Mirl005) trends=$(visible_window "$kTitle")
await "the console's frame" framed "$trends"
await "the main window's frame" framed "$main"
read -r -a m <<<"$(client "$main")"
read -r -a t <<<"$(client "$trends")"
read -r -a e <<<"$(extents "$trends")"
frame_left=$((t[0] - e[0])) frame_top=$((t[1] - e[2]))
frame_right=$((t[0] + t[2] + e[1])) frame_bottom=$((t[1] + t[3] + e[3]))
note "main client ${m[2]}x${m[3]}+${m[0]}+${m[1]}; console frame" \
    "$((frame_right - frame_left))x$((frame_bottom - frame_top))+$frame_left+$frame_top"
((frame_left >= 0 && frame_top >= 0 && frame_right <= kScreenWidth &&
    frame_bottom <= kScreenHeight)) || flunk "the console is not within the screen"
((frame_top >= m[1])) || flunk "the console's frame (top $frame_top) covers the main window's" \
    "title bar (its client starts at ${m[1]})"
((frame_left >= m[0] + kControlsRight)) || flunk "the console's frame (left $frame_left) covers" \
    "the main window's controls (they end at $((m[0] + kControlsRight)))"

line_shot line-a
inked line-a || flunk "the console shows no recording line"
activate "$main"
xdotool key Up # Sw, the control with the focus: one change
await "the recording line counting the change" changed_from line_shot line-b line-a
await "the change in class.toml" test "$(changes_in "$work/run/class.toml")" -ge 1
inked line-b || flunk "with the main window active the console's recording line is hidden"
note "the recording line changed as the change was recorded, the main window active beneath it"

echo "2. Reset starts the session again in a second file"
activate "$trends"
xdotool key alt+r
await "class.toml's [end]" has_end "$work/run/class.toml"
await "class-2.toml" test -s "$work/run/class-2.toml"
note "class.toml ended after $(end_ticks "$work/run/class.toml") ticks; class-2.toml began"

echo "3. Step shows every step at once"
# Pause first, then start again at tick 0: the steps are then the whole of the second session.
xdotool mousemove --window "$trends" 24 16 click 1
activate "$trends"
xdotool key alt+r
await "class-3.toml" test -s "$work/run/class-3.toml"
status_shot step-0
for step in 1 2 3; do
    activate "$trends"
    xdotool key alt+s
    await "the status line showing step $step" changed_from status_shot "step-$step" \
        "step-$((step - 1))"
    note "step $step shown"
done

echo "4. Open scenario, from its dialog"
activate "$trends"
xdotool key alt+o
await "the open dialog" visible_window "Open scenario" >/dev/null
dialog=$(visible_window "Open scenario")
activate "$dialog"
xdotool type --delay 20 "$work/run/lesson.toml"
xdotool key Return
await "class-3.toml's [end]" has_end "$work/run/class-3.toml"
ticks=$(end_ticks "$work/run/class-3.toml")
((ticks == 3)) || flunk "the paused session ended after $ticks ticks, not the 3 steps"
await "class-4.toml" test -s "$work/run/class-4.toml"
grep -q '^title = "A lesson opened in class"$' "$work/run/class-4.toml" ||
    flunk "class-4.toml does not start with the opened scenario's title"
grep -q '^SrefVm *= "900"$' "$work/run/class-4.toml" ||
    flunk "class-4.toml does not hold the opened scenario's texts"
note "the opened scenario starts class-4.toml"

echo "5. A change, Alt+F4, and every file replays to its end"
xdotool mousemove --window "$trends" 24 16 click 1 # resume
activate "$main"
xdotool key Up
await "the change in class-4.toml" test "$(changes_in "$work/run/class-4.toml")" -ge 1
xdotool key alt+F4
limit=$(($(now_ms) + 5000))
while app_running; do
    (($(now_ms) < limit)) || fail "mirl005 still runs 5 s after Alt+F4"
    sleep 0.05
done
status=0
wait "$app_pid" || status=$?
app_pid=""
((status == 0)) || flunk "mirl005 ended with status $status"
for file in class.toml class-2.toml class-3.toml class-4.toml; do
    has_end "$work/run/$file" || flunk "$file has no [end]"
    check_replay "$work/run/$file"
done

if ((failures > 0)); then
    echo "$failures check(s) failed; artefacts in $artefacts"
    exit 1
fi
echo "PASS"

#!/usr/bin/env bash
# Records live sessions of mirl005 in a real X server (Xvfb, with openbox managing the windows) and
# replays them with the headless runner:
#   1. mirl005 --record: more than twenty changes made with real keystrokes and clicks at
#      irregular moments (digits typed one by one, an out-of-range number left with Tab, the Up
#      and Down keys, an arrow button held until it repeats), then Alt+F4. The recording holds
#      every change and an [end], and `mirl-sim --scenario REC --check-end` finds the replay's
#      end identical to it;
#   2. mirl005 --scenario (changes scheduled in it) --record: the scheduled changes are recorded
#      at their ticks among those typed, and the [end] again passes --check-end.
#
# Usage: record_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>
#   The recordings and the programs' output are left in the artefact folder.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=../../tools/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/virtual_display.sh"

readonly kSkip=77

# Client coordinates of the controls (the window's layout table): the edits' left edge and width,
# and each edit's top.
readonly kEditLeft=112 kEditWidth=49
readonly kSrefVmTop=64 kSUkTop=400

app=${1:?usage: record_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>}
sim=${2:?missing mirl-sim}
picture=${3:?missing picture}
artefacts=${4:?missing artefact folder}

for tool in Xvfb openbox xdotool xwininfo xprop; do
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

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-record-e2e.XXXXXX") || exit 1
rm -rf "$artefacts" && mkdir -p "$artefacts" || exit 1
app_pid="" window="" failures=0

cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_virtual_display
    cp "$work"/*.toml "$work"/*.log "$artefacts"/ 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

note() { echo "  $*"; }

# fail: a fault after which the test cannot go on.
fail() {
    echo "FAIL: $*"
    echo "  recordings and logs in $artefacts"
    exit 1
}

# flunk: a check that failed; the test goes on and fails at the end. Returns 1.
flunk() {
    echo "FAIL: $*"
    ((++failures))
    return 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# --- The program -----------------------------------------------------------------------------------

# launch <name> <arguments...>: starts mirl005 in a folder of its own that holds its picture.
launch() {
    local dir="$work/$1"
    shift
    mkdir -p "$dir" && cp "$picture" "$dir/Mirl004a.bmp"
    (
        cd "$dir" &&
            exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
                -u QT_AUTO_SCREEN_SCALE_FACTOR QT_QPA_PLATFORM=xcb "$app" "$@"
    ) >"$work/mirl005-$(basename "$dir").log" 2>&1 &
    app_pid=$!
}

app_running() { [[ -e /proc/$app_pid && $(awk '{print $3}' "/proc/$app_pid/stat" 2>/dev/null) != Z ]]; }

# await_window: sets `window` to the program's visible main window, and client_x and client_y to
# its client area's place on the screen.
await_window() {
    local limit=$(($(now_ms) + 20000)) id
    window=""
    until [[ -n $window ]]; do
        for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
            [[ $(xdotool getwindowname "$id" 2>/dev/null) == Mirl005 ]] && window=$id
        done
        [[ -n $window ]] && break
        app_running || fail "mirl005 ended before showing its window"
        (($(now_ms) < limit)) || fail "no window \"Mirl005\" within 20 s"
        sleep 0.1
    done
    local info
    info=$(xwininfo -id "$window") || fail "xwininfo cannot read window $window"
    client_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    client_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

# close_window: Alt+F4 through the window manager; the program must end with status 0 within 5 s.
close_window() {
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key alt+F4
    local limit=$(($(now_ms) + 5000)) status=0
    while app_running; do
        (($(now_ms) < limit)) || fail "mirl005 still runs 5 s after Alt+F4"
        sleep 0.05
    done
    wait "$app_pid" || status=$?
    app_pid=""
    if ((status == 0)); then
        note "Alt+F4: mirl005 ended with status 0"
    else
        flunk "mirl005 ended with status $status after Alt+F4"
    fi
}

# --- Input at irregular moments --------------------------------------------------------------------

# Pauses between inputs, in seconds: irregular, so that changes fall at all sorts of ticks, and the
# same on every run.
readonly kPauses=(0.07 0.41 0.13 0.9 0.02 0.26 0.55 0.11 0.33 0.04 0.71 0.18)
pause_index=0
pause() {
    sleep "${kPauses[pause_index % ${#kPauses[@]}]}"
    ((++pause_index))
}

# keys <key>...: each key pressed on its own, after an irregular pause.
keys() {
    local key
    for key in "$@"; do
        pause
        xdotool key --clearmodifiers "$key"
    done
}

# arrow <edit top> <up|down>: the client point of one of an edit's arrow buttons.
arrow() {
    local x=$((client_x + kEditLeft + kEditWidth - 8)) y=$((client_y + $1 + 6))
    [[ $2 == down ]] && y=$((client_y + $1 + 16))
    echo "$x $y"
}

# --- The recording ---------------------------------------------------------------------------------

# changes <file>: the recorded changes, one "tick control text" line each.
changes() {
    awk '/^\[\[change\]\]/ { block = 1; next }
         /^\[/ { block = 0 }
         block && $1 == "tick" { tick = $3 }
         block && $1 == "control" { control = $3 }
         block && $1 == "text" { print tick, control, $3 }' "$1" | tr -d '"'
}

has_end() { grep -q '^\[end\]$' "$1"; }

# check_replay <file>: mirl-sim replays the recording and finds its end identical.
check_replay() {
    local out status=0
    out=$("$sim" --scenario "$1" --check-end 2>&1) || status=$?
    if ((status == 0)); then
        note "$out"
    else
        flunk "mirl-sim --scenario $(basename "$1") --check-end exits $status: $out"
    fi
}

# expect_change <file> <"tick control text" pattern> <what>
expect_change() {
    changes "$1" | grep -Eq "^$2\$" || flunk "$3: no change matching \"$2\" in $(basename "$1")"
}

# --- The runs --------------------------------------------------------------------------------------

record_by_hand() {
    echo "Run 1: mirl005 --record, changed by hand"
    local rec="$work/by-hand.toml"
    launch by-hand --record "$rec"
    await_window
    sleep 0.5

    # The focus starts in Sw; two Tabs reach SrefVm with its text selected.
    keys Tab Tab 7 5 0 # 7, 75, 750
    keys Up Up Down    # 850, 950, 850
    keys Tab 2 5 0     # SgainVm: 2, 25, 250 (beyond its maximum of 100)
    keys Tab           # the leave rule: 100
    keys 3 0 0 0       # SrefRm: 3, 30, 300, 3000
    keys BackSpace     # 300

    # SrefVm's up arrow held for 1.3 s: it steps at once, then repeats every 0.1 s after 0.4 s.
    local point
    read -r -a point <<<"$(arrow "$kSrefVmTop" up)"
    pause
    xdotool mousemove --sync "${point[0]}" "${point[1]}" mousedown 1
    sleep 1.3
    xdotool mouseup 1

    # Three clicks on SUk's down arrow, and Down in it.
    read -r -a point <<<"$(arrow "$kSUkTop" down)"
    local clicks
    for ((clicks = 0; clicks < 3; ++clicks)); do
        pause
        xdotool mousemove --sync "${point[0]}" "${point[1]}" click 1
    done
    keys Down
    pause
    close_window

    [[ -s $rec ]] || fail "no recording in $rec"
    local count
    count=$(changes "$rec" | wc -l)
    if ((count >= 20)); then
        note "$count changes recorded"
    else
        flunk "only $count changes recorded"
    fi
    if has_end "$rec"; then
        note "[end] after $(awk '$1 == "ticks" { print $3 }' "$rec") ticks"
    else
        flunk "no [end] in the recording"
    fi
    expect_change "$rec" "[0-9]+ SrefVm 750" "digits typed one by one"
    expect_change "$rec" "[0-9]+ SrefVm 950" "the Up key"
    expect_change "$rec" "[0-9]+ SgainVm 250" "an out-of-range number"
    expect_change "$rec" "[0-9]+ SgainVm 100" "the leave rule"
    expect_change "$rec" "[0-9]+ SrefRm 300" "Backspace"
    local held
    held=$(changes "$rec" | awk '$2 == "SrefVm"' | wc -l)
    # Six changes typed and stepped, the rest from the held arrow.
    if ((held >= 6 + 5)); then
        note "SrefVm changed $held times, the held arrow repeating"
    else
        flunk "SrefVm changed only $held times: the held arrow did not repeat"
    fi
    expect_change "$rec" "[0-9]+ SUk 20" "clicks on an arrow button"
    expect_change "$rec" "[0-9]+ SUk 10" "the Down key"
    check_replay "$rec"
}

record_a_scenario() {
    echo "Run 2: mirl005 --scenario with changes scheduled in it, and --record"
    local scenario="$work/scheduled.toml" rec="$work/scheduled-run.toml"
    cat >"$scenario" <<'EOF'
title = "Scheduled changes"

[controls]
SrefVm = "800"
SgainRm = "70"

[start]
Rw = 1500.0

[[change]]
tick    = 150
control = "SgainVm"
text    = "45"

[[change]]
tick    = 700
control = "SrefRm"
text    = "2500"

[[change]]
tick    = 700
control = "SrefRm"
text    = "2500"

[[change]]
tick    = 1800
control = "SUk"
text    = "120"
EOF
    launch scheduled --scenario "$scenario" --record "$rec"
    await_window
    keys Tab Tab 9 # SrefVm: 9
    local limit=$(($(now_ms) + 20000))
    until (($(changes "$rec" | awk '$2 == "SUk"' | wc -l) >= 1)); do
        (($(now_ms) < limit)) || fail "the change scheduled at tick 1800 was not made within 20 s"
        sleep 0.1
    done
    keys Up
    pause
    close_window

    [[ -s $rec ]] || fail "no recording in $rec"
    grep -q '^title = "Scheduled changes"$' "$rec" || flunk "the scenario's title is not kept"
    grep -q '^SrefVm *= "800"$' "$rec" || flunk "the scenario's SrefVm text is not the start's"
    grep -q '^Rw *= 1500.0$' "$rec" || flunk "the scenario's [start] is not kept"
    expect_change "$rec" "150 SgainVm 45" "the change scheduled at tick 150"
    (($(changes "$rec" | grep -c '^700 SrefRm 2500$') == 2)) ||
        flunk "the two changes scheduled at tick 700 are not both recorded"
    expect_change "$rec" "1800 SUk 120" "the change scheduled at tick 1800"
    expect_change "$rec" "[0-9]+ SrefVm 9" "a digit typed"
    note "recorded: $(changes "$rec" | tr '\n' ';')"
    has_end "$rec" || flunk "no [end] in the recording"
    check_replay "$rec"
}

if ! "$sim" --help 2>/dev/null | grep -q -- '--check-end'; then
    fail "$sim has no --check-end option"
fi
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
start_virtual_display "$work" 1280 1024 2>"$work/x-start.log" ||
    fail "no X server: $(cat "$work/x-start.log")"
note "X server $DISPLAY with openbox"
record_by_hand
record_a_scenario
if ((failures > 0)); then
    echo "FAILED: $failures checks (recordings and logs in $artefacts)"
    exit 1
fi
echo "PASS (recordings in $artefacts)"

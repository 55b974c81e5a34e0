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

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

# Client coordinates of the controls (the window's layout table): the edits' left edge and width,
# and each edit's top.
readonly kEditLeft=112 kEditWidth=49
readonly kSrefVmTop=64 kSUkTop=400

app=${1:?usage: record_e2e.sh <mirl005> <mirl-sim> <picture.bmp> <artefact folder>}
sim=${2:?missing mirl-sim}
picture=${3:?missing picture}
e2e_begin "${4:?missing artefact folder}"
e2e_inputs picture app sim

# The recordings and the programs' output stay for a look, whatever the outcome.
e2e_keep() { cp "$work"/*.toml "$work"/*.log "$artefacts"/ 2>/dev/null; }

# open_window <name> <arguments...>: mirl005 in a folder of its own that holds its picture; sets
# `window` to its main window, client_x and client_y to its client area's place on the screen,
# and waits until it has the input focus.
open_window() {
    local dir="$work/$1"
    shift
    mkdir -p "$dir" && cp "$picture" "$dir/Mirl004a.bmp"
    launch "$dir" "$@"
    await_window Mirl005
    read_client_geometry "$window"
    focus "$window"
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

# changes_of <file> <control>: how many changes of the control the recording holds.
changes_of() { changes "$1" | awk -v control="$2" '$2 == control' | wc -l; }

# recorded_at_least <file> <control> <count>: the recording holds that many changes of it.
recorded_at_least() { (($(changes_of "$1" "$2") >= $3)); }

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
    open_window by-hand --record "$rec"

    # The focus starts in Sw; two Tabs reach SrefVm with its text selected.
    keys Tab Tab 7 5 0 # 7, 75, 750
    keys Up Up Down    # 850, 950, 850
    keys Tab 2 5 0     # SgainVm: 2, 25, 250 (beyond its maximum of 100)
    keys Tab           # the leave rule: 100
    keys 3 0 0 0       # SrefRm: 3, 30, 300, 3000
    keys BackSpace     # 300

    # SrefVm's up arrow held down: it steps at once, then repeats (every 0.1 s after 0.4 s). It is
    # let go once the recording holds the step and five repeats.
    local point before
    read -r -a point <<<"$(arrow "$kSrefVmTop" up)"
    pause
    before=$(changes_of "$rec" SrefVm)
    xdotool mousemove --sync "${point[0]}" "${point[1]}" mousedown 1
    wait_for 20 "five repeats of the held arrow in the recording" \
        recorded_at_least "$rec" SrefVm $((before + 6))
    xdotool mouseup 1

    # Three clicks on SUk's down arrow, and Down in it. (A move to where the pointer is already
    # would wait for a motion that never comes: it moves once.)
    read -r -a point <<<"$(arrow "$kSUkTop" down)"
    xdotool mousemove --sync "${point[0]}" "${point[1]}"
    local clicks
    for ((clicks = 0; clicks < 3; ++clicks)); do
        pause
        xdotool click 1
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
    held=$(changes_of "$rec" SrefVm)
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
    open_window scheduled --scenario "$scenario" --record "$rec"
    keys Tab Tab 9 # SrefVm: 9
    wait_for 20 "change scheduled at tick 1800 made" recorded_at_least "$rec" SUk 1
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
record_by_hand
record_a_scenario
e2e_end

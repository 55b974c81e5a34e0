#!/usr/bin/env bash
# The trends window's live comparison in a real X server (Xvfb, with openbox managing the
# windows), driven by real keys and checked on screenshots of the trends window:
#   1. mirl005 --trends: the charts draw the live lines, and nothing in the comparison's pale
#      colours;
#   2. Compare with... opens its dialog, a scenario's file typed into it: the pale lines of that
#      run appear behind the live ones;
#   3. Clear comparison: the pale lines go again;
#   4. Alt+F4 on the main window ends the program with status 0.
#
# The tool bar's buttons are reached from Pause, its first (at a fixed place), by Tab, in the
# order the tool bar lays them out: Pause, Step, the pace, the span, Open scenario..., Reset,
# Save picture..., Export CSV..., Save scenario..., Compare with..., Clear comparison.
#
# Usage: compare_e2e.sh <mirl005> <picture.bmp> <artefact folder>
#   Screenshots and the program's output are left in the artefact folder on failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

# Tabs from Pause to Compare with... and to Clear comparison.
readonly kTabsToCompare=9 kTabsToClear=10
# A pale line is its gauge's colour taken 60% of the way to white: the maroon of the inventories,
# the green of the reserves and the blue of the time worked, which no live line or grid shares
# (the live lines are drawn without smoothing, so no edge of theirs blends into these).
readonly kPaleColours=("rgb(204,153,153)" "rgb(153,204,153)" "rgb(153,153,255)")
# Pixels of the pale colours that show a comparison drawn: its lines span the charts' width.
readonly kPaleShown=200
# How long any one thing may take to show, s.
readonly kSignLimit=20

app=${1:?usage: compare_e2e.sh <mirl005> <picture.bmp> <artefact folder>}
picture=${2:?missing picture}
e2e_begin "${3:?missing artefact folder}" import convert compare
e2e_inputs picture app
main="" trends="" dialog="" run="$work/run"

# trends_shot <name>: the trends window as an image.
trends_shot() {
    import -window "$trends" "$work/$1.png" || fail "import cannot take a screenshot of the trends"
}

# pale_pixels <name>: how many pixels of the image are of the pale colours.
pale_pixels() {
    local colour total=0 count
    for colour in "${kPaleColours[@]}"; do
        count=$(convert "$work/$1.png" -fill black +opaque "$colour" -fill white -opaque "$colour" \
            -format '%[fx:int(mean*w*h+0.5)]' info:) || fail "convert cannot read $1.png"
        total=$((total + count))
    done
    echo "$total"
}

# pale_shown / pale_gone: a new screenshot of the trends window shows the comparison, or not.
pale_shown() {
    trends_shot compared
    (($(pale_pixels compared) >= kPaleShown))
}
pale_gone() {
    trends_shot cleared
    (($(pale_pixels cleared) == 0))
}

# press_from_pause <tabs>: gives Pause the focus (clicked twice, so the market runs on), then
# moves it on by that many Tabs and presses the button it lands on.
press_from_pause() {
    focus "$trends"
    xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1 click 1
    xdotool key --delay 20 --repeat "$1" Tab
    xdotool key space
}

mkdir -p "$run" && cp "$picture" "$run/Mirl004a.bmp"
cat >"$run/baseline.toml" <<'EOF'
title = "The plant aims higher"

[controls]
SrefVm = "900"
EOF
launch "$run" --trends

echo "1. The live lines, and nothing pale"
await_window Mirl005 main
await_window "$kTrendsTitle" trends
trends_shot first
within "$kSignLimit" changed_from first trends_shot ||
    fail "the trends window drew nothing new within $kSignLimit s"
pale=$(pale_pixels first-now)
((pale == 0)) || flunk "$pale pixels of the pale colours before any comparison"
note "the charts move, with no pixel of the comparison's colours"

echo "2. Compare with... draws the compared run pale"
press_from_pause "$kTabsToCompare"
await_window "Compare with" dialog
focus "$dialog"
xdotool type --delay 20 "$run/baseline.toml"
xdotool key Return
await_gone "Compare with" "$kSignLimit"
if within "$kSignLimit" pale_shown; then
    note "$(pale_pixels compared) pixels of the pale colours"
else
    flunk "no pale lines within $kSignLimit s of comparing ($(pale_pixels compared) pixels)"
fi

echo "3. Clear comparison takes them away"
press_from_pause "$kTabsToClear"
if within "$kSignLimit" pale_gone; then
    note "no pixel of the pale colours is left"
else
    flunk "the pale lines stay $kSignLimit s after Clear comparison" \
        "($(pale_pixels cleared) pixels)"
fi

echo "4. Alt+F4 on the main window ends the program"
window=$main
close_window
e2e_end

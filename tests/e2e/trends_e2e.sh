#!/usr/bin/env bash
# The trends window of mirl005 in a real X server (Xvfb, with openbox managing the windows), driven
# by real keys and clicks and checked on screenshots and on the session's recording:
#   1. F2 in the main window opens a second top-level window, "Mirl Trends";
#   2. its lines move: a screenshot of its charts soon differs from the first, and so does one of
#      the main window's status line (the simulated days);
#   3. Pause (the tool bar's first button) stops the market: the status line settles, and two
#      changes typed into a control afterwards are recorded for the same tick, with the status
#      line and the charts as they were; the program waits for input meanwhile, using next to no
#      processor time;
#   4. Resume (the same button) starts it again: the status line moves once more;
#   5. F2 closes the trends window and the program goes on; Alt+F4 on the main window ends it with
#      status 0.
#
# Usage: trends_e2e.sh <mirl005> <picture.bmp> <artefact folder>
#   Screenshots, the recording and the program's output are left in the artefact folder on
#   failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

# How long the market may take to show that it moves, or that it stands still.
readonly kSignLimit=10

app=${1:?usage: trends_e2e.sh <mirl005> <picture.bmp> <artefact folder>}
picture=${2:?missing picture}
e2e_begin "${3:?missing artefact folder}" import convert compare
e2e_inputs picture app
main="" trends="" recording="$work/session.toml"

# status_shot <name>: the main window's status line as an image.
status_shot() {
    read_client_geometry "$main"
    import -window root -crop \
        "${kStatusWidth}x${kStatusHeight}+$client_x+$((client_y + client_h - kStatusTopFromBottom))" \
        +repage "$work/$1.png" || fail "import cannot take a screenshot"
}

# The line under the charts that counts the recording's changes, left out of the trends' shots.
readonly kRecordingLineHeight=30

# trends_shot <name>: the trends window as an image, but for its recording line.
trends_shot() {
    read_client_geometry "$trends"
    import -window "$trends" -crop "${client_w}x$((client_h - kRecordingLineHeight))+0+0" +repage \
        "$work/$1.png" || fail "import cannot take a screenshot of the trends"
}

# cpu_ticks: the program's processor time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }

# recorded_ticks: the tick of each change recorded so far, one a line.
recorded_ticks() { awk '/^\[\[change\]\]/ { block = 1 } block && $1 == "tick" { print $3 }' \
    "$recording"; }

# changes_recorded <count>: the recording holds that many changes.
changes_recorded() { (($(recorded_ticks | wc -l) >= $1)); }

mkdir -p "$work/run" && cp "$picture" "$work/run/Mirl004a.bmp"
launch "$work/run" --record "$recording"

echo "1. F2 opens the trends window"
await_window Mirl005 main
focus "$main"
window_titled "$kTrendsTitle" >/dev/null && flunk "\"$kTrendsTitle\" is open before F2"
xdotool key F2
await_window "$kTrendsTitle" trends
[[ $trends != "$main" ]] || flunk "the trends are not in a window of their own"
note "\"$kTrendsTitle\" is window $trends, the main window $main"

echo "2. The lines move, and so do the days"
trends_shot trends-a
status_shot status-a
if within "$kSignLimit" changed_from trends-a trends_shot; then
    note "$(differing trends-a trends-a-now) pixels of the charts changed"
else
    flunk "the charts did not change in $kSignLimit s"
fi
if within "$kSignLimit" changed_from status-a status_shot; then
    note "the status line changed ($(differing status-a status-a-now) pixels)"
else
    flunk "the status line did not change in $kSignLimit s"
fi

echo "3. Pause stops the market; the program waits for input"
xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1
await_settled "$kSignLimit" paused status_shot ||
    fail "the status line did not stand still within $kSignLimit s of Pause"
paused_at=$(now_ms)
cpu_before=$(cpu_ticks)
trends_shot paused-trends-a
# Two changes typed while paused, each waited for in the recording: the program took both, and
# no tick came between them.
focus "$main"
xdotool key Up
wait_for "$kSignLimit" "change recorded while paused" changes_recorded 1
xdotool key Down
wait_for "$kSignLimit" "second change recorded while paused" changes_recorded 2
status_shot paused-later
# The trends window, raised again, shows its charts as they were.
focus "$trends"
await_settled "$kSignLimit" paused-trends-b trends_shot ||
    flunk "the trends window did not settle within $kSignLimit s of being raised"
cpu_after=$(cpu_ticks)
paused_ms=$(($(now_ms) - paused_at))
mapfile -t ticks < <(recorded_ticks)
if [[ ${ticks[0]} == "${ticks[1]}" ]]; then
    note "two changes typed while paused both come before tick ${ticks[0]}"
else
    flunk "paused, the changes came before ticks ${ticks[0]} and ${ticks[1]}: the market moved"
fi
held=$(differing paused paused-later)
if ((held == 0)); then
    note "the status line held still while the program took two changes"
else
    flunk "paused, the status line changed ($held pixels)"
fi
held=$(differing paused-trends-a paused-trends-b)
if ((held == 0)); then
    note "the charts held still"
else
    flunk "paused, the charts changed ($held pixels)"
fi
# Clock ticks are hundredths of a second: a busy loop would use about as many as went by.
used=$((cpu_after - cpu_before)) elapsed=$((paused_ms / 10))
if ((used * 10 < elapsed * 3)); then
    note "paused, the program used $used clock ticks of processor in $elapsed"
else
    flunk "paused, the program used $used clock ticks of processor in $elapsed (busy waiting?)"
fi

echo "4. Resume goes on"
xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1
if within "$kSignLimit" changed_from paused-later status_shot; then
    note "the status line moves again ($(differing paused-later paused-later-now) pixels)"
else
    flunk "resumed, the status line did not change in $kSignLimit s"
fi

echo "5. F2 closes the trends window; Alt+F4 on the main window ends the program"
focus "$main"
xdotool key F2
await_gone "$kTrendsTitle" 5
app_running || fail "the program ended when the trends window closed"
note "the trends window closed, the program goes on"
status_shot closed
within "$kSignLimit" changed_from closed status_shot ||
    flunk "the market stopped when the trends window closed"

window=$main
close_window
e2e_end

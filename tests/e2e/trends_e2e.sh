#!/usr/bin/env bash
# The trends window of mirl005 in a real X server (Xvfb, with openbox managing the windows), driven
# by real keys and clicks and checked on screenshots:
#   1. F2 in the main window opens a second top-level window, "Mirl Trends";
#   2. its lines move: two screenshots of its charts a second apart differ, and so does the main
#      window's status line (the simulated days);
#   3. Pause (the tool bar's first button) stops the market: two screenshots of the status line a
#      second apart are identical, and so are the charts; the program waits for input meanwhile,
#      using next to no processor time;
#   4. Resume (the same button) starts it again: the status line moves once more;
#   5. F2 closes the trends window and the program goes on; Alt+F4 on the main window ends it with
#      status 0.
#
# Usage: trends_e2e.sh <mirl005> <picture.bmp> <artefact folder>
#   Screenshots and the program's output are left in the artefact folder on failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=../../tools/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/virtual_display.sh"

readonly kSkip=77
readonly kTitle="Mirl Trends"
# The status line: a white box at the bottom left of the main window's client area, its text the
# days and a ratio; the part compared, in client coordinates from the bottom.
readonly kStatusWidth=150 kStatusTopFromBottom=25 kStatusHeight=20
# The Pause/Resume button, the tool bar's first, in the trends window's client coordinates.
readonly kPauseX=24 kPauseY=16

app=${1:?usage: trends_e2e.sh <mirl005> <picture.bmp> <artefact folder>}
picture=${2:?missing picture}
artefacts=${3:?missing artefact folder}

for tool in Xvfb openbox xdotool xwininfo xprop import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/install-deps.sh --tests installs it)"
        exit "$kSkip"
    fi
done
[[ -x $app ]] || { echo "FAIL: $app is not an executable"; exit 1; }
[[ -f $picture ]] || { echo "FAIL: no picture at $picture"; exit 1; }
app=$(realpath "$app") picture=$(realpath "$picture")

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-trends-e2e.XXXXXX") || exit 1
rm -rf "$artefacts" && mkdir -p "$artefacts" || exit 1
app_pid="" main="" trends="" failures=0

cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

note() { echo "  $*"; }

keep_artefacts() {
    if [[ -n ${DISPLAY:-} ]] && import -window root "$artefacts/at-failure.png" 2>/dev/null; then
        echo "  screenshot: $artefacts/at-failure.png"
    fi
    cp "$work"/*.png "$work"/*.log "$artefacts"/ 2>/dev/null
}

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

# await_window <title> <variable>: waits up to 20 s for the window and sets the variable to it.
await_window() {
    local limit=$(($(now_ms) + 20000)) id=""
    until id=$(visible_window "$1"); do
        app_running || fail "mirl005 ended before showing \"$1\""
        (($(now_ms) < limit)) || fail "no window \"$1\" within 20 s"
        sleep 0.1
    done
    printf -v "$2" '%s' "$id"
}

# activate <window>
activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# status_shot <name>: the main window's status line as an image.
status_shot() {
    local info x y h
    info=$(xwininfo -id "$main") || fail "xwininfo cannot read the main window"
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    import -window root -crop "${kStatusWidth}x${kStatusHeight}+$x+$((y + h - kStatusTopFromBottom))" \
        +repage "$work/$1.png" || fail "import cannot take a screenshot"
}

# trends_shot <name>: the trends window as an image.
trends_shot() {
    import -window "$trends" "$work/$1.png" || fail "import cannot take a screenshot of the trends"
}

# differing <a> <b>: how many pixels of two images of one size differ.
differing() {
    compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | awk '{print int($1)}'
}

# cpu_ticks: the program's processor time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }

start_virtual_display "$work" 2>"$work/x-start.log" || fail "no X server: $(cat "$work/x-start.log")"
note "X server $DISPLAY with openbox"

mkdir -p "$work/run" && cp "$picture" "$work/run/Mirl004a.bmp"
(
    cd "$work/run" &&
        exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
            -u QT_AUTO_SCREEN_SCALE_FACTOR QT_QPA_PLATFORM=xcb "$app"
) >"$work/mirl005.log" 2>&1 &
app_pid=$!

echo "1. F2 opens the trends window"
await_window Mirl005 main
sleep 0.5
visible_window "$kTitle" >/dev/null && flunk "\"$kTitle\" is open before F2"
activate "$main"
xdotool key F2
await_window "$kTitle" trends
[[ $trends != "$main" ]] || flunk "the trends are not in a window of their own"
note "\"$kTitle\" is window $trends, the main window $main"
sleep 1

echo "2. The lines move, and so do the days"
trends_shot trends-a
status_shot status-a
sleep 1
trends_shot trends-b
status_shot status-b
moved=$(differing trends-a trends-b)
if ((moved > 0)); then
    note "$moved pixels of the charts changed in a second"
else
    flunk "the charts did not change in a second"
fi
days=$(differing status-a status-b)
if ((days > 0)); then
    note "the status line changed ($days pixels)"
else
    flunk "the status line did not change in a second"
fi

echo "3. Pause stops the market; the program waits for input"
xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1
sleep 0.5
status_shot paused-a
trends_shot paused-trends-a
cpu_before=$(cpu_ticks)
sleep 1
cpu_after=$(cpu_ticks)
status_shot paused-b
trends_shot paused-trends-b
held=$(differing paused-a paused-b)
if ((held == 0)); then
    note "the status line held still for a second"
else
    flunk "paused, the status line changed ($held pixels)"
fi
held=$(differing paused-trends-a paused-trends-b)
if ((held == 0)); then
    note "the charts held still"
else
    flunk "paused, the charts changed ($held pixels)"
fi
used=$((cpu_after - cpu_before))
# A busy loop would use the whole second, 100 clock ticks.
if ((used < 30)); then
    note "paused, the program used $used clock ticks of processor in a second"
else
    flunk "paused, the program used $used clock ticks of processor in a second (busy waiting?)"
fi

echo "4. Resume goes on"
xdotool mousemove --window "$trends" "$kPauseX" "$kPauseY" click 1
sleep 0.5
status_shot resumed-a
sleep 1
status_shot resumed-b
days=$(differing resumed-a resumed-b)
if ((days > 0)); then
    note "the status line moves again ($days pixels)"
else
    flunk "resumed, the status line did not change in a second"
fi

echo "5. F2 closes the trends window; Alt+F4 on the main window ends the program"
activate "$main"
xdotool key F2
limit=$(($(now_ms) + 5000))
while visible_window "$kTitle" >/dev/null; do
    (($(now_ms) < limit)) || { flunk "\"$kTitle\" still open 5 s after F2"; break; }
    sleep 0.1
done
sleep 0.5
if app_running; then
    note "the trends window closed, the program goes on"
else
    fail "the program ended when the trends window closed"
fi
status_shot closed-a
sleep 1
status_shot closed-b
(($(differing closed-a closed-b) > 0)) || flunk "the market stopped when the trends window closed"

activate "$main"
xdotool key alt+F4
limit=$(($(now_ms) + 5000))
while app_running; do
    (($(now_ms) < limit)) || fail "mirl005 still runs 5 s after Alt+F4"
    sleep 0.05
done
status=0
wait "$app_pid" || status=$?
app_pid=""
if ((status == 0)); then
    note "mirl005 ended with status 0"
else
    flunk "mirl005 ended with status $status"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed; artefacts in $artefacts"
    exit 1
fi
echo "PASS"

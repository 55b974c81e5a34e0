# What the end-to-end scripts share, sourced by each of them (and by tools/check-package.sh): a
# virtual X server with a window manager, mirl005 started in a folder of its own, its windows
# found by their titles, screenshots and their pixels, and checks that wait for a sign (a window,
# a screenshot, a file's content) with a deadline, never for a fixed time.
#
#   e2e_begin <artefact folder> <tool>...
#       exits 77 (skipped) when a tool is missing; makes the scratch folder $work and an empty
#       artefact folder; a fresh HOME; cleans up on exit (the program, the X server, $work, after
#       calling `e2e_keep` when the script defines it); starts the X server (E2E_SCREEN, default
#       1280x1024, kept in screen_width and screen_height)
#   e2e_inputs <picture variable> <program variable>...
#       the programs are executables and the picture a file, or the script fails; each variable
#       then holds the absolute path
#   e2e_end                     PASS, or FAILED with the count of failed checks, and the status
#
# Globals the helpers use: app (the program), app_pid, app_log, launched_at, window, work,
# artefacts, failures, client_x/y/w/h, shot, shot_width.

# shellcheck source-path=SCRIPTDIR source=../../tools/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/virtual_display.sh"

readonly kSkip=77
# The picture's place in the main window's client area: left top width height.
readonly kPictureArea=(472 0 329 497)
# The trends window's title, and its Pause/Resume button, the tool bar's first, in its client
# coordinates.
readonly kTrendsTitle="Mirl Trends" kPauseX=24 kPauseY=16
# The status line: the part of it compared, a box at the bottom left of the main window's client
# area, in client coordinates from the bottom.
readonly kStatusWidth=150 kStatusTopFromBottom=25 kStatusHeight=20
app="" app_pid="" app_log="" launched_at=0 window="" work="" artefacts="" failures=0 shot=""
shot_width=0 screen_width=0 screen_height=0
quiet=0 quiet_failures=0

# --- The run ---------------------------------------------------------------------------------------

e2e_begin() {
    artefacts=$1
    shift
    local tool
    for tool in Xvfb openbox xdotool xwininfo xprop "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (tools/install-deps.sh --tests installs it)"
            exit "$kSkip"
        fi
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-e2e.XXXXXX") || exit 1
    rm -rf "$artefacts" && mkdir -p "$artefacts" || exit 1
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    local size=${E2E_SCREEN:-1280x1024}
    screen_width=${size%x*} screen_height=${size#*x}
    start_virtual_display "$work" "$screen_width" "$screen_height" 2>"$work/x-start.log" ||
        fail "no X server: $(cat "$work/x-start.log")"
    note "X server $DISPLAY with openbox"
}

e2e_cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_virtual_display
    if declare -F e2e_keep >/dev/null; then e2e_keep; fi
    [[ -n $work ]] && rm -rf "$work"
}

e2e_inputs() {
    # Named so as not to hide the caller's variables, which are read and set by their names.
    local _e2e_picture=$1 _e2e_name
    shift
    for _e2e_name; do
        [[ -x ${!_e2e_name} ]] || fail "${!_e2e_name} is not an executable"
    done
    [[ -f ${!_e2e_picture} ]] || fail "no picture at ${!_e2e_picture}"
    for _e2e_name in "$@" "$_e2e_picture"; do
        printf -v "$_e2e_name" '%s' "$(realpath "${!_e2e_name}")"
    done
}

e2e_end() {
    if ((failures > 0)); then
        echo "FAILED: $failures checks (artefacts in $artefacts)"
        exit 1
    fi
    echo "PASS (artefacts in $artefacts)"
    exit 0
}

note() { ((quiet)) || echo "  $*"; }

# keep_artefacts: the screen as it is now, the screenshots so far and the logs, for a look.
keep_artefacts() {
    [[ -n $artefacts && -n $work ]] || return 0
    if [[ -n ${DISPLAY:-} ]] && import -window root "$artefacts/at-failure.png" 2>/dev/null; then
        echo "  screenshot: $artefacts/at-failure.png"
    fi
    cp "$work"/*.png "$work"/*.log "$work"/*.toml "$artefacts"/ 2>/dev/null
    return 0
}

# fail: a fault after which the test cannot go on.
fail() {
    echo "FAIL: $*"
    keep_artefacts
    echo "  artefacts in $artefacts"
    exit 1
}

# flunk: a check that failed; the test goes on and fails at the end. Returns 1. While `quiet` is
# set it only counts the failure (see passes_quietly).
flunk() {
    if ((quiet)); then
        ((++quiet_failures))
        return 1
    fi
    echo "FAIL: $*"
    if ((++failures == 1)); then keep_artefacts; fi
    return 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# within <seconds> <command...>: runs the command every 0.1 s until it succeeds; returns 1 if it
# has not succeeded within that time.
within() {
    local limit=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        (($(now_ms) < limit)) || return 1
        sleep 0.1
    done
}

# wait_for <seconds> <what> <command...>: as within, but the test cannot go on without it.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    within "$seconds" "$@" || fail "no $what within $seconds s"
}

# --- The program -----------------------------------------------------------------------------------

# launch <folder> [arguments...]: starts $app with that folder as its current directory, its
# output in $work/mirl005-<folder's name>.log.
launch() {
    local folder=$1
    shift
    app_log="$work/mirl005-$(basename "$folder").log"
    (
        cd "$folder" &&
            exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
                -u QT_AUTO_SCREEN_SCALE_FACTOR QT_QPA_PLATFORM=xcb "$app" "$@"
    ) >"$app_log" 2>&1 &
    app_pid=$!
    launched_at=$(now_ms)
}

app_running() {
    [[ -e /proc/$app_pid && $(awk '{print $3}' "/proc/$app_pid/stat" 2>/dev/null) != Z ]]
}

# window_titled <title>: the program's visible window whose title is exactly that, if any.
window_titled() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# await_window <title> [variable]: waits up to 20 s for the program's window of that title and
# sets the variable (default `window`) to it.
await_window() {
    local limit=$(($(now_ms) + 20000)) id=""
    until id=$(window_titled "$1"); do
        app_running || fail "mirl005 ended before showing the window \"$1\""
        (($(now_ms) < limit)) || fail "no window \"$1\" within 20 s"
        sleep 0.1
    done
    printf -v "${2:-window}" '%s' "$id"
}

# await_gone <title> <seconds>: the program's window of that title is no longer shown.
window_gone() { ! window_titled "$1" >/dev/null; }
await_gone() {
    within "$2" window_gone "$1" || flunk "\"$1\" still shown $2 s on"
}

# activate <window>: gives it the input focus, through the window manager.
activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# has_focus <window>: the window manager has given the window the input focus.
has_focus() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# focus <window>: activates the window and waits until it has the focus.
focus() {
    activate "$1"
    wait_for 5 "input focus in window $1" has_focus "$1"
}

# close_window [limit in ms]: Alt+F4 through the window manager on `window`; the program must be
# gone within the limit (default 5000) and end with status 0.
close_window() {
    local limit_ms=${1:-5000} pressed
    focus "$window"
    pressed=$(now_ms)
    xdotool key alt+F4
    while app_running; do
        (($(now_ms) - pressed <= limit_ms)) ||
            fail "mirl005 still runs $((limit_ms / 1000)) s after Alt+F4"
        sleep 0.02
    done
    local took=$(($(now_ms) - pressed)) status=0
    wait "$app_pid" || status=$?
    app_pid=""
    if ((status == 0)); then
        note "Alt+F4: the program ended after ${took} ms with status 0"
    else
        flunk "mirl005 ended with status $status ${took} ms after Alt+F4"
    fi
}

# extents <window>: "left right top bottom" of the frame the window manager put around it.
extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','; }

# framed <window>: the window manager has told the window its frame.
framed() { [[ -n $(extents "$1") ]]; }

# --- Screenshots and pixels ------------------------------------------------------------------------

# read_client_geometry <window>: sets client_x, client_y, client_w, client_h from its absolute
# geometry.
read_client_geometry() {
    local info
    info=$(xwininfo -id "$1") || fail "xwininfo cannot read window $1"
    client_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    client_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    client_w=$(awk '/Width:/ {print $2}' <<<"$info")
    client_h=$(awk '/Height:/ {print $2}' <<<"$info")
}

# snapshot <name>: a screenshot of the whole screen; `shot` names it for the readers below.
snapshot() {
    shot="$work/$1"
    import -window root "$shot.png" || fail "import cannot take a screenshot"
    convert "$shot.png" -depth 8 "rgb:$shot.rgb" || fail "convert cannot read $shot.png"
    shot_width=$(identify -format '%w' "$shot.png") || fail "identify cannot read $shot.png"
}

# pixel <x> <y>: "r g b" of the client pixel (x, y) in the latest screenshot.
pixel() {
    local offset=$((((client_y + $2) * shot_width + client_x + $1) * 3)) rgb
    read -r -a rgb <<<"$(od -An -tu1 -j "$offset" -N3 "$shot.rgb")"
    echo "${rgb[*]}"
}

# expect_pixel <x> <y> <"r g b"> <what>
expect_pixel() {
    local seen
    seen=$(pixel "$1" "$2")
    [[ $seen == "$3" ]] || flunk "$4: client pixel ($1, $2) is RGB($seen), expected RGB($3)"
}

# different_pixels <x> <y> <w> <h> <reference image>: how many pixels of that client area of the
# latest screenshot differ from the reference image.
different_pixels() {
    convert "$shot.png" -crop "$3x$4+$((client_x + $1))+$((client_y + $2))" +repage \
        "$work/crop.png" || fail "cannot crop the screenshot"
    compare -metric AE "$work/crop.png" "$5" null: 2>&1 | awk '{print int($1)}'
}

# picture_differs <reference image>: how many pixels of the picture area in the latest screenshot
# differ from the reference, the whole picture (client geometry read first).
picture_differs() {
    different_pixels "${kPictureArea[0]}" "${kPictureArea[1]}" "${kPictureArea[2]}" \
        "${kPictureArea[3]}" "$1"
}

# differing <a> <b>: how many pixels of two images of one size in $work differ.
differing() {
    compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | awk '{print int($1)}'
}

# passes_quietly <screenshot name> <checks...>: takes a screenshot and runs the checks on it
# without a word; succeeds when none of them failed. For waiting until the screen shows what the
# checks look for, after which they run once more aloud.
passes_quietly() {
    local name=$1 check
    shift
    snapshot "$name"
    quiet=1 quiet_failures=0
    for check in "$@"; do
        $check
    done
    quiet=0
    ((quiet_failures == 0))
}

# The signs that something drawn has moved on or stands still, for a command `<shoot> <name>`
# that puts an image at $work/<name>.png. Each takes a new image at every try.
#
# changed_from <reference> <shoot>: an image now differs from the reference.
changed_from() {
    "$2" "$1-now"
    (($(differing "$1" "$1-now") > 0))
}
# settled <name> <shoot>: two images in a row are the same; the last one is <name>.
settled() {
    [[ -f $work/$1.png ]] && cp "$work/$1.png" "$work/$1-before.png"
    "$2" "$1"
    [[ -f $work/$1-before.png ]] && (($(differing "$1-before" "$1") == 0))
}
# await_settled <seconds> <name> <shoot>
await_settled() {
    rm -f "$work/$2.png" "$work/$2-before.png"
    within "$1" settled "$2" "$3"
}

#!/usr/bin/env bash
# Runs mirl005 in a real X server (Xvfb, with openbox managing the windows) and checks it from the
# outside, with real pointer and key events and screenshots:
#   1. with the picture beside it: the window is maximised, the picture, a spin edit, the plant's
#      inventory gauge with its reference tick and the status line are where they belong; Tab
#      reaches SrefVm; a click on its up arrow makes it 600 and moves the tick; a double click on
#      the title bar restores the window, whose frame then measures 569 x 431 at (221, 141);
#      Alt+F4 ends the program at once with status 0;
#   2. without the picture: a message box "mirl005" saying "Cannot open file Mirl004a.bmp." comes
#      before the main window; once it is confirmed the window comes, with a white picture area.
#
# Usage: window_e2e.sh <mirl005> <picture.bmp> <clipboard-text> <artefact folder>
#   clipboard-text prints the X clipboard's text; it reads what the program copied with Ctrl+C.
#   The screenshots are left in the artefact folder, on failure with the program's output too.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

# Client coordinates of the things looked at (the window's layout and the dashboard's geometry).
readonly kPicture=("${kPictureArea[@]}") # left top width height
readonly kEditLeft=112 kEditWidth=49
readonly kSrefVmTop=64
readonly kGaugeLeft=231    # x0 of the panels
readonly kPlantBarTop=22   # Sw top 16 + 6: the bar of the plant's inventory row
readonly kScaleVm20=20     # 1 / 0.05: reference units per pixel of the plant's inventory gauge
readonly kMaroon="128 0 0" kBlack="0 0 0" kWhite="255 255 255" kBackdrop="200 200 200"
# The window's outer bounds, frame included, when it is not maximised: left top width height.
readonly kRestored=(221 141 569 431)
# How long Alt+F4 may take to end the program: at once, with room for a slow, busy machine.
readonly kCloseLimitMs=5000

app=${1:?usage: window_e2e.sh <mirl005> <picture.bmp> <clipboard-text> <artefact folder>}
picture=${2:?missing picture}
clipboard_text=${3:?missing clipboard-text}
e2e_begin "${4:?missing artefact folder}" import convert compare identify od
e2e_inputs picture app clipboard_text
copied=""

# The window manager's frame around the window $1: the ancestor of the window that is a child of
# the root window.
frame_window() {
    local id=$1 tree parent root
    while tree=$(xwininfo -tree -id "$id" 2>/dev/null); do
        parent=$(awk '/Parent window id:/ {print $4}' <<<"$tree")
        root=$(awk '/Root window id:/ {print $4}' <<<"$tree")
        [[ -n $parent && -n $root ]] || return 1
        if [[ $parent == "$root" ]]; then
            echo "$id"
            return 0
        fi
        id=$parent
    done
    return 1
}

# count_dark <x> <y> <w> <h>: pixels of that client area darker than mid-grey (text).
count_dark() {
    convert "$shot.png" -crop "$3x$4+$((client_x + $1))+$((client_y + $2))" +repage \
        -colorspace Gray -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}

# copy_and_read <pattern> <keys...>: presses the keys, which should copy something, and sets
# `copied` to the clipboard's text once it matches the pattern, or after 3 s to what it holds
# then. (The program takes the keys at its next pump; on a busy machine that can take a while,
# and until then the clipboard holds the previous text.)
clipboard_matches() {
    copied=$(timeout 10 env QT_QPA_PLATFORM=xcb "$clipboard_text" 2>/dev/null)
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $copied == $1 ]]
}
copy_and_read() {
    local pattern=$1
    shift
    xdotool key --clearmodifiers "$@"
    within 3 clipboard_matches "$pattern"
}

# --- Checks ----------------------------------------------------------------------------------------

check_maximised() {
    local state extents workarea
    state=$(xprop -id "$window" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
        flunk "the window is not maximised ($state)" || return
    read -r -a extents <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -dc '0-9 ')"
    read -r -a workarea <<<"$(xprop -root _NET_WORKAREA | tr -dc '0-9 ')"
    ((${#extents[@]} == 4 && ${#workarea[@]} >= 4)) || fail "no frame extents or work area"
    local left=${extents[0]} right=${extents[1]} top=${extents[2]} bottom=${extents[3]}
    ((client_x - left == workarea[0] && client_y - top == workarea[1] &&
        client_w + left + right == workarea[2] && client_h + top + bottom == workarea[3])) ||
        flunk "the frame (client ${client_w}x${client_h}+${client_x}+${client_y}, borders" \
            "$left $right $top $bottom) does not cover the work area ${workarea[*]:0:4}" || return
    note "maximised: client ${client_w}x${client_h} at (${client_x}, ${client_y})"
}

# check_picture_area <reference image of the whole 329 x 497 area> <what>
# The backdrop is part of the drawing beneath the controls, so the picture shows whole however
# far the backdrop reaches; just left of it the backdrop is grey where it reaches that far.
check_picture_area() {
    local differ
    differ=$(different_pixels "${kPicture[0]}" "${kPicture[1]}" "${kPicture[2]}" "${kPicture[3]}" "$1")
    if [[ $differ == 0 ]]; then
        note "$2: x ${kPicture[0]}..$((kPicture[0] + kPicture[2] - 1)) as expected"
    else
        flunk "$2: $differ pixels of x ${kPicture[0]}..$((kPicture[0] + kPicture[2] - 1))" \
            "differ from the expected"
    fi
    if ((client_w / 2 > kPicture[0])); then
        expect_pixel $((kPicture[0] - 5)) $((kPicture[3] + 10)) "$kBackdrop" \
            "the backdrop (x 153..$((client_w / 2 - 1))) left of and below the picture" &&
            note "the backdrop reaches x $((client_w / 2 - 1)) beneath the picture"
    fi
}

# Sets outer_x, outer_y, outer_w, outer_h from the frame around the window (its borders included)
# and extents to the window manager's frame extents (left right top bottom); fails quietly while
# the window is maximised.
read_restored_geometry() {
    local state frame info border
    state=$(xprop -id "$window" _NET_WM_STATE) || return 1
    [[ $state != *_NET_WM_STATE_MAXIMIZED_* ]] || return 1
    frame=$(frame_window "$window") || return 1
    info=$(xwininfo -id "$frame") || return 1
    border=$(awk '/Border width:/ {print $3}' <<<"$info")
    outer_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    outer_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    outer_w=$(($(awk '/Width:/ {print $2}' <<<"$info") + 2 * border))
    outer_h=$(($(awk '/Height:/ {print $2}' <<<"$info") + 2 * border))
    # The absolute corner is inside the border; the frame's outer corner is the border's.
    outer_x=$((outer_x - border)) outer_y=$((outer_y - border))
    read -r -a extents <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -dc '0-9 ')"
}

restored_at_bounds() {
    read_restored_geometry &&
        ((outer_x == kRestored[0] && outer_y == kRestored[1] && outer_w == kRestored[2] &&
            outer_h == kRestored[3]))
}

# check_restored: a double click on the title bar restores the maximised window; its frame, title
# bar and borders included, then stands at the restored bounds, and the client is that less the
# frame.
check_restored() {
    read_client_geometry "$window"
    local top extents=()
    read -r -a extents <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -dc '0-9 ')"
    top=${extents[2]:-0}
    ((top > 0)) || flunk "the maximised window has no title bar to click (extents ${extents[*]})" ||
        return
    xdotool mousemove --sync $((client_x + client_w / 2)) $((client_y - top / 2)) \
        click --repeat 2 --delay 80 1
    if ! within 5 restored_at_bounds; then
        if read_restored_geometry; then
            flunk "restored, the frame measures ${outer_w}x${outer_h} at ($outer_x, $outer_y)," \
                "expected ${kRestored[2]}x${kRestored[3]} at (${kRestored[0]}, ${kRestored[1]})"
        else
            flunk "a double click on the title bar does not restore the window"
        fi
        return
    fi
    read_client_geometry "$window"
    local left=${extents[0]} right=${extents[1]} bottom=${extents[3]}
    top=${extents[2]}
    ((client_x - left == outer_x && client_y - top == outer_y &&
        client_w + left + right == outer_w && client_h + top + bottom == outer_h)) ||
        flunk "restored, the client ${client_w}x${client_h} at ($client_x, $client_y) with the" \
            "frame extents $left $right $top $bottom does not fill the frame" \
            "${outer_w}x${outer_h} at ($outer_x, $outer_y)" || return
    note "restored: frame ${outer_w}x${outer_h} at ($outer_x, $outer_y)," \
        "client ${client_w}x${client_h} inside borders $left $right $top $bottom"
}

dashboard_drawn() {
    snapshot "$1"
    [[ $(pixel "$kGaugeLeft" "$kPlantBarTop") == "$kMaroon" ]]
}

check_spin_edit() {
    # The edit's white field, with dark text in it, inside the frame at its place.
    local inside_x=$((kEditLeft + 3)) inside_y=$((kSrefVmTop + 4)) white_at
    white_at=$(convert "$shot.png" -crop "30x15+$((client_x + inside_x))+$((client_y + inside_y))" \
        +repage -fill black +opaque white -format '%[fx:int(100*mean+0.5)]' info:)
    ((white_at >= 40)) || flunk "SrefVm: only $white_at% of its field at client ($inside_x," \
        "$inside_y) is white" || return
    (($(count_dark "$inside_x" "$inside_y" 30 15) >= 5)) ||
        flunk "SrefVm: no text in its field" || return
    [[ $(pixel $((kEditLeft - 4)) $((kSrefVmTop + 11))) != "$kWhite" ]] ||
        flunk "SrefVm: white reaches left of its place" || return
    note "SrefVm: field at ($kEditLeft, $kSrefVmTop), $white_at% white, with text"
}

# check_reference_tick <refVm>: the black tick above the plant's inventory bar stands at
# x0 + refVm / 20, over y 17..20.
check_reference_tick() {
    local x=$((kGaugeLeft + $1 / kScaleVm20)) y
    for ((y = kPlantBarTop - 5; y <= kPlantBarTop - 2; ++y)); do
        expect_pixel "$x" "$y" "$kBlack" "reference tick for refVm $1" || return
    done
    note "reference tick for refVm $1 at x $x"
}

check_inventory_bar() {
    local y x
    for ((y = kPlantBarTop; y <= kPlantBarTop + 8; ++y)); do
        expect_pixel "$kGaugeLeft" "$y" "$kMaroon" "plant inventory bar" || return
    done
    for ((x = kGaugeLeft; x < kGaugeLeft + 10; ++x)); do
        expect_pixel "$x" "$kPlantBarTop" "$kMaroon" "plant inventory bar" || return
    done
    note "plant inventory bar at x $kGaugeLeft, y $kPlantBarTop..$((kPlantBarTop + 8))"
}

check_status_line() {
    local top=$((client_h - 25)) bottom=$((client_h - 6))
    expect_pixel 0 "$top" "$kWhite" "status line's top-left corner" || return
    expect_pixel 0 "$bottom" "$kWhite" "status line's bottom-left corner" || return
    [[ $(pixel 0 $((bottom + 1))) != "$kWhite" ]] ||
        flunk "the status line reaches below y $bottom" || return
    [[ $(pixel 0 $((top - 1))) != "$kWhite" ]] || flunk "the status line reaches above y $top" ||
        return
    local dark
    dark=$(count_dark 0 "$top" 150 20)
    ((dark >= 30)) || flunk "the status line holds no text ($dark dark pixels)" || return
    note "status line: white box y $top..$bottom with text ($dark dark pixels)"
}

# What the first run checks on the running window, with the picture beside it.
run1_checks() {
    check_picture_area "$picture" "picture"
    check_spin_edit
    check_inventory_bar
    check_reference_tick 500
    check_status_line
}

# The reference tick has moved from refVm 500 to 600: drawn at its new place, erased at the old.
check_tick_moved() {
    if check_reference_tick 600 &&
        expect_pixel $((kGaugeLeft + 500 / kScaleVm20)) $((kPlantBarTop - 3)) "$kBackdrop" \
            "old reference tick, erased"; then
        note "reference tick moved from x $((kGaugeLeft + 25)) to x $((kGaugeLeft + 30))"
    fi
}

run_with_picture() {
    echo "Run 1: with the picture"
    local dir="$work/with-picture"
    mkdir -p "$dir" && cp "$picture" "$dir/Mirl004a.bmp"
    launch "$dir"
    await_window Mirl005
    note "window after $(($(now_ms) - launched_at)) ms"
    window_titled mirl005 >/dev/null && flunk "a message box came although the picture is there"
    read_client_geometry "$window"
    check_maximised
    wait_for 10 "dashboard redraw (maroon plant inventory bar)" dashboard_drawn run1-start
    within 5 passes_quietly run1-running run1_checks
    run1_checks

    # Focus starts on Sw; Tab, Tab reaches SrefVm, which selects its text.
    focus "$window"
    xdotool key --clearmodifiers Tab Tab
    copy_and_read 500 ctrl+a ctrl+c ||
        flunk "the edit two Tabs after Sw holds \"$copied\", expected SrefVm's 500"

    # A real click on SrefVm's up arrow.
    xdotool mousemove --sync $((client_x + kEditLeft + kEditWidth - 6)) \
        $((client_y + kSrefVmTop + 5)) click 1
    if copy_and_read 600 ctrl+a ctrl+c; then
        note "SrefVm: 500, then 600 after a click on its up arrow"
    else
        flunk "after a click on its up arrow SrefVm holds \"$copied\", expected 600"
    fi
    xdotool mousemove 0 $((screen_height - 1))
    within 5 passes_quietly run1-after-click check_tick_moved
    check_tick_moved
    check_restored
    close_window "$kCloseLimitMs"
}

run_without_picture() {
    echo "Run 2: without the picture"
    local dir="$work/without-picture"
    mkdir -p "$dir"
    launch "$dir"
    await_window mirl005
    local box=$window
    window_titled Mirl005 >/dev/null && flunk "the main window came before the message box"
    note "message box after $(($(now_ms) - launched_at)) ms, main window not yet shown"
    snapshot run2-message-box

    # Select the message by a triple click on its text (somewhere in the box's upper part), copy.
    read_client_geometry "$box"
    local y
    copied=""
    for ((y = 12; y <= 40 && y < client_h - 30; y += 4)); do
        xdotool mousemove --sync $((client_x + client_w / 2)) $((client_y + y)) \
            click --repeat 3 --delay 60 1
        copy_and_read "*Cannot*" ctrl+c && break
    done
    if [[ $copied == "Cannot open file Mirl004a.bmp." ]]; then
        note "message box \"mirl005\": $copied"
    else
        flunk "the message box says \"$copied\", expected \"Cannot open file Mirl004a.bmp.\""
    fi

    focus "$box"
    xdotool key Return
    await_window Mirl005
    window_titled mirl005 >/dev/null && flunk "the message box is still shown after Return"
    read_client_geometry "$window"
    check_maximised
    wait_for 10 "dashboard redraw (maroon plant inventory bar)" dashboard_drawn run2-start
    convert -size "${kPicture[2]}x${kPicture[3]}" xc:white "$work/white.png"
    check_picture_area "$work/white.png" "white picture area"
    check_status_line
    close_window "$kCloseLimitMs"
}

run_with_picture
run_without_picture
cp "$work"/run*.png "$artefacts"/
e2e_end

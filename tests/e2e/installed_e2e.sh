#!/usr/bin/env bash
# The window program as it is installed (`cmake --install` into a folder of its own), started
# from a terminal in a folder that is not the installation's, in a real X server (Xvfb with
# openbox):
#   1. in a folder without a picture, the installed program shows the installed picture, and no
#      message box;
#   2. in a folder with a picture of its own, it shows that one;
#   3. the program in the build folder, started in the same folder without a picture, still says
#      "Cannot open file Mirl004a.bmp." in its box: only an installed program looks beside itself.
#
# Usage: installed_e2e.sh <build folder> <artefact folder>
#   The screenshots and the program's output are left in the artefact folder on failure.
# Exits 77 (skipped) when a tool it needs is missing.

set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=e2e_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_preamble.sh"

build=${1:?usage: installed_e2e.sh <build folder> <artefact folder>}
e2e_begin "${2:?missing artefact folder}" import convert compare identify od cmake
build=$(realpath "$build")
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
installed_picture=$prefix/share/mirl/Mirl004a.bmp
[[ -x $prefix/bin/mirl005 && -f $installed_picture ]] ||
    fail "the installation holds no bin/mirl005 or share/mirl/Mirl004a.bmp"

# shows_picture <reference image>: the main window's picture area is the reference, pixel for
# pixel.
shows_picture() {
    snapshot picture
    read_client_geometry "$window"
    (($(picture_differs "$1") == 0))
}

# run_in <folder> <reference image> <what>: the program started in the folder shows its main
# window, no message box, and the reference image as its picture.
run_in() {
    launch "$1"
    await_window Mirl005
    window_titled mirl005 >/dev/null && flunk "$3: a message box came"
    if within 10 shows_picture "$2"; then
        note "$3: the picture area shows the expected picture"
    else
        flunk "$3: $(picture_differs "$2") pixels of the picture area differ from $2"
    fi
    close_window
}

echo "1. Installed, started where there is no picture"
mkdir -p "$work/elsewhere"
app=$prefix/bin/mirl005
run_in "$work/elsewhere" "$installed_picture" "installed, no picture here"

echo "2. Installed, started beside a picture of its own"
mkdir -p "$work/own"
convert -size "${kPictureArea[2]}x${kPictureArea[3]}" xc:'rgb(200,30,30)' BMP3:"$work/own/Mirl004a.bmp" ||
    fail "convert cannot write a bitmap"
convert "$work/own/Mirl004a.bmp" "$work/own.png"
run_in "$work/own" "$work/own.png" "installed, a picture here"

echo "3. The build's program, started where there is no picture"
app=$build/bin/mirl005
launch "$work/elsewhere"
await_window mirl005 box
window_titled Mirl005 >/dev/null && flunk "the build's program showed its window before the box"
note "the build's program shows its box \"mirl005\" first"
focus "$box"
xdotool key Return
await_window Mirl005
close_window
e2e_end

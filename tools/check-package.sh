#!/usr/bin/env bash
# Builds the Debian packages from an optimised build and checks them as a user meets them:
#   1. `cpack -G DEB` gives mirl_<version>_<arch>.deb and, from the same run,
#      python3-mirl_<version>_<arch>.deb (when the build has the Python module); lintian finds no
#      error in either;
#   2. as root: `apt-get install ./mirl_*.deb`; `mirl-sim --version` and `man -w` answer; the
#      window starts in a virtual X server the way its menu entry says (Exec= in the folder Path=),
#      and as a terminal starts it in a folder of its own, holding no picture: each time it shows
#      its main window without a message box and the installed picture in it, and ends on Alt+F4;
#      Debian's python3 imports mirl from python3-mirl, outside the build tree, and runs the
#      market as mirl-sim does; then the packages are removed again, and their files are gone.
# Not as root, step 2 is skipped with a message.
#
# Usage: check-package.sh [build folder, default build/release]

set -euo pipefail
cd "$(dirname "$0")/.."
# The end-to-end scripts' helpers: the X server, the program's windows, screenshots.
# shellcheck source=../tests/e2e/e2e_preamble.sh
source tests/e2e/e2e_preamble.sh

build=$(realpath "${1:-build/release}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
deb=$build/mirl_${version}_${architecture}.deb
python_deb=$build/python3-mirl_${version}_${architecture}.deb
app_id=io.github.mirl.mirl
with_python=false
grep -q '^MIRL_PYTHON:BOOL=ON' "$build/CMakeCache.txt" && with_python=true

echo "== Debian package"
rm -f "$build"/mirl_*.deb "$build"/python3-mirl_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
packages=("$deb")
$with_python && packages+=("$python_deb")
for package in "${packages[@]}"; do
    [[ -f $package ]] || { echo "FAIL: cpack made no $package"; ls "$build"/*.deb; exit 1; }
    echo "$(basename "$package"): $(dpkg-deb -f "$package" Depends)"

    lint_status=0
    lintian --fail-on error --display-info "$package" >"$build/lintian.log" 2>&1 || lint_status=$?
    # Lintian says so when it runs as root; that is all it says about it.
    grep -v 'running with root privileges' "$build/lintian.log" || true
    ((lint_status == 0)) || { echo "FAIL: lintian reports errors in $(basename "$package")"; exit 1; }
    echo "lintian: no errors in $(basename "$package")"
done

if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: installing the package needs root (the package is built and lint-clean)"
    exit 0
fi
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
for name in mirl python3-mirl; do
    if installed "$name"; then
        echo "SKIP: a $name package is installed already; not replacing it"
        exit 0
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-package.XXXXXX")
app_pid=""
remove_package() {
    local name
    for name in python3-mirl mirl; do
        if installed "$name"; then
            DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$name" >>"$work/remove.log" 2>&1
        fi
    done
}
cleanup() {
    set +e
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_virtual_display
    remove_package
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
    echo "FAIL: $*"
    [[ -n $app_log && -f $app_log ]] && cat "$app_log"
    exit 1
}

echo "== Installed packages"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${packages[@]}" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get cannot install ${packages[*]##*/}"; }

[[ $(command -v mirl-sim) == /usr/bin/mirl-sim ]] || fail "mirl-sim is not /usr/bin/mirl-sim"
[[ $(mirl-sim --version) == "mirl-sim (Mirl) $version" ]] ||
    fail "mirl-sim --version says \"$(mirl-sim --version)\""
echo "mirl-sim --version: $(mirl-sim --version)"
for page in mirl-sim mirl005; do
    # A Debian image that drops manual pages says so in /etc/dpkg/dpkg.cfg.d (path-exclude).
    man -w "$page" >/dev/null 2>&1 || fail "man -w $page finds no page"
    echo "man -w $page: $(man -w "$page")"
done

# bash-completion finds the completion by the command's name when Tab is first pressed after it.
for program in mirl-sim mirl005; do
    bash -c 'source /usr/share/bash-completion/bash_completion && __load_completion "$1" &&
             complete -p "$1"' completion "$program" >/dev/null 2>&1 ||
        fail "bash-completion loads no completion for $program"
    echo "bash completion: loaded for $program"
done

# The window, started as the menu starts it: Exec= (no field codes, no quotes) in Path=.
entry=/usr/share/applications/$app_id.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
start_folder=$(sed -n 's/^Path=//p' "$entry")
read -r -a command <<<"${exec_line//%[fFuUick]/}"
[[ -d $start_folder ]] || fail "the menu entry's Path=$start_folder is no folder"
echo "menu entry: Exec=$exec_line Path=$start_folder"

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
start_virtual_display "$work" || fail "no virtual X server"
app=${command[0]}
[[ $(command -v "$app") == /usr/bin/mirl005 ]] || fail "the menu entry starts $app, not /usr/bin/mirl005"
installed_picture=$start_folder/Mirl004a.bmp
[[ -f $installed_picture ]] || fail "no picture in the menu entry's folder $start_folder"

# shows_installed_picture: the main window's picture area is the installed picture.
shows_installed_picture() {
    snapshot picture
    read_client_geometry "$window"
    (($(picture_differs "$installed_picture") == 0))
}

# check_window <folder> <how it was started> [arguments...]: mirl005 started in the folder shows
# its main window, no message box (which would come first when it finds no picture), and the
# installed picture, and ends with status 0 on Alt+F4.
check_window() {
    local folder=$1 how=$2
    shift 2
    launch "$folder" "$@"
    await_window Mirl005
    window_titled mirl005 >/dev/null && fail "$how, mirl005 shows a message box"
    within 10 shows_installed_picture ||
        fail "$how, $(picture_differs "$installed_picture") pixels of the picture differ from" \
            "$installed_picture"
    close_window
    ((failures == 0)) || fail "$how, mirl005 did not end with status 0 on Alt+F4"
    echo "mirl005 $how: the window \"Mirl005\" shows the installed picture, with no message box"
}
check_window "$start_folder" "from the menu" "${command[@]:1}"
mkdir -p "$work/elsewhere"
check_window "$work/elsewhere" "from a terminal elsewhere"

if $with_python; then
    # Debian's own interpreter, away from the build tree, with nothing on its path but its own.
    python_says=$(cd / && env -u PYTHONPATH /usr/bin/python3 -c '
import mirl
columns = mirl.run(ticks=2, every=1, vars=["Vm", "P", "Rk"])
print(mirl.__file__)
print("tick,days,Vm,P,Rk")
for row in zip(*columns.values()):
    print(",".join(repr(float(v)) if i else str(v) for i, v in enumerate(row)))
') || fail "python3 cannot import and run mirl"
    module_path=$(head -n 1 <<<"$python_says")
    [[ $module_path == /usr/lib/python3/dist-packages/mirl/__init__.py ]] ||
        fail "python3 imports mirl from $module_path"
    echo "python3: import mirl from $module_path"
    # Python writes 0.001 and 20.0 where mirl-sim writes 0.001 and 20: compare the numbers.
    expected=$(mirl-sim --ticks 2 --every 1 --vars Vm,P,Rk)
    /usr/bin/python3 -c 'import sys; a, b = (l.splitlines()[1:] for l in sys.argv[1:]); \
        assert [[float(x) for x in r.split(",")] for r in a] == \
               [[float(x) for x in r.split(",")] for r in b], (a, b)' \
        "$(tail -n +2 <<<"$python_says")" "$expected" ||
        fail "mirl.run and mirl-sim differ"
    echo "python3: mirl.run gives the rows of mirl-sim"
fi

remove_package
[[ ! -e /usr/bin/mirl-sim && ! -e $entry && ! -e /usr/lib/python3/dist-packages/mirl ]] ||
    fail "apt-get remove left files behind"
echo "packages removed"
echo "PASS"

#!/usr/bin/env bash
# Installs the build into a scratch folder, as `cmake --install --prefix` does for a user or a
# package, and checks what lands there: every file in its place, the icon at each size, the
# compressed manual pages, the menu entry pointing at the installed picture's folder and clean
# under desktop-file-validate, the AppStream metadata clean under appstreamcli (even pedantic).
#
# Usage: installed_files.sh <build folder> <app id> <icon sizes, comma-separated>
# Exits 77 (skipped) when a checker is not installed.

set -uo pipefail

readonly kSkip=77
build=${1:?usage: installed_files.sh <build folder> <app id> <icon sizes>}
app_id=${2:?missing app id}
IFS=, read -r -a icon_sizes <<<"${3:?missing icon sizes}"

for tool in desktop-file-validate appstreamcli file gzip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (tools/install-deps.sh --tests installs it)"
        exit "$kSkip"
    fi
done

failures=0
checks=0
flunk() {
    echo "FAIL: $*"
    ((++failures))
}
pass() { ((++checks)); }
# judge <message> <command...>: passes when the command succeeds, fails with the message if not.
judge() {
    local message=$1
    shift
    if "$@"; then pass; else flunk "$message"; fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# A prefix of its own, to see that the menu entry follows it.
readonly kPrefix=/opt/mirl-check
root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix "$kPrefix" >"$work/install.log" 2>&1; then
    echo "FAIL: cmake --install failed:"
    cat "$work/install.log"
    exit 1
fi
installed=$root$kPrefix

# expect_file <path below the prefix> <what `file` says of it, a pattern>
expect_file() {
    local path=$installed/$1 kind
    if [[ ! -f $path ]]; then
        flunk "not installed: $1"
        return
    fi
    kind=$(file -b "$path")
    # shellcheck disable=SC2053 # the kind is a glob on purpose
    if [[ $kind == $2 ]]; then
        pass
    else
        flunk "$1 is \"$kind\", expected \"$2\""
    fi
}

expect_file bin/mirl005 "ELF *executable*"
expect_file bin/mirl-sim "ELF *executable*"
expect_file share/mirl/Mirl004a.bmp "PC bitmap*"
expect_file "share/applications/$app_id.desktop" "*text*"
expect_file "share/metainfo/$app_id.metainfo.xml" "XML*"
expect_file "share/icons/hicolor/scalable/apps/$app_id.svg" "SVG*"
for size in "${icon_sizes[@]}"; do
    expect_file "share/icons/hicolor/${size}x${size}/apps/$app_id.png" \
        "PNG image data, $size x $size, 8-bit/color RGBA*"
done
for page in mirl005 mirl-sim; do
    expect_file "share/man/man1/$page.1.gz" "gzip compressed data, max compression*"
    zcat "$installed/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '^\.TH' ||
        flunk "share/man/man1/$page.1.gz holds no manual page"
done
for program in mirl-sim mirl005; do
    expect_file "share/bash-completion/completions/$program" "*text*"
done
expect_file share/doc/mirl/README.md "*text*"
expect_file share/doc/mirl/LICENSE "*text*"
expect_file share/doc/mirl/copyright "*text*"
expect_file share/doc/mirl/changelog.gz "gzip compressed data, max compression*"
expect_file share/doc/mirl/examples/wage-shock.toml "*text*"
expect_file share/doc/mirl/examples/sweep/slurm-array.sh "*script*"
grep -q "GNU GENERAL PUBLIC LICENSE" "$installed/share/doc/mirl/LICENSE" 2>/dev/null ||
    flunk "share/doc/mirl/LICENSE is not the GPL"

# The menu entry: its program is installed, and it starts in the folder of the installed picture.
entry=$installed/share/applications/$app_id.desktop
if [[ -f $entry ]]; then
    key() { sed -n "s/^$1=//p" "$entry"; }
    judge "the menu entry's Path=$(key Path), expected $kPrefix/share/mirl" \
        test "$(key Path)" = "$kPrefix/share/mirl"
    judge "no picture in the menu entry's Path=$(key Path)" test -f "$root$(key Path)/Mirl004a.bmp"
    judge "the menu entry's Exec=$(key Exec) is no installed program" \
        test -x "$installed/bin/$(key Exec)"
    judge "the menu entry's Icon=$(key Icon), expected $app_id" test "$(key Icon)" = "$app_id"
    report=$(desktop-file-validate "$entry" 2>&1)
    judge "desktop-file-validate: $report" test -z "$report"
fi

# The metadata: clean even under pedantic checks. Offline: the screenshot and the homepage are web
# addresses, which are not looked up here.
metainfo=$installed/share/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
    status=0
    report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || status=$?
    judge "appstreamcli validate: $report" \
        test "$status" = 0 -a -z "$(grep -E '^[EWIP]: ' <<<"$report")"
    judge "the metadata does not launch $app_id.desktop" \
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
fi

echo "$checks passed, $failures failed"
((failures == 0))

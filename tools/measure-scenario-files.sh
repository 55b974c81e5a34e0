#!/usr/bin/env bash
# Measures what hostile scenario files cost mirl-sim before it refuses them, or runs them: peak
# memory, time and exit status for a key nested 50,000 levels deep, a table header as deep, a
# 100 MB `title = [1,1,...]` and one just under the 16 MiB cap, a file of a million changes
# (57 MB), and files of 100,000 changes (the most a scenario holds; once more with an author for
# each, as a class's recording has them) and 100,001. Each file must be refused with one line and
# exit status 2 (the 100,000 changes are run), in memory of the order of the file's size.
#
# Usage: tools/measure-scenario-files.sh [MIRL_SIM]
#   MIRL_SIM  the built runner (default: the newest build/*/bin/mirl-sim)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=measuring.sh
source "$root/tools/measuring.sh"
find_sim measure-scenario-files "${1:-}"
measure_setup measure-scenario-files

repeat() { # TEXT COUNT: TEXT written COUNT times
    awk -v text="$1" -v count="$2" 'BEGIN { for (i = 0; i < count; ++i) printf "%s", text }'
}
changes() { # COUNT [BY]: a file of COUNT changes, each made by BY when it is given
    awk -v count="$1" -v by="${2:-}" 'BEGIN {
        for (i = 1; i <= count; ++i) {
            printf "[[change]]\ntick = %d\ncontrol = \"SrefRw\"\ntext = \"2000\"\n", i
            if (by != "") printf "by = \"%s\"\n", by
        }
        printf "[run]\nticks = %d\nevery = %d\n", count, count
    }'
}
{ printf 'a'; repeat '.a' 49999; printf ' = 1\n'; } >"$work/deep-key.toml"
{ printf '[a'; repeat '.a' 49999; printf ']\n'; } >"$work/deep-header.toml"
{ printf 'title = [1'; repeat ',1' 52428799; printf ']\n'; } >"$work/big-array.toml"
{ printf 'title = [1'; repeat ',1' 8380000; printf ']\n'; } >"$work/16MB-array.toml"
changes 1000000 >"$work/million-changes.toml"
changes 100000 >"$work/100k-changes.toml"
changes 100001 >"$work/100001-changes.toml"
# A class's recording as full as a file gets: every change by a student of the longest name.
changes 100000 "$(repeat 'n' 40) (capital-income consumer)" >"$work/100k-by-changes.toml"

echo "mirl-sim: $sim"
printf '%-22s %10s %8s %12s %6s  %s\n' file bytes seconds "peak kB" status "first line of stderr"
for name in deep-key deep-header big-array 16MB-array million-changes 100k-changes \
    100k-by-changes 100001-changes; do
    file=$work/$name.toml
    status=0
    rm -f "$work/line"
    timed "$work/line" "$sim" --scenario "$file" || status=$?
    read -r seconds _ peak <"$work/line"
    printf '%-22s %10s %8s %12s %6s  %s\n' "$name" "$(stat -c %s "$file")" "$seconds" "$peak" \
        "$status" "$(grep -v '^Command' "$work/stderr" | head -c 100 | head -n 1)"
done

#!/usr/bin/env bash
# Measures what `mirl-sim compare` costs: two runs of ten million ticks compared, against one
# plain run of as many ticks. The comparison must take at most 2.2 times the plain run, and its
# memory must not grow with the ticks. The kinds of run, interleaved so that a machine that gets
# busier part way slows all alike:
#   plain       mirl-sim --ticks N                    (one row, after the last tick)
#   identical   compare A A                            (never part: every change step compared)
#   parting     compare A B, B with a change at N/2   (part half way)
#   changes     compare C D, 1000 changes each, D's last one different
# and the same at a tenth of the ticks, for the memory. A measuring script, not a test: it prints
# the figures against the target and fails only when it cannot measure.
#
# Usage: tools/measure-compare.sh [MIRL_SIM] [RUNS] [TICKS]
#   MIRL_SIM  the built runner (default: the newest build/*/bin/mirl-sim)
#   RUNS      runs of each kind (default 5)
#   TICKS     ticks of each run (default 10000000)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=measuring.sh
source "$root/tools/measuring.sh"
find_sim measure-compare "${1:-}"
runs=${2:-5}
ticks=${3:-10000000}
measure_setup measure-compare

# scenarios <ticks>: the files compared, for runs of that many ticks.
scenarios() {
    local n=$1
    printf '[run]\nticks = %d\n' "$n" >"$work/a.toml"
    printf '[[change]]\ntick = %d\ncontrol = "Sw"\ntext = "250"\n[run]\nticks = %d\n' \
        $((n / 2)) "$n" >"$work/b.toml"
    # A change every n/1000 ticks, the reserve reference up and down; D's last one differs.
    local file last
    for file in c d; do
        [[ $file == c ]] && last=1000 || last=1200
        awk -v n="$n" -v last="$last" 'BEGIN {
            for (i = 1; i <= 1000; ++i) {
                text = i == 1000 ? last : (i % 2) ? 1100 : 1000
                printf "[[change]]\ntick = %d\ncontrol = \"SrefRw\"\ntext = \"%d\"\n", i * int(n / 1000), text
            }
            printf "[run]\nticks = %d\n", n
        }' >"$work/$file.toml"
    done
}

echo "mirl-sim: $sim"
echo "runs of each kind: $runs"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

declare -A rss=()
for n in $((ticks / 10)) "$ticks"; do
    scenarios "$n"
    interleaved "$runs" plain "$sim" --ticks "$n" \
        --- identical "$sim" compare "$work/a.toml" "$work/a.toml" \
        --- parting "$sim" compare "$work/a.toml" "$work/b.toml" \
        --- changes "$sim" compare "$work/c.toml" "$work/d.toml"
    read -r plainWall plainCpu plainRss < <(summary "$work/plain")
    echo "$n ticks"
    printf '  plain run:  median %.3f s, least CPU %.3f s, peak RSS %d kB\n' \
        "$plainWall" "$plainCpu" "$plainRss"
    for kind in identical parting changes; do
        read -r wall cpu peak < <(summary "$work/$kind")
        rss[$kind-$n]=$peak
        awk -v k="$kind" -v w="$wall" -v c="$cpu" -v p="$peak" -v pw="$plainWall" -v pc="$plainCpu" \
            'BEGIN {
            printf "  %-10s  median %.3f s, least CPU %.3f s, peak RSS %d kB: %.2fx wall, %.2fx CPU", \
                k ":", w, c, p, w / pw, c / pc
            printf " (target <= 2.2x): %s\n", (c / pc <= 2.2) ? "met" : "MISSED"
        }'
    done
done
# What the comparisons said, from runs of the last length.
for pair in "a a" "a b" "c d"; do
    read -r first second <<<"$pair"
    "$sim" compare "$work/$first.toml" "$work/$second.toml" 2>&1 >/dev/null | sed 's/^/  /'
done
for kind in identical parting changes; do
    small=${rss[$kind-$((ticks / 10))]} large=${rss[$kind-$ticks]}
    printf 'memory of %s: %d kB at %d ticks, %d kB at %d ticks (%+d kB)\n' \
        "$kind" "$small" $((ticks / 10)) "$large" "$ticks" $((large - small))
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

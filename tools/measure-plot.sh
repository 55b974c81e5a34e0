#!/usr/bin/env bash
# Measures what --plot costs a headless run: the same run with and without a trend chart, for a
# million and ten million ticks, and the peak memory of each. The runs are interleaved, so a
# machine that gets busier part way slows both alike. The chart must not add more than 30% to
# the run, and its memory must not grow with the ticks.
#
# Usage: tools/measure-plot.sh [MIRL_SIM] [RUNS] [FORMAT]
#   MIRL_SIM  the built runner (default: the newest build/*/bin/mirl-sim)
#   RUNS      runs of each kind (default 7)
#   FORMAT    png or svg (default png)
#
# For each kind of run it shows the median wall time, the least CPU time (user + system: on a
# machine shared with other work a run may wait for a core, and then its wall time overstates
# its cost) and the largest peak resident set size, then the ratios with and without the chart.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sim=${1:-}
if [[ -z "$sim" ]]; then
    sim=$(ls -t "$root"/build/*/bin/mirl-sim 2>/dev/null | head -n 1 || true)
fi
runs=${2:-7}
format=${3:-png}
if [[ -z "$sim" || ! -x "$sim" ]]; then
    echo "measure-plot: no built mirl-sim found; pass its path as the first argument" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "measure-plot: needs /usr/bin/time (Debian package time)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "mirl-sim: $sim"
echo "runs of each kind: $runs, chart: $format"

# One line per run: wall seconds, CPU seconds, peak RSS in kB.
measure() {
    local out=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$sim" "$@" >/dev/null
    awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$work/time" >>"$out"
}

# Median wall time, least CPU time and largest peak RSS of a file of measure lines.
summary() {
    sort -n "$1" | awk '
        { wall[NR] = $1; if (NR == 1 || $2 < cpu) cpu = $2; if ($3 > rss) rss = $3 }
        END {
            median = (NR % 2) ? wall[(NR + 1) / 2] : (wall[NR / 2] + wall[NR / 2 + 1]) / 2
            printf "%.3f %.3f %d\n", median, cpu, rss
        }'
}

for ticks in 1000000 10000000; do
    rm -f "$work/plain" "$work/plot"
    for ((run = 1; run <= runs; ++run)); do
        measure "$work/plain" --ticks "$ticks"
        measure "$work/plot" --ticks "$ticks" --plot "$work/chart.$format"
    done
    read -r plainWall plainCpu plainRss < <(summary "$work/plain")
    read -r plotWall plotCpu plotRss < <(summary "$work/plot")
    awk -v t="$ticks" -v pw="$plainWall" -v pc="$plainCpu" -v pr="$plainRss" \
        -v qw="$plotWall" -v qc="$plotCpu" -v qr="$plotRss" 'BEGIN {
        printf "%d ticks\n", t
        printf "  without --plot: median %.3f s, least CPU %.3f s, peak RSS %d kB\n", pw, pc, pr
        printf "  with --plot:    median %.3f s, least CPU %.3f s, peak RSS %d kB\n", qw, qc, qr
        printf "  ratio: %.2fx wall (medians), %.2fx CPU (least)\n", qw / pw, qc / pc
    }'
done

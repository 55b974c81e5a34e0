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
# shellcheck source-path=SCRIPTDIR source=measuring.sh
source "$root/tools/measuring.sh"
find_sim measure-plot "${1:-}"
runs=${2:-7}
format=${3:-png}
measure_setup measure-plot

echo "mirl-sim: $sim"
echo "runs of each kind: $runs, chart: $format"

for ticks in 1000000 10000000; do
    interleaved "$runs" plain "$sim" --ticks "$ticks" \
        --- plot "$sim" --ticks "$ticks" --plot "$work/chart.$format"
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

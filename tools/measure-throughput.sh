#!/usr/bin/env bash
# Measures the headless runner's speed: ticks per second of a long run that prints only the last
# tick. The runner has one thread, so this is the speed of one core. Uses hyperfine when it is
# installed, else /usr/bin/time (tools/measuring.sh); with neither, it says so and exits 2. No
# test needs either: install Debian's hyperfine or time to measure.
#
# Usage: tools/measure-throughput.sh [MIRL_SIM] [RUNS] [TICKS]
#   MIRL_SIM  the built runner (default: the newest build/*/bin/mirl-sim)
#   RUNS      number of timed runs (default 5)
#   TICKS     ticks per run (default 20000000)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=measuring.sh
source "$root/tools/measuring.sh"
find_sim measure-throughput "${1:-}"
runs=${2:-5}
ticks=${3:-20000000}

command -v hyperfine >/dev/null || measure_setup measure-throughput hyperfine

echo "mirl-sim: $sim"
echo "ticks per run: $ticks, runs: $runs"

# Wall time is the figure; the CPU time (user + system) is shown beside it, since on a machine
# shared with other work a run may wait for the core and the wall time then overstates its cost.
if command -v hyperfine >/dev/null; then
    csv=$(mktemp)
    trap 'rm -f "$csv"' EXIT
    hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" \
        "$sim --ticks $ticks" >&2
    # Columns: command,mean,stddev,median,user,system,min,max (seconds; user and system are means).
    awk -F, -v ticks="$ticks" 'NR == 2 {
        printf "median: %.2f s, %.1f million ticks/s\n", $4, ticks / $4 / 1e6
        printf "best:   %.2f s, %.1f million ticks/s\n", $7, ticks / $7 / 1e6
        printf "mean CPU time: %.2f s, %.1f million ticks/s\n", $5 + $6, ticks / ($5 + $6) / 1e6
    }' "$csv"
    exit 0
fi

for ((run = 1; run <= runs; ++run)); do
    timed "$work/runs" "$sim" --ticks "$ticks"
    tail -n 1 "$work/runs" | awk -v ticks="$ticks" -v run="$run" '{
        printf "run %d: %.2f s, %.1f million ticks/s (CPU %.2f s, %.1f million ticks/s)\n",
            run, $1, ticks / $1 / 1e6, $2, ticks / $2 / 1e6
    }'
done
read -r median cpu _ < <(summary "$work/runs")
best=$(least "$work/runs")
awk -v ticks="$ticks" -v median="$median" -v best="$best" -v cpu="$cpu" 'BEGIN {
    printf "median: %.2f s, %.1f million ticks/s\n", median, ticks / median / 1e6
    printf "best:   %.2f s, %.1f million ticks/s\n", best, ticks / best / 1e6
    printf "least CPU time: %.2f s, %.1f million ticks/s\n", cpu, ticks / cpu / 1e6
}'

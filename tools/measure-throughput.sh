#!/usr/bin/env bash
# Measures the headless runner's speed: ticks per second of a long run that prints only the last
# tick, on one core. Uses hyperfine when it is installed, else the shell's clock.
#
# Usage: tools/measure-throughput.sh [MIRL_SIM] [RUNS] [TICKS]
#   MIRL_SIM  the built runner (default: the newest build/*/bin/mirl-sim)
#   RUNS      number of timed runs (default 5)
#   TICKS     ticks per run (default 20000000)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sim=${1:-}
if [[ -z "$sim" ]]; then
    sim=$(ls -t "$root"/build/*/bin/mirl-sim 2>/dev/null | head -n 1 || true)
fi
runs=${2:-5}
ticks=${3:-20000000}
if [[ -z "$sim" || ! -x "$sim" ]]; then
    echo "measure-throughput: no built mirl-sim found; pass its path as the first argument" >&2
    exit 2
fi

# Keep to one core when taskset is there, so the figure is a single-core one.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c 0); fi

echo "mirl-sim: $sim"
echo "ticks per run: $ticks, runs: $runs"

if command -v hyperfine >/dev/null; then
    csv=$(mktemp)
    trap 'rm -f "$csv"' EXIT
    hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" \
        "${pin[*]} $sim --ticks $ticks" >&2
    # Columns: command,mean,stddev,median,user,system,min,max (seconds).
    awk -F, -v ticks="$ticks" 'NR == 2 {
        printf "median: %.2f s, %.1f million ticks/s\n", $4, ticks / $4 / 1e6
        printf "best:   %.2f s, %.1f million ticks/s\n", $7, ticks / $7 / 1e6
    }' "$csv"
    exit 0
fi

seconds=()
for ((run = 1; run <= runs; ++run)); do
    start=$(date +%s%N)
    "${pin[@]}" "$sim" --ticks "$ticks" >/dev/null
    end=$(date +%s%N)
    elapsed=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
    seconds+=("$elapsed")
    awk -v s="$elapsed" -v ticks="$ticks" -v run="$run" \
        'BEGIN { printf "run %d: %.2f s, %.1f million ticks/s\n", run, s, ticks / s / 1e6 }'
done
printf '%s\n' "${seconds[@]}" | sort -n | awk -v ticks="$ticks" '
    { s[NR] = $1 }
    END {
        median = (NR % 2) ? s[(NR + 1) / 2] : (s[NR / 2] + s[NR / 2 + 1]) / 2
        printf "median: %.2f s, %.1f million ticks/s\n", median, ticks / median / 1e6
        printf "best:   %.2f s, %.1f million ticks/s\n", s[1], ticks / s[1] / 1e6
    }'

#!/usr/bin/env bash
# Measures what a large sweep costs: the wall time, the peak resident set size and the exit status
# of `mirl-sim sweep` at its limits. Every case runs under a cap on its address space and on its
# time, so a sweep that outgrows its limits is stopped and shown as such, not left to take the
# machine.
#
# Usage: tools/measure-sweep.sh [MIRL_SIM] [CASE]...
#   MIRL_SIM  the built runner (default: the newest build/*/bin/mirl-sim)
#   CASE      any of the cases below (default: all of them)
#     rows-1      10 million runs of one tick, one measure, the CSV to /dev/null
#     rows-20     the same with 20 measures
#     rows-all    the same with every measure there is (6 kinds x 55 variables)
#     settle-64   --jobs 64, 64 runs of 100 million ticks measured by settle: to be refused
#     settle-all  2 jobs, settle of all 55 variables over 100 million ticks: to be refused
#     plot-lines  2 x 5 million runs of one tick drawn by --plot (PNG)
#     plot-none   the same runs without --plot
#
# Environment: MEASURE_MEMORY (bytes of address space, default 4000000000), MEASURE_SECONDS
# (default 600).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=measuring.sh
source "$root/tools/measuring.sh"
find_sim measure-sweep "${1:-}"
[[ $# -gt 0 ]] && shift
for tool in prlimit timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "measure-sweep: needs $tool (Debian packages util-linux and coreutils)" >&2
        exit 2
    fi
done
measure_setup measure-sweep
memory=${MEASURE_MEMORY:-4000000000}
seconds=${MEASURE_SECONDS:-600}
cases=("$@")
if [[ ${#cases[@]} -eq 0 ]]; then
    cases=(rows-1 rows-20 rows-all settle-64 settle-all plot-none plot-lines)
fi

# The variables, as the plain runner's CSV header names them (after "tick", each once).
mapfile -t variables < <("$sim" --ticks 1 | head -n 1 | tr ',' '\n' | tail -n +2 | awk '!seen[$0]++')
# measures KIND...: KIND:VAR for every kind given and every variable, comma-separated.
measures() {
    local list="" kind variable
    for kind in "$@"; do
        for variable in "${variables[@]}"; do
            list+="${list:+,}$kind:$variable"
        done
    done
    echo "$list"
}
first20=$(measures final | cut -d, -f1-20)
all=$(measures final mean min max amplitude settle)
tenMillion=(--vary Rm=1:10000000:1 --ticks 1)

echo "mirl-sim: $sim"
echo "caps: $memory bytes of address space, $seconds s"
for name in "${cases[@]}"; do
    case $name in
    rows-1) arguments=("${tenMillion[@]}" --measure final:Vm) ;;
    rows-20) arguments=("${tenMillion[@]}" --measure "$first20") ;;
    rows-all) arguments=("${tenMillion[@]}" --measure "$all") ;;
    settle-64) arguments=(--jobs 64 --vary Rm=1:64:1 --ticks 100000000 --measure settle:Vm) ;;
    settle-all) arguments=(--jobs 2 --vary Rm=1,2 --ticks 100000000 --measure "$(measures settle)") ;;
    plot-none) arguments=(--vary Rm=1:5000000:1 --vary Rw=1,2 --ticks 1 --measure final:Vm) ;;
    plot-lines) arguments=(--vary Rm=1:5000000:1 --vary Rw=1,2 --ticks 1 --measure final:Vm
        --plot "$work/chart.png") ;;
    *)
        echo "measure-sweep: unknown case '$name'" >&2
        exit 2
        ;;
    esac
    status=0
    rm -f "$work/line"
    timed "$work/line" prlimit --as="$memory" timeout "$seconds" "$sim" sweep "${arguments[@]}" ||
        status=$?
    read -r wall _ rss <"$work/line" || true
    message=$(head -n 1 "$work/stderr" | cut -c1-160 || true)
    printf '%-11s %8.2f s  peak RSS %8d kB  exit %3d  %s\n' "$name" "$wall" "$rss" "$status" \
        "$message"
done

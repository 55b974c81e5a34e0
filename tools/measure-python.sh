#!/usr/bin/env bash
# Measures the Python module against the runner on the same long run:
#   mirl.run(ticks=10_000_000, every=1000)   against
#   mirl-sim --ticks 10000000 --every 1000 --output FILE
# The runs are interleaved, so a machine that gets busier part way slows both alike. The module
# must take no more than 1.05 times the runner's time, and no more memory than its arrays and the
# runner's own.
#
# Usage: tools/measure-python.sh [BUILD] [RUNS] [TICKS] [EVERY]
#   BUILD  the build folder (default build/release): its bin/mirl-sim and src/python
#   RUNS   runs of each kind (default 7)
#   TICKS  ticks per run (default 10000000)
#   EVERY  a row after every EVERY-th tick (default 1000)
#
# For each kind it shows the median wall time and the least CPU time (user + system: on a
# machine shared with other work a run may wait for a core, and then its wall time overstates
# its cost) of the whole process, and the largest peak resident set size. For the module it also
# shows the median wall time and least CPU time of the call alone, without starting Python and
# importing NumPy, and the peak of a Python that imports the module and runs nothing, to which
# the arrays add.
#
# Times on a machine shared with other work vary by tens of percent from run to run. When valgrind
# is installed, the script also counts the instructions of a run of a tenth of the ticks under
# callgrind, which no load changes: the runner's against the module's call (a Python that runs it
# less one that only imports the module and NumPy).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=measuring.sh
source "$root/tools/measuring.sh"
build=$(realpath "${1:-$root/build/release}")
runs=${2:-7}
ticks=${3:-10000000}
every=${4:-1000}
sim=$build/bin/mirl-sim
python=/usr/bin/python3
export PYTHONPATH=$build/src/python
if [[ ! -x $sim ]] || ! "$python" -c 'import mirl' 2>/dev/null; then
    echo "measure-python: build mirl-sim and the module mirl in $build first" >&2
    exit 2
fi
measure_setup measure-python

echo "mirl-sim: $sim"
echo "module:   $("$python" -c 'import mirl; print(mirl.__file__)')"
echo "ticks: $ticks, a row every $every, runs of each kind: $runs"

# The module's run, timing the call itself too; it prints the call's wall and CPU seconds and
# the arrays' bytes.
module_run="
import time, mirl, numpy
start, cpu = time.perf_counter(), time.process_time()
columns = mirl.run(ticks=$ticks, every=$every)
took, cpu = time.perf_counter() - start, time.process_time() - cpu
print(took, cpu, sum(column.nbytes for column in columns.values()))
"

# After each run of the module: the call's own times, and the arrays' bytes.
after_run() {
    [[ $1 == module ]] || return 0
    read -r took cpu bytes <"$work/stdout"
    echo "$took" >>"$work/call"
    echo "$cpu" >>"$work/call-cpu"
}
interleaved "$runs" sim "$sim" --ticks "$ticks" --every "$every" --output "$work/run.csv" \
    --- module "$python" -c "$module_run"
timed "$work/idle" "$python" -c 'import mirl, numpy'

read -r sim_wall sim_cpu sim_rss < <(summary "$work/sim")
read -r module_wall module_cpu module_rss < <(summary "$work/module")
read -r _ _ idle_rss < <(summary "$work/idle")
call=$(median "$work/call")
call_cpu=$(least "$work/call-cpu")

awk -v sw="$sim_wall" -v sc="$sim_cpu" -v sr="$sim_rss" -v mw="$module_wall" -v mc="$module_cpu" \
    -v mr="$module_rss" -v call="$call" -v callcpu="$call_cpu" -v ir="$idle_rss" \
    -v bytes="$bytes" 'BEGIN {
    printf "mirl-sim:   median %.3f s, least CPU %.3f s, peak %.1f MB\n", sw, sc, sr / 1024
    printf "mirl.run:   median %.3f s, least CPU %.3f s, peak %.1f MB\n", mw, mc, mr / 1024
    printf "the call:   median %.3f s, least CPU %.3f s (without starting Python)\n", call, callcpu
    printf "ratio:      whole process %.3fx wall, %.3fx CPU; the call %.3fx wall, %.3fx CPU\n",
        mw / sw, mc / sc, call / sw, callcpu / sc
    printf "memory:     Python with mirl and NumPy %.1f MB + arrays %.1f MB + mirl-sim %.1f MB",
        ir / 1024, bytes / 1048576, sr / 1024
    printf " = %.1f MB; measured %.1f MB\n", (ir + sr) / 1024 + bytes / 1048576, mr / 1024
}'

if command -v valgrind >/dev/null; then
    short=$((ticks / 10))
    # Instructions of a command, as callgrind counts them.
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$@" 2>&1 >/dev/null |
            sed -n 's/.*I *refs: *//p' | tr -d ,
    }
    sim_count=$(instructions "$sim" --ticks "$short" --every "$every" --output "$work/run.csv")
    idle_count=$(instructions "$python" -c 'import mirl, numpy')
    run_count=$(instructions "$python" -c "import mirl, numpy; mirl.run(ticks=$short, every=$every)")
    awk -v s="$sim_count" -v i="$idle_count" -v r="$run_count" -v t="$short" 'BEGIN {
        printf "instructions, %d ticks: mirl-sim %.1f million, the call %.1f million (%.1f - %.1f): %.3fx\n",
            t, s / 1e6, (r - i) / 1e6, r / 1e6, i / 1e6, (r - i) / s
    }'
fi

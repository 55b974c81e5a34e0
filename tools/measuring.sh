# What the measuring scripts share, sourced by them: a scratch folder removed at exit, and runs
# timed by /usr/bin/time, each giving one line "WALL CPU PEAK" (seconds of wall time, seconds of
# CPU time, user and system together, and the peak resident set size in kB) and summed up as the
# scripts report them.
#
# On a machine shared with other work a run may wait for a core, and its wall time then overstates
# its cost: the summaries give the median wall time beside the least CPU time. Scripts that compare
# two kinds of run interleave them (one of each in turn), so that a machine that gets busier part
# way slows both alike.
#
#   find_sim <script name> <path or "">
#       sets `sim` to the runner to measure: the path given, else the newest build/*/bin/mirl-sim
#       of this checkout; says so and exits 2 when there is none
#   measure_setup <script name> [other tool]
#       needs /usr/bin/time (or says so, naming the other tool that would do instead, and exits
#       2); makes $work, removed when the script ends
#   timed <lines file> <command...>
#       runs the command, its standard output into $work/stdout and its errors into
#       $work/stderr, and appends its line to the file; returns the command's status
#   interleaved <runs> <name> <command...> [--- <name> <command...>]...
#       runs each command <runs> times, one of each in turn, their lines into $work/<name>; after
#       each run it calls `after_run <name>` when the script defines that function
#   summary <lines file>          "MEDIAN_WALL LEAST_CPU LARGEST_PEAK"
#   median <file>                 the median of the file's first column
#   least <file>                  the least of the file's first column

measuring_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

find_sim() {
    sim=$2
    if [[ -z $sim ]]; then
        sim=$(ls -t "$measuring_root"/build/*/bin/mirl-sim 2>/dev/null | head -n 1 || true)
    fi
    if [[ -z $sim || ! -x $sim ]]; then
        echo "$1: no built mirl-sim found; pass its path as the first argument" >&2
        exit 2
    fi
}

measure_setup() {
    if [[ ! -x /usr/bin/time ]]; then
        echo "$1: needs /usr/bin/time (Debian package time)${2:+, or $2 (Debian package $2)}" >&2
        exit 2
    fi
    work=$(mktemp -d)
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$work'" EXIT
}

timed() {
    local lines=$1 status=0
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$work/stdout" 2>"$work/stderr" ||
        status=$?
    # time puts "Command exited with non-zero status N" or "Command terminated by signal N"
    # before the figures.
    tail -n 1 "$work/time" | awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' >>"$lines"
    return "$status"
}

interleaved() {
    local runs=$1 run
    shift
    local -a names=() starts=() ends=() words=("$@" ---)
    local i start=0
    for ((i = 0; i < ${#words[@]}; ++i)); do
        if [[ ${words[i]} == --- ]]; then
            names+=("${words[start]}") starts+=($((start + 1))) ends+=("$i")
            start=$((i + 1))
        fi
    done
    for ((i = 0; i < ${#names[@]}; ++i)); do
        rm -f "$work/${names[i]}"
    done
    for ((run = 1; run <= runs; ++run)); do
        for ((i = 0; i < ${#names[@]}; ++i)); do
            timed "$work/${names[i]}" "${words[@]:starts[i]:ends[i]-starts[i]}"
            if declare -F after_run >/dev/null; then after_run "${names[i]}"; fi
        done
    done
}

summary() {
    sort -n "$1" | awk '
        { wall[NR] = $1; if (NR == 1 || $2 < cpu) cpu = $2; if ($3 > peak) peak = $3 }
        END {
            median = (NR % 2) ? wall[(NR + 1) / 2] : (wall[NR / 2] + wall[NR / 2 + 1]) / 2
            printf "%.3f %.3f %d\n", median, cpu, peak
        }'
}

median() {
    sort -n "$1" | awk '{ v[NR] = $1 }
        END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

least() {
    sort -n "$1" | head -n 1
}

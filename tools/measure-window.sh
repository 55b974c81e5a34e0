#!/usr/bin/env bash
# Measures the window program in a virtual X server (Xvfb with openbox, 1280 x 1024):
#   (a) the tick rate in the real window over a 10 s span (target at least 1190/s; 1200 is the
#       ceiling),
#   (b) the time from launch to the first tick (target under 300 ms),
#   (c) the resident memory of mirl005 itself while it runs (target under 100 MB),
#   (d) its peak memory once the window manager is asked to make the window 32767 x 32767 pixels,
#       far beyond the screen (target: a few hundred MB at most; the window stays at the screens'
#       size),
#   (e) the tick rate while the window records its session (--record) and a key press changes a
#       control every second (target at least 1188/s, 99% of 1200: recording costs nothing a user
#       could see),
#   (f) the tick rate with the trends window open beside the main window (--trends), its strip
#       charts moving at every dashboard redraw (target at least 1188/s, 99% of 1200),
#   (g) the peak memory of mirl005 --trends once the window manager is asked to make the trends
#       window 32767 x 32767 pixels (target: a few hundred MB at most, as (d)),
#   (h) the tick rate with --gentle, which waits for each tick instead of polling (target at least
#       1188/s, 99% of 1200), and the processor time of the whole process, all its threads, in
#       each of the plain, gentle and trends runs (and gentle with trends), as a share of one core
#       (target for --gentle: under 10%; the polling loop keeps a core busy by design),
#   (i) the tick rate with the trends window comparing the market with a scenario's run
#       (--compare, the example wage shock), its pale lines computed ahead of the market and
#       drawn behind the live ones (target at least 1188/s, 99% of 1200),
#   (j) the tick rate while the window serves a class (--classroom on the loopback) of 60 students
#       (tools/classroom_students.py), each reading every frame and making a change a second
#       (target at least 1188/s, 99% of 1200); the time from a change leaving a student to the
#       answer that its handler has run, the way back included (target: 99% under 50 ms); and the
#       probe's peak memory meanwhile (target under 150 MB). Skipped without python3-websockets.
# (a), (b), (e), (f), (h), (i) and (j) come from mirl005-probe, the same window and loop with an
# after-tick observer (bench/app), which takes mirl005's options, unpaced too; (c) from
# /proc/<pid>/status of a running mirl005. One more probe run without pacing shows the headroom:
# how many ticks per second the window manages when nothing holds it back (and another one
# serving the 60 students).
# The probe also tells how long its thread waited for a processor: on a busy machine the paced
# rate falls short of 1200 by about that share. A measuring script, not a test:
# it reports the figures against their targets and fails only when it cannot measure.
#
# Usage: tools/measure-window.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a build with the benchmarks, holding bin/mirl005 and bin/mirl005-probe
#              (default: the build with the newest bin/mirl005-probe)
#   RUNS       probe runs (default 3); 0 skips them and measures the memory alone: (c), (d), (g)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=virtual_display.sh
source "$root/tools/virtual_display.sh"

build=${1:-}
if [[ -z $build ]]; then
    probe=$(find "$root"/build -path '*/bin/mirl005-probe' -printf '%T@ %p\n' 2>/dev/null |
        sort -rn | head -n 1 | cut -d' ' -f2-)
    build=${probe%/bin/mirl005-probe}
fi
runs=${2:-3}
build=$(realpath "$build")
app="$build/bin/mirl005" probe="$build/bin/mirl005-probe"
for program in "$app" "$probe"; do
    if [[ ! -x $program ]]; then
        echo "measure-window: no $program; build the benchmarks and pass the build folder" >&2
        exit 2
    fi
done
for tool in Xvfb openbox xprop xwininfo xdotool wmctrl; do
    command -v "$tool" >/dev/null || { echo "measure-window: $tool is not installed" >&2; exit 2; }
done
[[ $runs =~ ^[0-9]+$ ]] || { echo "measure-window: RUNS must be a whole number" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-measure.XXXXXX")
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$work/run" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$root/assets/Mirl004a.bmp" "$work/run/"
start_virtual_display "$work"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_AUTO_SCREEN_SCALE_FACTOR
export QT_QPA_PLATFORM=xcb

echo "build: $build"
echo "display: $DISPLAY (Xvfb 1280x1024, openbox)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# value <name> <file>: the value of a name=value line.
value() { awk -F= -v name="$1" '$1 == name { print $2 }' "$2"; }

# probe_run <name> [options...]: one run of the probe; its figures go to $work/<name>.txt.
probe_run() {
    local name=$1 launched
    shift
    launched=$(date +%s%N)
    if ! (cd "$work/run" && timeout 60 "$probe" --launched-at-ns="$launched" "$@") \
        >"$work/$name.txt" 2>"$work/$name.log"; then
        echo "measure-window: probe run $name failed:" >&2
        cat "$work/$name.txt" "$work/$name.log" >&2
        exit 1
    fi
}

# press_keys_every_second: once the window is there, presses Up and Down in turn, one a second,
# in the control that has the focus (Sw, the first), until it is stopped.
press_keys_every_second() {
    local window="" key=Up
    until [[ -n $window ]]; do
        sleep 0.1
        window=$(xdotool search --onlyvisible --name '^Mirl005$' 2>/dev/null | head -n 1) || true
    done
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    while sleep 1; do
        xdotool key "$key" || true
        if [[ $key == Up ]]; then key=Down; else key=Up; fi
    done
}

# print_run <name> <what>: one probe run's figures.
print_run() {
    local out="$work/$1.txt"
    printf '%s: first tick after %s ms; %s ticks in %s s = %s ticks/s; longest gap' \
        "$2" "$(value first_tick_ms "$out")" "$(value span_ticks "$out")" "$(value span_s "$out")" \
        "$(value tick_rate "$out")"
    printf ' %s ms; VmHWM %s kB\n' "$(value longest_gap_ms "$out")" "$(value vm_hwm_kb "$out")"
    printf '    the UI thread ran %s%% of the span and waited for a processor %s%% of it;' \
        "$(value cpu_percent "$out")" "$(value runqueue_wait_percent "$out")"
    printf ' the process used %s%% of a core\n' "$(value process_cpu_percent "$out")"
}

# probe_run_with_keys <name> [options...]: probe_run while a key is pressed every second.
probe_run_with_keys() {
    local keys_pid
    press_keys_every_second &
    keys_pid=$!
    probe_run "$@"
    kill "$keys_pid" 2>/dev/null || true
    wait "$keys_pid" 2>/dev/null || true
}

# students_ready: whether the classroom's students can run (Debian's python3-websockets).
students_ready() {
    /usr/bin/python3 -c "import websockets" 2>/dev/null
}

# probe_run_with_students <name> [options...]: probe_run while 60 students play the class it
# serves; their figures go to $work/<name>-students.txt.
probe_run_with_students() {
    local name=$1 students_pid
    "$root/tools/classroom_students.py" "$work/$name.txt" >"$work/$name-students.txt" 2>&1 &
    students_pid=$!
    probe_run "$@"
    if ! wait "$students_pid"; then
        echo "measure-window: the students of $name failed:" >&2
        cat "$work/$name-students.txt" >&2
        exit 1
    fi
}

# A plain run, one with a key pressed every second, and one that records as well, in turn, so
# that all three meet the same load on the machine; the middle one tells what the keys cost and
# what the recording costs beyond them.
rates=() firsts=() keyed_rates=() recorded_rates=() recorded_changes=() trends_rates=()
classroom_rates=() classroom_p99s=() classroom_hwms=()
gentle_rates=() plain_cpu=() gentle_cpu=() trends_cpu=() gentle_trends_rates=() gentle_trends_cpu=()
compared_rates=()
cp "$root/examples/wage-shock.toml" "$work/baseline.toml"
for ((run = 1; run <= runs; ++run)); do
    probe_run "probe-$run"
    rates+=("$(value tick_rate "$work/probe-$run.txt")")
    firsts+=("$(value first_tick_ms "$work/probe-$run.txt")")
    plain_cpu+=("$(value process_cpu_percent "$work/probe-$run.txt")")
    print_run "probe-$run" "probe run $run"

    probe_run "gentle-$run" --gentle
    gentle_rates+=("$(value tick_rate "$work/gentle-$run.txt")")
    gentle_cpu+=("$(value process_cpu_percent "$work/gentle-$run.txt")")
    print_run "gentle-$run" "run $run with --gentle"

    probe_run "gentle-trends-$run" --gentle --trends
    gentle_trends_rates+=("$(value tick_rate "$work/gentle-trends-$run.txt")")
    gentle_trends_cpu+=("$(value process_cpu_percent "$work/gentle-trends-$run.txt")")
    print_run "gentle-trends-$run" "run $run with --gentle and the trends window open"

    probe_run_with_keys "keyed-$run"
    keyed_rates+=("$(value tick_rate "$work/keyed-$run.txt")")
    print_run "keyed-$run" "run $run with a key a second"

    recording="$work/recorded-$run.toml"
    probe_run_with_keys "recorded-$run" --record "$recording"
    recorded_rates+=("$(value tick_rate "$work/recorded-$run.txt")")
    recorded_changes+=("$(grep -c '^\[\[change\]\]$' "$recording")")
    print_run "recorded-$run" "run $run with a key a second, recorded"
    end_ticks=$(awk '$1 == "ticks" { print $3 }' "$recording")
    printf '    %s changes recorded; [end] after %s ticks, the probe counted %s\n' \
        "${recorded_changes[-1]}" "${end_ticks:-no end}" "$(value ticks "$work/recorded-$run.txt")"

    probe_run "trends-$run" --trends
    trends_rates+=("$(value tick_rate "$work/trends-$run.txt")")
    trends_cpu+=("$(value process_cpu_percent "$work/trends-$run.txt")")
    print_run "trends-$run" "run $run with the trends window open"

    probe_run "compared-$run" --compare "$work/baseline.toml"
    compared_rates+=("$(value tick_rate "$work/compared-$run.txt")")
    print_run "compared-$run" "run $run with the trends window comparing with a scenario"

    if students_ready; then
        probe_run_with_students "classroom-$run" --warm-up-s=5 --classroom=127.0.0.1:0
        students="$work/classroom-$run-students.txt"
        classroom_rates+=("$(value tick_rate "$work/classroom-$run.txt")")
        classroom_p99s+=("$(value p99_ms "$students")")
        classroom_hwms+=("$(value vm_hwm_kb "$work/classroom-$run.txt")")
        print_run "classroom-$run" "run $run serving 60 students"
        printf '    %s students joined, the one with fewest got %s frames a second; %s changes' \
            "$(value students "$students")" "$(value fewest_frames_per_s "$students")" \
            "$(value changes "$students")"
        printf ' answered in %s ms (median), %s ms (99%%), %s ms (longest)\n' \
            "$(value median_ms "$students")" "$(value p99_ms "$students")" \
            "$(value longest_ms "$students")"
    fi
done

unpaced_rate=0
if ((runs > 0)); then
    probe_run unpaced --unpaced --span-s=5
    unpaced_rate=$(value tick_rate "$work/unpaced.txt")
    printf 'unpaced run: %s ticks/s; the UI thread ran %s%% of the span, waited %s%%\n' \
        "$unpaced_rate" "$(value cpu_percent "$work/unpaced.txt")" \
        "$(value runqueue_wait_percent "$work/unpaced.txt")"
    if students_ready; then
        probe_run_with_students unpaced-classroom --unpaced --warm-up-s=5 --span-s=5 \
            --classroom=127.0.0.1:0
        printf 'unpaced run serving 60 students: %s ticks/s; the UI thread ran %s%%, waited %s%%\n' \
            "$(value tick_rate "$work/unpaced-classroom.txt")" \
            "$(value cpu_percent "$work/unpaced-classroom.txt")" \
            "$(value runqueue_wait_percent "$work/unpaced-classroom.txt")"
    fi
fi

# Resident memory of mirl005 itself, 5 s into its run.
(cd "$work/run" && exec "$app") >"$work/mirl005.log" 2>&1 &
app_pid=$!
sleep 5
kill -0 "$app_pid" 2>/dev/null || { echo "measure-window: mirl005 ended early" >&2; exit 1; }
rss_kb=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$app_pid/status")
hwm_kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$app_pid/status")

# The same window, restored and then asked to grow far beyond the screen.
window=$(xdotool search --sync --onlyvisible --name '^Mirl005$' | head -n 1)
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
sleep 1
wmctrl -i -r "$window" -e 0,0,0,32767,32767
sleep 4
kill -0 "$app_pid" 2>/dev/null || { echo "measure-window: mirl005 ended after the resize" >&2; exit 1; }
huge_hwm_kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$app_pid/status")
huge_size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The trends window beside it, asked to grow far beyond the screen.
(cd "$work/run" && exec "$app" --trends) >"$work/trends.log" 2>&1 &
app_pid=$!
trends_window=$(xdotool search --sync --onlyvisible --name '^Mirl Trends$' | head -n 1)
sleep 1
wmctrl -i -r "$trends_window" -e 0,0,0,32767,32767
sleep 4
kill -0 "$app_pid" 2>/dev/null || { echo "measure-window: mirl005 ended after the resize" >&2; exit 1; }
trends_hwm_kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$app_pid/status")
trends_size=$(xwininfo -id "$trends_window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

awk -v rates="${rates[*]}" -v firsts="${firsts[*]}" -v rss="$rss_kb" -v hwm="$hwm_kb" \
    -v huge="$huge_hwm_kb" -v huge_size="$huge_size" -v unpaced="$unpaced_rate" \
    -v recorded="${recorded_rates[*]}" -v changes="${recorded_changes[*]}" \
    -v keyed="${keyed_rates[*]}" -v trends="${trends_rates[*]}" -v compared="${compared_rates[*]}" \
    -v trends_huge="$trends_hwm_kb" -v trends_size="$trends_size" \
    -v gentle="${gentle_rates[*]}" -v plain_cpu="${plain_cpu[*]}" \
    -v gentle_cpu="${gentle_cpu[*]}" -v trends_cpu="${trends_cpu[*]}" \
    -v gentle_trends="${gentle_trends_rates[*]}" -v gentle_trends_cpu="${gentle_trends_cpu[*]}" \
    -v classroom="${classroom_rates[*]}" -v classroom_p99="${classroom_p99s[*]}" \
    -v classroom_hwm="${classroom_hwms[*]}" '
    function verdict(ok) { return ok ? "met" : "MISSED" }
    BEGIN {
        n = split(rates, r, " "); split(firsts, f, " ")
        low = r[1]; high = f[1]
        for (i = 2; i <= n; ++i) { if (r[i] < low) low = r[i]; if (f[i] > high) high = f[i] }
        print ""
        if (n == 0) {
            printf "(c) mirl005 resident memory after 5 s: VmRSS %.1f MB, VmHWM %.1f MB (target < 100): %s\n", rss / 1024, hwm / 1024, verdict(hwm < 100 * 1024)
            printf "(d) asked for 32767x32767, the window is %s; VmHWM %.1f MB (target < 300): %s\n", huge_size, huge / 1024, verdict(huge < 300 * 1024)
            printf "(g) trends window asked for 32767x32767, it is %s; VmHWM %.1f MB (target < 300): %s\n", trends_size, trends_huge / 1024, verdict(trends_huge < 300 * 1024)
            exit
        }
        printf "(a) tick rate, lowest of %d runs: %.1f ticks/s (target >= 1190): %s\n", n, low, verdict(low >= 1190)
        printf "    headroom: %.0f ticks/s without pacing\n", unpaced
        printf "(b) launch to first tick, slowest of %d runs: %.1f ms (target < 300): %s\n", n, high, verdict(high < 300)
        printf "(c) mirl005 resident memory after 5 s: VmRSS %.1f MB, VmHWM %.1f MB (target < 100): %s\n", rss / 1024, hwm / 1024, verdict(hwm < 100 * 1024)
        printf "(d) asked for 32767x32767, the window is %s; VmHWM %.1f MB (target < 300): %s\n", huge_size, huge / 1024, verdict(huge < 300 * 1024)
        split(recorded, q, " "); split(changes, c, " "); split(keyed, k, " ")
        slow = q[1]; fewest = c[1]; keyedLow = k[1]
        for (i = 2; i <= n; ++i) {
            if (q[i] < slow) slow = q[i]
            if (c[i] < fewest) fewest = c[i]
            if (k[i] < keyedLow) keyedLow = k[i]
        }
        printf "(e) tick rate with --record and a change a second, lowest of %d runs: %.1f ticks/s (target >= 1188): %s\n", n, slow, verdict(slow >= 1188)
        printf "    at least %d changes recorded in a run; with the keys alone, not recording: %.1f ticks/s\n", fewest, keyedLow
        split(trends, t, " ")
        trendsLow = t[1]
        for (i = 2; i <= n; ++i) if (t[i] < trendsLow) trendsLow = t[i]
        printf "(f) tick rate with the trends window open, lowest of %d runs: %.1f ticks/s (target >= 1188): %s\n", n, trendsLow, verdict(trendsLow >= 1188)
        printf "(g) trends window asked for 32767x32767, it is %s; VmHWM %.1f MB (target < 300): %s\n", trends_size, trends_huge / 1024, verdict(trends_huge < 300 * 1024)
        split(gentle, g, " "); split(plain_cpu, pc, " "); split(gentle_cpu, gc, " "); split(trends_cpu, tc, " ")
        gentleLow = g[1]; gentleCpuHigh = gc[1]; plainCpuLow = pc[1]; plainCpuHigh = pc[1]; trendsCpuLow = tc[1]; trendsCpuHigh = tc[1]
        for (i = 2; i <= n; ++i) {
            if (g[i] < gentleLow) gentleLow = g[i]
            if (gc[i] > gentleCpuHigh) gentleCpuHigh = gc[i]
            if (pc[i] < plainCpuLow) plainCpuLow = pc[i]
            if (pc[i] > plainCpuHigh) plainCpuHigh = pc[i]
            if (tc[i] < trendsCpuLow) trendsCpuLow = tc[i]
            if (tc[i] > trendsCpuHigh) trendsCpuHigh = tc[i]
        }
        printf "(h) tick rate with --gentle, lowest of %d runs: %.1f ticks/s (target >= 1188): %s\n", n, gentleLow, verdict(gentleLow >= 1188)
        printf "    processor, share of a core: --gentle at most %.1f%% (target < 10): %s; plain %.1f-%.1f%%, trends open %.1f-%.1f%%\n", gentleCpuHigh, verdict(gentleCpuHigh < 10), plainCpuLow, plainCpuHigh, trendsCpuLow, trendsCpuHigh
        split(gentle_trends, gt, " "); split(gentle_trends_cpu, gtc, " ")
        gtLow = gt[1]; gtCpuHigh = gtc[1]
        for (i = 2; i <= n; ++i) { if (gt[i] < gtLow) gtLow = gt[i]; if (gtc[i] > gtCpuHigh) gtCpuHigh = gtc[i] }
        printf "    --gentle with the trends window open: lowest %.1f ticks/s, at most %.1f%% of a core\n", gtLow, gtCpuHigh
        split(compared, m, " ")
        comparedLow = m[1]
        for (i = 2; i <= n; ++i) if (m[i] < comparedLow) comparedLow = m[i]
        printf "(i) tick rate with the trends window comparing with a scenario, lowest of %d runs: %.1f ticks/s (target >= 1188): %s\n", n, comparedLow, verdict(comparedLow >= 1188)
        classRuns = split(classroom, cr, " "); split(classroom_p99, cp, " "); split(classroom_hwm, ch, " ")
        if (classRuns == 0) {
            print "(j) skipped: python3-websockets is not installed (tools/install-deps.sh --tests)"
            exit
        }
        classLow = cr[1]; classP99 = cp[1]; classHwm = ch[1]
        for (i = 2; i <= classRuns; ++i) {
            if (cr[i] < classLow) classLow = cr[i]
            if (cp[i] > classP99) classP99 = cp[i]
            if (ch[i] > classHwm) classHwm = ch[i]
        }
        printf "(j) tick rate serving 60 students, lowest of %d runs: %.1f ticks/s (target >= 1188): %s\n", classRuns, classLow, verdict(classLow >= 1188)
        printf "    a change to its answer, 99th percentile, worst run: %.1f ms (target < 50): %s\n", classP99, verdict(classP99 < 50)
        printf "    peak memory, largest run: %.1f MB (target < 150): %s\n", classHwm / 1024, verdict(classHwm < 150 * 1024)
    }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

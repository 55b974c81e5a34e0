# A virtual X server for running mirl005 unattended: Xvfb on a free display with openbox as its
# window manager (so that the window really gets maximised). Sourced by the end-to-end scripts'
# preamble (tests/e2e/e2e_preamble.sh, which tools/check-package.sh uses too) and by
# tools/measure-window.sh.
#
#   start_virtual_display <folder for logs> [width height]
#       exports DISPLAY; sets virtual_display_pids; returns 1 with a message on stderr on failure
#   stop_virtual_display
#
# Xvfb runs with -noreset: by default it resets whenever its last client leaves, and a client that
# connects at that moment (the window manager right after the readiness probe) fails.

virtual_display_pids=()

# _vd_wait <seconds> <command...>: runs the command every 0.1 s until it succeeds; gives up at
# once when it returns 2.
_vd_wait() {
    local tries=$(($1 * 10)) status
    shift
    while true; do
        "$@" && return 0
        status=$?
        ((status != 2 && --tries > 0)) || return 1
        sleep 0.1
    done
}

# _vd_wm_ready <openbox pid>: openbox has taken over the screen (2: it has ended).
_vd_wm_ready() {
    kill -0 "$1" 2>/dev/null || return 2
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

start_virtual_display() {
    local logs=$1 width=${2:-1280} height=${3:-1024}
    local fd_file="$logs/display"
    : >"$fd_file"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -dpi 96 -nolisten tcp -noreset \
        3>"$fd_file" >"$logs/xvfb.log" 2>&1 &
    virtual_display_pids+=($!)
    if ! _vd_wait 10 test -s "$fd_file"; then
        echo "Xvfb chose no display within 10 s: $(tail -n 3 "$logs/xvfb.log")" >&2
        return 1
    fi
    DISPLAY=":$(tr -dc 0-9 <"$fd_file")"
    export DISPLAY
    if ! _vd_wait 10 xwininfo -root >/dev/null 2>&1; then
        echo "Xvfb on $DISPLAY does not answer" >&2
        return 1
    fi

    openbox --sm-disable >"$logs/openbox.log" 2>&1 &
    virtual_display_pids+=($!)
    if ! _vd_wait 10 _vd_wm_ready $!; then
        echo "openbox does not manage $DISPLAY: $(tail -n 3 "$logs/openbox.log")" >&2
        return 1
    fi
}

stop_virtual_display() {
    local i
    for ((i = ${#virtual_display_pids[@]} - 1; i >= 0; --i)); do
        kill "${virtual_display_pids[i]}" 2>/dev/null && wait "${virtual_display_pids[i]}" 2>/dev/null
    done
    virtual_display_pids=()
}

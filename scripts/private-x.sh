#!/usr/bin/env bash
# A private X server: Xvfb on a display nobody uses (it picks a free one
# itself), and where asked a window manager and a compositor on it, the
# desktop with a D-Bus session bus and runtime folder of its own; or GNOME's
# Wayland session, whose Xwayland is the server. The scripts, the test
# harness and the benchmarks all start their servers here.
#
#   scripts/private-x.sh [OPTION...] -- COMMAND [ARG...]
#       runs COMMAND with the settings below in its environment, then stops
#       everything it started; the status is COMMAND's
#   scripts/private-x.sh [OPTION...]
#       prints the settings, NAME=VALUE one a line, closes its standard
#       output and keeps everything until its standard input ends or it is
#       sent TERM: for a program that starts a server and talks to it
#   . scripts/private-x.sh; private_x_start [OPTION...]; ...; private_x_stop
#       in a bash script: the same, the settings exported (private_x_start
#       is false when the server did not start); one server at a time
#
# Options:
#   --screen WxHxD        Xvfb's screen (default 1280x1024x24)
#   --wm COMMAND          a window manager on it (a command line, split on
#                         blanks), e.g. "openbox" or "mutter --x11 --replace"
#   --compositor COMMAND  a compositor beside the window manager, e.g. "picom"
#   --wayland COMMAND     GNOME's Wayland session in place of Xvfb: a Wayland
#                         compositor that runs a command after "--" with its
#                         Xwayland, e.g. "mutter --headless --wayland
#                         --virtual-monitor 1280x1024"
#   --timeout S           how long the Wayland session may take to start
#                         (default 120)
#   --keep-display        with COMMAND: where DISPLAY names a display
#                         already, run COMMAND there and start nothing
#
# The settings: DISPLAY; XAUTHORITY in the Wayland session;
# XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS with a desktop; and the
# processes started, PRIVATE_X_SERVER_PID (Xvfb), PRIVATE_X_WM_PID (the
# window manager, or the Wayland compositor) and PRIVATE_X_COMPOSITOR_PID,
# each only where there is one. The window manager and the compositor are
# started, not awaited: a client that needs them at work waits for their
# selections (WM_S0, _NET_WM_CM_S0), as the harness does. A failure is one
# line on standard error and status 1 (2 for a wrong option).

private_x_script="${BASH_SOURCE[0]}"

# private_x_start [OPTION...]: the server of this script, its settings
# exported into this shell (the process numbers as plain variables); one at
# a time in a shell.
private_x_start() {
    local line report_fd
    if [ -n "${private_x_input:-}" ]; then
        echo "private-x: this shell has a private X server already" >&2
        return 1
    fi
    PRIVATE_X_SERVER_PID="" PRIVATE_X_WM_PID="" PRIVATE_X_COMPOSITOR_PID=""
    coproc PRIVATE_X_SCRIPT { exec bash "$private_x_script" "$@"; }
    private_x_input="${PRIVATE_X_SCRIPT[1]}"
    report_fd="${PRIVATE_X_SCRIPT[0]}"
    while IFS= read -r line <&"$report_fd"; do
        case "$line" in
            PRIVATE_X_*=*) printf -v "${line%%=*}" '%s' "${line#*=}" ;;
            *=*) export "${line?}" ;;
        esac
    done
    [ -n "${PRIVATE_X_SERVER_PID:-}${PRIVATE_X_WM_PID:-}" ]
}

# private_x_stop: ends what private_x_start started, and waits for it.
private_x_stop() {
    [ -n "${private_x_input:-}" ] || return 0
    exec {private_x_input}>&-
    private_x_input=""
    wait "$PRIVATE_X_SCRIPT_PID" 2>/dev/null || true
}

# Sourced: only the two functions.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

set -euo pipefail
screen=1280x1024x24
wm=""
compositor=""
wayland=""
timeout=120
keep_display=0
usage="usage: private-x.sh [--screen WxHxD] [--wm COMMAND [--compositor COMMAND]] [--wayland COMMAND] [--timeout S] [--keep-display] [-- COMMAND [ARG...]]"
while [ $# -gt 0 ]; do
    case "$1" in
        --screen | --wm | --compositor | --wayland | --timeout)
            [ $# -ge 2 ] || { echo "private-x: $1 needs a value; $usage" >&2; exit 2; }
            value="$2"
            case "$1" in
                --screen) screen="$value" ;;
                --wm) wm="$value" ;;
                --compositor) compositor="$value" ;;
                --wayland) wayland="$value" ;;
                --timeout) timeout="$value" ;;
            esac
            shift 2
            ;;
        --keep-display) keep_display=1; shift ;;
        --) shift; break ;;
        *) echo "private-x: unknown option $1; $usage" >&2; exit 2 ;;
    esac
done
command_given=$(($# > 0))
if [ "$command_given" -eq 1 ] && [ "$keep_display" -eq 1 ] && [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

server_pid=""
wm_pid=""
compositor_pid=""
bus_pid=""
runtime_dir=""
settings=()

# stop_group PID: a process started by start_group and what it started.
stop_group() {
    [ -n "$1" ] || return 0
    kill -TERM -- "-$1" 2>/dev/null || kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

stop_process() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Once under way, a stop is not cut short by a signal; a signal that comes
# before (even inside the exit's own stop) stops everything itself.
stop_all() {
    trap '' TERM INT HUP
    stop_group "$compositor_pid"
    stop_group "$wm_pid"
    stop_process "$server_pid"
    stop_process "$bus_pid"
    [ -z "$runtime_dir" ] || rm -rf "$runtime_dir"
}
trap stop_all EXIT
trap 'stop_all; exit 143' TERM
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 129' HUP

fail() {
    echo "private-x: $*" >&2
    exit 1
}

# start_group COMMAND_LINE [ARG...]: runs the command line, its words split
# on blanks, with the ARGs after them, as the leader of a process group of
# its own (so that it ends with whatever it started: mutter's Xwayland), its
# output discarded; its process number in started_pid.
start_group() {
    local -a words
    set -f
    # shellcheck disable=SC2206
    words=($1)
    set +f
    [ ${#words[@]} -gt 0 ] || fail "an empty command line"
    setsid "${words[@]}" "${@:2}" </dev/null >/dev/null 2>&1 &
    started_pid=$!
}

# Xvfb writes its display's number once it takes connections.
start_xvfb() {
    local number="" number_fd
    exec {number_fd}< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset </dev/null 2>/dev/null)
    server_pid=$!
    read -r -u "$number_fd" number || true
    [ -n "$number" ] || fail "Xvfb did not start (is it installed?)"
    settings+=("DISPLAY=:$number" "PRIVATE_X_SERVER_PID=$server_pid")
}

# A desktop's own session bus and runtime folder, as a login gives them:
# mutter registers names on the bus, and must never reach (or take names
# from) the session of the user who runs this. Without dbus-daemon (openbox
# needs no bus) the address leads nowhere, so that still nothing reaches the
# user's session.
start_session_services() {
    local address="" bus_fd
    runtime_dir="$(mktemp -d "${TMPDIR:-/tmp}/orbilux-desktop-XXXXXX")" || fail "cannot make a runtime folder"
    export XDG_RUNTIME_DIR="$runtime_dir"
    if command -v dbus-daemon >/dev/null; then
        exec {bus_fd}< <(exec dbus-daemon --session --nofork --nopidfile --print-address=1 </dev/null 2>/dev/null)
        bus_pid=$!
        read -r -u "$bus_fd" address || true
    fi
    [ -n "$address" ] || address="unix:path=$runtime_dir/no-bus"
    export DBUS_SESSION_BUS_ADDRESS="$address"
    settings+=("XDG_RUNTIME_DIR=$runtime_dir" "DBUS_SESSION_BUS_ADDRESS=$address")
}

# GNOME's Wayland session: the compositor, with a Wayland display of its
# own, runs a shell that writes its Xwayland's display and authority file
# into the runtime folder and lives as long as the compositor.
start_wayland_session() {
    local report_fd display="" authority=""
    start_session_services
    unset DISPLAY WAYLAND_DISPLAY
    mkfifo "$runtime_dir/x11-display"
    exec {report_fd}<>"$runtime_dir/x11-display"
    start_group "$wayland" --wayland-display orbilux-private -- sh -c \
        'echo "$DISPLAY $XAUTHORITY" >"$XDG_RUNTIME_DIR/x11-display" && while kill -0 $PPID 2>/dev/null; do sleep 1; done'
    wm_pid=$started_pid
    read -r -t "$timeout" -u "$report_fd" display authority || true
    [ -n "$display" ] || fail "the Wayland session did not start (is mutter with Xwayland installed?)"
    settings+=("DISPLAY=$display" "XAUTHORITY=$authority" "PRIVATE_X_WM_PID=$wm_pid")
}

if [ -n "$wayland" ]; then
    start_wayland_session
else
    start_xvfb
    export "${settings[0]}"
    if [ -n "$wm" ]; then
        start_session_services
        start_group "$wm"
        wm_pid=$started_pid
        settings+=("PRIVATE_X_WM_PID=$wm_pid")
        if [ -n "$compositor" ]; then
            start_group "$compositor"
            compositor_pid=$started_pid
            settings+=("PRIVATE_X_COMPOSITOR_PID=$compositor_pid")
        fi
    fi
fi

if [ "$command_given" -eq 1 ]; then
    export "${settings[@]}"
    status=0
    "$@" || status=$?
    exit "$status"
fi
# The settings, then no output of the caller's held open any more (a
# caller that waits for its output to end, as ctest does, need not wait for
# the stop), until the standard input ends.
printf '%s\n' "${settings[@]}"
exec >&- 2>/dev/null
while read -r _; do :; done

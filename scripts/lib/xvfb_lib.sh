# Helpers to drive the real game on a virtual display, sourced by every script
# that does (scripts/run.sh, scripts/measure.sh, scripts/wine_compare.sh, the
# end-to-end tests and the package tests): start and stop Xvfb, start the game
# and find its window, hold keys long enough for the game's 10 ms key poll, take
# screenshots, wait for conditions, run as nobody and find sway's socket.
#
#   . scripts/lib/xvfb_lib.sh; trap xvfb_lib_cleanup EXIT; xvfb_start; ...
#
# State lives in XVFB_PID, GAME_PID, GAME_WINDOW and DISPLAY. xvfb_lib_cleanup
# ends what these helpers started; callers run it on EXIT.

XVFB_PID=""
GAME_PID=""
GAME_WINDOW=""
XVFB_LIB_TEMP=""
GAME_WINDOW_SEARCH=()

# wait_for SECONDS COMMAND...: runs COMMAND every 20 ms until it succeeds.
wait_for() {
    local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# as_nobody COMMAND...: COMMAND as the user nobody, as sway, which refuses to
# run as root, and its clients run.
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# sway_socket NAME: sets the variable NAME to the first Wayland socket in
# XDG_RUNTIME_DIR, where sway makes its own; false while there is none.
sway_socket() {
    local path
    for path in "$XDG_RUNTIME_DIR"/wayland-[0-9]; do
        [ -S "$path" ] || continue
        printf -v "$1" '%s' "${path##*/}"
        return 0
    done
    return 1
}

# Whether DISPLAY names an X server that answers.
display_answers() {
    [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry > /dev/null 2>&1
}

# xvfb_start [WIDTHxHEIGHT [DEPTH [XVFB_ARG...]]]: a virtual display on a free
# display number, which Xvfb picks itself and writes to a file once it accepts
# clients, 24 bits deep unless told, Xvfb given the further arguments; exports
# DISPLAY, and unsets WAYLAND_DISPLAY, since on a Wayland desktop the game
# would open its window there instead. Makes XVFB_LIB_TEMP, a folder for files
# of the run. Without -noreset the server resets each time its last client leaves,
# and drops every connection still being set up as it does: the game starting
# while a poll such as game_window's xdotool disconnects would find no display.
# The kept state also lets a layout set before the game starts stay.
xvfb_start() {
    XVFB_LIB_TEMP=$(mktemp -d)
    local size=${1:-1280x1024} depth=${2:-24} number_file="$XVFB_LIB_TEMP/display"
    shift $(($# < 2 ? $# : 2))
    : > "$number_file"
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x${depth}" -nolisten tcp "$@" 3> "$number_file" > /dev/null 2>&1 &
    XVFB_PID=$!
    if ! wait_for 10 test -s "$number_file"; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$number_file")"
    unset WAYLAND_DISPLAY
}

# wm_start [jwm|openbox]: a window manager on the display, jwm unless told,
# once it manages the windows mapped from then on; returns 77, a skip for
# CTest, when it is not installed. A window manager names its check window
# (wm_ready) before it has finished starting, and openbox leaves a window
# mapped in between unmanaged until another event reaches it: a probe window
# is mapped and an event sent at each look until the probe is managed.
wm_start() {
    local wm=${1:-jwm} probe managed=0
    command -v "$wm" > /dev/null || { echo "$wm is not installed" >&2; return 77; }
    "$wm" > /dev/null 2>&1 &
    WM_PID=$!
    wait_for 10 wm_ready || return 1
    xlogo -title kestravon-wm-probe -geometry 16x16+0+0 > /dev/null 2>&1 &
    probe=$!
    wait_for 10 wm_manages_probe || managed=1
    kill "$probe"
    wait "$probe" 2> /dev/null || true
    xprop -root -remove _KESTRAVON_WM_PROBE
    return $managed
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; }

# Whether the window manager has put the probe in the normal state (WM_STATE),
# after a change of a root window property: an event it reads.
wm_manages_probe() {
    local probe
    xprop -root -f _KESTRAVON_WM_PROBE 8s -set _KESTRAVON_WM_PROBE 1
    probe=$(xdotool search --name '^kestravon-wm-probe$' 2> /dev/null | head -n 1)
    [ -n "$probe" ] && xprop -id "$probe" WM_STATE 2> /dev/null | grep -q 'window state: Normal'
}

# game_start BINARY ASSETS_DIR [ENV=VALUE...]: starts the game with ASSETS_DIR
# as its working directory. SIGINT keeps its default action, which a shell
# without job control would take from a background job.
game_start() {
    local binary assets=$2
    binary=$(realpath "$1")
    shift 2
    (cd "$assets" && exec env --default-signal=INT "$@" "$binary") &
    GAME_PID=$!
}

# game_window [SECONDS [--onlyvisible]]: waits up to SECONDS (30) for the window
# titled KESTRAVON, a mapped one with --onlyvisible, or for the game to end
# without one; sets GAME_WINDOW. A loaded machine can take seconds to start it.
game_window() {
    GAME_WINDOW_SEARCH=(${2:-})
    wait_for "${1:-30}" window_found_or_game_gone
    [ -n "$GAME_WINDOW" ] || { echo "the game ended without a window" >&2; return 1; }
}

window_found_or_game_gone() { window_found || game_gone; }

window_found() {
    GAME_WINDOW=$(xdotool search "${GAME_WINDOW_SEARCH[@]}" --name '^KESTRAVON$' 2> /dev/null | head -n 1)
    [ -n "$GAME_WINDOW" ]
}

# game_end SECONDS: waits for the game to end; sets GAME_STATUS to its exit code.
game_end() {
    local pid=$GAME_PID
    wait_for "$1" game_gone || return 1
    wait "$pid"
    GAME_STATUS=$?
    GAME_PID=""
}

game_gone() { ! kill -0 "$GAME_PID" 2> /dev/null; }

# hold_key KEY: down for 150 ms, then up and a pause, so that polls every 10 ms
# see the key down and then up again.
hold_key() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
    sleep 0.1
}

# type_keys KEY...: each key held in turn.
type_keys() {
    local key
    for key in "$@"; do hold_key "$key"; done
}

# grab FILE.ppm: the game window's client area as an 8-bit binary PPM.
grab() {
    xwd -id "$GAME_WINDOW" -silent | convert xwd:- -depth 8 "ppm:$1"
}

# pixel_is X Y COLOUR FILE: whether the screenshot's pixel at (X, Y) is COLOUR,
# written as ImageMagick prints it: (R,G,B).
pixel_is() {
    [ "$(convert "$4" -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 {print $2}')" = "$3" ]
}

# grab_until SECONDS FILE.ppm CHECK...: screenshots until CHECK FILE.ppm succeeds.
grab_until() {
    local seconds=$1
    shift
    wait_for "$seconds" grab_passes "$@"
}

grab_passes() {
    local file=$1
    shift
    grab "$file" && "$@" "$file"
}

xvfb_lib_cleanup() {
    local pid
    for pid in "$GAME_PID" "${WM_PID:-}" "$XVFB_PID"; do
        [ -n "$pid" ] && kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
    done
    [ -z "$XVFB_LIB_TEMP" ] || rm -rf "$XVFB_LIB_TEMP"
    return 0
}

#!/usr/bin/env bash
# Whole-process figures of the real game on a Wayland desktop, by either road:
# as a Wayland program of its own (SDL_VIDEODRIVER=wayland, no DISPLAY) and as
# an X program through the desktop's XWayland (SDL_VIDEODRIVER=x11), on weston
# nested in a virtual display, its output the window's size at scale 1 and at
# scale 2. For each road and scale: time from start to the first title frame
# on weston's output (median of RUNS, 5), CPU over 10 s of the title screen of
# the game, of weston and of XWayland, and of a bare tick on the same road
# beside it, the game's peak memory, and the share of the game's 2x2 blocks of
# the output that are not one colour (at scale 2 a sharp picture has none).
# Prints one table.
#
#   bash scripts/measure_wayland.sh [RUNS]
#
# weston's kiosk shell shows the newest window over its whole output, so the
# game's client area is the output's top left corner, less weston's frame
# around an X window (6 of its units left, 27 above) on the XWayland road:
# there bench/measure/frame_watch.cpp watches it in weston's X window on the
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}

bash scripts/setup.sh test
cmake --preset game > /dev/null
cmake --build --preset game --target kestravon > /dev/null
cmake --preset release > /dev/null
cmake --build --preset release --target frame_watch bare_tick > /dev/null
game=$PWD/build/game/kestravon
watch=$PWD/build/release/bench/measure/frame_watch
bare=$PWD/build/release/bench/measure/bare_tick

. scripts/lib/xvfb_lib.sh
WESTON_PID=""
WATCH_PID=""
BARE_PID=""
stop_all() {
    local pid
    for pid in "$WATCH_PID" "$BARE_PID" "$GAME_PID" "$WESTON_PID"; do
        [ -z "$pid" ] || { kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; } || true
    done
    WATCH_PID="" BARE_PID="" GAME_PID="" WESTON_PID=""
}
trap 'stop_all; xvfb_lib_cleanup' EXIT
xvfb_start 3000x2000
xdotool mousemove 2990 1990
log="$XVFB_LIB_TEMP/watch.log"
export XDG_RUNTIME_DIR="$XVFB_LIB_TEMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
outer_display=$DISPLAY

. scripts/lib/measure_lib.sh

# compositor SCALE: weston with XWayland, its output the game's window at SCALE.
compositor() {
    : > "$XDG_RUNTIME_DIR/weston.log"
    DISPLAY=$outer_display weston --socket=measure --no-config --backend=x11-backend.so --use-pixman \
        --shell=kiosk-shell.so --xwayland --width=1035 --height=615 --scale="$1" --idle-time=0 \
        > "$XDG_RUNTIME_DIR/weston.log" 2>&1 &
    WESTON_PID=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/measure" || { echo "weston did not start" >&2; exit 1; }
    wait_for 10 weston_window || { echo "weston made no window" >&2; exit 1; }
    DISPLAY=$outer_display xdotool windowfocus --sync "$WESTON_WINDOW"
    wait_for 10 grep -q "xserver listening on display" "$XDG_RUNTIME_DIR/weston.log" ||
        { echo "weston started no XWayland" >&2; exit 1; }
    xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$XDG_RUNTIME_DIR/weston.log")
}

weston_window() {
    WESTON_WINDOW=$(DISPLAY=$outer_display xdotool search --class '^Weston Compositor$' 2> /dev/null | head -n 1)
    [ -n "$WESTON_WINDOW" ]
}

# on ROAD COMMAND...: becomes COMMAND, a client of weston by that road; in a subshell.
on() {
    local road=$1
    shift
    if [ "$road" = wayland ]; then
        exec env -u DISPLAY WAYLAND_DISPLAY=measure SDL_VIDEODRIVER=wayland "$@"
    fi
    exec env -u WAYLAND_DISPLAY DISPLAY="$xwayland_display" SDL_VIDEODRIVER=x11 "$@"
}

# start_watch SCALE: the watch of the game's frames on weston's output.
start_watch() {
    : > "$log"
    DISPLAY=$outer_display "$watch" "$log" "$1" "$WESTON_WINDOW" "$client_left" "$client_top" &
    WATCH_PID=$!
    wait_for 10 watch_says ready || { echo "the frame watch did not start" >&2; exit 1; }
}

stop_game() {
    kill -TERM "$GAME_PID"
    game_end 5 || { echo "the game did not end on SIGTERM" >&2; exit 1; }
    [ "$GAME_STATUS" -eq 0 ] || { echo "the game ended with exit code $GAME_STATUS ($road, scale $scale)" >&2; exit 1; }
    kill -TERM "$WATCH_PID"
    wait "$WATCH_PID" || true
    WATCH_PID=""
}

# Whether weston's output has stopped showing the last game's title frame at
# the bar's place, which the watch looks at.
output_cleared() {
    DISPLAY=$outer_display xwd -id "$WESTON_WINDOW" -silent |
        convert xwd:- -crop "1x1+$((client_left + 63 * scale))+$((client_top + 380 * scale))" -depth 8 txt:- |
        awk 'NR == 2 {exit $2 == "(255,127,39)"}'
}

# startup_ms ROAD SCALE: milliseconds from starting the game to its first title
# frame on weston's output.
startup_ms() {
    local started
    wait_for 10 output_cleared || { echo "weston's output still shows the last title" >&2; exit 1; }
    start_watch "$2"
    started=$(date +%s%N)
    (cd assets && on "$1" "$game") &
    GAME_PID=$!
    wait_for 20 watch_says title || { echo "no title frame was shown ($1 at scale $2)" >&2; exit 1; }
    echo $(( ($(watch_value title) - started) / 1000000 ))
    stop_game
}

# The share of the game's 2x2 blocks on the output that are not one colour.
soft_blocks() {
    local size
    size=$(DISPLAY=$outer_display xwininfo -id "$WESTON_WINDOW" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF}
        END {print w - '"$client_left"' "x" h - '"$client_top"'}')
    DISPLAY=$outer_display xwd -id "$WESTON_WINDOW" -silent |
        convert xwd:- -depth 8 -crop "$size+$client_left+$client_top" +repage "$XVFB_LIB_TEMP/shot.ppm"
    convert "$XVFB_LIB_TEMP/shot.ppm" \( +clone -sample 50% -sample 200% \) -compose difference -composite \
        -threshold 0 -scale 50% -threshold 0 -format '%[fx:100 * mean]' info:
}

rows=()
for scale in 1 2; do
    for road in wayland xwayland; do
        client_left=0 client_top=0
        [ "$road" = wayland ] || client_left=$((6 * scale)) client_top=$((27 * scale))
        compositor "$scale"
        startup_ms "$road" "$scale" > /dev/null
        first=$(for _ in $(seq "$runs"); do startup_ms "$road" "$scale"; done | median)
        wait_for 10 output_cleared || { echo "weston's output still shows the last title" >&2; exit 1; }

        (on "$road" "$bare") &
        BARE_PID=$!
        start_watch "$scale"
        (cd assets && on "$road" "$game") &
        GAME_PID=$!
        wait_for 20 watch_says title || { echo "no title frame was shown" >&2; exit 1; }
        sleep 1
        xwayland_pid=$(pgrep -x Xwayland -P "$WESTON_PID" || true)
        g0=$(cpu_ns "$GAME_PID") w0=$(cpu_ns "$WESTON_PID") b0=$(cpu_ns "$BARE_PID")
        x0=$([ -n "$xwayland_pid" ] && cpu_ns "$xwayland_pid" || echo 0) t0=$(date +%s%N)
        sleep 10
        g1=$(cpu_ns "$GAME_PID") w1=$(cpu_ns "$WESTON_PID") b1=$(cpu_ns "$BARE_PID")
        x1=$([ -n "$xwayland_pid" ] && cpu_ns "$xwayland_pid" || echo 0) t1=$(date +%s%N)
        soft=$([ "$scale" -eq 2 ] && soft_blocks || echo -)
        peak=$(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")
        rows+=("$(awk -v r="$road" -v s="$scale" -v f="$first" -v g=$((g1 - g0)) -v w=$((w1 - w0)) \
            -v b=$((b1 - b0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v p="$peak" -v soft="$soft" 'BEGIN {
            printf "%-9s %5s %9s %8.2f %8.2f %9.2f %8.2f %9d %10s\n", r, s, f " ms", 100 * g / t, 100 * w / t,
                100 * x / t, 100 * b / t, p / 1024, soft}')")
        stop_all
    done
done
printf '%-9s %5s %9s %8s %8s %9s %8s %9s %10s\n' road scale "1st frame" "game %" "weston %" \
    "xwayland %" "bare %" "peak MiB" "soft 2x2 %"
printf '%s\n' "${rows[@]}"

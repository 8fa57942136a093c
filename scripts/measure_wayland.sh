#!/usr/bin/env bash
# Whole-process figures of the real game on a Wayland desktop, by either road:
# as a Wayland program of its own (SDL_VIDEODRIVER=wayland, no DISPLAY) and as
# an X program through the desktop's XWayland (SDL_VIDEODRIVER=x11), on weston
# at output scales 1 and 2 (weston has no fractional scales) and on sway at 1,
# 1.5 and 2, each nested in a virtual display. For each compositor, scale and
# road: time from start to the first title frame on the compositor's output
# (median of RUNS, 5), CPU over 10 s of the title screen of the game, of the
# compositor and of its XWayland, and of a bare tick on the same road beside
# it, the game's peak memory, and the share of the frame's pixels the output
# shows blurred (bench/measure/blur_count.cpp: a pixel whose device pixels are
# not all the colour of a nearest pixel of the frame). Prints one table.
#
#   bash scripts/measure_wayland.sh [RUNS]
#
# weston's kiosk shell shows the newest window over its whole output, sized to
# the game's window, so the game's client area is the output's top left
# corner, less weston's frame around an X window (6 of its units left, 27
# above) on the XWayland road. sway floats the game's window, without
# borders, at its output's top left corner. The game's frames are watched
# there by bench/measure/frame_watch.cpp in the compositor's X window on the
# virtual display. sway refuses to run as root: it runs as nobody.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}

bash scripts/setup.sh test
cmake --preset game > /dev/null
cmake --build --preset game --target kestravon > /dev/null
cmake --preset release > /dev/null
cmake --build --preset release --target frame_watch bare_tick blur_count > /dev/null
game=$PWD/build/game/kestravon
watch=$PWD/build/release/bench/measure/frame_watch
bare=$PWD/build/release/bench/measure/bare_tick
blur=$PWD/build/release/bench/measure/blur_count

. scripts/lib/xvfb_lib.sh
COMPOSITOR_PID=""
WATCH_PID=""
BARE_PID=""
stop_all() {
    local pid
    for pid in "$WATCH_PID" "$BARE_PID" "$GAME_PID" "$COMPOSITOR_PID"; do
        [ -z "$pid" ] || { kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; } || true
    done
    WATCH_PID="" BARE_PID="" GAME_PID="" COMPOSITOR_PID=""
}
trap 'stop_all; xvfb_lib_cleanup' EXIT
xvfb_start 3000x2000
xdotool mousemove 2990 1990
chmod 711 "$XVFB_LIB_TEMP"
log="$XVFB_LIB_TEMP/watch.log"
outer_display=$DISPLAY
convert tests/golden/step0.png -depth 8 "$XVFB_LIB_TEMP/step0.ppm"

. scripts/lib/measure_lib.sh

# A fresh runtime folder for the next compositor, owned by OWNER.
runtime_for() {
    export XDG_RUNTIME_DIR="$XVFB_LIB_TEMP/runtime-$1-$((++compositors))"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    chown "$1" "$XDG_RUNTIME_DIR"
}
compositors=0

# start_weston SCALE: weston with XWayland, its output the game's window at SCALE.
start_weston() {
    runtime_for root
    DISPLAY=$outer_display weston --socket=measure --no-config --backend=x11-backend.so --use-pixman \
        --shell=kiosk-shell.so --xwayland --width=1035 --height=615 --scale="$1" --idle-time=0 \
        > "$XDG_RUNTIME_DIR/weston.log" 2>&1 &
    COMPOSITOR_PID=$!
    socket=measure
    wait_for 10 test -S "$XDG_RUNTIME_DIR/$socket" || { echo "weston did not start" >&2; exit 1; }
    wait_for 10 weston_window || { echo "weston made no window" >&2; exit 1; }
    wait_for 10 grep -q "xserver listening on display" "$XDG_RUNTIME_DIR/weston.log" ||
        { echo "weston started no XWayland" >&2; exit 1; }
    xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$XDG_RUNTIME_DIR/weston.log")
}

weston_window() {
    OUTPUT_WINDOW=$(DISPLAY=$outer_display xdotool search --class '^Weston Compositor$' 2> /dev/null | head -n 1)
    [ -n "$OUTPUT_WINDOW" ]
}

# start_sway SCALE: sway through its X11 backend, drawing with pixman, its output
# 2400x1500 pixels at SCALE, with XWayland started at once, whose display it
# writes to a file. XWayland takes clients of its own user alone: root is let
# in too.
start_sway() {
    runtime_for nobody:nogroup
    printf '%s\n' "output X11-1 resolution 2400x1500 scale $1" 'xwayland force' \
        'for_window [title="^KESTRAVON$"] floating enable, border none, move position 0 0' \
        "exec echo \$DISPLAY > $XDG_RUNTIME_DIR/display" > "$XDG_RUNTIME_DIR/config"
    DISPLAY=$outer_display WLR_BACKENDS=x11 WLR_RENDERER=pixman setpriv --reuid=nobody --regid=nogroup --clear-groups \
        sway -c "$XDG_RUNTIME_DIR/config" > "$XDG_RUNTIME_DIR/sway.log" 2>&1 &
    COMPOSITOR_PID=$!
    wait_for 10 sway_socket socket || { echo "sway did not start" >&2; exit 1; }
    wait_for 10 sway_window || { echo "sway made no window" >&2; exit 1; }
    wait_for 10 test -s "$XDG_RUNTIME_DIR/display" || { echo "sway started no XWayland" >&2; exit 1; }
    xwayland_display=$(cat "$XDG_RUNTIME_DIR/display")
    wait_for 10 as_nobody env DISPLAY="$xwayland_display" xhost +si:localuser:root > /dev/null 2>&1 ||
        { echo "XWayland did not start" >&2; exit 1; }
}

# sway's X window, the only one of its output's size (on an X server that has
# not named the atoms, sway names no window).
sway_window() {
    OUTPUT_WINDOW=$(DISPLAY=$outer_display xwininfo -root -children |
        awk 'NF > 1 && $(NF - 1) == "2400x1500+0+0" {print $1; exit}')
    [ -n "$OUTPUT_WINDOW" ]
}

# on ROAD COMMAND...: becomes COMMAND, a client of the compositor by that road; in a subshell.
on() {
    local road=$1
    shift
    if [ "$road" = wayland ]; then
        exec env -u DISPLAY WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland "$@"
    fi
    exec env -u WAYLAND_DISPLAY DISPLAY="$xwayland_display" SDL_VIDEODRIVER=x11 "$@"
}

# start_watch: the watch of the game's frames on the compositor's output.
start_watch() {
    : > "$log"
    DISPLAY=$outer_display "$watch" "$log" "$shown" "$OUTPUT_WINDOW" "$client_left" "$client_top" &
    WATCH_PID=$!
    wait_for 10 watch_says ready || { echo "the frame watch did not start" >&2; exit 1; }
}

stop_game() {
    kill -TERM "$GAME_PID"
    game_end 5 || { echo "the game did not end on SIGTERM" >&2; exit 1; }
    [ "$GAME_STATUS" -eq 0 ] ||
        { echo "the game ended with exit code $GAME_STATUS ($compositor, $road, scale $scale)" >&2; exit 1; }
    kill -TERM "$WATCH_PID"
    wait "$WATCH_PID" || true
    WATCH_PID=""
}

# The device pixel of the output at the centre of the game's pixel at X Y.
device_pixel() {
    awk -v x="$1" -v y="$2" -v s="$shown" -v l="$client_left" -v t="$client_top" \
        'BEGIN {print int((x + 0.5) * s) + l, int((y + 0.5) * s) + t}'
}

# Whether the output has stopped showing the last game's title frame at the
# bar's place, which the watch looks at.
output_cleared() {
    local x y
    read -r x y <<< "$(device_pixel 63 380)"
    DISPLAY=$outer_display xwd -id "$OUTPUT_WINDOW" -silent | convert xwd:- -crop "1x1+$x+$y" -depth 8 txt:- |
        awk 'NR == 2 {exit $2 == "(255,127,39)"}'
}

# startup_ms: milliseconds from starting the game to its first title frame on
# the output.
startup_ms() {
    local started
    wait_for 10 output_cleared || { echo "the output still shows the last title" >&2; exit 1; }
    start_watch
    started=$(date +%s%N)
    (cd assets && on "$road" "$game") &
    GAME_PID=$!
    wait_for 20 watch_says title || { echo "no title frame was shown ($compositor, $road, scale $scale)" >&2; exit 1; }
    echo $(( ($(watch_value title) - started) / 1000000 ))
    stop_game
}

# The share of the frame's pixels that the output shows blurred.
blurred() {
    local size
    size=$(awk -v s="$shown" 'BEGIN {printf "%dx%d", int(1035 * s), int(615 * s)}')
    DISPLAY=$outer_display xwd -id "$OUTPUT_WINDOW" -silent |
        convert xwd:- -depth 8 -crop "$size+$client_left+$client_top" +repage "$XVFB_LIB_TEMP/shot.ppm"
    "$blur" "$XVFB_LIB_TEMP/step0.ppm" "$XVFB_LIB_TEMP/shot.ppm" "$shown"
}

rows=()
for setup in ${MEASURE_SETUPS:-weston:1 weston:2 sway:1 sway:1.5 sway:2}; do
    compositor=${setup%:*} scale=${setup#*:}
    for road in wayland xwayland; do
        # How many device pixels a game pixel takes on the output: the whole
        # scale the game chooses on the Wayland road, the output's own scale
        # for an X window through XWayland.
        shown=$scale
        [ "$road" = xwayland ] || shown=$(awk -v s="$scale" 'BEGIN {print int(s + 0.5)}')
        client_left=0 client_top=0
        [ "$compositor:$road" != weston:xwayland ] || client_left=$((6 * scale)) client_top=$((27 * scale))
        "start_$compositor" "$scale"
        startup_ms > /dev/null
        first=$(for _ in $(seq "$runs"); do startup_ms; done | median)
        wait_for 10 output_cleared || { echo "the output still shows the last title" >&2; exit 1; }

        (on "$road" "$bare") &
        BARE_PID=$!
        start_watch
        (cd assets && on "$road" "$game") &
        GAME_PID=$!
        wait_for 20 watch_says title || { echo "no title frame was shown" >&2; exit 1; }
        sleep 1
        # sway's XWayland leaves it as it starts: found by its display.
        xwayland_pid=$(pgrep -f "Xwayland $xwayland_display " | head -n 1 || true)
        g0=$(cpu_ns "$GAME_PID") c0=$(cpu_ns "$COMPOSITOR_PID") b0=$(cpu_ns "$BARE_PID")
        x0=$([ -n "$xwayland_pid" ] && cpu_ns "$xwayland_pid" || echo 0) t0=$(date +%s%N)
        sleep 10
        g1=$(cpu_ns "$GAME_PID") c1=$(cpu_ns "$COMPOSITOR_PID") b1=$(cpu_ns "$BARE_PID")
        x1=$([ -n "$xwayland_pid" ] && cpu_ns "$xwayland_pid" || echo 0) t1=$(date +%s%N)
        soft=$(blurred)
        peak=$(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")
        rows+=("$(awk -v c="$compositor" -v r="$road" -v s="$scale" -v f="$first" -v g=$((g1 - g0)) \
            -v w=$((c1 - c0)) -v b=$((b1 - b0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v p="$peak" -v soft="$soft" 'BEGIN {
            printf "%-7s %-9s %5s %9s %8.2f %12.2f %10.2f %8.2f %9d %10s\n", c, r, s, f " ms", 100 * g / t,
                100 * w / t, 100 * x / t, 100 * b / t, p / 1024, soft}')")
        stop_all
    done
done
printf '%-7s %-9s %5s %9s %8s %12s %10s %8s %9s %10s\n' desktop road scale "1st frame" "game %" "compositor %" \
    "xwayland %" "bare %" "peak MiB" "blurred %"
printf '%s\n' "${rows[@]}"

#!/usr/bin/env bash
# Whole-process figures of the real game on a virtual display: time from start
# to the first title frame on the window (font caches warm and cold), CPU over
# 10 s of the title screen and of the end screen, each also as a multiple of a
# bare tick's CPU over the same 10 s, window updates that reach the X server per
# second (frames that change nothing send none), peak memory. Prints one table.
#
#   bash scripts/measure.sh [RUNS [SCALE]]
#
# The start-up times are medians of RUNS runs (5). With SCALE the game runs with
# KESTRAVON_SCALE=SCALE on a display of 3840x2160, where scales up to 3 fit:
# the same figures at 1 and at 2 give what the window's scale costs.
#
# The window is watched from outside, by bench/measure/frame_watch.cpp, which the X
# server tells of every update of the window whatever request sent it: it
# timestamps the first update after which the window shows a title frame. The
# bare tick (bench/measure/bare_tick.cpp) is an SDL window of the game's size that
# waits 10 ms to an absolute deadline and reads the keymap once a tick, drawing
# nothing: what every tick of the game costs at the least. It runs beside the
# game on the same display, so both share the moments of load of a busy
# machine. CPU times come from /proc/PID/schedstat, peak memory from VmHWM in
# /proc/PID/status.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
scale=${2:-}

bash scripts/setup.sh test
# The game as scripts/run.sh builds it; the watch and the bare tick are built with the tests.
cmake --preset game > /dev/null
cmake --build --preset game --target kestravon > /dev/null
cmake --preset release > /dev/null
cmake --build --preset release --target frame_watch bare_tick > /dev/null
game=$PWD/build/game/kestravon
watch=$PWD/build/release/bench/measure/frame_watch
bare=$PWD/build/release/bench/measure/bare_tick

. scripts/lib/xvfb_lib.sh
WATCH_PID=""
BARE_PID=""
trap 'for pid in "$WATCH_PID" "$BARE_PID"; do [ -z "$pid" ] || kill "$pid" 2> /dev/null; done; xvfb_lib_cleanup' EXIT
if [ -n "$scale" ]; then
    xvfb_start 3840x2160
    export KESTRAVON_SCALE=$scale
else
    xvfb_start
fi
log="$XVFB_LIB_TEMP/watch.log"

watch_says() { grep -q "^$1\( \|$\)" "$log"; }
watch_value() { awk -v what="$1" '$1 == what {print $2; exit}' "$log"; }

# Nanoseconds the process has run on a CPU.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }

# cpu_percent PID SECONDS: the share of one core that PID, Xvfb and the bare
# tick used over SECONDS.
cpu_percent() {
    local pid=$1 seconds=$2 game0 xvfb0 bare0 wall0 game1 xvfb1 bare1 wall1
    game0=$(cpu_ns "$pid") xvfb0=$(cpu_ns "$XVFB_PID") bare0=$(cpu_ns "$BARE_PID") wall0=$(date +%s%N)
    sleep "$seconds"
    game1=$(cpu_ns "$pid") xvfb1=$(cpu_ns "$XVFB_PID") bare1=$(cpu_ns "$BARE_PID") wall1=$(date +%s%N)
    awk -v g=$((game1 - game0)) -v x=$((xvfb1 - xvfb0)) -v b=$((bare1 - bare0)) -v w=$((wall1 - wall0)) \
        'BEGIN {printf "%.2f %.2f %.2f\n", 100 * g / w, 100 * x / w, 100 * b / w}'
}

# Starts the watch with a fresh log, ready for a game to start.
start_watch() {
    : > "$log"
    "$watch" "$log" "${scale:-1}" &
    WATCH_PID=$!
    wait_for 10 watch_says ready || { echo "the frame watch did not start" >&2; exit 1; }
}

# Ends the game, then the watch, which writes its count of updates.
stop_game() {
    kill -TERM "$GAME_PID"
    game_end 5 || { echo "the game did not end on SIGTERM" >&2; exit 1; }
    [ "$GAME_STATUS" -eq 0 ] || { echo "the game ended with exit code $GAME_STATUS" >&2; exit 1; }
    kill -TERM "$WATCH_PID"
    wait "$WATCH_PID" || { echo "the frame watch failed" >&2; exit 1; }
    WATCH_PID=""
}

# startup_ms [ENV=VALUE...]: milliseconds from starting the game to its first
# title frame on the window.
startup_ms() {
    local started
    start_watch
    started=$(date +%s%N)
    game_start "$game" assets "$@"
    wait_for 20 watch_says title || { echo "no title frame was shown" >&2; exit 1; }
    echo $(( ($(watch_value title) - started) / 1000000 ))
    stop_game
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# A font configuration like the system's whose only cache is an empty folder.
cold_fonts() {
    local folder
    folder=$(mktemp -d "$XVFB_LIB_TEMP/fonts.XXXXXX")
    mkdir "$folder/cache" "$folder/xdg"
    cat > "$folder/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$folder/cache</cachedir>
</fontconfig>
EOF
    echo "FONTCONFIG_FILE=$folder/fonts.conf XDG_CACHE_HOME=$folder/xdg"
}

echo "Measuring on the virtual display $DISPLAY ($runs runs each for the start-up)${scale:+, at scale $scale}."
startup_ms > /dev/null
warm=$(for _ in $(seq "$runs"); do startup_ms; done | median)
cold=$(for _ in $(seq "$runs"); do startup_ms $(cold_fonts); done | median)

"$bare" &
BARE_PID=$!
start_watch
game_start "$game" assets
wait_for 20 watch_says title || { echo "no title frame was shown" >&2; exit 1; }
sleep 1
read -r title_cpu title_xvfb title_bare <<< "$(cpu_percent "$GAME_PID" 10)"
type_keys t o m b l o space
wait_for 10 watch_says end || { echo "the end screen was not shown" >&2; exit 1; }
sleep 1
read -r end_cpu end_xvfb end_bare <<< "$(cpu_percent "$GAME_PID" 10)"
peak_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")
stop_game
kill -TERM "$BARE_PID"
wait "$BARE_PID" || { echo "the bare tick failed" >&2; exit 1; }
BARE_PID=""
read -r updates first last <<< "$(awk '$1 == "updates" {print $2, $3, $4}' "$log")"

awk -v warm="$warm" -v cold="$cold" -v tc="$title_cpu" -v tx="$title_xvfb" -v tb="$title_bare" \
    -v ec="$end_cpu" -v ex="$end_xvfb" -v eb="$end_bare" -v n="$updates" -v first="$first" -v last="$last" \
    -v peak="$peak_kb" 'BEGIN {
    row = "%-46s %12s   %s\n"
    printf row, "figure", "value", "aim"
    printf row, "start to first title frame, fonts cached", warm " ms", "<= 150 ms"
    printf row, "start to first title frame, font cache empty", cold " ms", ""
    printf row, "CPU, 10 s of the title screen", tc " %", "<= 3 % of a core"
    printf row, "CPU, 10 s of the end screen", ec " %", "<= 3 % of a core"
    printf row, "CPU of a bare tick, beside the title / end", tb " / " eb " %", ""
    printf row, "title screen CPU / bare tick CPU", sprintf("%.2fx", tb > 0 ? tc / tb : 0), "<= 1.3x"
    printf row, "end screen CPU / bare tick CPU", sprintf("%.2fx", eb > 0 ? ec / eb : 0), "<= 1.3x"
    printf row, "Xvfb CPU, title screen / end screen", tx " / " ex " %", ""
    printf row, "updates reaching X per second over the run", sprintf("%.1f", n > 1 ? (n - 1) * 1e9 / (last - first) : 0), ""
    printf row, "peak memory (VmHWM)", sprintf("%.1f MB", peak / 1024), ""
}'

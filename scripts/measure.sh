#!/usr/bin/env bash
# Whole-process figures of the real game on a virtual display: time from start
# to the first title frame on the window (font caches warm and cold); CPU of
# the title screen and of the end screen at rest, the game's and its X
# server's, each also as a multiple of two probes': a bare tick's and the wait
# alone's; the requests per second each X server receives at rest; window
# updates that reach the X server per second (frames that change nothing send
# none); peak memory. Prints one table.
#
#   bash scripts/measure.sh [RUNS [SCALE]]
#
# The start-up times are medians of RUNS runs (5). With SCALE the game runs with
# KESTRAVON_SCALE=SCALE on a display of 3840x2160, where scales up to 3 fit:
# the same figures at 1 and at 2 give what the window's scale costs.
#
# The window is watched from outside, by bench/measure/frame_watch.cpp, which
# the X server tells of every update of the window whatever request sent it: it
# timestamps the first update after which the window shows a title frame. The
# probes (bench/measure/bare_tick.cpp) are SDL windows of the game's size that
# wait 10 ms to an absolute deadline, drawing nothing: the bare tick reads the
# keymap once a tick, as a poll of the keyboard does, the wait alone does not,
# which is what every tick costs at the least. The game and each probe have an
# X server of their own, so that each server's CPU is its one client's, and run
# side by side, so that they share the moments of load of a busy machine; the
# CPU figures are medians of 5-second rounds (ROUNDS, 3), with the lowest and
# highest round after them. CPU times come from /proc/PID/schedstat, peak memory
# from VmHWM in /proc/PID/status, the requests from the servers' RECORD
# extension (bench/measure/request_count.cpp) over 2 s after the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
scale=${2:-}

bash scripts/setup.sh test
# The game as scripts/run.sh builds it; the watch and the bare tick are built with the tests.
cmake --preset game > /dev/null
cmake --build --preset game --target kestravon > /dev/null
cmake --preset release > /dev/null
cmake --build --preset release --target frame_watch bare_tick request_count > /dev/null
game=$PWD/build/game/kestravon
watch=$PWD/build/release/bench/measure/frame_watch
bare=$PWD/build/release/bench/measure/bare_tick
request_count=$PWD/build/release/bench/measure/request_count
rounds=${ROUNDS:-3}

. scripts/lib/xvfb_lib.sh
WATCH_PID=""
# The probes and their X servers.
PROBE_PIDS=()
trap 'for pid in "$WATCH_PID" "${PROBE_PIDS[@]}"; do [ -z "$pid" ] || kill "$pid" 2> /dev/null; done; xvfb_lib_cleanup' EXIT
if [ -n "$scale" ]; then
    xvfb_start 3840x2160
    export KESTRAVON_SCALE=$scale
else
    xvfb_start
fi
log="$XVFB_LIB_TEMP/watch.log"
. scripts/lib/measure_lib.sh

# probe NAME [wait]: the bare tick, or with "wait" the wait alone, on an X
# server of its own like the game's; sets NAME_pid, NAME_xvfb and NAME_display.
probe() {
    local name=$1 number_file="$XVFB_LIB_TEMP/$1.display" xvfb
    : > "$number_file"
    Xvfb -displayfd 3 -noreset -screen 0 "$(xdpyinfo | awk '/dimensions:/ {print $2}')x24" -nolisten tcp \
        3> "$number_file" > /dev/null 2>&1 &
    xvfb=$!
    PROBE_PIDS+=("$xvfb")
    wait_for 10 test -s "$number_file" || { echo "Xvfb did not start for the $name probe" >&2; exit 1; }
    DISPLAY=":$(head -n 1 "$number_file")" "$bare" ${2:-} &
    PROBE_PIDS+=("$!")
    printf -v "${name}_pid" %s "$!"
    printf -v "${name}_xvfb" %s "$xvfb"
    printf -v "${name}_display" %s ":$(head -n 1 "$number_file")"
}

# cpu_rounds PID...: for each PID the share of one core it used, as the median
# of ROUNDS rounds of 5 s, then the lowest and highest round: "MEDIAN LOW HIGH"
# a line each, in the order given.
cpu_rounds() {
    local round pid before after wall0 wall1 i
    for round in $(seq "$rounds"); do
        before=() after=()
        wall0=$(date +%s%N)
        for pid in "$@"; do before+=("$(cpu_ns "$pid")"); done
        sleep 5
        for pid in "$@"; do after+=("$(cpu_ns "$pid")"); done
        wall1=$(date +%s%N)
        for i in "${!before[@]}"; do
            echo "$i $(( after[i] - before[i] )) $(( wall1 - wall0 ))"
        done
    done | awk '{v[$1, ++n[$1]] = 100 * $2 / $3} END {
        for (i = 0; i in n; i++) {
            m = n[i]
            for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (v[i, b] < v[i, a]) {t = v[i, a]; v[i, a] = v[i, b]; v[i, b] = t}
            printf "%.2f %.2f %.2f\n", v[i, int((m + 1) / 2)], v[i, 1], v[i, m]
        }
    }'
}

# requests_per_second DISPLAY: the requests that server receives, per second over 2 s.
requests_per_second() {
    DISPLAY=$1 "$request_count" 2 | awk '$1 == "requests" {printf "%.1f\n", $2 / 2}'
}

# at_rest SCREEN: the figures of a screen at rest, as variables SCREEN_NAME.
at_rest() {
    local lines
    mapfile -t lines < <(cpu_rounds "$GAME_PID" "$XVFB_PID" "$bare_pid" "$bare_xvfb" "$wait_pid" "$wait_xvfb")
    printf -v "$1_game" %s "${lines[0]}"
    printf -v "$1_xvfb" %s "${lines[1]}"
    printf -v "$1_bare" %s "${lines[2]}"
    printf -v "$1_barex" %s "${lines[3]}"
    printf -v "$1_wait" %s "${lines[4]}"
    printf -v "$1_waitx" %s "${lines[5]}"
    printf -v "$1_requests" %s "$(requests_per_second "$DISPLAY")"
    printf -v "$1_bare_requests" %s "$(requests_per_second "$bare_display")"
    printf -v "$1_wait_requests" %s "$(requests_per_second "$wait_display")"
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

probe bare
probe wait wait
start_watch
game_start "$game" assets
wait_for 20 watch_says title || { echo "no title frame was shown" >&2; exit 1; }
sleep 1
at_rest title
type_keys t o m b l o space
wait_for 10 watch_says end || { echo "the end screen was not shown" >&2; exit 1; }
sleep 1
at_rest end
peak_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")
stop_game
for pid in "$bare_pid" "$wait_pid"; do
    kill -TERM "$pid"
    wait "$pid" || { echo "a probe failed" >&2; exit 1; }
done
read -r updates first last <<< "$(awk '$1 == "updates" {print $2, $3, $4}' "$log")"

# Figures of a screen: its CPU with the range of the rounds, its ratios to the
# probes' medians, for the game alone and with its X server.
awk -v warm="$warm" -v cold="$cold" -v n="$updates" -v first="$first" -v last="$last" -v peak="$peak_kb" \
    -v tg="$title_game" -v tx="$title_xvfb" -v tb="$title_bare" -v tbx="$title_barex" -v tw="$title_wait" \
    -v twx="$title_waitx" -v tr="$title_requests" -v tbr="$title_bare_requests" -v twr="$title_wait_requests" \
    -v eg="$end_game" -v ex="$end_xvfb" -v eb="$end_bare" -v ebx="$end_barex" -v ew="$end_wait" \
    -v ewx="$end_waitx" -v er="$end_requests" -v rounds="$rounds" 'BEGIN {
    row = "%-52s %18s   %s\n"
    printf row, "figure", "value", "aim"
    printf row, "start to first title frame, fonts cached", warm " ms", "<= 150 ms"
    printf row, "start to first title frame, font cache empty", cold " ms", ""
    printf "CPU in %% of a core, median of %d rounds of 5 s [lowest, highest]:\n", rounds
    cpu("title screen: the game", tg, "<= 3 %")
    cpu("title screen: its X server", tx, "")
    cpu("end screen: the game", eg, "<= 3 %")
    cpu("end screen: its X server", ex, "")
    cpu("bare tick beside the title: the probe", tb, "")
    cpu("bare tick beside the title: its X server", tbx, "")
    cpu("wait alone beside the title: the probe", tw, "")
    cpu("wait alone beside the title: its X server", twx, "")
    cpu("bare tick beside the end screen: the probe", eb, "")
    cpu("bare tick beside the end screen: its X server", ebx, "")
    cpu("wait alone beside the end screen: the probe", ew, "")
    cpu("wait alone beside the end screen: its X server", ewx, "")
    ratio("title / bare tick, the game", tg, tb, "<= 1.3x")
    ratio("end screen / bare tick, the game", eg, eb, "<= 1.3x")
    ratio("title / wait alone, the game", tg, tw, "")
    ratio("end screen / wait alone, the game", eg, ew, "")
    ratio2("title / wait alone, game plus server", tg, tx, tw, twx, "<= 1.2x")
    ratio2("end screen / wait alone, game plus server", eg, ex, ew, ewx, "<= 1.2x")
    printf row, "requests per second at rest: title / end", tr " / " er, ""
    printf row, "requests per second: bare tick / wait alone", tbr " / " twr, ""
    printf row, "updates reaching X per second over the run", sprintf("%.1f", n > 1 ? (n - 1) * 1e9 / (last - first) : 0), ""
    printf row, "peak memory (VmHWM)", sprintf("%.1f MB", peak / 1024), ""
}
function median(figure) { split(figure, f, " "); return f[1] }
function cpu(name, figure, aim) {
    split(figure, f, " ")
    printf row, "  " name, sprintf("%.2f [%.2f, %.2f]", f[1], f[2], f[3]), aim
}
function ratio(name, a, b, aim) {
    printf row, name, sprintf("%.2fx", median(b) > 0 ? median(a) / median(b) : 0), aim
}
function ratio2(name, a, ax, b, bx, aim) {
    printf row, name, sprintf("%.2fx", median(b) + median(bx) > 0 ? (median(a) + median(ax)) / (median(b) + median(bx)) : 0), aim
}'

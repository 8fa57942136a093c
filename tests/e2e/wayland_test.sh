#!/usr/bin/env bash
# End-to-end tests of the real kestravon as a native Wayland client: weston
# (or sway) nested in a virtual X display through its X11 backend (weston's
# headless backend has no seat), the game started with SDL_VIDEODRIVER=wayland
# and no DISPLAY, keys typed into the compositor's X window, screenshots of its
# output with the game's client area found in them.
#
#   wayland_test.sh CASE KESTRAVON FRAME_CHECK XTEST_KEYS ASSETS_DIR GOLDEN_DIR OUTPUT_DIR NO_RENDERER
#
# Cases: scale-1 (every title step and the end screen pixel for pixel as the
# golden frames, the code typed by key events, closed with the close box of
# the decorations SDL draws), scale-2 (weston's output at scale 2: each frame
# the golden one in blocks of 2; ended by SIGTERM), setting-1 (KESTRAVON_SCALE=1
# on that output: blocks of 1), ru and fr (the code typed by keycode on those
# layouts, at the us keys for Russian), group-switched (French made active
# while the title shows), fullscreen (the window given the whole output: the
# class background beyond the frames), default (no video driver chosen, an X
# display named too: the game is a Wayland program, sharp at scale 2), xwayland
# (the game through weston's XWayland as SDL_VIDEODRIVER=x11 asks: the code
# typed, the frames as the golden ones below their top rows), monitors-1 and
# monitors-2 (weston with two outputs, X1 at scale 1 and X2 at 2, the game
# started on X1 or X2: the whole frame in blocks of that output's scale, where
# SDL says 2 until the surface is on an output), monitors-1-then-2 and
# monitors-2-then-1 (the same, then the window dragged onto the other output:
# the whole frame there at its scale), sway-1.25, sway-1.5 and
# sway-2 (sway's output at that scale: the window's size in sway's units that
# makes its drawable k times the frame, k being the scale rounded with halves
# up, each frame the golden one in blocks of k, the code typed, ended by sway
# closing the window), sway-monitors-1-then-2 and sway-monitors-2-then-1 (sway
# with outputs at scales 1 and 2, the game opened on one and moved by sway to
# the other: the whole frame in blocks of each output's scale in turn). These
# end with exit code 0 and nothing on standard error. compositor-gone (weston ends under the game: exit
# code 74 and one line), no-compositor (WAYLAND_DISPLAY names none and no X
# display is named: 69 and one line) and no-renderer (SDL makes the window no
# renderer, through the shim NO_RENDERER: 69 and one line at once, no window
# shown), no-renderer-by-default (the same where no video driver is chosen:
# the game on XWayland instead, with one line that says so). Screenshots go to OUTPUT_DIR as PNG.
set -euo pipefail

case_name=$1 kestravon=$2 frame_check=$3 xtest_keys=$4 assets=$5 golden=$6 out=$7 no_renderer=$8
. "$(dirname "$0")/../../scripts/lib/xvfb_lib.sh"
. "$(dirname "$0")/e2e_lib.sh"
WESTON_PID=""
SWAY_PID=""
cleanup() {
    local pid
    for pid in "$GAME_PID" "$WESTON_PID" "$SWAY_PID"; do
        [ -z "$pid" ] || { kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; } || true
    done
    GAME_PID=""
    xvfb_lib_cleanup
}
trap cleanup EXIT
mkdir -p "$out"
errors="$out/stderr.txt"
: > "$errors"

fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$errors" ] || { echo "the game's standard error:" >&2; cat "$errors" >&2; }
    local name
    for name in weston sway; do
        [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -s "$XDG_RUNTIME_DIR/$name.log" ] ||
            { echo "$name's log:" >&2; tail -n 20 "$XDG_RUNTIME_DIR/$name.log" >&2; }
    done
    exit 1
}

case $case_name in
sway-*) command -v sway > /dev/null || { echo "sway is not installed" >&2; exit 77; } ;;
*) command -v weston > /dev/null || { echo "weston is not installed" >&2; exit 77; } ;;
esac
# The compositor's socket in XDG_RUNTIME_DIR.
SOCKET=kestravon

# SDL's Wayland driver and the libraries it loads and unloads again at its end
# (EGL's, libdecor's plugin) keep memory to the end that LeakSanitizer reports
# but, once they are unloaded, can name only as an unknown module: in a
# sanitizer build these cases check memory errors alone, and the X11 cases and
# the run under valgrind the layer's leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# compositor [WESTON_OPTION...]: weston's desktop on a 1400x900 output (in its
# own units, twice that in pixels at --scale=2), in an X window at the top left
# of a larger virtual display, on the keyboard layout LAYOUT when set, which
# weston takes from the X display. The pointer stays off that window from the
# start, so that weston draws none, and the X focus goes to it, so that keys
# reach the focused Wayland window.
compositor() {
    xvfb_start 3000x2000
    xdotool mousemove 2990 1990
    [ -z "${LAYOUT:-}" ] || setxkbmap "$LAYOUT" || fail "setxkbmap $LAYOUT failed"
    export XDG_RUNTIME_DIR="$XVFB_LIB_TEMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    weston --socket=kestravon --no-config --backend=x11-backend.so --use-pixman --width=1400 --height=900 \
        --idle-time=0 "$@" > "$XDG_RUNTIME_DIR/weston.log" 2>&1 &
    WESTON_PID=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/kestravon" || fail "weston did not start"
    wait_for 10 weston_window || fail "weston made no window"
    xdotool windowfocus --sync "$OUTPUT_WINDOW"
}

weston_window() {
    OUTPUT_WINDOW=$(xdotool search --class '^Weston Compositor$' 2> /dev/null | head -n 1)
    [ -n "$OUTPUT_WINDOW" ]
}

# two_outputs: weston's desktop on two outputs of 1200x700 in its units, X1 at
# scale 1 and X2 at scale 2 to its right, their X windows side by side on the
# virtual display.
two_outputs() {
    xvfb_start 3700x1400
    xdotool mousemove 3690 1390
    export XDG_RUNTIME_DIR="$XVFB_LIB_TEMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    printf '[output]\nname=X1\nscale=1\n[output]\nname=X2\nscale=2\n' > "$XDG_RUNTIME_DIR/weston.ini"
    weston --socket=kestravon --config="$XDG_RUNTIME_DIR/weston.ini" --backend=x11-backend.so --use-pixman \
        --output-count=2 --width=1200 --height=700 --idle-time=0 > "$XDG_RUNTIME_DIR/weston.log" 2>&1 &
    WESTON_PID=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/kestravon" || fail "weston did not start"
    wait_for 10 output_window "Weston Compositor - X2" || fail "weston made no window for X2"
    xdotool windowmove --sync "$OUTPUT_WINDOW" 1250 0
    wait_for 10 output_window "Weston Compositor - X1" || fail "weston made no window for X1"
    xdotool windowfocus --sync "$OUTPUT_WINDOW"
}

# output_window NAME: the compositor's X window of that name, a child of the
# root window.
output_window() {
    OUTPUT_WINDOW=$(xwininfo -root -children 2> /dev/null |
        awk -F '"' -v name="$1" '$2 == name {split($1, id, " "); print id[1]; exit}')
    [ -n "$OUTPUT_WINDOW" ]
}

# on_weston_output NAME: the screenshots taken of weston's output NAME, where
# weston opens the next window: the pointer lies at the right of its panel,
# over no window.
on_weston_output() {
    output_window "Weston Compositor - $1" || fail "weston has no window for $1"
    CLIENT_SIZE=""
    case $1 in
    X1) xdotool mousemove 1190 4 ;;
    X2) xdotool mousemove 3640 6 ;;
    esac
}

# super_drag X Y DX: the window under X, Y of the virtual display dragged DX
# pixels sideways with SUPER held (weston's move from anywhere in a window: its
# title bar may lie under the panel), within the X window of one output (an X
# window a drag crosses gets its events in its own pixels), in steps; weston
# takes the modifier, the button and the moves only in that order, each given
# time to arrive.
super_drag() {
    local x=$1 y=$2 dx=$3 step
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool keydown super
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x + dx * step / 10)) "$y"
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
    xdotool keyup super
}

# weston_moves FROM TO: the window, its client area found on weston's output
# FROM (X1 at 0 on the virtual display, X2 at 1250, twice as dense), dragged
# to the edge of FROM's X window, then from the part of it now on TO until it
# lies wholly on TO, 80 units from its inner edge; the screenshots then of its
# client area on TO. The second drag is made again while part of the client
# area lies off TO.
weston_moves() {
    local from=$1 to=$2 attempt left top grab
    # The client area's left and top edges in weston's units, and where the
    # drags take the window: 300 units below its top.
    case $from in
    X1)
        left=$CLIENT_X top=$CLIENT_Y
        super_drag $((CLIENT_X + 500)) $((top + 300)) $((1190 - CLIENT_X - 500))
        left=$((left + 1190 - CLIENT_X - 500))
        ;;
    X2)
        left=$((1200 + CLIENT_X / 2)) top=$((CLIENT_Y / 2))
        super_drag $((1250 + CLIENT_X + 1000)) $(((top + 300) * 2)) $((2 - CLIENT_X - 1000))
        left=$((left + (2 - CLIENT_X - 1000) / 2))
        ;;
    esac
    for attempt in 1 2 3; do
        case $to in
        X2)
            grab=$(((1200 + left + 1035) / 2))
            super_drag $((1250 + (grab - 1200) * 2)) $(((top + 300) * 2)) $(((1280 - left) * 2))
            on_weston_output X2
            window_placed 2
            left=$((1200 + CLIENT_X / 2)) top=$((CLIENT_Y / 2))
            [ "$CLIENT_X" -lt 0 ] || [ $((CLIENT_X + 2070)) -gt 2400 ] || return 0
            ;;
        X1)
            grab=$(((left > 0 ? left : 0) / 2 + 600))
            super_drag "$grab" $((top + 300)) $((80 - left))
            on_weston_output X1
            window_placed 1
            left=$CLIENT_X top=$CLIENT_Y
            [ "$CLIENT_X" -lt 0 ] || [ $((CLIENT_X + 1035)) -gt 1200 ] || return 0
            ;;
        esac
        CLIENT_SIZE=""
    done
    fail "the window could not be dragged wholly onto $to"
}

# sway_start SIZE@SCALE...: sway nested in the virtual display through its X11
# backend, drawing with pixman, with an output of each SIZE at SCALE (X11-1,
# X11-2 and so on, each an X window of that size), the game's window floating. sway refuses to run as root: it runs as nobody,
# with a runtime folder of nobody's. Its socket is the first free wayland-N
# there.
declare -A SWAY_OUTPUT_SIZE
sway_start() {
    local output number=0 lines=()
    for output in "$@"; do
        number=$((number + 1))
        SWAY_OUTPUT_SIZE[X11-$number]=${output%@*}
        lines+=("output X11-$number resolution ${output%@*} scale ${output#*@}")
    done
    xvfb_start 3700x2000
    xdotool mousemove 3690 1990
    chmod 711 "$XVFB_LIB_TEMP"
    export XDG_RUNTIME_DIR="$XVFB_LIB_TEMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    chown nobody:nogroup "$XDG_RUNTIME_DIR"
    printf '%s\n' "${lines[@]}" 'for_window [app_id="kestravon"] floating enable' 'xwayland disable' \
        > "$XDG_RUNTIME_DIR/config"
    WLR_X11_OUTPUTS=$# WLR_BACKENDS=x11 WLR_RENDERER=pixman setpriv --reuid=nobody --regid=nogroup --clear-groups \
        sway -c "$XDG_RUNTIME_DIR/config" > "$XDG_RUNTIME_DIR/sway.log" 2>&1 &
    SWAY_PID=$!
    wait_for 10 sway_socket SOCKET || fail "sway did not start"
    wait_for 10 sway_output_window "X11-$#" || fail "sway made no window for X11-$#"
}

# sway_at SCALE: sway with one output of 2400x1500 pixels at SCALE.
sway_at() {
    sway_start "2400x1500@$1"
    on_sway_output X11-1
    xdotool windowfocus --sync "$OUTPUT_WINDOW"
}

# sway_two_outputs: sway with X11-1 of 1200x700 pixels at scale 1 and X11-2 of
# 2400x1400 at scale 2 to its right, their X windows side by side.
sway_two_outputs() {
    sway_start 1200x700@1 2400x1400@2
    on_sway_output X11-2
    xdotool windowmove --sync "$OUTPUT_WINDOW" 1250 0
}

# sway_output_window NAME: the X window of sway's output NAME, found by its
# size: on an X server that has not named the atoms, sway names no window.
sway_output_window() {
    OUTPUT_WINDOW=$(xwininfo -root -children 2> /dev/null |
        awk -v size="${SWAY_OUTPUT_SIZE[$1]}+" 'NF > 1 && index($(NF - 1), size) == 1 {print $1; exit}')
    [ -n "$OUTPUT_WINDOW" ]
}

# on_sway_output NAME: the screenshots taken of sway's output NAME.
on_sway_output() {
    sway_output_window "$1" || fail "sway has no window for $1"
    CLIENT_SIZE=""
}

sway_msg() {
    local socket
    socket=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
    as_nobody env SWAYSOCK="$socket" swaymsg "$@"
}

# The game's window in sway's units, WIDTHxHEIGHT: the geometry its surface
# gives, which the drawable is the output's scale times.
sway_window_size() {
    sway_msg -t get_tree | tr -d ' \n' |
        sed -n 's/.*"geometry":{"x":[0-9-]*,"y":[0-9-]*,"width":\([0-9]*\),"height":\([0-9]*\)},"name":"KESTRAVON".*/\1x\2/p'
}

# launch [ENV=VALUE...]: the game on the compositor at SOCKET as a Wayland
# program, where no X display is named.
launch() {
    (cd "$assets" && exec env -u DISPLAY --default-signal=INT WAYLAND_DISPLAY="$SOCKET" SDL_VIDEODRIVER=wayland \
        "$@" "$(realpath "$kestravon")" 2> "$errors") &
    GAME_PID=$!
}

# launch_in_session [ENV=VALUE...]: the game as a player on a Wayland desktop
# starts it, with an X display named too and no video driver chosen.
launch_in_session() {
    (cd "$assets" && exec env -u SDL_VIDEODRIVER --default-signal=INT WAYLAND_DISPLAY=kestravon \
        "$@" "$(realpath "$kestravon")" 2> "$errors") &
    GAME_PID=$!
}

# The X display of weston's XWayland.
xwayland_display() {
    wait_for 10 grep -q "xserver listening on display" "$XDG_RUNTIME_DIR/weston.log" || fail "weston started no XWayland"
    sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$XDG_RUNTIME_DIR/weston.log"
}

# launch_on_xwayland: the game as an X program on weston's XWayland.
launch_on_xwayland() {
    local display
    display=$(xwayland_display)
    (cd "$assets" && exec env -u WAYLAND_DISPLAY --default-signal=INT DISPLAY="$display" SDL_VIDEODRIVER=x11 \
        "$(realpath "$kestravon")" 2> "$errors") &
    GAME_PID=$!
}

# The golden frames as PPM, to check the screenshots against.
references() {
    local name
    for name in step0 step1 step2 step3 step4 step5 step6 end; do
        convert "$golden/$name.png" -depth 8 "$out/golden-$name.ppm"
    done
    # A part of the title that every client area shows, also one that a frame
    # takes from, away from the top left corner, where weston may draw its
    # pointer over an X window: the window is found by it.
    convert "$golden/step0.png" -crop 600x300+400+250 +repage -depth 8 "$out/golden-part.ppm"
}

# The screenshots expect_frame takes: weston's output cut to the client area,
# once placed, at CLIENT_X, CLIENT_Y and CLIENT_SIZE.
grab() {
    xwd -id "$OUTPUT_WINDOW" -silent | convert xwd:- -depth 8 ${CLIENT_SIZE:+-crop "$CLIENT_SIZE+$CLIENT_X+$CLIENT_Y" +repage} "ppm:$1"
}

placed() {
    local place
    grab "$out/output.ppm" && place=$("$frame_check" -q find "$1" "$out/golden-part.ppm" "$out/output.ppm") || return 1
    read -r CLIENT_X CLIENT_Y <<< "$place"
    CLIENT_X=$((CLIENT_X - 400 * $1)) CLIENT_Y=$((CLIENT_Y - 250 * $1))
}

# window_placed K [WIDTH HEIGHT]: waits for the title's first frame in blocks
# of K somewhere on the output; the screenshots are cut to the client area,
# 1035x615 unless given, in blocks of K.
window_placed() {
    wait_for 20 placed "$1" || { game_gone && fail "the game ended at once"; fail "the title never showed"; }
    CLIENT_SIZE="$((${2:-1035} * $1))x$((${3:-615} * $1))"
    rm -f "$out/output.ppm"
}

# plays K [REFERENCES]: every title step and the end screen, each the golden
# frame (or its part named REFERENCES-NAME.ppm) in blocks of K, each letter
# held until the frame shows it.
plays() {
    local key step=0 references=${2:-$out/golden}
    expect_frame 5 step0 scaled "$1" "$references-step0.ppm"
    for key in t o m b l o; do
        step=$((step + 1))
        key_until "$key" 5 "step$step" scaled "$1" "$references-step$step.ppm"
    done
    key_until space 5 end scaled "$1" "$references-end.ppm"
}

# The close box of the decorations, at the right of their title bar above the
# client area, clicked in weston's output (K pixels to its unit).
click_close_box() {
    xdotool mousemove $((CLIENT_X + 1035 * $1 - 12 * $1)) $((CLIENT_Y - 12 * $1)) click 1
}

ends_with_0() {
    game_end 5 || fail "still running 5 s after $1"
    [ "$GAME_STATUS" -eq 0 ] || fail "exit code $GAME_STATUS after $1"
    [ ! -s "$errors" ] || fail "the game wrote to standard error"
}

# typed_on LAYOUT KEYCODE...: the code's six letters typed by keycode on that
# layout, then SPACE for the end screen; with GROUP set, that group of the
# layout is made active once the title shows.
typed_on() {
    local step=0 code
    LAYOUT=$1 compositor
    shift
    launch
    window_placed 1
    expect_frame 5 step0 title 0
    [ -z "${GROUP:-}" ] || "$xtest_keys" group "$GROUP" || fail "group $GROUP did not become active"
    for code in "$@"; do
        step=$((step + 1))
        "$xtest_keys" type "$code" || fail "could not type keycode $code"
        expect_frame 5 "step$step" title "$step"
    done
    "$xtest_keys" type 65 || fail "could not type SPACE"
    expect_frame 5 end scaled 1 "$out/golden-end.ppm"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
}

references
case $case_name in
scale-1)
    compositor
    launch
    window_placed 1
    plays 1
    click_close_box 1
    ends_with_0 "a click on the close box"
    ;;
scale-2)
    compositor --scale=2
    launch
    window_placed 2
    plays 2
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
setting-1)
    compositor --scale=2
    launch KESTRAVON_SCALE=1
    window_placed 1
    expect_frame 5 step0 scaled 1 "$out/golden-step0.ppm"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
# The keycodes, on the evdev model Xvfb has, of T O M B L O where each layout
# labels them; Russian has them at the us keys.
ru) typed_on ru 28 32 58 56 46 32 ;;
fr) typed_on fr 28 32 47 56 46 32 ;;
# French made active while the title shows: M is typed where it labels it.
group-switched) GROUP=1 typed_on us,fr 28 32 47 56 46 32 ;;
fullscreen)
    # weston's kiosk shell gives the window the whole 1400x900 output.
    compositor --shell=kiosk-shell.so
    launch
    window_placed 1 1400 900
    expect_frame 5 fullscreen enlarged
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
default)
    # DISPLAY names the X display weston runs in, which shows nothing of weston's desktop.
    compositor --scale=2
    launch_in_session
    window_placed 2
    expect_frame 5 step0 scaled 2 "$out/golden-step0.ppm"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
xwayland)
    # weston's frame around an X window takes its borders off the client area,
    # and its pointer may lie over its top left corner: the frames compared
    # from the 150th row on, 1000x410 of them.
    compositor --xwayland
    launch_on_xwayland
    window_placed 1
    CLIENT_Y=$((CLIENT_Y + 150)) CLIENT_SIZE=1000x410
    for name in step0 step1 step2 step3 step4 step5 step6 end; do
        convert "$out/golden-$name.ppm" -crop 1000x410+0+150 +repage "$out/part-$name.ppm"
    done
    plays 1 "$out/part"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
sway-1.25 | sway-1.5 | sway-2)
    # The window's size in sway's units, whose drawable is k times the frame
    # at the output's scale: 828x492 at 1.25 (k = 1), 1380x820 at 1.5 and
    # 1035x615 at 2 (k = 2).
    scale=${case_name#sway-}
    case $scale in
    1.25) k=1 size=828x492 ;;
    1.5) k=2 size=1380x820 ;;
    2) k=2 size=1035x615 ;;
    esac
    sway_at "$scale"
    launch
    window_placed "$k"
    [ "$(sway_window_size)" = "$size" ] || fail "the window is $(sway_window_size) in sway's units, not $size"
    plays "$k"
    sway_msg '[app_id="kestravon"] kill' > /dev/null || fail "sway did not close the window"
    ends_with_0 "sway closed the window"
    ;;
monitors-1 | monitors-2)
    # SDL says the larger scale, 2, until the surface is on an output.
    k=${case_name#monitors-}
    two_outputs
    on_weston_output "X$k"
    launch
    window_placed "$k"
    expect_frame 5 step0 scaled "$k" "$out/golden-step0.ppm"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
monitors-1-then-2 | monitors-2-then-1)
    from=${case_name#monitors-} from=${from%-then-*} to=${case_name##*-}
    two_outputs
    on_weston_output "X$from"
    launch
    window_placed "$from"
    expect_frame 5 "on-$from" scaled "$from" "$out/golden-step0.ppm"
    weston_moves "X$from" "X$to"
    expect_frame 5 "on-$to" scaled "$to" "$out/golden-step0.ppm"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
sway-monitors-1-then-2 | sway-monitors-2-then-1)
    # Opened on the output sway has focused, then moved to the other.
    from=${case_name#sway-monitors-} from=${from%-then-*} to=${case_name##*-}
    sway_two_outputs
    sway_msg focus output "X11-$from" > /dev/null || fail "sway did not focus X11-$from"
    launch
    on_sway_output "X11-$from"
    window_placed "$from"
    expect_frame 5 "on-$from" scaled "$from" "$out/golden-step0.ppm"
    sway_msg "[app_id=\"kestravon\"] move to output X11-$to" > /dev/null || fail "sway did not move the window"
    on_sway_output "X11-$to"
    window_placed "$to"
    expect_frame 5 "on-$to" scaled "$to" "$out/golden-step0.ppm"
    sway_msg '[app_id="kestravon"] kill' > /dev/null || fail "sway did not close the window"
    ends_with_0 "sway closed the window"
    ;;
compositor-gone)
    compositor
    launch
    window_placed 1
    kill "$WESTON_PID"
    wait "$WESTON_PID" 2> /dev/null || true
    WESTON_PID=""
    game_end 5 || fail "still running 5 s after weston ended"
    [ "$GAME_STATUS" -eq 74 ] || fail "exit code $GAME_STATUS after weston ended"
    [ "$(cat "$errors")" = 'kestravon: lost the connection to the Wayland compositor at WAYLAND_DISPLAY="kestravon"' ] ||
        fail "the game said: $(cat "$errors")"
    ;;
no-compositor)
    xvfb_start
    mkdir -m 700 "$XVFB_LIB_TEMP/runtime"
    (cd "$assets" && exec env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$XVFB_LIB_TEMP/runtime" \
        WAYLAND_DISPLAY=nowhere "$(realpath "$kestravon")" 2> "$errors") &
    GAME_PID=$!
    game_end 10 || fail "still running 10 s after it started"
    [ "$GAME_STATUS" -eq 69 ] || fail "exit code $GAME_STATUS"
    [ "$(cat "$errors")" = 'kestravon: no display to show the window on: no Wayland compositor answers at WAYLAND_DISPLAY="nowhere" and DISPLAY is not set' ] ||
        fail "the game said: $(cat "$errors")"
    ;;
no-renderer-by-default)
    # On XWayland, which weston frames: the frames compared from the 150th row
    # on, as in the xwayland case.
    compositor --xwayland
    launch_in_session DISPLAY="$(xwayland_display)" LD_PRELOAD="$(realpath "$no_renderer")"
    window_placed 1
    CLIENT_Y=$((CLIENT_Y + 150)) CLIENT_SIZE=1000x410
    convert "$out/golden-step0.ppm" -crop 1000x410+0+150 +repage "$out/part-step0.ppm"
    expect_frame 5 step0 scaled 1 "$out/part-step0.ppm"
    [ "$(cat "$errors")" = "kestravon: SDL's wayland video driver gives the window neither a surface nor a renderer (no renderer in this test), so the window opens on the desktop's X server instead; a GL driver (Mesa's EGL and OpenGL libraries) lets it be a Wayland window" ] ||
        fail "the game said: $(cat "$errors")"
    : > "$errors"
    kill -TERM "$GAME_PID"
    ends_with_0 SIGTERM
    ;;
no-renderer)
    compositor
    launch LD_PRELOAD="$(realpath "$no_renderer")"
    game_end 10 || fail "still running 10 s after it started"
    [ "$GAME_STATUS" -eq 69 ] || fail "exit code $GAME_STATUS"
    [ "$(cat "$errors")" = "kestravon: no display to show the window on: SDL's wayland video driver gives the window neither a surface nor a renderer (no renderer in this test)" ] ||
        fail "the game said: $(cat "$errors")"
    grab "$out/output.ppm"
    ! "$frame_check" -q find 1 "$out/golden-part.ppm" "$out/output.ppm" > /dev/null || fail "a title frame was shown"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS"

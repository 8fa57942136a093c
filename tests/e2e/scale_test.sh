#!/usr/bin/env bash
# End-to-end tests of the real kestravon on a high-density desktop: a virtual
# display of 3840x2160, which xvfb_start keeps from resetting, so that what
# xrdb and xprop put on its root window stays there between clients.
#
#   scale_test.sh CASE KESTRAVON FRAME_CHECK XSETTINGS_OWNER ASSETS_DIR OUTPUT_DIR
#
# Cases: dpi-192 (Xft.dpi 192, no window manager: the window at twice the size,
# its frames the 1x frames in blocks of 2 at every step of the title and on the
# end screen), xsettings (the scale from a settings daemon's XSETTINGS),
# work-area (a work area too small for twice the size, and one below a panel),
# setting (KESTRAVON_SCALE given, and given a value it does not take),
# wm-footer (under jwm at 192 dpi the frame comes off in device pixels and the
# footer line stays whole), wm-resize (a size of device pixels that is not a
# whole number of blocks), uncovered (parts of the window shown again from its
# blocks), depth-16 and depth-30 (the title at twice the size on displays whose
# pixels the window converts to), monitors-side and monitors-laptop (a screen
# split into RandR monitors: the window wholly on the primary one at the scale
# that fits it, under openbox) and xinerama (Xinerama's heads where RandR is
# missing). Screenshots go to OUTPUT_DIR as PNG.
set -euo pipefail

case_name=$1 kestravon=$2 frame_check=$3 xsettings_owner=$4 assets=$5 out=$6
# Built beside frame_check.
expose_check=$(dirname "$frame_check")/expose_check
. "$(dirname "$0")/../../scripts/lib/xvfb_lib.sh"
. "$(dirname "$0")/e2e_lib.sh"
SETTINGS_PID=""
cleanup() {
    [ -z "$SETTINGS_PID" ] || kill "$SETTINGS_PID" 2> /dev/null || true
    xvfb_lib_cleanup
}
trap cleanup EXIT
mkdir -p "$out"
errors="$out/stderr.txt"
: > "$errors"

# desktop [XFT_DPI [DEPTH [SIZE [XVFB_ARG...]]]]: the virtual display, 24 bits
# deep and 3840x2160 unless told, with Xft.dpi in its resources when given.
# Returns 77, a skip for CTest, when xrdb is not installed.
desktop() {
    command -v xrdb > /dev/null || { echo "xrdb is not installed" >&2; return 77; }
    local dpi=${1:-}
    xvfb_start "${3:-3840x2160}" "${2:-24}" "${@:4}"
    [ -z "$dpi" ] || echo "Xft.dpi: $dpi" | xrdb -merge
}

# monitors NAME=WIDTHxHEIGHT+X+Y...: the screen split into RandR monitors, the
# first over the screen's one output, which it then stands for; a * before a
# name makes that monitor the primary one. Returns 77, a skip for CTest, when
# xrandr is not installed.
monitors() {
    command -v xrandr > /dev/null || { echo "xrandr is not installed" >&2; return 77; }
    local monitor name size output=screen
    # The ones set before; the server's own, marked +, goes when one takes its output.
    for name in $(xrandr --listmonitors | awk 'NR > 1 && $2 !~ /^[*]?[+]/ {sub(/^[*]/, "", $2); print $2}'); do
        xrandr --delmonitor "$name" > /dev/null
    done
    for monitor in "$@"; do
        name=${monitor%%=*} size=${monitor#*=}
        # A size in millimetres of its own (96 dots per inch) beside the pixels.
        xrandr --setmonitor "$name" "$(awk -F '[x+]' '{printf "%d/%dx%d/%d+%d+%d", $1, $1 * 254 / 960, $2, $2 * 254 / 960, $3, $4}' <<< "$size")" "$output"
        output=none
    done
}

# on_monitor X Y WIDTH HEIGHT: the window's frame lies wholly on that monitor.
on_monitor() {
    local x y width height
    read -r x y width height <<< "$(outer_geometry)"
    [ "$x" -ge "$1" ] && [ "$y" -ge "$2" ] && [ $((x + width)) -le $(($1 + $3)) ] &&
        [ $((y + height)) -le $(($2 + $4)) ] ||
        fail "the window's frame ${width}x$height+$x+$y is not within the monitor ${3}x$4+$1+$2"
}

# launch [ENV=VALUE...]: the game, its standard error in OUTPUT_DIR/stderr.txt.
launch() {
    : > "$errors"
    game_start "$kestravon" "$assets" "$@" 2> "$errors"
    game_window || fail "no window titled KESTRAVON appeared"
}

stop() {
    kill -TERM "$GAME_PID"
    game_end 5 || fail "the game did not end on SIGTERM"
    [ "$GAME_STATUS" -eq 0 ] || fail "exit code $GAME_STATUS"
}

# client_is X Y WIDTH HEIGHT: where the window's client area is on the screen.
client_is() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ "$X $Y $WIDTH $HEIGHT" = "$*" ] || fail "client area at $X,$Y, ${WIDTH}x$HEIGHT; wanted $1,$2, ${3}x$4"
}

# The 1x frames as references: the title at steps 0 to 6, each letter held
# until the frame shows it, and the end screen.
play_at_1x() {
    local name
    expect_frame 10 step0 title 0
    types_the_code 5
    to_the_end step6
    for name in step0 step1 step2 step3 step4 step5 step6 end; do ppm "$name"; done
}

# The same screens at scale 2: each the reference in blocks of 2.
play_at_2x() {
    local key step=0
    expect_frame 10 x2_step0 scaled 2 "$out/step0.ppm"
    for key in t o m b l o; do
        step=$((step + 1))
        key_until "$key" 5 "x2_step$step" scaled 2 "$out/step$step.ppm"
    done
    key_until space 5 x2_end scaled 2 "$out/end.ppm"
}

no_errors() { [ ! -s "$errors" ] || fail "the game wrote to standard error"; }

# xsettings NAME=VALUE...: a settings daemon's XSETTINGS, until the test ends.
xsettings() {
    [ -z "$SETTINGS_PID" ] || { kill "$SETTINGS_PID"; wait "$SETTINGS_PID" 2> /dev/null || true; }
    "$xsettings_owner" "$@" > "$XVFB_LIB_TEMP/settings" &
    SETTINGS_PID=$!
    wait_for 5 grep -q ready "$XVFB_LIB_TEMP/settings" || fail "xsettings_owner did not take the settings"
}

# framed WIDTH HEIGHT K: the game has taken the window manager's borders off
# an outer size of WIDTH x HEIGHT, leaving a client area of whole blocks of K:
# each side the outer one less the borders, rounded down to a multiple of K.
framed() {
    local left right top bottom WIDTH HEIGHT
    read -r left right top bottom <<< "$(frame_extents)"
    [ -n "$bottom" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "$WIDTH" -eq $((($1 - left - right) / $3 * $3)) ] && [ "$HEIGHT" -eq $((($2 - top - bottom) / $3 * $3)) ]
}

# fitted WIDTH HEIGHT K: waits for framed WIDTH HEIGHT K.
fitted() {
    wait_for 5 framed "$@" ||
        fail "client area $(xdotool getwindowgeometry "$GAME_WINDOW") in the frame $(frame_extents)"
}

case "$case_name" in
    dpi-192)
        desktop 192
        launch KESTRAVON_SCALE=1
        client_is 0 0 1035 615
        play_at_1x
        stop
        launch
        client_is 0 0 2070 1230
        play_at_2x
        no_errors
        stop
        ;;
    xsettings)
        desktop
        xsettings Gdk/WindowScalingFactor=2
        launch
        client_is 0 0 2070 1230
        stop
        # Xft/DPI in 1024ths: 288 dots per inch.
        xsettings Xft/DPI=294912
        launch
        client_is 0 0 3105 1845
        no_errors
        stop
        ;;
    work-area)
        desktop 192
        xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 2000, 2000"
        launch
        client_is 0 0 1035 615
        no_errors
        stop
        # A panel along the top: the window at 2 below it.
        xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 40, 3840, 2120"
        launch
        client_is 0 40 2070 1230
        no_errors
        stop
        ;;
    setting)
        desktop 192
        launch KESTRAVON_SCALE=3
        client_is 0 0 3105 1845
        no_errors
        stop
        launch KESTRAVON_SCALE=two
        client_is 0 0 2070 1230
        [ "$(cat "$errors")" = "kestravon: KESTRAVON_SCALE=\"two\" is not auto or a whole number from 1 to 8; the window is at the desktop's scale, 2" ] ||
            fail "standard error does not say what KESTRAVON_SCALE takes"
        stop
        ;;
    wm-footer)
        desktop 192
        launch KESTRAVON_SCALE=1
        expect_frame 10 step0 title 0
        ppm step0
        stop
        wm_start
        launch
        fitted 2070 1230 2
        eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW" | grep -E '^HEIGHT=')"
        # The footer line's cell ends at row 580.
        [ "$HEIGHT" -ge 1160 ] || fail "client area $HEIGHT rows high: the footer line is cut"
        expect_frame 10 wm_step0 scaled 2 "$out/step0.ppm"
        no_errors
        ;;
    wm-resize)
        # At 1x the client area made 1200x700 shows the class background
        # beyond the buffer; at 2x one of 2401x1401 shows that in blocks, and
        # its last column and row, past the last whole block, are background.
        desktop 192
        wm_start
        launch KESTRAVON_SCALE=1
        fitted 1035 615 1
        xdotool windowsize "$GAME_WINDOW" 1200 700
        expect_frame 10 enlarged enlarged
        ppm enlarged
        stop
        launch
        fitted 2070 1230 2
        xdotool windowsize "$GAME_WINDOW" 2401 1401
        expect_frame 10 x2_enlarged scaled 2 "$out/enlarged.ppm"
        ppm x2_enlarged
        for edge in 1x1401+2400+0 2401x1+0+1400; do
            [ "$(convert "$out/x2_enlarged.ppm" -crop "$edge" -depth 8 -unique-colors txt:- | awk 'NR > 1 {print $3}')" = "#FFFFFF" ] ||
                fail "the leftover $edge is not all class background"
        done
        no_errors
        ;;
    uncovered)
        # Patches on whole blocks: over the headings, over the input box, and
        # over the bottom right corner reaching beyond the window; then patches
        # whose edges fall inside blocks.
        desktop 192
        launch KESTRAVON_SCALE=1
        expect_frame 10 step0 title 0
        ppm step0
        stop
        launch
        expect_frame 10 x2_before_uncovered scaled 2 "$out/step0.ppm"
        "$expose_check" "$GAME_WINDOW" 10 600x120+300+0 160x160+200+580 400x200+1900+1100 ||
            fail "uncovered parts of the window did not show what they showed before"
        # Patches whose edges fall inside blocks: the window draws the whole
        # blocks they touch and no more. The first two start inside a block
        # and end on a boundary, the last starts and ends inside one.
        "$expose_check" --blocks 2 "$GAME_WINDOW" 10 601x121+299+1 161x161+201+579 600x120+301+1 ||
            fail "uncovered parts inside blocks did not show what they showed before"
        expect_frame 1 x2_uncovered scaled 2 "$out/step0.ppm"
        no_errors
        ;;
    depth-16 | depth-30)
        desktop 192 "${case_name#depth-}"
        # Screenshots of these depths round the channels, the same way at
        # either scale: the 1x frame is checked with that tolerance, the
        # blocks against it exactly.
        launch KESTRAVON_SCALE=1
        expect_frame 10 step0 -t 8 title 0
        ppm step0
        stop
        launch
        client_is 0 0 2070 1230
        expect_frame 10 x2_step0 scaled 2 "$out/step0.ppm"
        no_errors
        stop
        ;;
    monitors-side)
        # Two 1920x1440 monitors side by side under openbox, whose work area
        # is the whole screen: at 192 dots per inch the window is at 1 on the
        # primary monitor, whichever it is, since at 2 it would not fit one.
        desktop 192 24 3840x1440
        monitors '*left=1920x1440+0+0' 'right=1920x1440+1920+0'
        wm_start openbox
        launch
        fitted 1035 615 1
        on_monitor 0 0 1920 1440
        stop
        monitors 'left=1920x1440+0+0' '*right=1920x1440+1920+0'
        launch
        fitted 1035 615 1
        on_monitor 1920 0 1920 1440
        no_errors
        stop
        ;;
    monitors-laptop)
        # A 1920x1080 laptop left of a 3840x2160 monitor at 192 dots per inch:
        # on the laptop, primary, the window is at 1 (with and without
        # openbox); on the larger monitor, primary, at 2, its frame the 1x
        # frame in blocks.
        desktop 192 24 5760x2160
        monitors '*laptop=1920x1080+0+0' 'big=3840x2160+1920+0'
        launch
        client_is 0 0 1035 615
        expect_frame 10 step0 title 0
        ppm step0
        stop
        wm_start openbox
        launch
        fitted 1035 615 1
        on_monitor 0 0 1920 1080
        stop
        monitors 'laptop=1920x1080+0+0' '*big=3840x2160+1920+0'
        launch
        fitted 2070 1230 2
        on_monitor 1920 0 3840 2160
        expect_frame 10 x2_step0 scaled 2 "$out/step0.ppm"
        no_errors
        stop
        ;;
    xinerama)
        # No RandR but Xinerama, with a first head of 1920x1080 and a second
        # of 3840x2160, both at the screen's corner: the window at 1 on the
        # first, the one taken as primary.
        desktop 192 24 1920x1080 -extension RANDR +xinerama -screen 1 3840x2160x24
        launch
        client_is 0 0 1035 615
        # SDL asks for RandR's version itself, through the library that says so.
        [ "$(cat "$errors")" = "Xlib:  extension \"RANDR\" missing on display \"$DISPLAY\"." ] ||
            fail "the game wrote to standard error"
        stop
        ;;
    *) fail "unknown case $case_name" ;;
esac
rm -f "$out"/*.ppm
echo "PASS: $case_name"

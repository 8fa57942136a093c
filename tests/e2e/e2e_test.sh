#!/usr/bin/env bash
# End-to-end tests of the real kestravon binary on a virtual display of its own.
#
#   e2e_test.sh CASE KESTRAVON FRAME_CHECK CLOSE_REQUEST ASSETS_DIR OUTPUT_DIR
#
# Cases without a window manager: window, close-request, sigterm, sigint,
# destroyed, typing, uncovered, desktop. With one (jwm): wm-frame, wm-resize,
# wm-minimised, wm-unfocused, wm-alt-f4, wm-close-box. Screenshots go to
# OUTPUT_DIR as PNG.
#
# Case installed: KESTRAVON is an installed command, started from an empty
# folder, and ASSETS_DIR the folder its pictures are installed in; the title
# frames must show those pictures, and the game is played to the end screen.
# E2E_END_SECONDS, 1 unless set, is how long
# the program may take to end once its window is closed.
#
# Case desktop: what a desktop knows the window by, its class, icon name and
# icon. E2E_DESKTOP_ENTRY is the menu entry that must name the class (the
# source's unless set); E2E_ICONS a hicolor folder whose kestravon.png files
# the icon must be, at each of their sizes, or unset for the layer's own icon,
# with no data folder holding one.
set -euo pipefail

case_name=$1 kestravon=$2 frame_check=$3 close_request=$4 assets=$5 out=$6
# Built beside frame_check.
expose_check=$(dirname "$frame_check")/expose_check
. "$(dirname "$0")/../../scripts/lib/xvfb_lib.sh"
. "$(dirname "$0")/e2e_lib.sh"
trap xvfb_lib_cleanup EXIT
mkdir -p "$out"

# expect_pictures NAME: the screenshot NAME.png kept by expect_frame shows the
# background and the pointer of ASSETS_DIR.
expect_pictures() {
    local picture
    for picture in background tri; do
        convert "$assets/$picture.bmp" -depth 8 "$out/$picture.ppm"
    done
    convert "$out/$1.png" -depth 8 "$out/$1.ppm"
    "$frame_check" pictures "$out/background.ppm" "$out/tri.ppm" "$out/$1.ppm" ||
        fail "$1: the window does not show the pictures of $assets"
    rm -f "$out/background.ppm" "$out/tri.ppm" "$out/$1.ppm"
}

# start [wm] [WORKING_DIR]: the game on a display of its own, optionally under
# a window manager, with ASSETS_DIR or WORKING_DIR as its working directory.
start() {
    xvfb_start
    if [ "${1:-}" = wm ]; then
        wm_start
        shift
    fi
    game_start "$kestravon" "${1:-$assets}"
    game_window || fail "no window titled KESTRAVON appeared"
}

frame_known() { [ -n "$(frame_extents)" ]; }

# Under a window manager the client area is smaller than the outer size once
# the game has taken the borders off.
client_shrunk() { [ "$(outer_geometry)" = "0 0 1035 615" ]; }

# The window's _NET_WM_ICON as one 32-bit number a line: width, height and
# pixels 0xAARRGGBB of each size in turn; xprop reads 500,000 bytes unless told.
window_icon() {
    xprop -id "$GAME_WINDOW" -len 4000000 -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
        sed 's/^_NET_WM_ICON = //' | tr ',' '\n' | tr -d ' '
}

# icon_file PNG: the same for one PNG file, alone.
icon_file() {
    identify -format '%w\n%h\n' "$1"
    convert "$1" -depth 8 rgba:- | od -An -v -tu1 | tr -s ' ' '\n' | grep . |
        awk '{c[NR % 4] = $1} NR % 4 == 0 {printf "%.0f\n", c[0] * 16777216 + c[1] * 65536 + c[2] * 256 + c[3]}'
}

# expect_icon: the window's icon is E2E_ICONS', or the layer's own (a window
# drawn at 16 and 32 pixels) when that is unset. A clear pixel's colour does
# not count.
expect_icon() {
    window_icon > "$out/icon.txt"
    [ -s "$out/icon.txt" ] || fail "the window carries no _NET_WM_ICON"
    if [ -z "${E2E_ICONS:-}" ]; then
        [ "$(wc -l < "$out/icon.txt")" -eq 1284 ] || fail "the layer's own icon has other sizes than 16 and 32"
        local size x y argb line
        # SIZE X Y ARGB: the 16-pixel image comes first, the 32-pixel one 258
        # numbers later, each with its width and height before its rows.
        while read -r size x y argb; do
            line=$(( (size == 32 ? 258 : 0) + 3 + y * size + x ))
            [ "$(sed -n "${line}p" "$out/icon.txt")" = "$((argb))" ] ||
                fail "the layer's own $size-pixel icon at $x,$y is not $argb (line $line of $out/icon.txt)"
        done <<'PIXELS'
16 0 0 0x00000000
16 11 1 0xFF404040
16 8 3 0xFF2060C0
16 8 8 0xFFFFFFFF
16 15 15 0x00000000
32 0 2 0x00000000
32 2 2 0xFF404040
32 16 9 0xFF2060C0
32 16 10 0xFFFFFFFF
32 29 31 0x00000000
PIXELS
        [ "$(sed -n '1p;2p;259p;260p' "$out/icon.txt" | tr '\n' ' ')" = "16 16 32 32 " ] ||
            fail "the layer's own icon's sizes: $(sed -n '1p;2p;259p;260p' "$out/icon.txt" | tr '\n' ' ')"
        return
    fi
    local size diffs
    : > "$out/icons.txt"
    for size in $(ls "$E2E_ICONS" | grep -E '^[0-9]+x[0-9]+$' | sort -n); do
        [ ! -f "$E2E_ICONS/$size/apps/kestravon.png" ] || icon_file "$E2E_ICONS/$size/apps/kestravon.png" >> "$out/icons.txt"
    done
    [ -s "$out/icons.txt" ] || fail "no icons in $E2E_ICONS"
    diffs=$(paste -d ' ' "$out/icon.txt" "$out/icons.txt" |
        awk 'NF != 2 || ($1 != $2 && !($1 < 16777216 && $2 < 16777216)) {print "line " NR ": " $1 " for " $2}')
    [ -z "$diffs" ] || fail "the window's icon is not that of $E2E_ICONS: $(head -n 5 <<< "$diffs")"
    echo "icon: $(wc -l < "$out/icon.txt") numbers, as in $E2E_ICONS"
    rm -f "$out/icons.txt"
}

send_signal() { kill "-$1" "$GAME_PID"; }
destroy_window() { xdotool windowclose "$GAME_WINDOW"; }
press_alt_f4() { xdotool windowactivate --sync "$GAME_WINDOW" keydown alt keydown F4 sleep 0.1 keyup F4 keyup alt; }

# The close box is the rightmost title-bar button of jwm's default theme.
click_close_box() {
    local left right top bottom
    read -r left right top bottom <<< "$(frame_extents)"
    xdotool mousemove $((1035 - right - top / 2)) $((top / 2))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

case "$case_name" in
    window)
        start
        eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW")"
        [ "$X,$Y ${WIDTH}x$HEIGHT" = "0,0 1035x615" ] ||
            fail "window at $X,$Y, ${WIDTH}x$HEIGHT; wanted 0,0 and 1035x615 without a window manager"
        expect_frame 10 window title 0
        ;;
    close-request) start; closes_with send_close_request ;;
    sigterm) start; closes_with send_signal TERM ;;
    sigint) start; closes_with send_signal INT ;;
    destroyed) start; closes_with destroy_window ;;
    typing)
        start
        expect_frame 10 step0 title 0
        expect_pictures step0
        types_the_code 5
        to_the_end step6
        closes_with send_close_request
        ;;
    uncovered)
        # The title screen before any key does not change. Patches over the
        # picture, over the input box, and over the bottom right corner
        # reaching beyond the window.
        start
        expect_frame 10 before_uncovered title 0
        "$expose_check" "$GAME_WINDOW" 20 300x60+150+0 80x80+100+290 200x100+950+560 ||
            fail "uncovered parts of the window did not show what they showed before"
        expect_frame 1 uncovered title 0
        ;;
    installed)
        mkdir -p "$out/elsewhere"
        start "$out/elsewhere"
        expect_frame 10 step0 title 0
        expect_pictures step0
        types_the_code 5
        to_the_end step6
        closes_with send_close_request
        ;;
    desktop)
        [ -n "${E2E_ICONS:-}" ] || export XDG_DATA_HOME="$out/no-data" XDG_DATA_DIRS="$out/no-data"
        entry=${E2E_DESKTOP_ENTRY:-$(dirname "$0")/../../packaging/invalid.kestravon.Kestravon.desktop}
        start
        # The class part names the window in task bars that group by class,
        # and is what the menu entry matches.
        [ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = KESTRAVON ] || fail "$entry names no class KESTRAVON"
        [ "$(xprop -id "$GAME_WINDOW" WM_CLASS)" = 'WM_CLASS(STRING) = "kestravon", "KESTRAVON"' ] ||
            fail "$(xprop -id "$GAME_WINDOW" WM_CLASS); wanted kestravon, KESTRAVON"
        [ "$(xprop -id "$GAME_WINDOW" WM_ICON_NAME _NET_WM_ICON_NAME)" = "$(printf '%s\n' \
            'WM_ICON_NAME(STRING) = "KESTRAVON"' '_NET_WM_ICON_NAME(UTF8_STRING) = "KESTRAVON"')" ] ||
            fail "icon name: $(xprop -id "$GAME_WINDOW" WM_ICON_NAME _NET_WM_ICON_NAME)"
        expect_icon
        closes_with send_close_request
        ;;
    wm-frame)
        start wm
        wait_for 5 frame_known || fail "the window manager published no frame extents"
        wait_for 5 client_shrunk || fail "frame at $(outer_geometry) (x y width height); wanted 0 0 1035 615"
        ;;
    wm-resize)
        start wm
        wait_for 5 client_shrunk || fail "frame at $(outer_geometry); wanted 0 0 1035 615"
        xdotool windowsize "$GAME_WINDOW" 1200 700
        expect_frame 5 enlarged enlarged
        ;;
    wm-minimised)
        start wm
        expect_frame 10 before_minimised title 0
        xdotool windowminimize --sync "$GAME_WINDOW"
        type_keys t
        xdotool windowactivate --sync "$GAME_WINDOW"
        expect_frame 5 after_minimised title 1
        ;;
    wm-unfocused)
        start wm
        expect_frame 10 before_unfocused title 0
        xlogo -geometry 200x200+600+300 &
        other=$!
        wait_for 5 xdotool search --name '^xlogo$' > /dev/null || fail "no xlogo window"
        xdotool windowactivate --sync "$(xdotool search --name '^xlogo$' | head -n 1)"
        [ "$(xdotool getactivewindow)" != "$GAME_WINDOW" ] || fail "the game kept the focus"
        key_until t 5 unfocused title 1
        kill "$other"
        ;;
    wm-alt-f4) start wm; closes_with press_alt_f4 ;;
    wm-close-box)
        start wm
        wait_for 5 client_shrunk || fail "frame at $(outer_geometry); wanted 0 0 1035 615"
        closes_with click_close_box
        ;;
    *) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"

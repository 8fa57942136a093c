#!/usr/bin/env bash
# Plays the Windows build under Wine and the Linux build on one virtual display
# and compares their screens; run by the windows preset's CTest.
#
# Usage: scripts/wine_compare.sh [--shots DIR] [WINDOWS_BUILD_DIR [LINUX_BINARY]]
#   WINDOWS_BUILD_DIR  holds KESTRAVON.exe, fade_bc.dll and standin/fade_bc.dll,
#                      32-bit or 64-bit (default build/windows)
#   LINUX_BINARY       the Linux kestravon (default: the first build/*/kestravon)
#   --shots DIR        keeps the screenshots in DIR
#
# Each program is started with the four pictures as its working directory, the
# access code is typed key by key, and the client area is captured at access
# steps 0, 3 and 6 and on the end screen; then Alt+F4 closes the program, which
# must exit with 0. The Windows build runs from a folder holding only the exe,
# fade_bc.dll and the pictures, in a Wine prefix made for the run, with code
# page 932 as the ANSI code page and "メイリオ" replaced by Noto Sans CJK JP.
# Then it runs once more with the stand-in fade_bc.dll built by the tests in
# place of the real one, is closed as soon as its window shows, and the calls
# the stand-in wrote down are checked: ordinal 49 with the address of a static
# object of the program, before the window class and the window existed;
# ordinal 50 with the same address and 2, once the window had gone.
#
# The two client areas differ in size: the Windows client area is the outer
# size less the frame and caption, the Linux one is the whole outer size under
# no window manager. Both show the back buffer from its top-left corner, so the
# common top-left part is compared. Outside the text cells every pixel must be
# equal; inside them the two font renderers may differ, and the count of
# differing pixels is reported.
set -euo pipefail
cd "$(dirname "$0")/.."

shots=""
if [ "${1:-}" = --shots ]; then
    shots=$2
    shift 2
fi
windows_dir=${1:-build/windows}
linux_bin=${2:-}
if [ -z "$linux_bin" ]; then
    for candidate in build/*/kestravon; do
        [ -x "$candidate" ] && { linux_bin=$candidate; break; }
    done
fi

# Text cells as "x y width height" in back-buffer pixels: each text's cell from
# its position, its font's height tall, and wider than its advance in either
# font renderer. The rows overlap; a pixel counts once.
readonly cells_heading=(
    "0 0 400 80"      # "VELDRAKE", font 80
    "0 60 400 45"     # katakana line, font 45
    "0 95 720 45"     # subtitle, font 45
    "0 555 640 25"    # footer, font 25
)
readonly cell_prompt="60 320 480 35"       # the prompt at step 0, font 35
readonly cell_progress="60 320 360 45"     # "NN％Complete", font 45
readonly cell_marks="65 280 220 45"        # the code marks at x 65 to 215, font 45
readonly cell_completion="65 360 660 45"   # the completion line at step 6, font 45
readonly cell_end="0 0 300 25"             # the end screen's line, footer font 25

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

bash scripts/setup.sh windows

if [ ! -f "$windows_dir/KESTRAVON.exe" ] || [ ! -f "$windows_dir/fade_bc.dll" ] ||
   [ ! -f "$windows_dir/standin/fade_bc.dll" ]; then
    echo "No Windows build in $windows_dir: cmake --preset windows && cmake --build --preset windows" >&2
    exit 1
fi
if [ -z "$linux_bin" ] || [ ! -x "$linux_bin" ]; then
    echo "No Linux build of kestravon found" >&2
    exit 1
fi
linux_bin=$(realpath "$linux_bin")
echo "Linux build: $linux_bin"

. scripts/lib/xvfb_lib.sh
. scripts/lib/wine_lib.sh
echo "Windows build: $windows_dir ($(wine_arch "$windows_dir/KESTRAVON.exe"))"

cleanup() {
    wineserver -k 2>/dev/null || true
    xvfb_lib_cleanup
}
trap cleanup EXIT
xvfb_start 1280x800
work=$XVFB_LIB_TEMP

# press KEY...: each key held in turn, then time for the frame to follow.
press() {
    type_keys "$@"
    sleep 0.5
}

# await_window NAME: waits for the mapped window of the program started as
# GAME_PID and sets window to it; fails and returns 1 when none shows.
await_window() {
    if ! game_window 120 --onlyvisible; then
        kill "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
        GAME_PID=""
        fail "$1: no window"
        return 1
    fi
    window=$GAME_WINDOW
}

# close_window NAME: closes the program's window with Alt+F4; it must exit with 0.
close_window() {
    xdotool windowfocus "$window"
    xdotool key alt+F4
    if ! game_end 20; then
        kill "$GAME_PID"
        wait "$GAME_PID" || true
        GAME_PID=""
        fail "$1: still running after Alt+F4"
        return 1
    fi
    [ "$GAME_STATUS" -eq 0 ] || fail "$1: exit code $GAME_STATUS"
}

# play NAME: waits for the window of the program started as GAME_PID, types the
# code and closes it; leaves the screenshots as $work/NAME-{0,3,6,end}.png and
# the client area's place on the screen in $work/NAME.geometry.
play() {
    local name=$1 window
    await_window "$name" || return 0
    # The first title frame follows the window within a tick; one second is ample.
    sleep 1
    xdotool getwindowgeometry --shell "$window" > "$work/$name.geometry"
    local X Y WIDTH HEIGHT
    eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$' "$work/$name.geometry")"
    local crop="${WIDTH}x${HEIGHT}+${X}+${Y}"
    xdotool windowfocus "$window"
    sleep 0.2
    import -window root -crop "$crop" +repage "$work/$name-0.png"
    press t o m
    import -window root -crop "$crop" +repage "$work/$name-3.png"
    press b l o
    import -window root -crop "$crop" +repage "$work/$name-6.png"
    press space
    import -window root -crop "$crop" +repage "$work/$name-end.png"
    close_window "$name" || return 0
    echo "$name: client area at ($X, $Y), $WIDTH by $HEIGHT"
}

started=$(date +%s)
game_start "$linux_bin" assets > "$work/linux.log" 2>&1
play linux
linux_seconds=$(($(date +%s) - started))

started=$(date +%s)
wine_japanese
wine_prefix "$work/prefix" "$windows_dir/KESTRAVON.exe"
prefix_seconds=$(($(date +%s) - started))
mkdir "$work/game"
cp "$windows_dir/KESTRAVON.exe" "$windows_dir/fade_bc.dll" assets/* "$work/game/"
(cd "$work/game" && exec wine KESTRAVON.exe) > "$work/wine.log" 2>&1 &
GAME_PID=$!
play wine
wine_seconds=$(($(date +%s) - started))

started=$(date +%s)
mkdir "$work/standin"
cp "$windows_dir/KESTRAVON.exe" "$windows_dir/standin/fade_bc.dll" assets/* "$work/standin/"
(cd "$work/standin" && exec wine KESTRAVON.exe) > "$work/standin.log" 2>&1 &
GAME_PID=$!
if await_window standin; then
    close_window standin || true
fi
calls=()
[ -f "$work/standin/fade_calls.txt" ] && mapfile -t calls < "$work/standin/fade_calls.txt"
echo "stand-in fade_bc.dll recorded ${#calls[@]} calls:"
printf '  %s\n' "${calls[@]}"
self=${calls[0]:-}
self=${self#49 self=}
self=${self%% *}
if [ ${#calls[@]} -ne 2 ] || [ -z "$self" ] ||
   [ "${calls[0]}" != "49 self=$self in=program class=none window=none" ] ||
   [ "${calls[1]}" != "50 self=$self flags=2 in=program class=registered window=none" ]; then
    fail "stand-in fade_bc.dll: not 49 with a static address before WinMain, then 50 with it and 2 after the window"
fi
standin_seconds=$(($(date +%s) - started))

# Differing pixels of two same-sized pictures.
differing() {
    local out
    out=$(compare -metric AE "$1" "$2" null: 2>&1) || [ $? -eq 1 ] || { echo "compare: $out" >&2; exit 1; }
    printf '%.0f' "$out"
}

for step in 0 3 6 end; do
    a="$work/linux-$step.png" b="$work/wine-$step.png"
    if [ ! -f "$a" ] || [ ! -f "$b" ]; then
        fail "step $step: screenshot missing"
        continue
    fi
    read -r wa ha < <(identify -format '%w %h\n' "$a")
    read -r wb hb < <(identify -format '%w %h\n' "$b")
    w=$((wa < wb ? wa : wb)) h=$((ha < hb ? ha : hb))
    case $step in
        0) cells=("${cells_heading[@]}" "$cell_prompt") ;;
        3) cells=("${cells_heading[@]}" "$cell_progress" "$cell_marks") ;;
        6) cells=("${cells_heading[@]}" "$cell_progress" "$cell_marks" "$cell_completion") ;;
        end) cells=("$cell_end") ;;
    esac
    draw=()
    for cell in "${cells[@]}"; do
        read -r x y cw ch <<< "$cell"
        draw+=(-draw "rectangle $x,$y $((x + cw - 1)),$((y + ch - 1))")
    done
    convert -size "${w}x${h}" xc:black -fill white "${draw[@]}" "$work/mask-$step.png"
    for side in a b; do
        picture=${!side}
        convert "$picture" -crop "${w}x${h}+0+0" +repage "$work/$side-$step.png"
        convert "$work/$side-$step.png" "$work/mask-$step.png" -compose Screen -composite "$work/$side-$step-outside.png"
        convert "$work/$side-$step.png" "$work/mask-$step.png" -compose Multiply -composite "$work/$side-$step-inside.png"
    done
    outside=$(differing "$work/a-$step-outside.png" "$work/b-$step-outside.png")
    inside=$(differing "$work/a-$step-inside.png" "$work/b-$step-inside.png")
    echo "step $step: ${w} by ${h} compared; $outside differing outside the text cells, $inside inside"
    if [ "$outside" -ne 0 ]; then
        where=$(convert "$work/a-$step-outside.png" "$work/b-$step-outside.png" -compose Difference \
            -composite -threshold 0 -format '%@' info:)
        fail "step $step: $outside pixels differ outside the text cells, within $where"
    fi
done

echo "Linux run ${linux_seconds}s; Wine prefix ${prefix_seconds}s, Wine prefix and run ${wine_seconds}s;" \
    "stand-in run ${standin_seconds}s"
if [ -n "$shots" ]; then
    mkdir -p "$shots"
    cp "$work"/linux-*.png "$work"/wine-*.png "$shots/"
fi
exit "$failed"

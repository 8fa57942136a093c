#!/usr/bin/env bash
# Sets the machine up, builds the game and starts it with assets/ as its working
# directory. With no display to show it on, it plays the game on a virtual one
# instead: types the access code, saves the screens it passes through in
# build/screens/ and closes the game.
#
#   bash scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake --preset game > /dev/null
cmake --build --preset game --target kestravon
game=$PWD/build/game/kestravon

. scripts/lib/xvfb_lib.sh
if display_answers; then
    echo "Starting KESTRAVON on $DISPLAY. The access code is TOMBLO, then SPACE."
    cd assets
    exec "$game"
fi
trap xvfb_lib_cleanup EXIT

screens=$PWD/build/screens
orange="(255,127,39)"
black="(0,0,0)"
mkdir -p "$screens"

# screen NAME X Y COLOUR: waits until the window's pixel at (X, Y) is COLOUR,
# then saves the window as build/screens/NAME.png.
screen() {
    local shot="$XVFB_LIB_TEMP/$1.ppm"
    if ! grab_until 10 "$shot" pixel_is "$2" "$3" "$4"; then
        echo "The game did not reach its $1 screen." >&2
        exit 1
    fi
    convert "$shot" "$screens/$1.png"
}

xvfb_start
echo "No display answers here: playing the game on the virtual display $DISPLAY."
game_start "$game" assets
game_window || { echo "The game's window did not appear." >&2; exit 1; }
screen step0 63 380 "$orange"
type_keys t o m
screen step3 294 380 "$orange"
type_keys b l o
screen step6 537 363 "$orange"
type_keys space
screen end 63 380 "$black"
echo "Saved the screens it passed through in $screens: step0.png, step3.png, step6.png and end.png."

xdotool windowclose "$GAME_WINDOW"
game_end 5 || { echo "The game did not end when its window closed." >&2; exit 1; }
echo "The game ended with exit code $GAME_STATUS."
exit "$GAME_STATUS"

#!/usr/bin/env bash
# End-to-end tests of the access code typed on other keyboard layouts: the real
# kestravon on a virtual display whose layout setxkbmap sets, keys pressed by
# keycode through XTEST, the step the code reached read from the window.
#
#   keyboard_test.sh CASE KESTRAVON FRAME_CHECK XTEST_KEYS ASSETS_DIR OUTPUT_DIR
#
# Cases: one layout (us, fr, de, dvorak); two with the second active
# (us-fr.fr-active, fr-us.us-active, us-dvorak.dvorak-active); layouts without
# Latin letters, typed at the us keys (ru, gr, us-ru.ru-active,
# ru-us.ru-active); typed while another window has the focus (fr.unfocused,
# ru.unfocused); dvorak.us-keys-ignored; changes while the title shows
# (layout-changed, group-switched). Screenshots go to OUTPUT_DIR as PNG.
set -euo pipefail

case_name=$1 kestravon=$2 frame_check=$3 xtest_keys=$4 assets=$5 out=$6
. "$(dirname "$0")/../../scripts/lib/xvfb_lib.sh"
. "$(dirname "$0")/e2e_lib.sh"
trap xvfb_lib_cleanup EXIT
mkdir -p "$out"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The keycodes, on the evdev model Xvfb has, of the code's letters T O M B L O
# where each layout labels them, and of SPACE.
us_keys=(28 32 58 56 46 32)
fr_keys=(28 32 47 56 46 32)
de_keys=(28 32 58 56 46 32)
dvorak_keys=(45 39 58 57 33 39)
space=65

layout() { setxkbmap "$@" || fail "setxkbmap $* failed"; }
group() { "$xtest_keys" group "$1" || fail "group $1 did not become active"; }
keys() { "$xtest_keys" type "$@" || fail "could not type $*"; }

# step N: the title shows N letters of the code entered.
shot=0
step() {
    shot=$((shot + 1))
    expect_frame 5 "$(printf '%02d' "$shot")-step$1" title "$1"
}

start() {
    game_start "$kestravon" "$assets"
    game_window || fail "no window titled KESTRAVON appeared"
    step 0
}

# Another window takes the focus; the game's window no longer has it.
focus_away() {
    # Beside the game's window, whose screenshots it would cover.
    xlogo -geometry 150x150+1100+700 &
    local other
    wait_for 5 xdotool search --name '^xlogo$' > /dev/null || fail "no xlogo window"
    other=$(xdotool search --name '^xlogo$' | head -n 1)
    xdotool windowfocus --sync "$other"
    [ "$(xdotool getwindowfocus)" != "$GAME_WINDOW" ] || fail "the game kept the focus"
}

# play KEYCODE...: the six letters of the code at these keys reach step 6, and
# SPACE then the end screen.
play() {
    keys "${@:1:3}"
    step 3
    keys "${@:4:3}"
    step 6
    convert "$out/$(printf '%02d' "$shot")-step6.png" -depth 8 "$out/last_title.ppm"
    keys "$space"
    expect_frame 5 end end "$out/last_title.ppm"
    rm -f "$out/last_title.ppm"
}

xvfb_start
case "$case_name" in
    us) layout us; start; play "${us_keys[@]}" ;;
    fr) layout fr; start; play "${fr_keys[@]}" ;;
    de) layout de; start; play "${de_keys[@]}" ;;
    dvorak) layout us -variant dvorak; start; play "${dvorak_keys[@]}" ;;
    us-fr.fr-active) layout us,fr; group 1; start; play "${fr_keys[@]}" ;;
    fr-us.us-active) layout fr,us; group 1; start; play "${us_keys[@]}" ;;
    us-dvorak.dvorak-active) layout us,us -variant ,dvorak; group 1; start; play "${dvorak_keys[@]}" ;;
    ru) layout ru; start; play "${us_keys[@]}" ;;
    gr) layout gr; start; play "${us_keys[@]}" ;;
    us-ru.ru-active) layout us,ru; group 1; start; play "${us_keys[@]}" ;;
    ru-us.ru-active) layout ru,us; start; play "${us_keys[@]}" ;;
    fr.unfocused) layout fr; start; focus_away; play "${fr_keys[@]}" ;;
    ru.unfocused) layout ru; start; focus_away; play "${us_keys[@]}" ;;
    dvorak.us-keys-ignored)
        layout us -variant dvorak
        start
        keys "${us_keys[@]}"
        step 0
        play "${dvorak_keys[@]}"
        ;;
    layout-changed)
        # From us to fr with T and O in: the us key of M is a comma now.
        layout us
        start
        keys 28 32
        step 2
        layout fr
        keys 58
        step 2
        keys 47 56 46 32
        step 6
        ;;
    group-switched)
        # From us to Dvorak with T O M in: the us key of B is X now.
        layout us,us -variant ,dvorak
        start
        keys 28 32 58
        step 3
        group 1
        keys 56
        step 3
        keys 57 33 39
        step 6
        ;;
    *) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"

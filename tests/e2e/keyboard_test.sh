#!/usr/bin/env bash
# End-to-end tests of the access code typed on other keyboard layouts and
# through the other ways the key state reaches the game: the real kestravon on
# a virtual display whose layout setxkbmap sets, keys pressed by keycode
# through XTEST, the step the code reached read from the window.
#
#   keyboard_test.sh CASE KESTRAVON FRAME_CHECK XTEST_KEYS NO_XINPUT2 REQUEST_COUNT ASSETS_DIR OUTPUT_DIR
#
# Cases: one layout (us, fr, de, dvorak); two with the second active
# (us-fr.fr-active, fr-us.us-active, us-dvorak.dvorak-active); layouts without
# Latin letters, typed at the us keys (ru, gr, us-ru.ru-active,
# ru-us.ru-active); typed while another window has the focus (fr.unfocused,
# ru.unfocused); dvorak.us-keys-ignored; changes while the title shows
# (layout-changed, group-switched); the title at rest asks the server for
# nothing (at-rest); on a server without XInput 2, the shim NO_XINPUT2
# preloaded, with and without the focus (no-xinput2, no-xinput2.unfocused); as
# an untrusted client, which sees no key state and takes keys only while its
# window has the focus (untrusted, untrusted.unfocused), and there a key held
# while the focus leaves and let go in another window, which counts again once
# the focus is back (untrusted.focus-lost). REQUEST_COUNT counts
# the requests the server receives. Screenshots go to OUTPUT_DIR as PNG.
set -euo pipefail

case_name=$1 kestravon=$2 frame_check=$3 xtest_keys=$4 no_xinput2=$5 request_count=$6 assets=$7 out=$8
. "$(dirname "$0")/../../scripts/lib/xvfb_lib.sh"
. "$(dirname "$0")/e2e_lib.sh"
auth_folder=""
trap '[ -z "$auth_folder" ] || rm -rf "$auth_folder"; xvfb_lib_cleanup' EXIT
mkdir -p "$out"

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

# start [ENV=VALUE...]: the game, its standard error in OUTPUT_DIR/stderr.txt.
start() {
    game_start "$kestravon" "$assets" "$@" 2> "$out/stderr.txt"
    game_window || fail "no window titled KESTRAVON appeared"
    step 0
}

# requests SECONDS: how many requests the server receives over SECONDS.
requests() { "$request_count" "$1" | awk '$1 == "requests" {print $2}'; }

# The server as one reached through ssh -X sees the game: the SECURITY
# extension on, clients let in by cookie, and the game given an untrusted one.
# Exports XAUTHORITY, the trusted cookie's file, for the tools; sets untrusted
# to the game's.
untrusted_start() {
    local cookie
    auth_folder=$(mktemp -d)
    cookie=$(mcookie)
    # The server takes every cookie of its file, whatever display it names.
    xauth -f "$auth_folder/trusted" add :0 . "$cookie" 2> /dev/null
    xvfb_start 1280x1024 24 +extension SECURITY -auth "$auth_folder/trusted"
    export XAUTHORITY=$auth_folder/trusted
    xauth add "$DISPLAY" . "$cookie"
    untrusted=$auth_folder/untrusted
    xauth -f "$untrusted" generate "$DISPLAY" . untrusted timeout 0 2> /dev/null ||
        fail "no untrusted cookie for $DISPLAY"
}

# The one line of the game's own that an untrusted game says. (SDL's Xlib adds
# one of its own there, on the RANDR extension, which the server hides.)
says_focus_only() {
    local lines
    lines=$(grep '^kestravon: ' "$out/stderr.txt" || true)
    [ "$(grep -c '^kestravon: ' "$out/stderr.txt")" -eq 1 ] &&
        [[ "$lines" == *"keys count only while the window has the focus"* ]] ||
        fail "the game's standard error was not the one line on the focus: $(cat "$out/stderr.txt")"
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
    to_the_end "$(printf '%02d' "$shot")-step6" keys "$space"
}

# The cases that type the whole code once: the layout (setxkbmap's arguments),
# the group made active before the game starts (- for none), whether another
# window has the focus, and the layout whose keys are typed.
played_cases='
us                      | us                     | - | focused   | us
fr                      | fr                     | - | focused   | fr
de                      | de                     | - | focused   | de
dvorak                  | us -variant dvorak     | - | focused   | dvorak
us-fr.fr-active         | us,fr                  | 1 | focused   | fr
fr-us.us-active         | fr,us                  | 1 | focused   | us
us-dvorak.dvorak-active | us,us -variant ,dvorak | 1 | focused   | dvorak
ru                      | ru                     | - | focused   | us
gr                      | gr                     | - | focused   | us
us-ru.ru-active         | us,ru                  | 1 | focused   | us
ru-us.ru-active         | ru,us                  | - | focused   | us
fr.unfocused            | fr                     | - | unfocused | fr
ru.unfocused            | ru                     | - | unfocused | us
'

# played CASE: runs CASE when it is a row of played_cases.
played() {
    local name layout_args active focus typed
    while IFS='|' read -r name layout_args active focus typed; do
        [ "$(echo $name)" = "$1" ] || continue
        # Word splitting on purpose: the layout's arguments.
        layout $layout_args
        [ "$(echo $active)" = - ] || group $active
        start
        [ "$(echo $focus)" = focused ] || focus_away
        typed=$(echo $typed)_keys[@]
        play "${!typed}"
        return 0
    done <<< "$played_cases"
    return 1
}

[[ "$case_name" == untrusted* ]] || xvfb_start
if played "$case_name"; then
    echo "PASS: $case_name"
    exit 0
fi
case "$case_name" in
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
    at-rest)
        # The key state comes from reports the server sends unasked.
        layout us
        start
        sleep 0.5
        count=$(requests 2)
        [ "$count" -le 4 ] || fail "$count requests in 2 s of the title at rest"
        play "${us_keys[@]}"
        ;;
    no-xinput2 | no-xinput2.unfocused)
        layout fr
        start LD_PRELOAD="$(realpath "$no_xinput2")"
        # Without raw key events each poll asks the server for the keymap.
        count=$(requests 1)
        [ "$count" -ge 20 ] || fail "only $count requests in 1 s: the keymap is not polled"
        [ "$case_name" = no-xinput2 ] || focus_away
        play "${fr_keys[@]}"
        ;;
    untrusted)
        untrusted_start
        layout fr
        start XAUTHORITY="$untrusted"
        says_focus_only
        play "${fr_keys[@]}"
        ;;
    untrusted.unfocused)
        untrusted_start
        layout us
        start XAUTHORITY="$untrusted"
        focus_away
        keys "${us_keys[0]}"
        step 0
        xdotool windowfocus --sync "$GAME_WINDOW"
        play "${us_keys[@]}"
        ;;
    untrusted.focus-lost)
        # O, the second letter, held down as the focus leaves and let go
        # there; M B L then O, pressed again, make the code.
        untrusted_start
        layout us
        start XAUTHORITY="$untrusted"
        keys "${us_keys[0]}"
        step 1
        xdotool keydown o
        step 2
        focus_away
        xdotool keyup o
        xdotool windowfocus --sync "$GAME_WINDOW"
        keys "${us_keys[@]:2:3}"
        step 5
        keys "${us_keys[5]}"
        step 6
        ;;
    *) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"

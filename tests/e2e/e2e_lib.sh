# Checks shared by the end-to-end test scripts (e2e_test.sh, surroundings_test.sh,
# scale_test.sh and keyboard_test.sh), sourced after scripts/lib/xvfb_lib.sh,
# and the packages' tests' fail. They use the caller's out, frame_check and
# close_request, and errors where the caller keeps the game's standard error.

# fail MESSAGE: ends the test, showing the game's standard error when it wrote any.
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "${errors:-}" ] || { echo "the game's standard error:" >&2; cat "$errors" >&2; }
    exit 1
}

# keep NAME: the last screenshot NAME.ppm as NAME.png in OUTPUT_DIR.
keep() {
    convert "$out/$1.ppm" "$out/$1.png"
    rm -f "$out/$1.ppm"
}

# ppm NAME: the kept screenshot NAME.png as NAME.ppm again, to check others against.
ppm() { convert "$out/$1.png" -depth 8 "$out/$1.ppm"; }

# expect_frame SECONDS NAME CHECK...: waits for a screenshot that passes the
# check (frame_check's arguments before the screenshot); when none does, shows
# why the last one fails. Keeps the screenshot.
expect_frame() {
    local seconds=$1 name=$2
    shift 2
    if ! grab_until "$seconds" "$out/$name.ppm" "$frame_check" -q "$@"; then
        "$frame_check" "$@" "$out/$name.ppm" || true
        keep "$name"
        fail "$name: the window never showed it (last screenshot: $out/$name.png)"
    fi
    keep "$name"
}

# key_until KEY SECONDS NAME CHECK...: holds KEY down until a screenshot passes
# the check, as expect_frame waits for one, then lets it go. A hold of fixed
# length could fall between two key polls of a game held back by a loaded
# machine; the frame shows that a poll saw the key.
key_until() {
    local key=$1
    shift
    xdotool keydown "$key"
    expect_frame "$@"
    xdotool keyup "$key"
}

# types_the_code SECONDS: the six letters of the access code, each held until
# the frame shows it, screenshots step1 to step6.
types_the_code() {
    local key step=0
    for key in t o m b l o; do
        step=$((step + 1))
        key_until "$key" "$1" "step$step" title "$step"
    done
}

# to_the_end STEP6 [PRESS...]: from the title at step 6, kept as STEP6.png,
# SPACE (held with xdotool, or pressed by the command PRESS) goes on to the end
# screen, kept as end.png.
to_the_end() {
    local step6=$1
    shift
    ppm "$step6"
    if [ $# -eq 0 ]; then
        key_until space 5 end end "$out/$step6.ppm"
    else
        "$@"
        expect_frame 5 end end "$out/$step6.ppm"
    fi
    rm -f "$out/$step6.ppm"
}

# closes_with ACTION...: ACTION ends the game within E2E_END_SECONDS (1 unless
# set), with exit code 0.
closes_with() {
    local seconds=${E2E_END_SECONDS:-1}
    "$@"
    game_end "$seconds" || fail "still running $seconds s after: $*"
    [ "$GAME_STATUS" -eq 0 ] || fail "exit code $GAME_STATUS after: $*"
}

send_close_request() { "$close_request" "$GAME_WINDOW"; }

# The window manager's borders: LEFT RIGHT TOP BOTTOM.
frame_extents() {
    xprop -id "$GAME_WINDOW" _NET_FRAME_EXTENTS | awk -F ' = ' 'NF == 2 {gsub(",", "", $2); print $2}'
}

# The frame's outer geometry under the window manager: X Y WIDTH HEIGHT.
outer_geometry() {
    local left right top bottom x y width height
    read -r left right top bottom <<< "$(frame_extents)"
    read -r x y width height <<< "$(xwininfo -id "$GAME_WINDOW" | awk '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')"
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

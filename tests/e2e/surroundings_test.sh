#!/usr/bin/env bash
# End-to-end tests of the real kestravon in hostile surroundings: its window
# destroyed by another client, standard descriptors closed, displays of other
# depths, an absurd window size, no display at all, the X server going away,
# SDL's dummy video driver asked for on purpose, no font for its texts, and its
# pictures missing.
#
#   surroundings_test.sh CASE KESTRAVON FRAME_CHECK CLOSE_REQUEST ASSETS_DIR OUTPUT_DIR PRESENT_PROBE
#
# Cases: wm-destroyed-repeatedly, stdin-closed, stdout-closed, stderr-closed,
# depth-30, depth-24, depth-16, depth-8, huge-size, no-display-unset,
# no-display-missing, display-gone, dummy-video, fonts-latin-only, fonts-none,
# pictures-none, picture-broken. Screenshots go to OUTPUT_DIR as PNG.
# PRESENT_PROBE is tests/e2e/present_probe.cpp built, which sees the frames
# where no screen does.
set -euo pipefail

case_name=$1 kestravon=$2 frame_check=$3 close_request=$4 assets=$5 out=$6 probe=$7
. "$(dirname "$0")/../../scripts/lib/xvfb_lib.sh"
. "$(dirname "$0")/e2e_lib.sh"
trap xvfb_lib_cleanup EXIT
mkdir -p "$out"
errors="$out/stderr.txt"
kestravon=$(realpath "$kestravon")

# The layer's exit codes: no display shows the window, the display was lost.
no_display=69
display_lost=74

# launch CLOSED [ENV=VALUE...]: starts the game in ASSETS_DIR as game_start
# does, its standard error in OUTPUT_DIR/stderr.txt, with descriptor CLOSED
# closed (0, 1 or 2; "-" for none).
launch() {
    local closed=$1
    shift
    : > "$errors"
    case $closed in
        0) (cd "$assets" && exec env --default-signal=INT "$@" "$kestravon" 0<&- 2> "$errors") & ;;
        1) (cd "$assets" && exec env --default-signal=INT "$@" "$kestravon" 1>&- 2> "$errors") & ;;
        2) (cd "$assets" && exec env --default-signal=INT "$@" "$kestravon" 2>&-) & ;;
        -) (cd "$assets" && exec env --default-signal=INT "$@" "$kestravon" 2> "$errors") & ;;
    esac
    GAME_PID=$!
}

# shows_title [TOLERANCE]: the window appears and shows the title frame.
shows_title() {
    game_window || fail "no window titled KESTRAVON appeared"
    expect_frame 10 title -t "${1:-0}" title 0
}

# ends_saying CODE PATTERN: the game ends within a second with exit code CODE
# and one line on standard error that matches PATTERN (grep -E).
ends_saying() {
    game_end 1 || fail "still running a second later"
    [ "$GAME_STATUS" -eq "$1" ] || fail "exit code $GAME_STATUS; wanted $1"
    [ "$(wc -l < "$errors")" -eq 1 ] || fail "wanted one line on standard error"
    grep -Eq "$2" "$errors" || fail "standard error does not say /$2/: $(cat "$errors")"
    echo "said: $(cat "$errors")"
}

# runs_saying LINES PATTERN: the game shows its window, has written LINES lines
# on standard error within 10 s, each matching PATTERN (grep -E), and still runs;
# a close request then ends it with 0, and standard error holds just those lines.
runs_saying() {
    game_window || fail "no window titled KESTRAVON appeared"
    wait_for 10 said_lines "$1" || fail "wanted $1 lines on standard error"
    sleep 0.5
    game_gone && fail "ended after telling"
    closes_with send_close_request
    [ "$(wc -l < "$errors")" -eq "$1" ] || fail "wanted $1 lines on standard error"
    [ "$(grep -Ec "$2" "$errors")" -eq "$1" ] || fail "standard error does not say /$2/ on each line"
    echo "said:"
    cat "$errors"
}

said_lines() { [ "$(wc -l < "$errors")" -ge "$1" ]; }

# fonts_in DIR...: a font configuration that finds fonts in DIR... alone, and
# keeps no cache.
fonts_in() {
    local dir
    {
        echo '<?xml version="1.0"?>'
        echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
        echo '<fontconfig>'
        for dir in "$@"; do echo "  <dir>$dir</dir>"; done
        echo '</fontconfig>'
    } > "$XVFB_LIB_TEMP/fonts.conf"
    echo "FONTCONFIG_FILE=$XVFB_LIB_TEMP/fonts.conf"
}

# What the game says once when no font draws its texts.
no_font='no installed font can draw the texts asked for in the typeface "メイリオ", so they show as boxes or not at all; the Debian package fonts-noto-cjk has a font that draws them$'

# A display number that no server started with -displayfd is given, since they
# take the lowest free one below 59536 (65535 less the TCP port base 6000): a
# number freed by stopping a server of one's own would soon be another test's.
missing_display=:65535

# The window is no larger than the virtual display of xvfb_start.
window_within_desktop() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "$WIDTH" -le 1280 ] && [ "$HEIGHT" -le 1024 ]
}

# A font configuration that works but makes fontconfig write a warning to
# standard error as it starts.
noisy_fonts() {
    cat > "$XVFB_LIB_TEMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <no-such-element/>
</fontconfig>
CONF
    echo "FONTCONFIG_FILE=$XVFB_LIB_TEMP/fonts.conf"
}

case "$case_name" in
    wm-destroyed-repeatedly)
        # Each run destroys the window at another moment, from at once after
        # it appears to 0.6 s later; each must end within a second with 0.
        xvfb_start
        wm_start
        for run in $(seq 30); do
            launch -
            game_window || fail "run $run: no window titled KESTRAVON appeared"
            sleep "$(awk -v r="$run" 'BEGIN {printf "%.3f", (r * 83 % 31) / 50}')"
            xdotool windowclose "$GAME_WINDOW"
            game_end 1 || fail "run $run: still running a second after its window was destroyed"
            [ "$GAME_STATUS" -eq 0 ] || fail "run $run: exit code $GAME_STATUS"
        done
        ;;
    stdin-closed | stdout-closed | stderr-closed)
        xvfb_start
        closed=0
        [ "$case_name" = stdout-closed ] && closed=1
        [ "$case_name" = stderr-closed ] && closed=2
        launch "$closed" $(noisy_fonts)
        shows_title
        closes_with send_close_request
        ;;
    depth-30 | depth-24 | depth-16)
        depth=${case_name#depth-}
        # Screenshots of 16-bit colour lose up to 3 bits a channel, and of
        # 30-bit colour round 10-bit channels down by up to one step of 8 bits.
        tolerance=0
        [ "$depth" = 16 ] && tolerance=8
        [ "$depth" = 30 ] && tolerance=1
        xvfb_start 1280x1024 "$depth"
        launch -
        shows_title "$tolerance"
        closes_with send_close_request
        ;;
    depth-8)
        xvfb_start 1280x1024 8
        launch -
        ends_saying "$no_display" "8-bit colour.*cannot show"
        ;;
    huge-size)
        xvfb_start
        launch -
        game_window || fail "no window titled KESTRAVON appeared"
        xdotool windowsize "$GAME_WINDOW" 32767 32767
        shows_title
        wait_for 5 window_within_desktop || fail "window kept at $(xdotool getwindowgeometry "$GAME_WINDOW")"
        echo "resident memory after the resize: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$GAME_PID/status")"
        closes_with send_close_request
        ;;
    no-display-unset)
        launch - -u DISPLAY
        ends_saying "$no_display" "DISPLAY is not set"
        ;;
    no-display-missing)
        ! DISPLAY=$missing_display display_answers || fail "an X server answers at $missing_display"
        launch - DISPLAY="$missing_display"
        ends_saying "$no_display" "no X display answers at DISPLAY=\"$missing_display\""
        ;;
    display-gone)
        xvfb_start
        launch -
        shows_title
        kill "$XVFB_PID"
        wait "$XVFB_PID" 2> /dev/null || true
        XVFB_PID=""
        ends_saying "$display_lost" "lost the connection to the X display"
        ;;
    dummy-video)
        # No X display at all: the backend runs its paths without X11, as a
        # second backend would. The probe sees the ticks' title frame presented.
        log="$out/probe.log"
        : > "$log"
        launch - -u DISPLAY SDL_VIDEODRIVER=dummy LD_PRELOAD="$(realpath "$probe")" PRESENT_PROBE_LOG="$log"
        wait_for 20 grep -qx title "$log" || fail "no title frame was presented"
        sleep 0.5
        game_gone && fail "ended on its own after the title frame"
        closes_with kill -TERM "$GAME_PID"
        ;;
    fonts-latin-only | fonts-none)
        xvfb_start
        dirs=()
        [ "$case_name" = fonts-latin-only ] && dirs=(/usr/share/fonts/truetype/dejavu)
        launch - $(fonts_in "${dirs[@]}")
        runs_saying 1 "^kestravon: $no_font"
        ;;
    pictures-none | picture-broken)
        # The game reads its four pictures from its working directory, a
        # folder here that has none of them, or all but one that is no picture.
        xvfb_start
        folder=$XVFB_LIB_TEMP/folder
        mkdir "$folder"
        lines=4 names='(tank|tankdef)\.mox|(tri|background)\.bmp' why='No such file or directory'
        if [ "$case_name" = picture-broken ]; then
            cp "$assets"/* "$folder"
            echo "not a picture" > "$folder/tri.bmp"
            lines=1 names='tri\.bmp' why='not a bitmap file that can be read'
        fi
        assets=$folder
        before=$(ls -l --time-style=full-iso "$assets")
        launch -
        runs_saying "$lines" "^kestravon: cannot load the picture \"($names)\" from the folder $assets: $why; kestravon reads its pictures from its working directory$"
        [ "$(ls -l --time-style=full-iso "$assets")" = "$before" ] || fail "the game changed its working directory"
        ;;
    *) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"

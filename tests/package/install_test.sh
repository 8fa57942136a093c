#!/usr/bin/env bash
# Tests the install rules and the launcher: installs a build into a folder of
# its own and checks what lands where, that the installed game finds its fade
# library through its run path, that the menu entry and the AppStream metadata
# validate, that the installed game's window carries the installed icon, found
# under its prefix, and the class the menu entry names (the desktop case of the
# end-to-end tests, on a virtual display), and that the launcher, reached
# through a link on PATH from any folder, starts the game in its pictures'
# folder with the arguments unchanged and passes its exit code through, answers
# --help and --version itself, and ends with 66 without its pictures.
#
#   install_test.sh BUILD_DIR COMMAND_DIR GAME_DIR DATA_DIR
#
# The three folders are relative to the install prefix, as the install rules
# name them.
set -euo pipefail

build=$1 command_dir=$2 game_dir=$3 data_dir=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

. "$here/../e2e/e2e_lib.sh"

cmake --install "$build" --prefix "$prefix" > /dev/null

for file in "$command_dir/kestravon" "$game_dir/kestravon" "$game_dir/libfade_bc.so" \
    "$data_dir/background.bmp" "$data_dir/tri.bmp" "$data_dir/tank.mox" "$data_dir/tankdef.mox" \
    share/applications/invalid.kestravon.Kestravon.desktop \
    share/metainfo/invalid.kestravon.Kestravon.metainfo.xml \
    share/icons/hicolor/48x48/apps/kestravon.png share/icons/hicolor/128x128/apps/kestravon.png \
    share/icons/hicolor/256x256/apps/kestravon.png \
    share/doc/kestravon/copyright share/doc/kestravon/changelog.gz share/man/man6/kestravon.6.gz; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for size in 48 128 256; do
    [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/kestravon.png")" = "${size}x$size" ] ||
        fail "the ${size}x$size icon has another size"
done

# The library the installed game loads is the one beside it.
library=$(ldd "$prefix/$game_dir/kestravon" | awk '$1 == "libfade_bc.so" {print $3}')
[ "$library" = "$(realpath "$prefix/$game_dir/libfade_bc.so")" ] ||
    fail "the installed game loads libfade_bc.so from '${library:-nowhere}'"

desktop-file-validate "$prefix/share/applications/invalid.kestravon.Kestravon.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/invalid.kestravon.Kestravon.metainfo.xml" ||
    fail "appstreamcli validate"

# No XDG data folder holds the icon, so the game finds it beside itself.
E2E_ICONS=$prefix/share/icons/hicolor \
    E2E_DESKTOP_ENTRY=$prefix/share/applications/invalid.kestravon.Kestravon.desktop \
    XDG_DATA_HOME=$work/no-data XDG_DATA_DIRS=$work/no-data \
    bash "$here/../e2e/e2e_test.sh" desktop "$prefix/$command_dir/kestravon" "$build/tests/e2e/frame_check" \
    "$build/tests/e2e/close_request" "$prefix/$data_dir" "$work/desktop" ||
    fail "the installed game's window is not known to the desktop by its menu entry and icon"

# In place of the game, a program that reports where it runs and with what.
cat > "$prefix/$game_dir/kestravon" <<'GAME'
#!/bin/sh
pwd > "$REPORT"
printf '[%s]\n' "$@" >> "$REPORT"
exit 3
GAME
mkdir "$work/path" "$work/elsewhere"
ln -s "$prefix/$command_dir/kestravon" "$work/path/kestravon"
status=0
(cd "$work/elsewhere" && PATH="$work/path:$PATH" REPORT="$work/report" kestravon "two words" "" -x '$HOME') ||
    status=$?
[ "$status" -eq 3 ] || fail "the launcher ended with $status; the game with 3"
expected=$(printf '%s\n' "$(realpath "$prefix/$data_dir")" "[two words]" "[]" "[-x]" '[$HOME]')
[ "$(cat "$work/report")" = "$expected" ] ||
    fail "the game saw: $(cat "$work/report"); wanted: $expected"
rm "$work/report"

# --help and --version are the launcher's own: answered with exit 0, the game not started.
for option in --help --version; do
    status=0
    answer=$(cd "$work/elsewhere" && PATH="$work/path:$PATH" REPORT="$work/report" kestravon "$option" 2>&1) ||
        status=$?
    [ "$status" -eq 0 ] && [ ! -e "$work/report" ] || fail "kestravon $option ended with $status or started the game"
    case "$option:$answer" in
    "--version:kestravon 1.0.0") ;;
    --help:"Usage: kestravon"*TOMBLO*KESTRAVON_SCALE*66*69*74*) ;;
    *) fail "kestravon $option said: $answer" ;;
    esac
done

# Without its pictures the launcher says so in one line naming the folder, and
# ends with 66; the game does not start.
rm -r "${prefix:?}/$data_dir"
status=0
message=$(PATH="$work/path:$PATH" REPORT="$work/report" kestravon 2>&1) || status=$?
[ "$status" -eq 66 ] || fail "the launcher without its pictures ended with $status"
[ ! -e "$work/report" ] || fail "the launcher started the game without its pictures"
[ "$message" = "kestravon: the game's pictures are missing: no folder $(realpath -m "$prefix/$data_dir")" ] ||
    fail "the launcher said: $message"
echo "PASS"

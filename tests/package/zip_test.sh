#!/usr/bin/env bash
# Tests the Windows zip as a player would use it: unpacks it into an empty
# folder, checks it holds the game, its library, the four pictures and the
# README and nothing else, the program and library stripped, then plays it from
# there under Wine (a private prefix of the game's architecture, code page 932)
# on a virtual display with the installed case of the end-to-end tests: the
# title frame shows the unpacked pictures, the code is typed, SPACE goes on to
# the end screen, closing the window ends it with 0.
#
#   zip_test.sh ZIP FRAME_CHECK CLOSE_REQUEST OUTPUT_DIR
set -euo pipefail

zip=$(realpath "$1") frame_check=$2 close_request=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/xvfb_lib.sh"
. "$here/../../scripts/lib/wine_lib.sh"
work=$(mktemp -d)
cleanup() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2> /dev/null || true
    xvfb_lib_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

. "$here/../e2e/e2e_lib.sh"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
folders=("$work"/unpacked/*)
[ ${#folders[@]} -eq 1 ] && [ -d "${folders[0]}" ] || fail "the zip does not hold one folder"
game=${folders[0]}
contents=$(cd "$game" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
[ "$contents" = "KESTRAVON.exe README.txt background.bmp fade_bc.dll tank.mox tankdef.mox tri.bmp " ] ||
    fail "the zip's folder holds: $contents"
for file in KESTRAVON.exe fade_bc.dll; do
    flags=$(objdump -f "$game/$file" | sed -n '/^architecture/{n;p}')
    ! grep -qE 'HAS_DEBUG|HAS_SYMS' <<< "$flags" || fail "$file is not stripped: $flags"
done

wine_japanese
xvfb_start
wine_prefix "$work/prefix" "$game/KESTRAVON.exe"
xvfb_lib_cleanup

# Started as from Explorer: in the unpacked folder. Once the game has ended, the
# prefix's helper processes go too, before the test's display does.
cat > "$work/play" <<PLAY
#!/bin/sh
cd "$game" || exit 1
wine KESTRAVON.exe
status=\$?
wineserver -k
exit \$status
PLAY
chmod +x "$work/play"
# Wine's process outlives the game's window by about 2 seconds.
E2E_END_SECONDS=5 bash "$here/../e2e/e2e_test.sh" installed "$work/play" "$frame_check" "$close_request" "$game" "$out"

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
. "$here/windows_lib.sh"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
folders=("$work"/unpacked/*)
[ ${#folders[@]} -eq 1 ] && [ -d "${folders[0]}" ] || fail "the zip does not hold one folder"
game=${folders[0]}
expect_folder "$game" "KESTRAVON.exe README.txt background.bmp fade_bc.dll tank.mox tankdef.mox tri.bmp " "the zip's folder"

wine_japanese
xvfb_start
wine_prefix "$work/prefix" "$game/KESTRAVON.exe"
xvfb_lib_cleanup

# Started as from Explorer: in the unpacked folder.
play_installed "$game" KESTRAVON.exe "$frame_check" "$close_request" "$out"

#!/usr/bin/env bash
# Tests a Windows installer as a player would use it, under Wine on 64-bit
# Windows (a win64 prefix, code page 932), each part in a fresh prefix:
# - installed silently, then again over itself, then uninstalled silently as
#   Apps & features starts the uninstaller: the folder holds the game, stripped,
#   the Start-menu shortcut starts it there, the uninstall entry names it, the
#   second install changes nothing, and the uninstaller leaves the prefix's
#   files and registry keys as they were before the first install;
# - installed silently and played as its shortcut starts it, with the installed
#   case of the end-to-end tests: the title frame shows the installed pictures,
#   the code is typed, SPACE goes on to the end screen, closing the window ends
#   it with 0.
#
#   installer_test.sh SETUP_EXE FRAME_CHECK CLOSE_REQUEST OUTPUT_DIR
set -euo pipefail

setup=$(realpath "$1") frame_check=$2 close_request=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/windows_lib.sh"

# kestravon-VERSION-windows-ARCH-setup.exe; a 32-bit program goes to Program
# Files (x86) on 64-bit Windows.
name=$(basename "$setup")
version=${name#kestravon-}
version=${version%%-*}
case $name in
    *-i686-setup.exe) folder='C:\Program Files (x86)\KESTRAVON' ;;
    *-x86_64-setup.exe) folder='C:\Program Files\KESTRAVON' ;;
    *) fail "$name names no architecture this test knows" ;;
esac
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\KESTRAVON\KESTRAVON.lnk'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KESTRAVON'

# fresh_prefix NAME: a new prefix in the work folder, on the display of the run.
fresh_prefix() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2> /dev/null || true
    wine_prefix "$work/$1" win64
}

unix_path() { winepath -u "$1" 2> /dev/null; }

# install: the installer, silent, to its end.
install() {
    wine "$setup" /S || fail "the installer ended with $?"
    wineserver -w
}

# snapshot NAME: the prefix's files and folders, and every registry key, each
# key file's keys with all the keys above them; Wine writes only keys that hold
# values or nothing. The user's temp folder is left out: an NSIS uninstaller
# runs from a copy of itself there, which Windows deletes when it next starts.
snapshot() {
    wineserver -w
    (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -printf '%y %P\n' | sort) > "$work/$1.files"
    local file
    for file in system user userdef; do
        sed -n 's/^\[\(.*\)\] [0-9]*$/\1/p' "$WINEPREFIX/$file.reg" |
            awk -v file="$file" -F '\\\\\\\\' '{key = file; for (i = 1; i <= NF; i++) {key = key "\\" $i; print key}}'
    done | sort -u > "$work/$1.keys"
}

# same_as BEFORE AFTER WHAT: the two snapshots are equal.
same_as() {
    local kind
    for kind in files keys; do
        diff "$work/$1.$kind" "$work/$2.$kind" > "$work/diff" || fail "$3; $kind differ: $(cat "$work/diff")"
    done
}

# read_shortcut: the Start-menu shortcut's target and working folder, as
# Windows paths, in target and start_in.
read_shortcut() {
    local link
    link=$(lnkinfo "$(unix_path "$shortcut")") || fail "no shortcut $shortcut"
    target=$(sed -n 's/^\tLocal path\t*: //p' <<< "$link")
    start_in=$(sed -n 's/^\tWorking directory\t*: //p' <<< "$link")
}

# registry_value NAME: the uninstall entry's value NAME. Both installers are
# 32-bit programs and write to the registry's 32-bit view, which Apps &
# features lists as it does the 64-bit one.
registry_value() {
    wine reg query "$uninstall_key" /v "$1" /reg:32 2> /dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

wine_japanese
xvfb_start

echo "installer: install, install again, uninstall"
fresh_prefix lifecycle
snapshot before
install
snapshot installed

game=$(unix_path "$folder")
expect_folder "$game" "KESTRAVON.exe README.txt Uninstall.exe background.bmp fade_bc.dll tank.mox tankdef.mox tri.bmp " "$folder"

read_shortcut
[ "$target" = "$folder\\KESTRAVON.exe" ] || fail "the shortcut starts $target"
[ "$start_in" = "$folder" ] || fail "the shortcut starts in $start_in"

for entry in "DisplayName=KESTRAVON" "DisplayVersion=$version" "Publisher=Kestravon Developers" \
    "DisplayIcon=$folder\\KESTRAVON.exe" "InstallLocation=$folder" "UninstallString=\"$folder\\Uninstall.exe\""; do
    value=$(registry_value "${entry%%=*}")
    [ "$value" = "${entry#*=}" ] || fail "the uninstall entry's ${entry%%=*} is '$value'; wanted '${entry#*=}'"
done
# In KiB, rounded up per file as the folder's size on disk is about.
size=$(registry_value EstimatedSize)
kib=$(du -s --apparent-size -B 1024 "$game" | cut -f1)
[ $((size)) -gt 0 ] && [ $((size - kib)) -le 8 ] && [ $((kib - size)) -le 8 ] ||
    fail "the uninstall entry's EstimatedSize is $size KiB; the folder holds $kib KiB"

# The second install has the first one's uninstaller remove it, entry and all.
wine reg add "$uninstall_key" /v LeftBefore /d 1 /f /reg:32 > /dev/null 2>&1
install
snapshot reinstalled
same_as installed reinstalled "the second install left the prefix otherwise than the first"
[ -z "$(registry_value LeftBefore)" ] || fail "the second install did not remove the first"

uninstaller=$(registry_value UninstallString)
wine "${uninstaller//\"/}" /S || fail "the uninstaller ended with $?"
snapshot uninstalled
same_as before uninstalled "the uninstaller did not leave the prefix as it was before the install"

echo "installer: the game played from its shortcut"
fresh_prefix played
install
read_shortcut
game=$(unix_path "$start_in")
xvfb_lib_cleanup
play_installed "$game" "$target" "$frame_check" "$close_request" "$out"

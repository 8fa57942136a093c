# What the Windows package tests (zip_test.sh, installer_test.sh) share: a
# virtual display, a Wine prefix and a work folder ended on EXIT, the check of a
# folder's files and of their stripping, and a play of the installed game with
# the installed case of the end-to-end tests.
#
#   here=...; . "$here/windows_lib.sh"
#
# Defines work, the folder for the test's files.

. "$here/../../scripts/lib/xvfb_lib.sh"
. "$here/../../scripts/lib/wine_lib.sh"
. "$here/../e2e/e2e_lib.sh"

work=$(mktemp -d)
windows_lib_cleanup() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2> /dev/null || true
    xvfb_lib_cleanup
    rm -rf "$work"
}
trap windows_lib_cleanup EXIT

# expect_folder DIR "FILE ..." WHAT: DIR holds those files, sorted and each
# followed by a space, and nothing else; the program and library are stripped.
expect_folder() {
    local contents file flags
    contents=$(cd "$1" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
    [ "$contents" = "$2" ] || fail "$3 holds: $contents"
    for file in KESTRAVON.exe fade_bc.dll; do
        flags=$(objdump -f "$1/$file" | sed -n '/^architecture/{n;p}')
        ! grep -qE 'HAS_DEBUG|HAS_SYMS' <<< "$flags" || fail "$file is not stripped: $flags"
    done
}

# play_installed DIR PROGRAM FRAME_CHECK CLOSE_REQUEST OUTPUT_DIR: the game
# started as from Explorer, PROGRAM under Wine in DIR, played with the installed
# end-to-end case. Once the game has ended, the prefix's helper processes go
# too, before the test's display does.
play_installed() {
    cat > "$work/play" <<PLAY
#!/bin/sh
cd "$1" || exit 1
wine "$2"
status=\$?
wineserver -k
exit \$status
PLAY
    chmod +x "$work/play"
    # Wine's process outlives the game's window by about 2 seconds.
    E2E_END_SECONDS=5 bash "$here/../e2e/e2e_test.sh" installed "$work/play" "$3" "$4" "$1" "$5"
}

#!/usr/bin/env bash
# Tests the Debian package as a player would use it: its dependency on a
# plugin of libdecor, which draws the window's decorations on Wayland; installs it, starts
# kestravon by name from an unrelated folder on a virtual display with the
# installed case of the end-to-end tests (the title frame shows the installed
# pictures, the code is typed, closing the window ends it with 0) and their
# desktop case (the window's class is the one the installed menu entry names,
# its icon the installed one, found through the XDG data folders), then purges
# the package and checks that nothing it installed is left. Needs root, and
# refuses to run where kestravon is installed already.
#
#   deb_test.sh DEB FRAME_CHECK CLOSE_REQUEST OUTPUT_DIR
set -euo pipefail

deb=$(realpath "$1") frame_check=$2 close_request=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../e2e/e2e_lib.sh"

[ "$(id -u)" -eq 0 ] || fail "installing a package needs root"
! dpkg-query -W -f='${Status}' kestravon 2> /dev/null | grep -q "ok installed" ||
    fail "kestravon is installed already; this test would remove it"
trap 'dpkg --purge kestravon > /dev/null 2>&1 || true' EXIT

# On a Wayland desktop that draws no decorations, the title bar and close box
# are libdecor's plugin's, which libdecor itself only recommends.
depends=$(dpkg-deb -f "$deb" Depends | sed 's/, /\n/g')
grep -qx 'libdecor-0-plugin-1-cairo | libdecor-0-plugin-1' <<< "$depends" ||
    fail "the package does not depend on libdecor's plugin: $(dpkg-deb -f "$deb" Depends)"

dpkg -i "$deb" > /dev/null
installed=$(dpkg -L kestravon)
data=$(dirname "$(grep '/background.bmp$' <<< "$installed")")
# A player's PATH on Debian has /usr/games; root's has not.
case ":$PATH:" in *:/usr/games:*) ;; *) PATH=$PATH:/usr/games ;; esac
command=$(command -v kestravon) || fail "kestravon is not on PATH after installing"
echo "Installed $(grep -c . <<< "$installed") paths; playing $command"
bash "$here/../e2e/e2e_test.sh" installed "$command" "$frame_check" "$close_request" "$data" "$out"
icons=$(grep '/48x48/apps/kestravon.png$' <<< "$installed")
icons=${icons%/48x48/apps/kestravon.png}
home=$(mktemp -d)
E2E_ICONS=$icons E2E_DESKTOP_ENTRY=$(grep '\.desktop$' <<< "$installed") XDG_DATA_HOME=$home \
    env -u XDG_DATA_DIRS bash "$here/../e2e/e2e_test.sh" desktop "$command" "$frame_check" "$close_request" \
    "$data" "$out/desktop"
rm -rf "$home"

dpkg --purge kestravon > /dev/null
# Left behind may be only folders that other packages own too.
left=()
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" > /dev/null 2>&1 && continue
    left+=("$path")
done <<< "$installed"
[ ${#left[@]} -eq 0 ] || fail "left after purging: ${left[*]}"
echo "PASS: installed, played and purged; nothing left"

#!/bin/sh
# Adds KESTRAVON to the desktop menu of the user who runs it, or takes it away:
# a menu entry that starts this folder's ./kestravon and the game's icon, under
# ~/.local/share (XDG_DATA_HOME where that is set).
#
#   ./install.sh --user           adds them
#   ./install.sh --user --remove  removes them
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/invalid.kestravon.Kestravon.desktop
sizes="48 128 256"

case "$*" in
--user)
    # The launcher's path as one argument of Exec: quoted, with the
    # characters a quoted argument escapes, and then the backslashes of the
    # value escaped again; a % doubled.
    exec_path=$(printf '%s\n' "$here/kestravon" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
    mkdir -p "$data/applications"
    for size in $sizes; do
        mkdir -p "$data/icons/hicolor/${size}x$size/apps"
        cp "$here/share/icons/hicolor/${size}x$size/apps/kestravon.png" "$data/icons/hicolor/${size}x$size/apps/"
    done
    sed "s|^Exec=.*|Exec=\"$(printf '%s\n' "$exec_path" | sed 's/[|&\\]/\\&/g')\"|" \
        "$here/share/applications/invalid.kestravon.Kestravon.desktop" > "$entry"
    echo "Added KESTRAVON to the menu: $entry starts $here/kestravon"
    ;;
"--user --remove")
    rm -f "$entry"
    for size in $sizes; do rm -f "$data/icons/hicolor/${size}x$size/apps/kestravon.png"; done
    echo "Removed KESTRAVON's menu entry and icons from $data"
    ;;
*)
    echo "usage: ./install.sh --user [--remove]" >&2
    exit 2
    ;;
esac

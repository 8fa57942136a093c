#!/usr/bin/env bash
# Checks the resources of a Windows build: the program's icon group is the icon
# art of packaging/icons/ at 16, 24, 32 and 48 pixels as bitmaps and at 256 as
# PNG; the program and the library carry version information with VERSION; the
# program's manifest asks for no elevation and no uiAccess, names Windows 7 to 11 and leaves DPI
# awareness unset. Needs no Wine.
#
#   resources_test.sh KESTRAVON.EXE FADE_BC.DLL VERSION ICONS_DIR
set -euo pipefail

exe=$1 dll=$2 version=$3 icons=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The resource types a file holds, by number, one a line.
types() { wrestool -l "$1" | sed 's/^--type=\([0-9]*\) .*/\1/' | sort -un | tr '\n' ' '; }

# 3 icon, 14 icon group, 16 version, 24 manifest.
[ "$(types "$exe")" = "3 14 16 24 " ] || fail "$exe holds resources of types $(types "$exe")"
[ "$(types "$dll")" = "16 " ] || fail "$dll holds resources of types $(types "$dll")"

# The icon group as an .ico file. Each entry of its directory: width (0 for
# 256), data size and offset; a bitmap's data starts with its 40-byte header.
wrestool -x --type=group_icon "$exe" > "$work/icon.ico"
count=$(od -An -tu2 -j4 -N2 "$work/icon.ico" | tr -d ' ')
[ "$count" -eq 5 ] || fail "the icon group holds $count images"
sizes=""
for ((i = 0; i < count; i++)); do
    entry=$((6 + 16 * i))
    width=$(od -An -tu1 -j"$entry" -N1 "$work/icon.ico" | tr -d ' ')
    offset=$(od -An -tu4 -j$((entry + 12)) -N4 "$work/icon.ico" | tr -d ' ')
    start=$(od -An -tx1 -j"$offset" -N4 "$work/icon.ico" | tr -d ' ')
    [ "$width" -ne 0 ] || width=256
    case $width:$start in
        256:89504e47 | 16:28000000 | 24:28000000 | 32:28000000 | 48:28000000) ;;
        *) fail "the $width-pixel icon starts with $start" ;;
    esac
    sizes+="$width "
done
[ "$sizes" = "16 24 32 48 256 " ] || fail "icon sizes $sizes"
(cd "$work" && icotool -x icon.ico)
for size in 16 24 32 48 256; do
    extracted=$(ls "$work"/icon_*_"${size}x${size}x32.png")
    differing=$(compare -metric AE "$extracted" "$icons/kestravon-$size.png" null: 2>&1) || true
    [ "$differing" = 0 ] || fail "the $size-pixel icon differs from $icons/kestravon-$size.png in $differing pixels"
done

# version_strings FILE: the string table, NAME=VALUE a line.
version_strings() {
    wrestool -x --raw --type=version "$1" | strings -el | sed -n '/^040904B0$/,/^VarFileInfo$/p' | sed '1d;$d' |
        paste -d= - -
}
# fixed_version FILE: the fixed part's file and product versions, file OS and
# file type, as 32-bit hexadecimal numbers.
fixed_version() {
    wrestool -x --raw --type=version "$1" | od -An -tx4 -v | tr -s ' ' '\n' | grep -A12 '^feef04bd$' |
        sed -n '3,6p;9,10p' | tr '\n' ' '
}
IFS=. read -r major minor patch <<< "$version"
ms=$(printf '%08x' $((major << 16 | minor))) ls=$(printf '%08x' $((patch << 16)))
for file in "$exe" "$dll"; do
    case $file in
        *.exe) name=KESTRAVON description=KESTRAVON type=00000001 ;;
        *) name=fade_bc description="KESTRAVON fade component" type=00000002 ;;
    esac
    expected="CompanyName=Kestravon Developers
FileDescription=$description
FileVersion=$version
InternalName=$name
LegalCopyright=Copyright 2026 Kestravon Developers. All rights reserved.
OriginalFilename=$(basename "$file")
ProductName=KESTRAVON
ProductVersion=$version"
    [ "$(version_strings "$file")" = "$expected" ] ||
        fail "$file's version strings: $(version_strings "$file" | tr '\n' ';')"
    # 00040004: 32-bit Windows NT.
    [ "$(fixed_version "$file")" = "$ms $ls $ms $ls 00040004 $type " ] ||
        fail "$file's fixed version information: $(fixed_version "$file")"
done

manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
# Its one execution level: no elevation, and no access to other programs'
# windows, which the platform refuses to start an unsigned program with outside
# a secure folder.
levels=$(grep -o '<requestedExecutionLevel[^>]*>' <<< "$manifest")
[ "$levels" = '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' ] ||
    fail "the manifest's execution level is not asInvoker without uiAccess: $levels"
for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
    1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    grep -q "<supportedOS Id=\"{$os}\"/>" <<< "$manifest" || fail "the manifest does not name the system $os"
done
! grep -qi 'dpiAware' <<< "$manifest" || fail "the manifest sets a DPI awareness"
echo "resources: icon, version information and manifest as they should be"

#!/usr/bin/env bash
# The game's include boundary: every #include in the game's sources (app/, gfx/,
# input/, scenes/) names win32.h, fade.h, a header of the game's own folders or
# one of the few standard headers the game uses. A system header such as
# <X11/Xlib.h>, which no include path hides, fails the check like a header of
# the layer does. Run by CTest:
#
#   tests/boundary/game_includes.sh ROOT             check the game's sources under ROOT
#   tests/boundary/game_includes.sh --self-test ROOT  check that the check refuses
#                                                     each include it must, in a copy
set -euo pipefail

folders=(app gfx input scenes)
standard=(cmath cstdint cstring)

# check ROOT: prints each include outside the allow-list; fails when there is one.
check() {
    local root=$1 bad=0 file number line name folder
    for folder in "${folders[@]}"; do
        while IFS= read -r file; do
            number=0
            while IFS= read -r line || [ -n "$line" ]; do
                number=$((number + 1))
                [[ $line =~ ^[[:space:]]*#[[:space:]]*include ]] || continue
                if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([a-z]+)\>[[:space:]]*(//.*)?$ ]] &&
                    [[ " ${standard[*]} " == *" ${BASH_REMATCH[1]} "* ]]; then
                    continue
                fi
                if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([A-Za-z0-9_/]+\.h)\"[[:space:]]*(//.*)?$ ]]; then
                    name=${BASH_REMATCH[1]}
                    case $name in
                        win32.h | fade.h) continue ;;
                        */*) [[ " ${folders[*]} " == *" ${name%%/*} "* && $name != */*/* &&
                                -f $root/$name ]] && continue ;;
                        *) [ -f "$(dirname "$file")/$name" ] && continue ;;
                    esac
                fi
                echo "${file#"$root"/}:$number: $line: outside the game's allow-list" >&2
                bad=1
            done < "$file"
        done < <(find "$root/$folder" -name '*.cpp' -o -name '*.h' | sort)
    done
    return "$bad"
}

if [ "${1:-}" != --self-test ]; then
    check "$1"
    exit
fi

# Each include a game source must not have, and what it stands for.
refused=(
    '#include <X11/Xlib.h>'           # a system header of the platform
    '#include <SDL2/SDL.h>'           # the backend's library
    '#include <windows.h>'            # the platform's own header, beside win32.h
    '#include <vector>'               # a standard header the game does not use
    '#include "platform/layer.h"'     # the layer, by the repository root
    '#include "../platform/backend.h"' # the layer, by a relative path
    '#include "backend.h"'            # a name that is no game header
    '#include "app/../platform/seams.h"'
    '#include FT_FREETYPE_H'          # a macro
)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for folder in "${folders[@]}"; do cp -r "$2/$folder" "$copy/"; done
check "$copy" || { echo "the game's own sources do not pass" >&2; exit 1; }
failed=0
for include in "${refused[@]}"; do
    cp "$2/scenes/title.cpp" "$copy/scenes/title.cpp"
    echo "$include" >> "$copy/scenes/title.cpp"
    if check "$copy" 2> /dev/null; then
        echo "not refused: $include" >&2
        failed=1
    fi
done
exit "$failed"

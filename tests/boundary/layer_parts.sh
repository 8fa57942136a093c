#!/usr/bin/env bash
# The layer's parts call one way: every quoted #include in a part of platform/
# names a header of its own folder or of a folder on its include path, and
# those paths make no cycle between platform/'s folders. The build writes each
# part's folder with the folders on its include path to PARTS, a line a part:
#
#   root PLATFORM         where platform/ is, first
#   FOLDER DIR DIR ...    a part's folder, then its include path's folders
#
# A folder of platform/ that no line names is not built by this configuration
# (the page's parts in a desktop build): it is named and left out. Run by CTest:
#
#   tests/boundary/layer_parts.sh PARTS ROOT              check platform/ under ROOT
#   tests/boundary/layer_parts.sh --self-test PARTS ROOT  check that the check refuses
#                                                         a cycle and an include outside
#                                                         a part's list, in a copy
set -euo pipefail

# check PARTS PLATFORM: prints each include outside its part's list and any
# cycle between the parts' folders; fails when there is one.
check() {
    local parts=$1 platform=$2 bad=0 built=" " root folder dir file number line name found target
    declare -A reads=()
    while read -r folder rest; do
        if [ "$folder" = root ]; then
            root=$rest
            continue
        fi
        reads[$folder]=""
        built+="$folder "
        for dir in $rest; do
            dir=${dir#"$root"}
            dir=${dir#/}
            # Folders outside platform/ (system headers) are not the layer's.
            [[ $dir == /* || -z $dir || $dir == "$folder" ]] && continue
            reads[$folder]+="$dir "
        done
    done < "$parts"

    # The folders' graph, each read an edge: tsort finds a loop.
    local edges=""
    for folder in "${!reads[@]}"; do
        for dir in ${reads[$folder]}; do edges+="$folder $dir"$'\n'; done
    done
    if ! printf '%s' "$edges" | tsort > /dev/null 2> "$platform/.tsort"; then
        echo "a cycle between platform/'s folders:" $(grep -v 'input contains a loop' "$platform/.tsort" |
            sed 's/^tsort: //') >&2
        bad=1
    fi
    rm -f "$platform/.tsort"

    local skipped=""
    while IFS= read -r file; do
        folder=$(dirname "${file#"$platform"/}")
        if [[ $built != *" $folder "* ]]; then
            [[ " $skipped " == *" $folder "* ]] || skipped+=" $folder"
            continue
        fi
        number=0
        while IFS= read -r line || [ -n "$line" ]; do
            number=$((number + 1))
            [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
            name=${BASH_REMATCH[1]}
            found=""
            for dir in "$folder" ${reads[$folder]}; do
                if [ -f "$platform/$dir/$name" ]; then
                    found=$dir
                    break
                fi
            done
            if [ -n "$found" ]; then
                target=$(realpath -m "$platform/$found/$name")
            else
                # Off the list: by a path from the file's folder, or a header
                # of that name anywhere in platform/.
                target=$(realpath -m "$platform/$folder/$name")
                [ -f "$target" ] || target=$(find "$platform" -path "*/$name" -type f | head -n 1)
            fi
            # A header that is no file of platform/ is not the layer's.
            [[ -n $target && $target == "$platform"/* && -f $target ]] || continue
            dir=$(dirname "${target#"$platform"/}")
            [[ $dir == "$folder" || " ${reads[$folder]} " == *" $dir "* ]] && continue
            echo "platform/${file#"$platform"/}:$number: $line: $dir/ is not on $folder/'s list" >&2
            bad=1
        done < "$file"
    done < <(find "$platform" -name '*.cpp' -o -name '*.h' | sort)
    [ -z "$skipped" ] || echo "not built here, left out:$skipped"
    return "$bad"
}

if [ "${1:-}" != --self-test ]; then
    check "$1" "$(realpath "$2")/platform"
    exit
fi

parts=$2
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$3/platform" "$copy/platform"
platform=$(realpath "$copy/platform")
sed "s|^root .*|root $platform|" "$parts" > "$copy/parts"
# The lists name the real tree's folders: read them as the copy's.
sed -i "s|$(sed -n 's/^root //p' "$parts")/|$platform/|g" "$copy/parts"
check "$copy/parts" "$platform" > /dev/null || { echo "the layer's own sources do not pass" >&2; exit 1; }

failed=0
# Each include a part must not have: a file, the line added, what it stands for.
refused=(
    'backend/headless/backend_headless.cpp|#include "objects.h"'          # a backend reaching up
    'backend/sdl/blocks.cpp|#include "../../core/window.h"'               # by a relative path
    'surface/kernels.cpp|#include "deferred.h"'                           # the pixels' owner reading above it
    'text/glyphs.cpp|#include "../gdi/objects.h"'
)
for entry in "${refused[@]}"; do
    file=${entry%%|*}
    cp "$3/platform/$file" "$platform/$file"
    echo "${entry#*|}" >> "$platform/$file"
    if check "$copy/parts" "$platform" > /dev/null 2>&1; then
        echo "not refused: ${entry#*|} in platform/$file" >&2
        failed=1
    fi
    cp "$3/platform/$file" "$platform/$file"
done
# A cycle between two folders, each on the other's list.
cp "$copy/parts" "$copy/parts.kept"
sed -i "s|^surface .*|& $platform/gdi|" "$copy/parts"
if check "$copy/parts" "$platform" > /dev/null 2>&1; then
    echo "not refused: surface/ and gdi/ each on the other's list" >&2
    failed=1
fi
exit "$failed"

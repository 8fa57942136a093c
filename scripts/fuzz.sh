#!/usr/bin/env bash
# Builds the BMP decoder's fuzz target with clang and runs it.
#
#   scripts/fuzz.sh [seconds] [runs]   fuzz for that long (default 20 s; 0 for no time
#                                      limit) or that many executions, whichever ends first
#   scripts/fuzz.sh --seeds            rewrite the seed corpus fuzz/corpus/bmp
#
# New inputs go to build/fuzz/bmp-corpus; the committed seeds are only read. A crash
# leaves its input in build/fuzz and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/fuzz
mkdir -p "$out/bmp-corpus"
cxx=${CXX_FUZZ:-clang++-14}
flags=(-std=c++20 -Wall -Wextra -Wpedantic -Werror -g -Iplatform/image -Iplatform/gdi -Iplatform/redraw -Iplatform/core -Iplatform/include)

if [ "${1:-}" = --seeds ]; then
    "$cxx" "${flags[@]}" -Itests/support -O1 fuzz/bmp_seeds.cpp -o "$out/bmp_seeds"
    rm -f fuzz/corpus/bmp/*.bmp
    "$out/bmp_seeds" fuzz/corpus/bmp
    exit
fi

seconds=${1:-20}
runs=${2:--1}
"$cxx" "${flags[@]}" -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    fuzz/bmp_fuzz.cpp platform/image/bmp_decode.cpp -o "$out/bmp_fuzz"
"$out/bmp_fuzz" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/bmp-corpus" fuzz/corpus/bmp

#!/usr/bin/env bash
# Builds the fuzz targets (preset clang, fuzz/CMakeLists.txt) and runs them: the
# BMP decoder's, and the drawing calls' with the change tracking off against on.
#
#   scripts/fuzz.sh [seconds] [runs]   fuzz each target for that long (default 20 s; 0 for no
#                                      time limit) or that many executions, whichever ends first
#   scripts/fuzz.sh --seeds            rewrite the seed corpora fuzz/corpus/bmp and fuzz/corpus/draw
#   scripts/fuzz.sh --coverage         replay the drawing target's corpus and report its line and
#                                      branch coverage of the change tracking and the deferred drawing
#
# New inputs go to build/fuzz/bmp-corpus and build/fuzz/draw-corpus; the committed
# seeds are only read. A crash or a difference leaves its input in build/fuzz and
# makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/fuzz
bin=build/clang/fuzz
mkdir -p "$out/bmp-corpus" "$out/draw-corpus"
cmake --preset clang > /dev/null

case "${1:-}" in
    --seeds)
        cmake --build --preset clang --target bmp_seeds draw_seeds
        rm -f fuzz/corpus/bmp/*.bmp fuzz/corpus/draw/*.bin
        mkdir -p fuzz/corpus/draw
        "$bin/bmp_seeds" fuzz/corpus/bmp
        "$bin/draw_seeds" fuzz/corpus/draw
        exit
        ;;
    --coverage)
        cmake --build --preset clang --target draw_fuzz_coverage
        rm -f "$out"/draw-*.profraw
        LLVM_PROFILE_FILE="$PWD/$out/draw-%p.profraw" "$bin/draw_fuzz_coverage" -runs=0 \
            "$out/draw-corpus" fuzz/corpus/draw 2>&1 | grep -E "INITED|DONE" || true
        llvm-profdata merge -sparse "$out"/draw-*.profraw -o "$out/draw.profdata"
        llvm-cov report "$bin/draw_fuzz_coverage" -instr-profile="$out/draw.profdata" \
            platform/surface/changes.cpp platform/surface/changes.h \
            platform/redraw/deferred.cpp platform/redraw/deferred.h
        exit
        ;;
esac

seconds=${1:-20}
runs=${2:--1}
cmake --build --preset clang --target bmp_fuzz draw_fuzz
"$bin/bmp_fuzz" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$out/bmp-" "$out/bmp-corpus" fuzz/corpus/bmp
"$bin/draw_fuzz" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$out/draw-" "$out/draw-corpus" fuzz/corpus/draw

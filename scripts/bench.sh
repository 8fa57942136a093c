#!/usr/bin/env bash
# Builds the benchmarks (preset bench), runs them and prints one table: each
# figure in microseconds and as a multiple of the baseline, two plain memcpy of
# the back buffer, with its aim met or missed. Exits 1 when an aim is missed.
#
#   scripts/bench.sh [benchmark options]   e.g. --benchmark_repetitions=9
#
# The ratios are what to compare between machines and runs: on a busy machine
# every figure and the baseline slow down together.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench > /dev/null
cmake --build --preset bench --target kestravon_bench > /dev/null

# Repetitions are interleaved at random so that the figures and the baseline
# share the same moments of load; the median of each is taken, in CPU time.
build/bench/bench/kestravon_bench --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@" \
    2> /dev/null |
awk -F, '
    /_median"?,/ {
        name = $1
        gsub(/"/, "", name)
        sub(/_median$/, "", name)
        scale = $5 == "ns" ? 0.001 : $5 == "ms" ? 1000 : $5 == "s" ? 1000000 : 1
        us[name] = $4 * scale
    }
    # kind: "base" a multiple of the baseline, "one" of one memcpy, "us" microseconds.
    function row(name, label, kind, limit,    ratio, aim, verdict, value) {
        if (!(name in us)) {
            printf "%-52s %10s\n", label, "no figure"
            missed = 1
            return
        }
        ratio = us[name] / us["TwoMemcpy"]
        aim = "-"; verdict = "-"
        if (kind == "base") { aim = sprintf("<= %.1fx baseline", limit); value = ratio }
        if (kind == "one") { aim = sprintf("<= %.1fx one memcpy", limit); value = 2 * ratio }
        if (kind == "us") { aim = sprintf("<= %g µs", limit); value = us[name] }
        if (kind != "") {
            verdict = value <= limit ? "met" : "MISSED"
            if (value > limit) missed = 1
        }
        # "µ" is two bytes, and printf pads by bytes.
        printf "%-52s %10.2f %8.2fx  %-" (aim ~ /µ/ ? 23 : 22) "s %s\n", label, us[name], ratio, aim, verdict
    }
    END {
        if (!("TwoMemcpy" in us)) { print "no baseline measured"; exit 1 }
        printf "%-52s %11s %9s  %-22s %s\n", "figure", "µs", "baseline", "aim", "verdict"
        row("TwoMemcpy", "baseline: two memcpy of 1035x615x4 bytes", "", 0)
        for (step = 0; step <= 6; step += 3) {
            row("TitleFrameDrawn/step:" step, "title frame, step " step ", drawn", "", 0)
        }
        for (step = 0; step <= 6; step += 3) {
            row("TitleFramePresented/step:" step, "title frame, step " step ", as the last, drawn and presented", "base", 2.0)
        }
        for (step = 0; step <= 5; step += step == 0 ? 3 : 2) {
            row("TitleFrameChanged/step:" step, "title frame changed, steps " step " and " step + 1 " by turns", "base", 2.0)
        }
        row("EndFramePresented", "end frame, drawn and presented", "base", 1.5)
        row("MakeFontCycle", "MakeFont cycle", "us", 5)
        row("Step3Texts", "step-3 texts: 8 PutText with their 3 MakeFont", "us", 100)
        row("BackgroundBlit", "background blit (BlitRotated, angle 0)", "one", 1.5)
        row("Present", "present (BitBlt of the back buffer)", "one", 2.0)
        exit missed
    }'

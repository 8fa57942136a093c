#!/usr/bin/env bash
# Sets the machine up and runs every test: the debug build (with the end-to-end
# tests under a virtual display), the same tests under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

for preset in debug sanitize; do
    echo "== $preset"
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset"
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0" \
        ctest --preset "$preset"
done

echo "== fuzz"
bash scripts/fuzz.sh 20

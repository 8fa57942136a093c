#!/usr/bin/env bash
# Runs the whole game on the headless backend under valgrind's memcheck: the
# soak program of the debug preset for 1000 ticks, with the code typed and the
# end screen after it, start-up and teardown included. Fails on any memory
# error and on any leak.
#
#   bash scripts/valgrind.sh
#
# 1000 ticks is the soak's warm-up alone: past it the soak also compares
# resident memory, which under valgrind holds valgrind's own and grows.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset debug > /dev/null
cmake --build --preset debug --target soak > /dev/null
cd assets
valgrind --leak-check=full --error-exitcode=1 ../build/debug/tests/soak 1000

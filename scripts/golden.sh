#!/usr/bin/env bash
# Makes the reference pictures of the golden-frame test (tests/golden/*.png)
# anew from the headless backend's frames, for a change that is meant to alter
# what the game shows. The test holds the game to these pictures pixel for
# pixel, so look at every one that changed before committing it.
#
#   bash scripts/golden.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset debug > /dev/null
cmake --build --preset debug -j8 --target game_tests > /dev/null
KESTRAVON_GOLDEN_WRITE=1 build/debug/tests/game_tests --gtest_filter='GoldenFrames.*' --gtest_brief=1

changed=$(git status --porcelain -- tests/golden)
if [ -z "$changed" ]; then
    echo "The reference pictures in tests/golden/ are unchanged."
else
    echo "Changed reference pictures:"
    echo "$changed"
    echo "Look at each of them before committing: the golden-frame test takes them as what the game must show."
fi

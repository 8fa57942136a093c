#!/usr/bin/env bash
# Makes an installable package in build/packages/:
#   bash scripts/package.sh deb   the Debian package of the Linux build (preset game)
#   bash scripts/package.sh zip   the zip of the Windows build (preset windows)
# Prints the package's path on standard output, and all else on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
    deb) preset=game group=package ;;
    zip) preset=windows group=windows ;;
    *) echo "usage: scripts/package.sh deb|zip" >&2; exit 2 ;;
esac

bash scripts/setup.sh "$group" >&2
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset" >&2
mkdir -p build/packages
cpack --config "build/$preset/CPackConfig.cmake" -B "build/packages" > "build/packages/$1.log" ||
    { cat "build/packages/$1.log" >&2; exit 1; }
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "build/packages/$1.log"

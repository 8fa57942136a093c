#!/usr/bin/env bash
# Makes an installable package in build/packages/:
#   bash scripts/package.sh deb            the Debian package of the Linux build (preset game)
#   bash scripts/package.sh tarball        the same build in one folder with what it needs but the
#                                          C library (packaging/tarball/make.sh)
#   bash scripts/package.sh zip            the zip of the 32-bit Windows build (preset windows)
#   bash scripts/package.sh installer      the installer of the 32-bit Windows build
#   bash scripts/package.sh installer-x64  the installer of the 64-bit Windows build (preset windows-x64)
# Prints the package's path on standard output, and all else on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
    deb) preset=game group=package generator=DEB ;;
    tarball) preset=game group=package ;;
    zip) preset=windows group=windows generator=ZIP ;;
    installer) preset=windows group=windows generator=NSIS ;;
    installer-x64) preset=windows-x64 group=windows generator=NSIS ;;
    *) echo "usage: scripts/package.sh deb|tarball|zip|installer|installer-x64" >&2; exit 2 ;;
esac

bash scripts/setup.sh "$group" >&2
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset" >&2
mkdir -p build/packages
if [ "$1" = tarball ]; then
    cmake --build --preset "$preset" --target kestravon_tarball_face >&2
    exec bash packaging/tarball/make.sh "build/$preset" build/packages
fi
cpack -G "$generator" --config "build/$preset/CPackConfig.cmake" -B "build/packages" > "build/packages/$1.log" ||
    { cat "build/packages/$1.log" >&2; exit 1; }
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "build/packages/$1.log"

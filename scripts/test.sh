#!/usr/bin/env bash
# Sets the machine up and runs every test: the debug build (with the end-to-end
# tests under a virtual display), the same tests under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, a run under valgrind's memcheck,
# a soak of the optimised build, the 32-bit and 64-bit Windows cross-builds
# played under Wine, the Debian package, the Windows zip and both Windows
# installers installed and played, the tarball and the Debian package played
# in chroots of Debian 12, 13 and sid, the page built with emscripten and played in
# headless Chromium and Firefox ESR, and a short fuzzing run. CI runs it through .ci/run.
#
#   bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test windows package web

for preset in debug sanitize; do
    echo "== $preset"
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset"
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0" \
        ctest --preset "$preset"
done

echo "== valgrind: the whole game under memcheck"
bash scripts/valgrind.sh

echo "== soak"
cmake --preset release > /dev/null
cmake --build --preset release --target soak
ctest --preset soak

for preset in windows windows-x64; do
    echo "== $preset: cross-build, then a run under Wine beside the Linux build"
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

echo "== packages: the .deb installed and played; under Wine the Windows .zip unpacked and played, the installers installed, played, installed again and uninstalled"
started=$SECONDS
deb=$(bash scripts/package.sh deb)
zip=$(bash scripts/package.sh zip)
installers=("$(bash scripts/package.sh installer)" "$(bash scripts/package.sh installer-x64)")
lintian --fail-on error "$deb"
e2e=build/debug/tests/e2e
if [ "$(id -u)" -eq 0 ]; then
    bash tests/package/deb_test.sh "$deb" "$e2e/frame_check" "$e2e/close_request" build/packages/screens/deb
else
    echo "Skipped installing the .deb: that needs root."
fi
bash tests/package/zip_test.sh "$zip" "$e2e/frame_check" "$e2e/close_request" build/packages/screens/zip
for setup in "${installers[@]}"; do
    bash tests/package/installer_test.sh "$setup" "$e2e/frame_check" "$e2e/close_request" \
        "build/packages/screens/$(basename "$setup" .exe)"
done
echo "packages: $((SECONDS - started)) s"

echo "== other systems: the tarball unpacked and played on bare Debian 12, 13 and sid, the .deb installed and played on Debian 13, in chroots kept in build/chroots"
started=$SECONDS
tarball=$(bash scripts/package.sh tarball)
if [ "$(id -u)" -eq 0 ]; then
    bash tests/package/chroot_test.sh "$tarball" "$deb" "$e2e/frame_check" "$e2e/close_request" tests/golden \
        build/chroots build/packages/screens/chroots
else
    echo "Skipped the tarball and the .deb on other Debian releases: making their chroots needs root."
fi
echo "other systems: $((SECONDS - started)) s"

echo "== web: the page built with emscripten, played in headless Chromium and Firefox ESR"
started=$SECONDS
bash scripts/web.sh build
(cd tests/web && npm ci --silent)
node tests/web/keys_test.mjs
node tests/web/timer_test.mjs
node tests/web/web_test.mjs build/web/page tests/golden build/web/test-out
node tests/web/texts_test.mjs build/web/page tests/golden
node tests/web/firefox_test.mjs build/web/page tests/golden
echo "web: $((SECONDS - started)) s"

echo "== fuzz"
bash scripts/fuzz.sh 30

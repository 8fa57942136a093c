#!/usr/bin/env bash
# Assembles the self-contained tarball of a Linux build (scripts/package.sh
# tarball), kestravon-VERSION-linux-x86_64.tar.gz in OUTPUT_DIR, and prints its
# path. One folder of that name holds:
#   kestravon, install.sh, README.txt  the launcher, the menu entry's installer, a read-me
#   lib/       the program, its fade library, and the libraries that make what
#              it shows and does the same everywhere: SDL, FreeType, fontconfig,
#              libpng, libdecor and its plugin, which draws the title bar with
#              cairo and pango
#   lib/shared/SONAME/  each further library they load (for X11 and Wayland,
#              the compression libraries...), which the launcher takes only where
#              the system has none: a GL driver the system loads into the game
#              links some of them too, and needs its own versions. Not the C
#              library and the C++ runtime, which every system has, nor the GL
#              drivers, which are the system's
#   pictures/  the game's pictures, its working directory
#   fonts/     the Japanese face cut to code page 932 and a fontconfig configuration naming it alone
#   X11/locale X11's locale data, without which the window has no name
#   share/     the menu entry and the icons
# Fails when the libraries need a more recent glibc than the launcher and the
# read-me name.
#
#   make.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail

build=$(realpath "$1") out=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
name=kestravon-$version-linux-x86_64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix dir=$work/$name
multiarch=/usr/lib/$(gcc -print-multiarch)

cmake --install "$build" --prefix "$prefix" --strip > /dev/null
mkdir -p "$dir/lib/libdecor/plugins-1" "$dir/lib/shared" "$dir/pictures" "$dir/fonts" "$dir/X11" "$dir/share/applications"
game_dir=$(dirname "$(find "$prefix" -path '*/kestravon/libfade_bc.so')")
data_dir=$(dirname "$(find "$prefix" -name background.bmp)")
cp "$game_dir/kestravon" "$game_dir/libfade_bc.so" "$dir/lib/"
cp "$data_dir"/* "$dir/pictures/"
cp -r "$prefix/share/icons" "$dir/share/"
cp "$prefix/share/applications/invalid.kestravon.Kestravon.desktop" "$dir/share/applications/"
install -m 755 "$build/packaging/tarball/kestravon" "$here/install.sh" "$dir/"
cp "$build/packaging/tarball/README.txt" "$dir/"
cp "$build/packaging/tarball/NotoSansCJKjp-Bold.otf" "$here/fonts.conf" "$dir/fonts/"
cp -r /usr/share/X11/locale "$dir/X11/"
cp "$multiarch/libdecor/plugins-1/libdecor-cairo.so" "$dir/lib/libdecor/plugins-1/"

# What SDL loads by name besides what it links, for X11 and Wayland, and what
# all of them link; not the C library, the C++ runtime or a GL driver. The
# libraries that make what the game shows and does go to lib/, the others each
# to a folder of its own in lib/shared/, which the launcher takes only where
# the system lacks it.
loaded=(libX11.so.6 libXext.so.6 libXcursor.so.1 libXi.so.6 libXfixes.so.3 libXrandr.so.2 libXss.so.1
    libxkbcommon.so.0 libwayland-client.so.0 libwayland-egl.so.1 libwayland-cursor.so.0 libdecor-0.so.0)
own='^lib(SDL2-2\.0|freetype|fontconfig|png16|decor-0|cairo|pango-1\.0|pangocairo-1\.0|pangoft2-1\.0|harfbuzz|fribidi|pixman-1)\.so'
system='^(ld-linux-x86-64|libc|libm|libmvec|libpthread|libdl|librt|libresolv|libutil|libanl|libnsl|libnss_[a-z]*|libthread_db|libBrokenLocale|libstdc\+\+|libgcc_s|libGL|libGLX|libGLdispatch|libEGL|libOpenGL|libGLES.*|libvulkan)\.so'
elves=("$dir/lib/kestravon" "$dir/lib/libfade_bc.so" "$dir/lib/libdecor/plugins-1/libdecor-cairo.so")
for soname in "${loaded[@]}"; do elves+=("$multiarch/$soname"); done
LD_LIBRARY_PATH=$dir/lib ldd "${elves[@]}" > "$work/ldd.txt"
if grep -q 'not found' "$work/ldd.txt"; then
    echo "Libraries the tarball needs are not installed:" >&2
    grep 'not found' "$work/ldd.txt" | sort -u >&2
    exit 1
fi
awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}' "$work/ldd.txt" | sort -u | while read -r soname path; do
    [[ $soname =~ $system ]] && continue
    [ ! -e "$dir/lib/$soname" ] || continue
    if [[ $soname =~ $own ]]; then
        cp -L "$path" "$dir/lib/$soname"
    else
        mkdir -p "$dir/lib/shared/$soname"
        cp -L "$path" "$dir/lib/shared/$soname/"
    fi
done

# The most recent glibc that a symbol of the folder's programs and libraries names.
glibc=$(find "$dir/lib" -type f \( -name '*.so*' -o -name kestravon \) -print0 | xargs -0 objdump -T |
    grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
needed=$(sed -n 's/.*need glibc \([0-9.]*\) or later.*/\1/p' "$dir/kestravon")
if [ "$glibc" != "$needed" ]; then
    echo "The tarball's libraries need glibc $glibc, its launcher says $needed: set KESTRAVON_TARBALL_GLIBC in packaging/CMakeLists.txt." >&2
    exit 1
fi

tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner -czf "$out/$name.tar.gz" "$name"
echo "$out/$name.tar.gz"

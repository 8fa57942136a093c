#!/usr/bin/env bash
# Tests the tarball and the Debian package on bare systems of other Debian
# releases, minbase chroots made by debootstrap: the tarball unpacked and played
# on Debian 12, which has no SDL, X11 library, locale data or font installed,
# on Debian 13 and on sid, and refused in one line on Debian 11, whose glibc is
# too old; the .deb installed with apt and played on another
# chroot of Debian 13; all with glibc's conversion modules hidden, as on
# systems that ship them apart from the C library. Each is started with nothing but a player's bare
# environment and plays on a virtual display of this machine, which it reaches
# through the X server's abstract socket: the window titled KESTRAVON, every
# title step and the end screen the golden frame, the code typed, SPACE, exit
# code 0 once the window is closed, and nothing on standard error. The tarball
# folder's installer adds and removes its menu entry and icons. The chroots are
# kept in CHROOTS between runs, the releases taken from this machine's apt
# sources; a release that cannot be had from them is skipped with one line.
# Needs root.
#
#   chroot_test.sh TARBALL DEB FRAME_CHECK CLOSE_REQUEST GOLDEN_DIR CHROOTS OUTPUT_DIR
set -euo pipefail

tarball=$(realpath "$1") deb=$(realpath "$2") frame_check=$(realpath "$3") close_request=$(realpath "$4")
golden=$(realpath "$5") chroots=$6 results=$7
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/xvfb_lib.sh"
. "$here/../e2e/e2e_lib.sh"
trap xvfb_lib_cleanup EXIT

[ "$(id -u)" -eq 0 ] || fail "making chroots needs root"
mkdir -p "$chroots" "$results"
chroots=$(realpath "$chroots")
folder=$(basename "$tarball" .tar.gz)
# The archive this machine's apt takes its packages from; debootstrap's own
# default where it names none.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2> /dev/null | grep -v security | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; exit}}' \
    /etc/apt/sources.list 2> /dev/null || true)

# made NAME: whether the chroot NAME is there, complete.
made() { [ -e "$chroots/$1/.kestravon-made" ]; }

# debootstrap_into SUITE NAME: the minbase chroot of SUITE as CHROOTS/NAME,
# unless it is there; its output in CHROOTS/NAME.log.
debootstrap_into() {
    local root=$chroots/$2
    made "$2" && return 0
    rm -rf --one-file-system "$root.new"
    if debootstrap --variant=minbase "$1" "$root.new" ${mirror:+"$mirror"} > "$chroots/$2.log" 2>&1; then
        touch "$root.new/.kestravon-made"
        mv "$root.new" "$root"
    else
        rm -rf --one-file-system "$root.new"
    fi
}

# The chroots are made together; each is mostly waiting for the registry.
suites=(bookworm trixie sid)
for suite in "${suites[@]}" bullseye; do debootstrap_into "$suite" "$suite" & done
wait
if made trixie && ! made trixie-deb; then
    rm -rf --one-file-system "$chroots/trixie-deb"
    cp -a "$chroots/trixie" "$chroots/trixie-deb"
fi

# in_chroot NAME COMMAND...: COMMAND as root in the chroot NAME with nothing
# but a player's bare environment and the virtual display, and /proc, where
# the dynamic linker finds the program's own folder for its run path. With
# HIDDEN set, an empty folder hides the chroot's folder of that path; with
# RUNTIME set, that folder of this machine, where a compositor's socket
# kestravon is, is the chroot's /run/kestravon, the chroot's XDG_RUNTIME_DIR,
# and the command gets WAYLAND_DISPLAY and no X display. Mounted in a mount
# namespace of its own, they go away with the command.
in_chroot() {
    local root=$chroots/$1 display=${DISPLAY:-}
    shift
    [ -z "${RUNTIME:-}" ] || { display=; mkdir -p "$root/run/kestravon"; }
    exec env -i DISPLAY="$display" HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
        TERM=dumb ${RUNTIME:+XDG_RUNTIME_DIR=/run/kestravon WAYLAND_DISPLAY=kestravon} \
        unshare --mount sh -c 'root=$1 hidden=$2 runtime=$3
            shift 3
            mount -t proc proc "$root/proc" &&
                { [ -z "$hidden" ] || mount -t tmpfs none "$root$hidden"; } &&
                { [ -z "$runtime" ] || mount --bind "$runtime" "$root/run/kestravon"; } &&
                exec chroot "$root" "$@"' sh "$root" "${HIDDEN:-}" "${RUNTIME:-}" "$@"
}

# play NAME CHROOT COMMAND...: the game started by COMMAND in CHROOT, played
# from the title to the end screen, each frame the golden one; screenshots in
# OUTPUT_DIR/NAME. glibc's conversion modules are hidden from it: its texts
# decode without them.
play() {
    local name=$1 root=$2 key step=0
    shift 2
    out=$results/$name errors=$results/$name/stderr.txt
    mkdir -p "$out"
    for frame in step0 step1 step2 step3 step4 step5 step6 end; do
        convert "$golden/$frame.png" -depth 8 "$out/golden-$frame.ppm"
    done
    xvfb_start
    (HIDDEN=/usr/lib/x86_64-linux-gnu/gconv in_chroot "$root" "$@" 2> "$errors") &
    GAME_PID=$!
    game_window || fail "$name: no window titled KESTRAVON appeared"
    expect_frame 10 step0 scaled 1 "$out/golden-step0.ppm"
    for key in t o m b l o; do
        step=$((step + 1))
        key_until "$key" 5 "step$step" scaled 1 "$out/golden-step$step.ppm"
    done
    key_until space 5 end scaled 1 "$out/golden-end.ppm"
    E2E_END_SECONDS=5 closes_with send_close_request
    [ ! -s "$errors" ] || fail "$name: the game wrote to standard error"
    rm -f "$out"/golden-*.ppm
    xvfb_lib_cleanup
    echo "PASS: $name: played to the end screen, every frame the golden one"
}

# Debian 12's chroot stays as debootstrap made it: nothing the tarball brings.
if made bookworm; then
    for path in usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0 usr/lib/x86_64-linux-gnu/libX11.so.6 \
        usr/lib/x86_64-linux-gnu/libfontconfig.so.1 usr/share/fonts usr/share/X11/locale; do
        [ ! -e "$chroots/bookworm/$path" ] || fail "Debian 12's chroot has /$path: remove $chroots/bookworm to make it anew"
    done
fi

# The tarball unpacked into a folder whose name has a space, as a home folder's may.
for suite in "${suites[@]}"; do
    if ! made "$suite"; then
        echo "Skipped the tarball on Debian $suite: the registry did not serve it (see $chroots/$suite.log)"
        continue
    fi
    rm -rf "$chroots/$suite/root/my games"
    mkdir -p "$chroots/$suite/root/my games"
    tar -C "$chroots/$suite/root/my games" -xzf "$tarball"
    play "tarball-$suite" "$suite" "/root/my games/$folder/kestravon"
done

# On Debian 11, whose glibc is older than the folder's libraries need, the
# launcher says so in one line and ends with 1; and set-up, before it names
# any package, that its cmake is older than the presets need.
if made bullseye; then
    rm -rf "$chroots/bullseye/root/my games"
    mkdir -p "$chroots/bullseye/root/my games"
    tar -C "$chroots/bullseye/root/my games" -xzf "$tarball"
    cp /etc/resolv.conf "$chroots/bullseye/root/"
    status=0
    said=$( (in_chroot bullseye "/root/my games/$folder/kestravon") 2>&1) || status=$?
    [ "$status" -eq 1 ] && [ "$said" = "kestravon: this folder's libraries need glibc 2.36 or later; this system has 2.31" ] ||
        fail "the tarball on Debian bullseye ended with $status and said: $said"
    echo "PASS: on Debian bullseye the launcher says in one line that glibc 2.36 is needed"
    log=$chroots/bullseye.apt.log
    if [ -x "$chroots/bullseye/usr/bin/cmake" ] ||
        (in_chroot bullseye sh -c 'cp /root/resolv.conf /etc/resolv.conf && apt-get update &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y cmake') > "$log" 2>&1; then
        mkdir -p "$chroots/bullseye/root/setup/scripts"
        cp "$here/../../scripts/setup.sh" "$here/../../scripts/packages.txt" "$chroots/bullseye/root/setup/scripts/"
        cp "$here/../../CMakePresets.json" "$chroots/bullseye/root/setup/"
        chmod -R a+rX "$chroots/bullseye/root"
        said=$( (in_chroot bullseye setpriv --reuid=nobody --regid=nogroup --clear-groups \
            bash /root/setup/scripts/setup.sh test) 2>&1 | grep -v '^dpkg: warning' || true)
        [ "$said" = "cmake 3.18.4 is older than the 3.25.0 that CMakePresets.json needs: install cmake 3.25.0 or later (Debian 12 and later have it)." ] ||
            fail "set-up on Debian bullseye said: $said"
        echo "PASS: on Debian bullseye set-up says which cmake the presets need"
    else
        echo "Skipped set-up on Debian bullseye: the registry did not serve its cmake (see $log)"
    fi
else
    echo "Skipped the tarball on Debian bullseye: the registry did not serve it (see $chroots/bullseye.log)"
fi

# The menu entry and icons the folder's installer adds under a player's home.
if made bookworm; then
    home=$chroots/bookworm/root
    rm -rf "$home/.local"
    (in_chroot bookworm "/root/my games/$folder/install.sh" --user) > /dev/null
    entry=$home/.local/share/applications/invalid.kestravon.Kestravon.desktop
    [ "$(sed -n 's/^Exec=//p' "$entry")" = "\"/root/my games/$folder/kestravon\"" ] ||
        fail "install.sh: the menu entry starts $(sed -n 's/^Exec=//p' "$entry")"
    desktop-file-validate "$entry" || fail "install.sh: the menu entry does not validate"
    for size in 48 128 256; do
        cmp -s "$home/.local/share/icons/hicolor/${size}x$size/apps/kestravon.png" \
            "$home/my games/$folder/share/icons/hicolor/${size}x$size/apps/kestravon.png" ||
            fail "install.sh: no $size-pixel icon under ~/.local/share"
    done
    (in_chroot bookworm "/root/my games/$folder/install.sh" --user --remove) > /dev/null
    left=$(find "$home/.local" -type f)
    [ -z "$left" ] || fail "install.sh --user --remove left: $left"
    echo "PASS: install.sh --user added the menu entry and icons, --remove took them away"
fi

# On Debian 13, set-up as a user who is not root prints the commands that set
# the machine up, in the order they must run: the source entries, the
# foreign architecture, apt-get update, then one install a group.
if made trixie; then
    mkdir -p "$chroots/trixie/root/setup/scripts"
    cp "$here/../../scripts/setup.sh" "$here/../../scripts/packages.txt" "$chroots/trixie/root/setup/scripts/"
    cp "$here/../../CMakePresets.json" "$chroots/trixie/root/setup/"
    chmod -R a+rX "$chroots/trixie/root"
    said=$( (in_chroot trixie setpriv --reuid=nobody --regid=nogroup --clear-groups \
        bash /root/setup/scripts/setup.sh test windows package web) 2>&1 || true)
    order=$(sed -n 's/^  sudo \(dpkg --add-architecture i386\|apt-get update\|apt-get install -y [a-z0-9+.-]*\).*/\1/p
        s/^  sed .* | sudo tee \/etc\/apt\/sources.list.d\/kestravon-src-.*/deb-src/p' <<< "$said" | tr '\n' ',')
    [ "$order" = "deb-src,dpkg --add-architecture i386,apt-get update,apt-get install -y cmake,apt-get install -y clang,apt-get install -y g++-mingw-w64-i686-posix,apt-get install -y file,apt-get install -y emscripten," ] ||
        fail "set-up as a user who is not root said: $said"
    echo "PASS: set-up as a user who is not root names the commands in order"
fi

if ! made trixie-deb; then
    echo "Skipped the .deb on Debian trixie: the registry did not serve it (see $chroots/trixie.log)"
    exit 0
fi
cp "$deb" /etc/resolv.conf "$chroots/trixie-deb/root/"
log=$chroots/trixie-deb.apt.log
if ! (in_chroot trixie-deb sh -c 'cp /root/resolv.conf /etc/resolv.conf && apt-get update') > "$log" 2>&1; then
    echo "Skipped the .deb on Debian trixie: the registry did not serve its package lists (see $log)"
    exit 0
fi
(in_chroot trixie-deb env DEBIAN_FRONTEND=noninteractive apt-get install -y "/root/$(basename "$deb")") >> "$log" 2>&1 ||
    fail "apt could not install the .deb on Debian trixie (see $log)"
play deb-trixie trixie-deb kestravon
(in_chroot trixie-deb apt-get purge -y kestravon) >> "$log" 2>&1

# Every group of scripts/packages.txt but the Windows one, which needs the
# i386 architecture, installs on Debian 13 as on Debian 12.
packages=$(awk '$1 ~ /^(run|test|package|web)$/ {print $2}' "$here/../../scripts/packages.txt")
(in_chroot trixie-deb apt-get install -s -y $packages) >> "$log" 2>&1 ||
    fail "the packages of scripts/packages.txt do not install on Debian trixie (see $log)"
echo "PASS: the run, test, package and web groups install on Debian trixie"

# On a Wayland desktop of Debian 13 with Mesa's GL driver, the tarball's game
# is a Wayland program, drawn through the driver, which finds the system's own
# versions of the libraries they share: weston nested in the virtual display,
# the title frame whole in its output, nothing on standard error but the
# warning that Debian 13's libwayland gives at the end for a queue that SDL 2.26
# destroys before its last callback and surface.
(in_chroot trixie-deb env DEBIAN_FRONTEND=noninteractive apt-get install -y libegl1 libegl-mesa0 libgl1 libgl1-mesa-dri) >> "$log" 2>&1 ||
    fail "apt could not install Mesa's EGL on Debian trixie (see $log)"
rm -rf "$chroots/trixie-deb/root/my games"
mkdir -p "$chroots/trixie-deb/root/my games"
tar -C "$chroots/trixie-deb/root/my games" -xzf "$tarball"
out=$results/tarball-trixie-wayland errors=$results/tarball-trixie-wayland/stderr.txt
mkdir -p "$out"
convert "$golden/step0.png" -crop 600x300+400+250 +repage -depth 8 "$out/golden-part.ppm"
xvfb_start 1600x1000
runtime=$XVFB_LIB_TEMP/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --socket=kestravon --no-config --backend=x11-backend.so --use-pixman \
    --width=1400 --height=900 --idle-time=0 > "$out/weston.log" 2>&1 &
WM_PID=$!
wait_for 10 test -S "$runtime/kestravon" || fail "weston did not start"
weston_window() { GAME_WINDOW=$(xdotool search --class '^Weston Compositor$' 2> /dev/null | head -n 1); [ -n "$GAME_WINDOW" ]; }
wait_for 10 weston_window || fail "weston made no window"
(RUNTIME=$runtime HIDDEN=/usr/lib/x86_64-linux-gnu/gconv in_chroot trixie-deb "/root/my games/$folder/kestravon" 2> "$errors") &
GAME_PID=$!
title_shown() { grab "$out/output.ppm" && "$frame_check" -q find 1 "$out/golden-part.ppm" "$out/output.ppm" > /dev/null; }
wait_for 20 title_shown || { convert "$out/output.ppm" "$out/output.png"; fail "tarball-trixie-wayland: the title never showed (last screenshot: $out/output.png)"; }
kill -TERM "$GAME_PID"
game_end 5 || fail "tarball-trixie-wayland: still running 5 s after SIGTERM"
[ "$GAME_STATUS" -eq 0 ] || fail "tarball-trixie-wayland: exit code $GAME_STATUS after SIGTERM"
sed -i -e '/^warning: queue 0x[0-9a-f]* destroyed while proxies still attached:$/d' \
    -e '/^  wl_[a-z_]*#[0-9]* still attached$/d' "$errors"
[ ! -s "$errors" ] || fail "tarball-trixie-wayland: the game wrote to standard error"
rm -f "$out/golden-part.ppm" "$out/output.ppm"
echo "PASS: tarball-trixie-wayland: the title frame shown as a Wayland window through Mesa's EGL"

#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt: those of the "run" group
# (the game) and of every group named, with what they need first: apt's source
# entries for the "web" group, from which the page's FreeType source comes, and
# the foreign architectures of packages such as wine32:i386. As root it does
# so, one line a group, apt's and dpkg's output in build/setup.log; otherwise it
# prints the commands to run, in order. Before and after, it checks that cmake
# is as recent as CMakePresets.json needs.
#
#   bash scripts/setup.sh [GROUP...]   e.g. bash scripts/setup.sh test windows
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
log=$root/build/setup.log
groups=(run)
for group in "$@"; do
    case " ${groups[*]} " in *" $group "*) ;; *) groups+=("$group") ;; esac
done

# The presets name the oldest cmake that reads them; an older one takes
# --preset NAME for a source folder named NAME. Checked before anything is
# installed, where cmake is there already, and after.
check_cmake() {
    local needed have
    needed=$(sed -n '/"cmakeMinimumRequired"/,/}/s/.*"\(major\|minor\|patch\)": *\([0-9]*\).*/\2/p' "$root/CMakePresets.json" | paste -sd.)
    have=$(cmake --version | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')
    if [ "$(printf '%s\n' "$needed" "$have" | sort -V | head -n 1)" != "$needed" ]; then
        echo "cmake $have is older than the $needed that CMakePresets.json needs: install cmake $needed or later (Debian 12 and later have it)." >&2
        exit 1
    fi
}
! command -v cmake > /dev/null || check_cmake

installed() { dpkg-query -W -f='${Status}' "$1" 2> /dev/null | grep -q "ok installed"; }

# The missing packages of each group, as "GROUP PACKAGE..." lines.
missing=()
all_missing=()
for group in "${groups[@]}"; do
    line=
    while read -r need package; do
        [ "$need" = "$group" ] || continue
        installed "$package" || line+=" $package"
    done < "$here/packages.txt"
    if [ -n "$line" ]; then
        missing+=("$group$line")
        all_missing+=($line)
    fi
done

# The commands that set the machine up, in order, each as root would run it,
# "SUDO " where a user who is not root needs sudo.
steps=()
sources_step() {
    local file
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d && return 0
    # Source entries beside each binary one of apt's lists, so that apt-get
    # source finds the source packages of this release.
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        steps+=("sed 's/^Types:.*/Types: deb-src/' $file | SUDO tee /etc/apt/sources.list.d/kestravon-src-${file##*/} > /dev/null")
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        grep -qs '^deb ' "$file" || continue
        file=${file#/etc/apt/}
        steps+=("sed -n 's/^deb /deb-src /p' /etc/apt/$file | SUDO tee /etc/apt/sources.list.d/kestravon-src-$(basename "$file" .list).list > /dev/null")
    done
}
case " ${groups[*]} " in *" web "*) sources_step ;; esac
for package in "${all_missing[@]}"; do
    case "$package" in
        *:*)
            arch=${package##*:}
            dpkg --print-foreign-architectures | grep -qx "$arch" ||
                case " ${steps[*]} " in *" --add-architecture $arch "*) ;; *) steps+=("SUDO dpkg --add-architecture $arch") ;; esac
            ;;
    esac
done
if [ ${#steps[@]} -gt 0 ] || [ ${#missing[@]} -gt 0 ]; then
    steps+=("SUDO apt-get update")
fi
for line in "${missing[@]}"; do
    steps+=("SUDO apt-get install -y ${line#* }")
done

if [ ${#steps[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
    echo "This machine lacks what the ${groups[*]} group(s) of scripts/packages.txt need. Run, in this order:" >&2
    for step in "${steps[@]}"; do echo "  ${step//SUDO /sudo }" >&2; done
    exit 1
fi
if [ ${#steps[@]} -gt 0 ]; then
    mkdir -p "$(dirname "$log")"
    : > "$log"
    export DEBIAN_FRONTEND=noninteractive
    group_of=("${missing[@]%% *}")
    installs=0
    for step in "${steps[@]}"; do
        command=${step//SUDO /}
        case "$command" in "apt-get "*) command="apt-get -o DPkg::Lock::Timeout=900 ${command#apt-get }" ;; esac
        echo "# $command" >> "$log"
        if ! bash -c "$command" >> "$log" 2>&1; then
            echo "Setting the machine up failed at: ${step//SUDO /}" >&2
            echo "apt's and dpkg's output is in $log" >&2
            exit 1
        fi
        case "$command" in
            *"apt-get "*" install "*)
                echo "Installed the ${group_of[$installs]} group: ${step#SUDO apt-get install -y }"
                installs=$((installs + 1))
                ;;
        esac
    done
fi

check_cmake

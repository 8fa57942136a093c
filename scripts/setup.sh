#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt: those of the "run" group
# (the game) and of every group named, and the foreign architectures those name
# (i386 for wine32:i386). As root it installs what is missing; otherwise it
# prints the apt-get line to run.
#
#   bash scripts/setup.sh [GROUP...]   e.g. bash scripts/setup.sh test windows
set -euo pipefail
groups=" run $* "
here=$(cd "$(dirname "$0")" && pwd)

wanted=()
while read -r need package; do
    case "$need" in ""|\#*) continue ;; esac
    case "$groups" in *" $need "*) wanted+=("$package") ;; esac
done < "$here/packages.txt"

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture, such as wine32:i386, need it added first.
for package in "${missing[@]}"; do
    case "$package" in
        *:*)
            arch=${package##*:}
            dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
            ;;
    esac
done
apt-get update -qq
apt-get install -y -qq "${missing[@]}"

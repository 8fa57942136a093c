#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt: those of the "run" group
# (the game) and of every group named, and the foreign architectures those name
# (i386 for wine32:i386), and for the "web" group apt's source entries, from
# which the page's FreeType source comes. As root it installs what is missing;
# otherwise it prints the apt-get line to run.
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

# Source entries beside each binary one of apt's lists, so that apt-get
# source finds the source packages of this release.
add_source_entries() {
    local name=/etc/apt/sources.list.d/kestravon-sources file
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "apt has no source entries (deb-src), which the web build's FreeType comes from: add them as root." >&2
        exit 1
    fi
    echo "Adding apt's source entries: $name.*"
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" && echo
    done > "$name.new"
    mv "$name.new" "$name.sources"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null > "$name.new" || true
    if [ -s "$name.new" ]; then mv "$name.new" "$name.list"; else rm -f "$name.new"; fi
    apt-get update -qq
}
case "$groups" in *" web "*) add_source_entries ;; esac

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

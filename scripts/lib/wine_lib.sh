# Helpers to run the Windows build under Wine as a Japanese Windows would,
# sourced by scripts/wine_compare.sh and the tests of the Windows zip and
# installers: a private prefix of the executable's own architecture, code page
# 932 as the ANSI code page, and "メイリオ" replaced by Noto Sans CJK JP.
#
# wine_prefix FOLDER EXE|win32|win64: makes a prefix in FOLDER for EXE, or of
# the architecture named, and exports WINEPREFIX, WINEARCH, WINEDEBUG and
# WINEDLLOVERRIDES for the wine commands that follow; needs DISPLAY.
# wine_japanese: the locale to run programs in, exported as LANG and LC_ALL.
# The caller runs "wineserver -k" on exit.

# wine_arch EXE|win32|win64: win32 or win64, from the executable's file format
# or as named.
wine_arch() {
    case "$1" in win32 | win64) echo "$1"; return ;; esac
    case "$(LC_ALL=C objdump -f "$1" | sed -n 's/.*file format //p')" in
        pei-i386) echo win32 ;;
        pei-x86-64) echo win64 ;;
        *) echo "$1: not a Windows executable that Wine runs here" >&2; return 1 ;;
    esac
}

wine_prefix() {
    local arch
    arch=$(wine_arch "$2") || return 1
    export WINEPREFIX=$1 WINEARCH=$arch WINEDEBUG=-all
    # No Mono or Gecko: the prefix would offer to download them. No menu
    # builder: it would copy the Start-menu shortcuts a program makes into
    # this machine's own menus.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    wineboot -i > "$1.log" 2>&1 || { cat "$1.log" >&2; return 1; }
    wineserver -w
    # Wine's own face replacements apply to every face a program asks for by name.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'メイリオ' /t REG_SZ \
        /d 'Noto Sans CJK JP' /f > /dev/null 2>&1
    wineserver -w
}

# The Japanese locale sets Wine's ANSI code page to 932; glibc needs its data.
wine_japanese() {
    if ! locale -a | grep -qx 'ja_JP.utf8'; then
        [ "$(id -u)" -eq 0 ] || { echo "Generate the locale: sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8" >&2; return 1; }
        localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
    fi
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
}
